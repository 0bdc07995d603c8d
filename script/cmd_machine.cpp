// The machine's own handlers: the default for a slot without one, the slots that do
// nothing or only evaluate, and the command options.
#include "engine/report.h"
#include "formats/command_slots.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/script_files.h"

int cmdUnassigned()
{
    reportPlain(900050, 1);
    return -1;
}

int cmdNothing() { return 0; }
int cmdPass() { return 0; }

int cmdEvaluateOnly()
{
    // Several slots share this handler: the catalogue row is that of the instruction.
    int slot = currentInstructionSlot();
    if (slot < 0)
        return 0;
    return evaluateArguments(slot) ? -1 : 0;
}

int cmdSetCommandOptions()
{
    // Id k + 2 holds the option byte of slot k.
    constexpr int firstOption = argOf(slotCommandOptions, "option1");
    static_assert(firstOption == 3 && argOf(slotCommandOptions, "option121") == firstOption + 120);
    if (evaluateArguments(slotCommandOptions))
        return -1;
    for (int k = 1; k <= commandSlotCount; ++k) {
        int id = k + 2;
        if (id < maxArgumentIds && argGiven(id))
            commandOptions[k] = uint8_t(argInteger(id));
    }
    return 0;
}
