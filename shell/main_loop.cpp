// The main loop on the main thread: drain messages, sample input, run the frame tick
// (or, in scriptThreadMode, leave it to the script thread and sleep), drain again.
#include <atomic>
#include <mutex>
#include <thread>

#include "devsupport/devsupport_steps.h"
#include "engine/engine_state.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "input/input_steps.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "present/present_steps.h"
#include "shell/instance.h"
#include "shell/main_loop.h"

namespace {
std::thread scriptThread;
std::atomic<bool> closeRequested{false};
std::atomic<bool> endedByReport{false};

// A stop that no close request made comes from a fatal report.
void noteStopCause()
{
    if (stopFlag.load() && !closeRequested.load() && reportCount() > 0)
        endedByReport.store(true);
}

// The quit message: the loop ends, and a frame tick still running (on the script
// thread, perhaps in a script that never yields) is stopped.
void takeQuit()
{
    closeRequested.store(true);
    stopFlag.store(1);
    runningFlag.store(0);
}
}  // namespace

void drainMessages()
{
    if (pollActivationRequest())
        raiseMainWindow();
    // A close must get through even while the script thread is busy drawing.
    if (scriptThreadMode && eventPumpTakeQuit())
        takeQuit();
    while (eventPumpPending()) {
        if (scriptThreadMode && !presentationIdle())
            break;
        if (eventPumpTake() == pumpQuit)
            takeQuit();
    }
    serviceWindowsOnMainThread();
}

void requestClose()
{
    closeRequested.store(true);
    stopFlag.store(1);
    if (!closeMainWindow())
        eventPumpPostQuit();
}

void runMainLoop()
{
    drainMessages();
    while (runningFlag.load()) {
        // --watch: a changed source ends the run with a restart.
        if (developmentSourcesChanged() && !stopFlag.load()) {
            restartRequested = 1;
            requestClose();
        }
        if (stopFlag.load()) {
            // Stopped outside a frame (a report from a message handler): finish the close.
            if (!closeRequested.load()) {
                noteStopCause();
                requestClose();
            }
            clockSleepMillis(1);
        } else {
            sampleInput();
            if (scriptThreadMode)
                clockSleepMillis(1);
            else if (frameTick() != 0) {
                noteStopCause();
                requestClose();
            }
        }
        drainMessages();
    }
}

void scriptThreadMain()
{
    setScriptThreadState(0);
    while (frameTick() == 0) {
    }
    noteStopCause();
    requestClose();
    setScriptThreadState(9);
}

int startScriptThread()
{
    setScriptThreadState(0);
    scriptThread = std::thread(scriptThreadMain);
    return 0;
}

void joinScriptThread()
{
    if (scriptThread.joinable())
        scriptThread.join();
}

bool runEndedByReport() { return endedByReport.load(); }
