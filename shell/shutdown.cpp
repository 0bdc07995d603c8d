// shutdownEngine: the threads end first (sound, script, workers), then devices and
// libraries are released, in the fixed order.
#include "engine/engine_state.h"
#include "engine/scheduler.h"
#include "graphics/graphics_steps.h"
#include "input/input_steps.h"
#include "media/media_steps.h"
#include "persist/persist_steps.h"
#include "platform/clock.h"
#include "present/present_steps.h"
#include "script/script_steps.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "sound/sound_steps.h"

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
    stopInput();
    releaseMenuSets();
    destroyMenus();
    restoreDisplayMode();
    releaseSaveBlocks();
    destroyMenuBar();
    releaseTextResources();
}
