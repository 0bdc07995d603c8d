// The window command handlers: each evaluates its arguments, copies the written ones
// into a WindowCommandArgs (argument id k at index k) and runs the command body of
// window_commands.cpp. A body that reports or asks to yield ends the task's turn.
#include "present/window_command_handlers.h"

#include "present/tray_icon.h"
#include "present/window_commands.h"
#include "script/arguments.h"
#include "formats/script_file_layout.h"
#include "script/variables.h"

namespace {
constexpr int slotFrameRate = 28;
constexpr int slotTrayIcon = 100;
constexpr int slotWindowSet = 105;
constexpr int slotWindowHide = 106;
constexpr int slotWindowGet = 107;
constexpr int argResult = 2;  // windowGet: the variable that receives the answer

WindowCommandArgs writtenArguments()
{
    WindowCommandArgs a;
    for (int id = 1; id < windowCommandArgCapacity; ++id) {
        int p = argPos[id];
        if (p == 0)
            continue;
        a.given |= 1u << id;
        a.integer[id] = argInt[p];
        a.text[id] = argText[p];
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
int cmdWindowSet() { return runBody(slotWindowSet, windowSetCommand); }
int cmdWindowHide() { return runBody(slotWindowHide, windowHideCommand); }
int cmdTrayIcon() { return runBody(slotTrayIcon, trayIconCommand); }

int cmdWindowGet()
{
    if (evaluateArguments(slotWindowGet) != 0)
        return -1;
    int p = argPos[argResult];
    if (p == 0)
        return 0;  // nowhere to write
    uint32_t variable = argVar[p];
    int64_t element = argElement[p];
    const VariableRecord* target = findUserVariable(variable);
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
    case ResultKind::real: return setRealElement(variable, element, result.real) == 0 ? 0 : -1;
    case ResultKind::text: return setStringElement(variable, element, result.text.c_str()) == 0 ? 0 : -1;
    default: return setNumberElement(variable, element, result.integer) == 0 ? 0 : -1;
    }
}
