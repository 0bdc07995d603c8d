#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void lowerThreadPriority()
{
    // On Linux a nice value set for a thread id applies to that thread alone.
    int tid = int(syscall(SYS_gettid));
    int current = getpriority(PRIO_PROCESS, id_t(tid));
    setpriority(PRIO_PROCESS, id_t(tid), current + 2 > 19 ? 19 : current + 2);
}
