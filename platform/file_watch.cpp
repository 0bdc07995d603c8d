/*
 * Reports changes in watched folders through one non-blocking inotify descriptor shared by every
 * call. fileWatchStart opens it and fileWatchStop closes it. The take and wait calls pass it to
 * drain, which reads until nothing is left. Without a started watch, both calls return false.
 */
#include "platform/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace {

int watchFd = -1;
constexpr uint32_t changes = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

// Reads what is waiting; true when an event names a wanted file.
bool drain(bool (*wanted)(const std::string&))
{
    alignas(inotify_event) char buffer[8192];
    bool found = false;
    for (;;) {
        ssize_t n = read(watchFd, buffer, sizeof buffer);
        if (n <= 0)
            return found;
        // A record is a fixed header followed by len name bytes; a record cut off at the end of
        // the read stops the scan.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            size_t size = sizeof(inotify_event) + event->len;
            if (at + ssize_t(size) > n)
                break;
            // Nameless events never count; a null wanted accepts any name.
            if (event->len > 0 && (!wanted || wanted(std::string(event->name))))
                found = true;
            at += ssize_t(size);
        }
    }
}

}  // namespace

int fileWatchStart(const std::vector<std::string>& folders)
{
    fileWatchStop();
    watchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd < 0)
        return -1;
    for (const std::string& folder : folders)
        inotify_add_watch(watchFd, folder.c_str(), changes);
    return 0;
}

void fileWatchStop()
{
    if (watchFd >= 0)
        close(watchFd);
    watchFd = -1;
}

bool fileWatchTakeChange(bool (*wanted)(const std::string& name))
{
    return watchFd >= 0 && drain(wanted);
}

bool fileWatchWait(bool (*wanted)(const std::string& name), int timeoutMillis)
{
    if (watchFd < 0)
        return false;
    pollfd p{watchFd, POLLIN, 0};
    int r = poll(&p, 1, timeoutMillis);
    return r > 0 && drain(wanted);
}
