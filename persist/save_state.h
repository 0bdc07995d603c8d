// The save bookkeeping of a run: the pending blocks (one per data number 1-1024, built
// by the save command and kept until a save writes or discards them) and the 500
// memory save slots, each holding a whole save image or nothing.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "persist/save_image.h"

constexpr int memorySlotCount = 500;
constexpr size_t memorySlotMinimumCapacity = 51200;

extern PendingBlocks pendingSaveBlocks;
extern std::array<std::vector<uint8_t>, memorySlotCount> memorySlots;

// Drops every pending block and gives its memory back.
void releasePendingSaveBlocks();
// Empties every memory slot.
void clearMemorySlots();
