// Which handler serves which command slot. Each subsystem adds one line per command
// here when its handler lands; slots not listed keep cmdUnassigned (900050). The
// slot numbers and names are those of formats/command_catalogue.cpp.

#include "script/command_table.h"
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
    // System services.
    {116, cmdSystem},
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
