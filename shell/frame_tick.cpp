// One frame: input step, task walk (repeated while a command asks for it), layer
// update, compose, pace, present, popup menu; in that order.
#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/scheduler.h"
#include "graphics/graphics_steps.h"
#include "input/input_steps.h"
#include "media/media_steps.h"
#include "present/present_steps.h"
#include "services/services_steps.h"
#include "shell/main_loop.h"
#include "sound/sound_steps.h"

int64_t frameLimit = -1;

namespace {
// Set by pacing when the previous frame was late enough that this one only runs scripts.
bool skipThisFrame = false;
}  // namespace

int frameTick()
{
    beginFrame();
    ++frameCount;
    if (frameLimit >= 0 && frameCount > uint64_t(frameLimit))
        return 1;  // --frames 0
    if (closeConfirmationOpen())
        return 0;
    if (stopFlag.load())
        return 1;
    advanceMovie();
    pressScriptedKeys(frameCount);
    inputFrameStep();

    do {
        walkRestart = 0;
        ++passCount;
        if (taskRoot)
            stopFlag.fetch_or(uint8_t(runTaskGroup(taskRoot) != 0));
        if (stopFlag.load())
            return 1;
    } while (walkRestart != 0);

    updateLayerTree();
    bool drawing = !skipThisFrame && (composeDuringVideo || !videoWindowBlocksCompose());
    if (drawing && composeWindows() != 0)
        return 1;
    if (frameCount == 1)
        showMainWindowAtStart();
    skipThisFrame = paceFrame() != 0;
    soundFrameStep();
    checkEmoteRedraw();
    updateEditBox();
    updateMenuStrip();
    if (drawing) {
        if (presentWindows() != 0)
            return 1;
        afterPresent();
        clearLayerSetChanges();
    }
    runPopupMenuRequest();
    servicesFrameStep();

    // --frames N: the run ends after N frames, through the ordinary close.
    if (frameLimit >= 0 && frameCount >= uint64_t(frameLimit))
        return 1;
    return stopFlag.load();
}

void resetScheduler()
{
    currentTask = nullptr;
    currentNode = nullptr;
    currentPc = 0;
    frameCount = 0;
    passCount = 0;
    walkRestart = 0;
    resumeKey = 0;
    lastResult = 0;
    debugMode = 0;
    handlerCallCount = 0;
    cornerMask = 0;
    runWhileInactive.store(1);
    pausedFlag.store(0);
    pauseStart = 0;
    skipThisFrame = false;
    frameLimit = -1;
    resetTimeBases(0);
}
