// Slot 116, the system command: a sub-command number selects one of the engine's small
// services. Sub-commands on files, the key store and the dialogs are in system_*.cpp.
#include "services/system_command.h"

#include <mutex>

#include "engine/debug_log.h"
#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/command_slots.h"
#include "graphics/gpu_renderer.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "script/arguments.h"
#include "services/services_steps.h"
#include "services/system_subcommands.h"

namespace {
// Indices of the system command's arguments, resolved once from the slot's argument names.
constexpr int argCommand = argOf(slotSystem, "command"), argResult = argOf(slotSystem, "result"),
              argText1 = argOf(slotSystem, "text1");
// Returned unchanged by sub-command 1.
constexpr int engineVersion = 502;

// The script pause of the time bases (20013 begins it once, 20014 ends it).
bool scriptPauseOpen = false;
// Clock reading taken when the pause began; it means something only while scriptPauseOpen is true.
uint32_t scriptPauseStart = 0;

// A second begin while a pause is open is ignored, so the start stays at the first call and the
// later end shifts by the whole pause. The engine lock guards both variables.
void beginScriptPause()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (scriptPauseOpen)
        return;
    scriptPauseOpen = true;
    scriptPauseStart = clockMillis();
}

void endScriptPause()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (!scriptPauseOpen)
        return;
    // The running time bases move forward by the pause's length: begun at 10000 ms and ended at
    // 12500 ms, they shift by 2500. An end with no open pause does nothing.
    shiftRunningTimeBases(clockMillis() - scriptPauseStart);
    scriptPauseOpen = false;
}
}  // namespace

// A failed argument evaluation stops the script with -1, and a missing command number does
// nothing. The cases that return directly skip the final stop check.
int cmdSystem()
{
    if (evaluateArguments(slotSystem) != 0)
        return -1;
    if (!argGiven(argCommand))
        return 0;
    int r = 0;
    switch (argInteger(argCommand)) {
    case 1:
        // The engine's version number, into an integer or a real variable.
        return storeResult(argResult, engineVersion);
    case 2:
        // The text goes in as an argument to "= %s", so a '%' in it is shown as it is.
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
    case 12: r = systemCopyDataFile(); break;
    case 15: r = systemWriteTextLine(); break;
    case 21: r = systemListFolder(); break;
    case 22: r = systemScanTokens(); break;
    case 23: r = systemStringLengths(); break;
    case 25: r = systemSaveDialog(false); break;
    case 26: r = systemSaveDialog(true); break;
    // 27 and 28 only set or clear a shared flag; nothing is stored in result.
    case 27: composeDuringVideo = 1; break;
    case 28: composeDuringVideo = 0; break;
    case 32: r = systemChangeFolder(); break;
    case 33: r = systemDeleteStoreEntry(33); break;
    case 34: r = systemFreeBytes(); break;
    case 36: r = systemDeleteStoreEntry(36); break;
    case 37: r = systemDeleteStoreEntry(37); break;
    case 38: r = storeResult(argResult, hostUserIsAdministrator() ? 1 : 0); break;
    case 80: gpuRenderToTexture = 1; break;
    case 81: gpuRenderToTexture = 0; break;
    case 100: r = systemShowMainWindow(false); break;
    case 110: r = systemShowMainWindow(true); break;
    case 120: r = systemOpenBrowser(); break;
    // All six edit-box numbers share one handler, which receives the number to tell them apart.
    case 10102: case 10103: case 10104: case 10105: case 20005: case 20006:
        r = systemEditBox(int(argInteger(argCommand)));
        break;
    case 10201: r = systemEditDialog(); break;
    case 10205: r = systemEditDialogText(); break;
    case 20011: r = systemPauseWhileDragging(true); break;
    case 20012: r = systemPauseWhileDragging(false); break;
    case 20013: beginScriptPause(); break;
    case 20014: endScriptPause(); break;
    case 20021: r = storeResult(argResult, 0); break;
    case 21000: r = systemFolderDialog(); break;
    case 21031: r = storeResult(argResult, ""); break;  // no Windows folder here
    default: break;  // other numbers do nothing
    }
    // A failing sub-command ends the script only when the stop flag is also set; otherwise the
    // script goes on with 0.
    return r != 0 && stopFlag.load() ? -1 : 0;
}
