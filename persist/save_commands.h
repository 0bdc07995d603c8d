// The save-data command handlers of the command table.
#pragma once
#include <cstdint>

int cmdSaveData();            // build pending blocks; write them to a file or a memory slot
int cmdLoadData();            // restore one block from a file or a memory slot
int cmdDataDiscardPending();  // drop every pending block

// Where loadData puts a block: a variable (whole or one element) or a layer.
struct LoadTarget {
    uint32_t variable = 0;
    int64_t element = 0;
    bool whole = false;
    bool toLayer = false;
    const char* layer = "";
    bool numbered = false;
    int64_t layerNumber = 0;
};

// The load path of loadData after its arguments: the image of the save file (its name
// as the script gives it) or of memory slot `slot` when fromSlot, checked whole, then
// block n restored into target. 0, or -1 (after a report, except after a group).
int loadSaveData(const char* fileName, bool fromSlot, int64_t slot, int64_t n, const LoadTarget& target);
