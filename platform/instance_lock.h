// Named instance locks, the stand-in for named mutexes: a lock file per name in the
// runtime folder, held with flock, so the system releases it when the process dies.
#pragma once
#include <string>

struct InstanceLock {
    int fd = -1;
    std::string path;
};

enum InstanceLockResult : int {
    instanceLockTaken = 0,     // we hold it now
    instanceLockHeld = 1,      // another process holds it
    instanceLockError = -1,    // could not be created
};

// Tries to take the lock of that name without waiting. Any bytes may appear in the
// name; the lock file's name is derived from it safely.
int instanceLockTry(const std::string& name, InstanceLock& lock);

// Releases the lock if held; safe to call twice.
void instanceLockRelease(InstanceLock& lock);

// The file that stands for a lock name (for tests and diagnostics).
std::string instanceLockPath(const std::string& name);
