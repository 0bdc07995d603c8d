#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// An object this user may use: owned by this user and reachable by no one else.
int checkOwner(int fd)
{
    struct stat st{};
    if (fstat(fd, &st) != 0)
        return sharedFailed;
    if (st.st_uid != geteuid())
        return sharedForeign;
    return sharedOk;
}

int openOwned(const char* name, int flags, int& fd)
{
    fd = shm_open(name, flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno == EACCES ? sharedForeign : sharedFailed;
    int owner = checkOwner(fd);
    if (owner != sharedOk) {
        close(fd);
        fd = -1;
    }
    return owner;
}

int mapBlock(int fd, size_t size, SharedBlock& block)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        close(fd);
        return sharedFailed;
    }
    block.fd = fd;
    block.data = static_cast<uint8_t*>(p);
    block.size = size;
    return sharedOk;
}

}  // namespace

int sharedBlockCreate(const char* name, size_t size, SharedBlock& block)
{
    block = SharedBlock{};
    if (size == 0)
        return sharedFailed;
    int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by a run that ended without cleaning up: ours may go.
        int old = -1;
        int owner = openOwned(name, O_RDWR, old);
        if (owner != sharedOk)
            return owner;
        close(old);
        shm_unlink(name);
        fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0)
        return sharedFailed;
    // A fresh object is empty; ftruncate fills it with zeros.
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        shm_unlink(name);
        return sharedFailed;
    }
    if (mapBlock(fd, size, block) != sharedOk) {
        shm_unlink(name);
        return sharedFailed;
    }
    return sharedOk;
}

int sharedBlockOpen(const char* name, size_t minimumSize, SharedBlock& block)
{
    block = SharedBlock{};
    int fd = -1;
    int owner = openOwned(name, O_RDWR, fd);
    if (owner != sharedOk)
        return owner;
    struct stat st{};
    if (fstat(fd, &st) != 0 || st.st_size <= 0 || size_t(st.st_size) < minimumSize || size_t(st.st_size) == 0) {
        close(fd);
        return sharedFailed;
    }
    return mapBlock(fd, size_t(st.st_size), block);
}

size_t sharedBlockCurrentSize(const SharedBlock& block)
{
    struct stat st{};
    if (block.fd < 0 || fstat(block.fd, &st) != 0 || st.st_size < 0)
        return 0;
    return size_t(st.st_size);
}

void sharedBlockClose(SharedBlock& block)
{
    if (block.data)
        munmap(block.data, block.size);
    if (block.fd >= 0)
        close(block.fd);
    block = SharedBlock{};
}

void sharedBlockUnlink(const char* name) { shm_unlink(name); }

bool sharedBlockExists(const char* name)
{
    int fd = shm_open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (fd < 0)
        return errno == EACCES;
    close(fd);
    return true;
}

namespace {

// True when name still names the object open as fd (a holder that finished removes
// the name, and a waiter must not keep a lock on the removed object).
bool stillNamed(const char* name, int fd)
{
    int again = shm_open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0);
    if (again < 0)
        return false;
    struct stat a{}, b{};
    bool same = fstat(again, &a) == 0 && fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    close(again);
    return same;
}

}  // namespace

int sharedLockTake(const char* name, SharedLock& lock)
{
    lock = SharedLock{};
    for (;;) {
        int fd = shm_open(name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return errno == EACCES ? sharedForeign : sharedFailed;
        int owner = checkOwner(fd);
        if (owner != sharedOk) {
            close(fd);
            return owner;
        }
        int r;
        while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (r != 0) {
            close(fd);
            return sharedFailed;
        }
        if (stillNamed(name, fd)) {
            lock.fd = fd;
            return sharedOk;
        }
        close(fd);
    }
}

void sharedLockRelease(SharedLock& lock, const char* name)
{
    if (lock.fd >= 0) {
        // The name goes while the lock is held: the next taker makes a fresh object.
        shm_unlink(name);
        flock(lock.fd, LOCK_UN);
        close(lock.fd);
    }
    lock = SharedLock{};
}
