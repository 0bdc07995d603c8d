// Start-up of the script runtime: the script key, the system files in their order,
// and the task "SYSTEM" placed at the label "SYSTEM_START".
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/object_tree.h"
#include "engine/options.h"
#include "engine/report.h"
#include "formats/ini_file.h"
#include "platform/hostfs.h"
#include "script/command_catalogue_file.h"
#include "script/command_table.h"
#include "script/expression.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"
#include "script/script_steps.h"

namespace {

// The key setting of the title's movane.ini, or empty.
std::string iniScriptKey()
{
    std::string path;
    std::vector<uint8_t> bytes;
    if (hostMapPath(applicationFolder, "movane.ini", path) != hostOk || hostReadFile(path, bytes, 1 << 20) != hostOk)
        return {};
    IniFile ini;
    parseIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ini);
    const std::string* value = ini.find("format", "script-key");
    return value ? *value : std::string();
}

}  // namespace

int resolveScriptKey()
{
    std::string setting = engineOptions.scriptKey.empty() ? iniScriptKey() : engineOptions.scriptKey;
    if (setting.empty()) {
        scriptKey = defaultScriptKey;
        return 0;
    }
    if (parseScriptKey(setting, scriptKey)) {
        showMessageBox("MOVANE", "script-key \"%s\" is not eight hexadecimal digits.", {setting.c_str()});
        return -1;
    }
    return 0;
}

// The fixed tables of the script runtime, before anything is loaded: the evaluator's
// opcode table in run mode and the command option bytes.
void buildFixedScriptTables()
{
    setLoadMode(false);
    for (uint8_t& option : commandOptions)
        option = 1;
}

int loadSystemScripts()
{
    if (resolveScriptKey() || loadMessageCatalogue() || loadCommandCatalogue() || loadVariableTableSize() ||
        loadScriptList() || loadVariableDefinitions() || createGlobalVariables() || loadLabelTable())
        return 1;
    static constexpr char startLabel[] = "SYSTEM_START";
    int label = findLabel(startLabel, sizeof startLabel - 1);
    if (label < 0) {
        report(108180, 1, {startLabel});
        return 1;
    }
    ObjectNode* node = taskRoot ? findChild(taskRoot, "SYSTEM", 6, findLeaf) : nullptr;
    if (!node || !node->record) {
        report(101400, 1, {"", "SYSTEM"});
        return 1;
    }
    auto& task = *static_cast<TaskRecord*>(node->record);
    const LabelRecord& start = labels[label];
    if (!setTaskScript(task, start.scriptNo))
        return 1;
    task.pc = start.instruction;
    task.blockDepth = start.blockDepth;
    task.loopDepth = start.loopDepth;
    return 0;
}

void resetScriptFiles()
{
    resetLoadedScripts();
    resetLabelTable();
    resetVariableFiles();
    resetScriptList();
    resetCommandCatalogue();
    scriptKey = defaultScriptKey;
}
