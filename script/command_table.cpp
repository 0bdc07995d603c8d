#include "script/command_table.h"

#include "engine/report.h"
#include "script/arguments.h"
#include "script/script_files.h"

CommandHandler commandTable[commandSlotCount];
uint8_t commandOptions[commandSlotCount + 1];

void bindCommandTable()
{
    for (CommandHandler& h : commandTable)
        h = cmdUnassigned;
    for (const CommandBinding& b : commandBindingList())
        commandTable[b.slot] = b.handler;
    for (uint8_t& option : commandOptions)
        option = 1;
}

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
    constexpr int slotCommandOptions = 14;
    if (evaluateArguments(slotCommandOptions))
        return -1;
    for (int k = 1; k <= commandSlotCount; ++k) {
        int id = k + 2;
        if (id < maxArgumentIds && argPos[id])
            commandOptions[k] = uint8_t(argInt[argPos[id]]);
    }
    return 0;
}
