/*
 * Validates the subsystems' binding lists and keeps them. bindCommandTable later resets every slot
 * to cmdUnassigned and copies each kept handler into its slot.
 */
#include "script/command_table.h"

CommandHandler commandTable[commandSlotCount];
uint8_t commandOptions[commandSlotCount + 1];

namespace {
std::span<const CommandBindingList> installedLists;
}  // namespace

int installCommandBindings(std::span<const CommandBindingList> lists)
{
    bool seen[commandSlotCount] = {};
    for (const CommandBindingList& list : lists) {
        for (const CommandBinding& b : list) {
            if (b.slot >= commandSlotCount || seen[b.slot] || !b.handler)
                return -1;
            seen[b.slot] = true;
        }
    }
    // This is reached only after every list has passed, so a rejected call keeps nothing and
    // leaves the earlier installed lists in place.
    installedLists = lists;
    return 0;
}

void bindCommandTable()
{
    for (CommandHandler& h : commandTable)
        h = cmdUnassigned;
    for (const CommandBindingList& list : installedLists)
        for (const CommandBinding& b : list)
            commandTable[b.slot] = b.handler;
    for (uint8_t& option : commandOptions)
        option = 1;
}
