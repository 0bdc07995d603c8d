// Repair records of pack members. Behind each member's stored bytes lies:
//
//   parity length P (4; 0 = the member has no repair data) | block count N (4) |
//   N x 2 bytes: low 16 bits of the CRC-32 of each block | P bytes of parity
//
// Blocks are 1024 bytes of the stored data, the last one shorter; its CRC covers its
// real bytes, and for the parity its missing bytes count as zero. The parity is the
// byte-wise XOR of all blocks, so one damaged block (found by its CRC) can be rebuilt
// from the parity and the others. The member's checksum decides whether it worked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t packRepairBlockSize = 1024;
constexpr size_t packRepairHeadSize = 8;  // P and N

constexpr uint32_t packRepairBlockCount(uint32_t length) { return uint32_t((uint64_t(length) + packRepairBlockSize - 1) / packRepairBlockSize); }
// Bytes of a full repair record for stored data of that length.
constexpr uint64_t packRepairRecordSize(uint32_t length) { return packRepairHeadSize + 2ull * packRepairBlockCount(length) + packRepairBlockSize; }

// Appends the repair record of data to out; without parity, the 8-byte record
// "P = 0, N = 0" that says the member cannot be repaired.
void appendPackRepairRecord(const uint8_t* data, uint32_t length, bool withParity, std::vector<uint8_t>& out);

// Rebuilds damaged blocks of data in place. checks holds blockCount little-endian
// 16-bit block checks, parity packRepairBlockSize bytes; blockCount must equal
// packRepairBlockCount(length). Returns 1 when the data then matches checksum,
// -1 when it does not (the data may have been changed).
int repairPackBlocks(uint8_t* data, uint32_t length, uint32_t checksum, const uint8_t* checks, uint32_t blockCount,
                     const uint8_t* parity);
