/*
 * Holds the run's pending save blocks and memory slots; both release functions swap in empty
 * containers, so capacity is freed.
 */
#include "persist/save_state.h"

PendingBlocks pendingSaveBlocks;
std::array<std::vector<uint8_t>, memorySlotCount> memorySlots;

void releasePendingSaveBlocks()
{
    for (SaveBlock& block : pendingSaveBlocks)
        SaveBlock().swap(block);
}

void clearMemorySlots()
{
    for (std::vector<uint8_t>& slot : memorySlots)
        std::vector<uint8_t>().swap(slot);
}
