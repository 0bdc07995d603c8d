// The main thread's side and the script thread's side of window work in script-thread
// mode (see window_thread.h for the hold protocol).
#include "present/window_thread.h"

#include <atomic>

#include "engine/engine_state.h"
#include "engine/scheduler.h"
#include "platform/clock.h"
#include "platform/main_thread_calls.h"
#include "platform/video.h"
#include "present/frame_pacing.h"
#include "present/presenter.h"
#include "present/window_record.h"

bool scriptThreadIsRunning() { return scriptThreadState() == 0; }
ScriptThreadRunning scriptThreadRunning = scriptThreadIsRunning;

namespace {

// Set by the script thread when presented pictures wait for the main thread.
std::atomic<uint8_t> flushRequested{0};

bool engineStopping() { return stopFlag.load() != 0 || runningFlag.load() == 0; }

bool uploadsPending()
{
    for (const WindowRecord& w : windowRecords)
        if (windowExists[w.number] == 1 && w.pendingUpload.w > 0 && w.pendingUpload.h > 0)
            return true;
    return false;
}

// Script thread: clears the pacing-wait flag, then waits out the main thread's hold.
void leaveHold()
{
    pacingWaitFlag.store(0);
    while (insideWindowProcedure.load())
        clockSleepMillis(0);
}

}  // namespace

int runWindowWork(int (*call)(void*), void* context, int abandonedResult)
{
    return runOnMainThread(call, context, engineStopping, abandonedResult);
}

bool holdScriptThreadInPacing()
{
    // No script thread running (not started yet, or ended): nothing to hold.
    if (!scriptThreadMode || !scriptThreadRunning())
        return true;
    insideWindowProcedure.store(1);
    if (pacingWaitFlag.load())
        return true;
    insideWindowProcedure.store(0);
    return false;
}

void releaseScriptThread() { insideWindowProcedure.store(0); }

void serviceWindowThread()
{
    runMainThreadCalls();
    if (scriptThreadMode && holdScriptThreadInPacing()) {
        flushPresentedWindows();
        flushRequested.store(0);
    }
    releaseScriptThread();
}

void leavePacingWait()
{
    if (!scriptThreadMode) {
        pacingWaitFlag.store(0);
        return;
    }
    leaveHold();
    // Usually the main thread has put the pictures on screen during the wait; after a
    // late frame (no wait) the script thread waits here for it once more.
    if (!videoIsHeadless() && uploadsPending()) {
        pacingWaitFlag.store(1);
        flushRequested.store(1);
        while (flushRequested.load() && !engineStopping())
            clockSleepMillis(0);
        flushRequested.store(0);
        leaveHold();
    }
}
