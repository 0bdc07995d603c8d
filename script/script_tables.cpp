/*
 * Gathers the script machine's command bindings (the machine itself, control flow and tasks, the
 * variable store, message text and menus) into one constant array, which scriptCommandBindings
 * hands out as a span.
 */
#include "script/script_tables.h"

#include "script/cmd_menu.h"
#include "script/control_flow.h"
#include "script/message_text.h"
#include "script/variable_commands.h"

namespace {
// Several entries bind one handler under different names: seven names share cmdNothing and eight
// share cmdEvaluateOnly.
constexpr CommandBinding bindings[] = {
    // The machine itself.
    BIND_AT("nop", cmdNothing),
    BIND_AT("nop9", cmdNothing),
    BIND_AT("nop77", cmdNothing),
    BIND_AT("nop80", cmdNothing),
    BIND_AT("nop82", cmdNothing),
    BIND_AT("nop83", cmdNothing),
    BIND_AT("nop84", cmdNothing),
    BIND(cmdPass),
    BIND(cmdSetCommandOptions),
    BIND_AT("evaluate15", cmdEvaluateOnly),
    BIND_AT("evaluate66", cmdEvaluateOnly),
    BIND_AT("evaluate67", cmdEvaluateOnly),
    BIND_AT("evaluate68", cmdEvaluateOnly),
    BIND_AT("movieReserved", cmdEvaluateOnly),
    BIND_AT("evaluate88", cmdEvaluateOnly),
    BIND_AT("evaluate99", cmdEvaluateOnly),
    BIND_AT("evaluate101", cmdEvaluateOnly),
    // Control flow and tasks.
    BIND(cmdJump),
    BIND(cmdCall),
    BIND(cmdReturn),
    BIND(cmdIf),
    BIND(cmdElseIf),
    BIND(cmdElse),
    BIND(cmdBlockExit),
    BIND(cmdBlockRepeat),
    BIND(cmdBlockEnd),
    BIND(cmdLoop),
    BIND(cmdLoopBreak),
    BIND(cmdLoopContinue),
    BIND(cmdLoopEnd),
    BIND(cmdLabelQuery),
    BIND(cmdWait),
    BIND(cmdTask),
    BIND(cmdTaskEnd),
    BIND(cmdTaskQuery),
    // Variable store.
    BIND(cmdLet),
    BIND(cmdVariableCreate),
    BIND(cmdRealVariableCreate),
    BIND(cmdStringVariableCreate),
    BIND(cmdArray),
    BIND(cmdVariableInfo),
    BIND(cmdMath),
    BIND(cmdParameterCompute),
    // Message text.
    BIND(cmdText),
    BIND(cmdTextValue),
    BIND(cmdTextEnd),
    BIND(cmdReadTextFile),
    // Menus.
    BIND(cmdMenuItem),
    BIND(cmdMenuShow),
    BIND(cmdMenuDelete),
    BIND(cmdMenuQuery),
};
}  // namespace

// The array has static storage, so the returned span stays valid for as long as the program runs.
std::span<const CommandBinding> scriptCommandBindings() { return bindings; }
