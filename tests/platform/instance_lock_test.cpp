/*
 * Checks the single-instance lock: a second taker is refused, release deletes the lock file and
 * may be repeated, and the death of the holding process frees the lock.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/hostfs.h"

TEST(InstanceLock, SecondHolderIsRefusedAndFileIsRemoved)
{
    const std::string name = "c:\\games\\title\\movane.exe:test";
    InstanceLock a, b;
    ASSERT_EQ(instanceLockTry(name, a), instanceLockTaken);
    EXPECT_EQ(instanceLockTry(name, b), instanceLockHeld);  // flock is per open file
    instanceLockRelease(a);
    // Releasing a lock that is already released is accepted.
    instanceLockRelease(a);
    EXPECT_FALSE(hostIsFile(instanceLockPath(name)));
    EXPECT_EQ(instanceLockTry(name, b), instanceLockTaken);
    instanceLockRelease(b);
}

TEST(InstanceLock, ReleasedWhenTheHolderDies)
{
    const std::string name = "lock-dies-with-process";
    pid_t child = fork();
    if (child == 0) {
        InstanceLock l;
        // The child exits without releasing. The parent's later success relies on the lock ending
        // with the process that held it.
        _exit(instanceLockTry(name, l) == instanceLockTaken ? 0 : 1);  // exits holding it
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    InstanceLock mine;
    EXPECT_EQ(instanceLockTry(name, mine), instanceLockTaken);
    instanceLockRelease(mine);
}
