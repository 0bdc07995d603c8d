// Slots 13, 93 and 94: ending the engine (with a restart), engine settings the scripts
// may change, and the command-line arguments.
#include <cstdlib>
#include <mutex>

#include "engine/engine_state.h"
#include "engine/scheduler.h"
#include "formats/command_slots.h"
#include "platform/clock.h"
#include "platform/screen_saver.h"
#include "platform/window.h"
#include "present/window_record.h"
#include "script/arguments.h"
#include "services/services_commands.h"
#include "services/services_steps.h"

namespace {
constexpr int argRestart = argOf(slotQuit, "restart");
constexpr int argScreenSaver = argOf(slotEngineSettings, "screenSaverBlock"),
              argRunInactive = argOf(slotEngineSettings, "runWhileInactive"),
              argWidth = argOf(slotEngineSettings, "width"), argHeight = argOf(slotEngineSettings, "height"),
              argTimer1 = argOf(slotEngineSettings, "timer1");
constexpr int argArgText = argOf(slotCommandLineArg, "text"), argArgCount = argOf(slotCommandLineArg, "count"),
              argArgNumber = argOf(slotCommandLineArg, "number"), argStartFlag = argOf(slotCommandLineArg, "startFlag"),
              argIndex = argOf(slotCommandLineArg, "index"), argArgResult = argOf(slotCommandLineArg, "result");

// Switching a time base off notes the time; switching it on adds the time it was off,
// so its timers do not advance meanwhile.
void setTimeBase(int i, bool on)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    uint32_t now = clockMillis();
    if (!on && timeBaseRunning[i]) {
        timeBaseRunning[i] = 0;
        timeBaseStoppedAt[i] = now;
    } else if (on && !timeBaseRunning[i]) {
        timeBases[i] += now - timeBaseStoppedAt[i];
        timeBaseRunning[i] = 1;
    }
}
}  // namespace

int cmdQuit()
{
    if (evaluateArguments(slotQuit) != 0)
        return -1;
    if (argGiven(argRestart))
        restartRequested = argInteger(argRestart) != 0 ? 1 : 0;
    stopFlag.store(1);
    return -1;
}

int cmdEngineSettings()
{
    if (evaluateArguments(slotEngineSettings) != 0)
        return -1;
    if (argGiven(argScreenSaver)) {
        screenSaverBlock = argInteger(argScreenSaver) != 0 ? 1 : 0;
        hostAllowScreenSaver(screenSaverBlock == 0);
    }
    // Taken only while the main window is active.
    if (argGiven(argRunInactive) && (!schedulerHooks.windowActive || schedulerHooks.windowActive() != 0))
        runWhileInactive.store(argInteger(argRunInactive) != 0 ? 1 : 0);
    if (argGiven(argWidth) && argGiven(argHeight) && argInteger(argWidth) > 0 && argInteger(argHeight) > 0) {
        requestedClientWidth = int32_t(argInteger(argWidth) > 8192 ? 8192 : argInteger(argWidth));
        requestedClientHeight = int32_t(argInteger(argHeight) > 8192 ? 8192 : argInteger(argHeight));
        // A shown (or full-screen) window takes it at once; a hidden one keeps it for later.
        HostWindow* w = windowRecords[0].window;
        if (w) {
            HostWindowState state = hostWindowState(w);
            if (state.shown || state.fullScreen) {
                hostWindowSetClientSize(w, requestedClientWidth, requestedClientHeight);
                requestedClientWidth = requestedClientHeight = 0;
            }
        }
    }
    for (int i = 0; i < timeBaseCount; ++i)
        if (argGiven(argTimer1 + i))
            setTimeBase(i, argInteger(argTimer1 + i) != 0);
    return 0;
}

int cmdCommandLineArg()
{
    if (evaluateArguments(slotCommandLineArg) != 0)
        return -1;
    int r = 0;
    if (argGiven(argArgCount)) {
        int count = 0;
        for (int i = 1; i < argSlotCount; ++i)
            if (!argSlots[i].empty())
                count = i;
        r = storeResult(argArgResult, count);
    } else if (argGiven(argArgNumber) || argGiven(argArgText)) {
        int64_t index = argInteger(argIndex);
        const char* text = index >= 1 && index < argSlotCount ? argSlots[index].c_str() : "";
        r = argGiven(argArgNumber) ? storeResult(argArgResult, int64_t(std::strtoll(text, nullptr, 10)))
                                   : storeResult(argArgResult, text);
    } else if (argGiven(argStartFlag)) {
        // The start-up flag scripts read: a distributed (packed) title, not a development folder.
        r = storeResult(argArgResult, int(packedTitleMode));
    }
    return r != 0 && stopFlag.load() ? -1 : 0;
}
