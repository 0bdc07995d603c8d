// Which handler serves which command slot. Each subsystem adds one line per command
// here when its handler lands; slots not listed keep cmdUnassigned (900050). The
// slot numbers and names are those of formats/command_catalogue.cpp.

#include "graphics/layer_commands.h"
#include "present/window_command_handlers.h"
#include "script/cmd_menu.h"
#include "script/command_table.h"
#include "script/control_flow.h"
#include "script/variable_commands.h"
#include "services/system_command.h"

namespace {
constexpr CommandBinding commandBindings[] = {
    // The machine itself.
    {0, cmdNothing},
    {9, cmdNothing},
    {77, cmdNothing},
    {80, cmdNothing},
    {82, cmdNothing},
    {83, cmdNothing},
    {84, cmdNothing},
    {51, cmdPass},
    {14, cmdSetCommandOptions},
    {15, cmdEvaluateOnly},
    {66, cmdEvaluateOnly},
    {67, cmdEvaluateOnly},
    {68, cmdEvaluateOnly},
    {76, cmdEvaluateOnly},
    {88, cmdEvaluateOnly},
    {99, cmdEvaluateOnly},
    {101, cmdEvaluateOnly},
    // Control flow and tasks.
    {42, cmdJump},
    {43, cmdCall},
    {79, cmdReturn},
    {44, cmdIf},
    {11, cmdElseIf},
    {45, cmdElse},
    {46, cmdBlockExit},
    {47, cmdBlockRepeat},
    {48, cmdBlockEnd},
    {55, cmdLoop},
    {56, cmdLoopBreak},
    {57, cmdLoopContinue},
    {58, cmdLoopEnd},
    {52, cmdLabelQuery},
    {104, cmdWait},
    {95, cmdTask},
    {96, cmdTaskEnd},
    {97, cmdTaskQuery},
    // System services.
    {116, cmdSystem},
    // Variable store.
    {53, cmdLet},
    {50, cmdVariableCreate},
    {25, cmdRealVariableCreate},
    {92, cmdStringVariableCreate},
    {102, cmdArray},
    {103, cmdVariableInfo},
    {60, cmdMath},
    {61, cmdParameterCompute},
    // Menus.
    {62, cmdMenuItem},
    {63, cmdMenuShow},
    {64, cmdMenuDelete},
    {65, cmdMenuQuery},
    // Layers.
    {1, cmdLayer},
    {3, cmdLayerDelete},
    {4, cmdLayerGet},
    // Windows and presentation.
    {28, cmdFrameRate},
    {105, cmdWindowSet},
    {106, cmdWindowHide},
    {107, cmdWindowGet},
    {100, cmdTrayIcon},
};

// Every binding names a real slot, once.
constexpr bool bindingsValid()
{
    bool seen[commandSlotCount] = {};
    for (const CommandBinding& b : commandBindings) {
        if (b.slot >= commandSlotCount || seen[b.slot])
            return false;
        seen[b.slot] = true;
    }
    return true;
}
static_assert(bindingsValid());
}  // namespace

std::span<const CommandBinding> commandBindingList() { return commandBindings; }
