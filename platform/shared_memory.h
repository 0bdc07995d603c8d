// Named shared memory blocks between processes (POSIX shared memory). A block is made
// by one process with mode 0600 and opened by the other; names are machine-wide, so
// the opener checks that the block belongs to its own user. A lock object serialises
// the users of a set of names.
#pragma once
#include <cstddef>
#include <cstdint>

struct SharedBlock {
    int fd = -1;
    uint8_t* data = nullptr;
    size_t size = 0;
};

enum SharedResult : int {
    sharedOk = 0,
    sharedFailed = -1,
    sharedForeign = -2,  // the name exists and belongs to another user
};

// Makes the block name of size bytes (zeroed) and maps it. A stale block of this user
// under the same name is removed first; one of another user is refused.
int sharedBlockCreate(const char* name, size_t size, SharedBlock& block);
// Opens and maps an existing block of this user holding at least minimumSize bytes
// (the whole block is mapped).
int sharedBlockOpen(const char* name, size_t minimumSize, SharedBlock& block);
// The size the block has now: another process may have shortened it, and reading the
// mapping past that size would fault.
size_t sharedBlockCurrentSize(const SharedBlock& block);
// Unmaps and closes (the name stays).
void sharedBlockClose(SharedBlock& block);
// Removes a name (nothing when it does not exist).
void sharedBlockUnlink(const char* name);
// True when a block of that name exists.
bool sharedBlockExists(const char* name);

// An exclusive lock held on a named object of this user until released; waits while
// another process holds it. The name exists only while someone holds or waits for
// the lock. 0, or a SharedResult.
struct SharedLock {
    int fd = -1;
};
int sharedLockTake(const char* name, SharedLock& lock);
void sharedLockRelease(SharedLock& lock, const char* name);
