#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/folders.h"

namespace {
// FNV-1a, 64-bit: the lock file's name must not carry the lock name's bytes
// (which may hold '/', ':' or CP932) into a path.
uint64_t fnv1a(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}
}  // namespace

std::string instanceLockPath(const std::string& name)
{
    char file[64];
    std::snprintf(file, sizeof file, "movane-%016llx.lock", (unsigned long long)fnv1a(name));
    return runtimeFolder() + "/" + file;
}

int instanceLockTry(const std::string& name, InstanceLock& lock)
{
    instanceLockRelease(lock);
    std::string path = instanceLockPath(name);
    // A holder unlinks the file before it unlocks; a lock taken on a file that was
    // unlinked meanwhile is worthless, so it is retried on the file now at the path.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return instanceLockError;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? instanceLockHeld : instanceLockError;
        }
        struct stat held{}, atPath{};
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &atPath) == 0 && held.st_ino == atPath.st_ino &&
            held.st_dev == atPath.st_dev) {
            lock.fd = fd;
            lock.path = path;
            return instanceLockTaken;
        }
        ::close(fd);
    }
    return instanceLockError;
}

void instanceLockRelease(InstanceLock& lock)
{
    if (lock.fd < 0)
        return;
    // Remove the file first while still holding the lock, so no file is left behind.
    ::unlink(lock.path.c_str());
    flock(lock.fd, LOCK_UN);
    ::close(lock.fd);
    lock.fd = -1;
    lock.path.clear();
}
