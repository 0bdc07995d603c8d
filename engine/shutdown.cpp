// shutdownEngine: the threads end first (sound, script, workers), then devices and
// libraries are released, in the fixed order.
#include "engine/engine_state.h"
#include "engine/scheduler.h"
#include "engine/startup.h"
#include "engine/subsystem_hooks.h"
#include "platform/clock.h"

void shutdownEngine()
{
    stopSoundThread();
    if (scriptThreadState() != -1) {
        // A script thread still inside a frame leaves it at the stop request; without
        // it a thread whose loop was ended by the quit message alone would never end.
        stopFlag.store(1);
        while (scriptThreadState() != 9)
            clockSleepMillis(1);
        joinScriptThread();
    }
    stopFlag.store(1);
    stopWorkerThreads();
    releaseEmotePlayers();
    releaseGpuRenderer();
    releaseMoviePlayers();
    releaseSoundDevice();
    destroyMenus();
    restoreDisplayMode();
    releaseSaveBlocks();
    destroyMenuBar();
    unloadOptionalLibraries();
}
