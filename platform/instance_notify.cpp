// Linux abstract-namespace datagram sockets: no file is left behind, and the name is
// freed by the system when the listening process ends.
#include "platform/instance_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
// FNV-1a over the instance name: the socket name must not carry its bytes.
uint64_t nameHash(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Builds the abstract address: sun_path[0] stays zero from the memset and the name follows it
// without a terminator, since an abstract name is every byte within the given length.
socklen_t socketAddress(const std::string& instanceName, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    char name[64];
    // The user id keeps instances of different users apart; the text fits the 64-byte buffer, and
    // n is the length written.
    int n = std::snprintf(name, sizeof name, "movane-activate-%u-%016llx", unsigned(getuid()),
                          (unsigned long long)nameHash(instanceName));
    std::memcpy(addr.sun_path + 1, name, size_t(n));  // sun_path[0] == 0: abstract name
    // For example, a 40-byte name gives offsetof(sun_path) + 41.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n));
}
}  // namespace

int activationListen(const std::string& instanceName, ActivationListener& listener)
{
    activationClose(listener);
    // Non-blocking, so activationPoll can drain the queue without waiting.
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr;
    socklen_t len = socketAddress(instanceName, addr);
    // Binding fails while another process holds the same abstract name.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return -1;
    }
    listener.fd = fd;
    return 0;
}

bool activationPoll(ActivationListener& listener)
{
    if (listener.fd < 0)
        return false;
    bool any = false;
    char byte;
    // Each datagram is one request; recv fails once the queue is empty, ending the loop.
    while (recv(listener.fd, &byte, 1, 0) >= 0)
        any = true;
    return any;
}

void activationClose(ActivationListener& listener)
{
    if (listener.fd >= 0)
        close(listener.fd);
    listener.fd = -1;
}

int activationSend(const std::string& instanceName)
{
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr;
    socklen_t len = socketAddress(instanceName, addr);
    char byte = 1;
    // MSG_DONTWAIT makes a full receiver queue fail instead of blocking.
    ssize_t sent = sendto(fd, &byte, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr), len);
    close(fd);
    return sent == 1 ? 0 : -1;
}
