#include "services/system_command.h"

#include "engine/debug_log.h"
#include "engine/message_box.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "script/arguments.h"

namespace {
constexpr int argCommand = argOf(slotSystem, "command"), argResult = argOf(slotSystem, "result"),
              argText1 = argOf(slotSystem, "text1");
constexpr int engineVersion = 502;
}  // namespace

int cmdSystem()
{
    if (evaluateArguments(slotSystem) != 0)
        return -1;
    if (!argGiven(argCommand))
        return 0;
    switch (argInteger(argCommand)) {
    case 1:
        // The engine's version number, into an integer or a real variable.
        return storeResult(argResult, engineVersion);
    case 2:
        showMessageBox(nullptr, "= %s", {argText(argText1)});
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
        writeDebugLog("debuglog.txt", false, "%s", {argText(argText1)});
        return 0;
    }
    // The sub-commands of the file, folder, registry and shell services come with them.
    return 0;
}
