// The window command handlers: each evaluates its arguments, copies the written ones
// into a WindowCommandArgs (argument id k at index k) and runs the command body of
// window_commands.cpp. A body that reports or asks to yield ends the task's turn.
#include "present/window_command_handlers.h"

#include "formats/command_slots.h"
#include "present/tray_icon.h"
#include "present/window_commands.h"
#include "script/arguments.h"
#include "script/variables.h"

namespace {
constexpr int argResult = argOf(slotWindowGet, "result");  // the variable that receives the answer

WindowCommandArgs writtenArguments()
{
    WindowCommandArgs a;
    for (int id = 1; id < windowCommandArgCapacity; ++id) {
        if (!argGiven(id))
            continue;
        a.given |= 1u << id;
        a.integer[id] = argInteger(id);
        a.text[id] = argTexts[argPos[id]];  // as evaluated: null for an integer never given as text
    }
    return a;
}

int runBody(int slot, int (*body)(const WindowCommandArgs&))
{
    if (evaluateArguments(slot) != 0)
        return -1;
    return body(writtenArguments()) == 0 ? 0 : -1;
}
}  // namespace

int cmdFrameRate() { return runBody(slotFrameRate, frameRateCommand); }
int cmdWindowSet() { return runBody(slotWindow, windowSetCommand); }
int cmdWindowHide() { return runBody(slotWindowHide, windowHideCommand); }
int cmdTrayIcon() { return runBody(slotTrayIcon, trayIconCommand); }

int cmdWindowGet()
{
    if (evaluateArguments(slotWindowGet) != 0)
        return -1;
    if (!argGiven(argResult))
        return 0;  // nowhere to write
    const VariableRecord* target = findUserVariable(argReference(argResult).variable);
    ResultKind kind = ResultKind::integer;
    if (target && target->valueType == valueTypeReal)
        kind = ResultKind::real;
    else if (target && target->valueType == valueTypeText)
        kind = ResultKind::text;

    WindowQueryResult result;
    if (windowGetCommand(writtenArguments(), kind, result) != 0)
        return -1;
    if (!result.written)
        return 0;
    switch (kind) {
    case ResultKind::real: return storeResult(argResult, result.real);
    case ResultKind::text: return storeResult(argResult, result.text.c_str());
    default: return storeResult(argResult, result.integer);
    }
}
