/*
 * Supplies the persistence subsystem's rows for the command table and the system-variable table as
 * static arrays, handed out as spans. The three variable readers take their values from the
 * save-folder and engine-configuration globals filled at start-up.
 */
#include "persist/persist_tables.h"

#include "persist/engine_config.h"
#include "persist/save_commands.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdSaveData),
    BIND(cmdLoadData),
    BIND(cmdDataDiscardPending),
};

// 105: the save folder; 112: its mode; 121: the engine configuration's flag for scripts.
const char* saveFolderValue(uint32_t, int64_t) { return systemVariableTextResult(saveFolderText().c_str()); }
int64_t saveFolderModeValue(uint32_t, int64_t) { return saveFolderConfig.mode; }
// 0 or 1 from entry 10 of mvcfg.dat, and 0 when the file is missing.
int64_t scriptFlagValue(uint32_t, int64_t) { return engineConfig.scriptFlag; }

constexpr SystemVariableRow rows[] = {
    {105, 105, nullptr, nullptr, saveFolderValue, nullptr, nullptr, nullptr},
    {112, 112, saveFolderModeValue, nullptr, nullptr, nullptr, nullptr, nullptr},
    {121, 121, scriptFlagValue, nullptr, nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

std::span<const CommandBinding> persistCommandBindings() { return bindings; }
std::span<const SystemVariableRow> persistVariableRows() { return rows; }
