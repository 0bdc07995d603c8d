#include "services/system_command.h"

#include "engine/debug_log.h"
#include "engine/message_box.h"
#include "engine/report.h"
#include "script/arguments.h"
#include "script/variables.h"

namespace {
constexpr int systemSlot = 116;
constexpr int argCommand = 1, argResult = 2, argText1 = 23;

const char* textArgument(int id) { return argPos[id] ? argText[argPos[id]] : ""; }

// Sub-command 1: the engine's version number, as an integer or a real.
int storeVersion()
{
    if (!argPos[argResult])
        return 0;
    int p = argPos[argResult];
    VariableRecord* v = findUserVariable(argVar[p]);
    if (v && v->valueType == 2)
        return setRealElement(argVar[p], argElement[p], 502.0) == 0 ? 0 : -1;
    if (v && v->valueType == 1)
        return setNumberElement(argVar[p], argElement[p], 502) == 0 ? 0 : -1;
    reportAtPlain(101140, 1);
    return -1;
}
}  // namespace

int cmdSystem()
{
    if (evaluateArguments(systemSlot) != 0)
        return -1;
    if (!argPos[argCommand])
        return 0;
    switch (argInt[argPos[argCommand]]) {
    case 1:
        return storeVersion();
    case 2:
        showMessageBox(nullptr, "= %s", {textArgument(argText1)});
        return 0;
    case 10:
        showMessageBox(nullptr, "COM:10 Deleted.");
        return 0;
    case 30:
        showMessageBox(nullptr, "COM:30 Deleted.");
        return 0;
    case 31:
        showMessageBox(nullptr, "COM:31 Deleted.");
        return 0;
    case 51:
        deleteDebugLog();
        return 0;
    case 52:
        // The script's text is data, never a format.
        writeDebugLog("debuglog.txt", false, "%s", {textArgument(argText1)});
        return 0;
    }
    // The sub-commands of the file, folder, registry and shell services come with them.
    return 0;
}
