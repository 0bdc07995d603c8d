// The pause while the window is inactive, the pause gate of handler array 0, and the
// four time bases of the script timers. Leaving a pause adds its length to every
// running time base, so the scripts' timers do not advance while the engine sleeps.
#include <mutex>

#include "engine/engine_state.h"
#include "engine/scheduler.h"
#include "platform/clock.h"

std::atomic<uint8_t> runWhileInactive{1};
std::atomic<uint8_t> pausedFlag{0};
uint32_t pauseStart = 0;
uint32_t timeBases[timeBaseCount] = {};
uint8_t timeBaseRunning[timeBaseCount] = {1, 1, 1, 1};
uint32_t timeBaseStoppedAt[timeBaseCount] = {};

namespace {
constexpr uint32_t pausePollMillis = 10;
}

void resetTimeBases(uint32_t now)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    for (int i = 0; i < timeBaseCount; ++i) {
        timeBases[i] = now;
        timeBaseRunning[i] = 1;
        timeBaseStoppedAt[i] = 0;
    }
}

void shiftRunningTimeBases(uint32_t pausedMillis)
{
    for (int i = 0; i < timeBaseCount; ++i)
        if (timeBaseRunning[i])
            timeBases[i] += pausedMillis;
}

void enterInactivePause()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (pausedFlag.load())
        return;
    pausedFlag.store(1);
    pauseStart = clockMillis();
}

void leaveInactivePause()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (!pausedFlag.load())
        return;
    pausedFlag.store(0);
    shiftRunningTimeBases(clockMillis() - pauseStart);
    pauseStart = 0;
}

void updatePauseState()
{
    // Running in the background: a pause still open (the setting changed during it)
    // ends the proper way, so the timers do not jump by its length.
    if (runWhileInactive.load()) {
        leaveInactivePause();
        return;
    }
    bool active = !schedulerHooks.windowActive || schedulerHooks.windowActive() != 0;
    bool paused = pausedFlag.load() != 0;
    if (!active && !paused)
        enterInactivePause();
    else if (active && paused)
        leaveInactivePause();
}

int pauseGate()
{
    while (pausedFlag.load() == 1) {
        updatePauseState();
        // The script thread owns no window: the main thread keeps pumping for it, and
        // handles the window's events only while this thread waits as in its pacing,
        // so the activation that ends the pause can arrive.
        if (!scriptThreadMode && schedulerHooks.pumpMessages)
            schedulerHooks.pumpMessages();
        if (!runningFlag.load() || stopFlag.load())
            return 1;
        if (scriptThreadMode && schedulerHooks.enterWait)
            schedulerHooks.enterWait();
        clockSleepMillis(pausePollMillis);
        if (scriptThreadMode && schedulerHooks.leaveWait)
            schedulerHooks.leaveWait();
    }
    TaskRecord* task = currentTask;
    int array = (runWhileInactive.load() || !pausedFlag.load()) ? 1 : 0;
    if (!task || !task->handlerArrays || array == 0)
        return 1;
    return task->handlerArrays[array][currentPc]();
}
