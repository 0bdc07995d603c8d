// Variables in save data. A variable payload (before the block compressor) is u32
// value type (1 integer, 2 real, 3 text), u32 dimension count n (0-8), n u32
// dimension sizes, u32 byte count B, then the values: 8-byte integers, 8-byte IEEE
// doubles, or per text a u32 length and its bytes. One element is stored as a
// variable without dimensions. Loading decodes and checks a whole block (a group
// item by item) before the first variable is written.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "persist/save_image.h"

// Why a stored block cannot be restored; each maps to the message the loader shows.
enum RestoreFailure : int {
    restoreOk = 0,
    restoreCorrupt = -1,       // the payload does not hold together: "Snp Uncompress Error."
    restoreTooLarge = -2,      // a byte count above 40,000,000: 108070
    restoreDimensionCount = -3,  // 108080
    restoreDimensionSize = -4,   // 108090
    restoreWrongType = -5,       // 101140
    restoreNoVariable = -6,      // 108010
    restoreOutside = -7,         // the element lies outside the variable: -1, no message
    restoreReported = -8,        // a text could not be stored: already reported
    restoreNoMemory = -9,        // no memory to unpack into: "[Load]メモリ不足エラーです。"
};

// A kind 0 block of variable n: the whole variable, or one element. 0, or -1 when the
// compressor fails.
int buildVariableBlock(uint32_t n, int64_t element, bool whole, SaveBlock& block);
// A kind 2 block of every user variable with this kind byte (1-4) and value type
// (1-3), in variable-number order.
int buildGroupBlock(uint8_t kindByte, uint8_t valueType, SaveBlock& block);

// Restores a kind 0 block (header and stored bytes) into variable n: the whole
// variable when whole, else the element. A RestoreFailure.
int restoreVariableBlock(std::span<const uint8_t> block, uint32_t n, int64_t element, bool whole);
// Restores every item of a kind 2 block into the variable its id names, after every
// item has been unpacked and checked. A RestoreFailure.
int restoreGroupBlock(std::span<const uint8_t> block);
