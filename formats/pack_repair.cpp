/*
 * Writes and uses per-member repair records: a 16-bit CRC for each 1024-byte block plus one XOR
 * parity block. repairPackBlocks expects a record that appendPackRepairRecord produced for the
 * same bytes.
 */
#include "formats/pack_repair.h"

#include <algorithm>

#include "formats/bytes.h"
#include "formats/hash.h"
#include "formats/pack_format.h"

namespace {

uint32_t blockLength(uint32_t length, uint32_t block)
{
    uint64_t start = uint64_t(block) * packRepairBlockSize;
    // The last block is whatever remains: length 2500 gives blocks of 1024, 1024 and 452 bytes.
    // Every caller here passes block below packRepairBlockCount(length), so length - start stays
    // positive.
    return uint32_t(std::min<uint64_t>(packRepairBlockSize, length - start));
}

uint16_t blockCheck(const uint8_t* data, uint32_t length, uint32_t block)
{
    return uint16_t(crc32Of(data + uint64_t(block) * packRepairBlockSize, blockLength(length, block)));
}

void xorBlocks(const uint8_t* data, uint32_t length, uint8_t* acc)
{
    // Zero-filling first makes the missing tail of a short last block count as zero.
    std::fill(acc, acc + packRepairBlockSize, uint8_t(0));
    for (uint32_t b = 0, n = packRepairBlockCount(length); b < n; ++b) {
        const uint8_t* p = data + uint64_t(b) * packRepairBlockSize;
        for (uint32_t k = 0, m = blockLength(length, b); k < m; ++k)
            acc[k] ^= p[k];
    }
}

}  // namespace

void appendPackRepairRecord(const uint8_t* data, uint32_t length, bool withParity, std::vector<uint8_t>& out)
{
    if (!withParity) {
        appendLe32(out, 0);
        appendLe32(out, 0);
        return;
    }
    // For 2500 bytes this writes 8 + 3 * 2 + 1024 = 1038 bytes; zero-length data still gets 1024
    // parity bytes, all zero.
    uint32_t n = packRepairBlockCount(length);
    appendLe32(out, packRepairBlockSize);
    appendLe32(out, n);
    for (uint32_t b = 0; b < n; ++b)
        appendLe16(out, blockCheck(data, length, b));
    uint8_t parity[packRepairBlockSize];
    xorBlocks(data, length, parity);
    out.insert(out.end(), parity, parity + packRepairBlockSize);
}

int repairPackBlocks(uint8_t* data, uint32_t length, uint32_t checksum, const uint8_t* checks, uint32_t blockCount,
                     const uint8_t* parity)
{
    // A mismatched count returns -1 before any byte of data is touched.
    if (blockCount != packRepairBlockCount(length))
        return -1;
    // The XOR of the data as it stands; where it differs from the parity, some block
    // is wrong. Rebuilding block j at such a byte: parity ^ (XOR of the other blocks)
    // = parity ^ acc ^ current byte.
    uint8_t acc[packRepairBlockSize];
    // acc is taken once, before any block is rewritten.
    xorBlocks(data, length, acc);
    for (uint32_t b = 0; b < blockCount; ++b) {
        uint16_t stored = readLe16(checks + 2 * b);
        if (blockCheck(data, length, b) == stored)
            continue;
        uint8_t* p = data + uint64_t(b) * packRepairBlockSize;
        for (uint32_t k = 0, m = blockLength(length, b); k < m; ++k)
            if (parity[k] != acc[k])
                p[k] = uint8_t(parity[k] ^ acc[k] ^ p[k]);
    }
    // The full MurmurHash2 with seed 0 decides the result, even when no block failed its check.
    return murmurHash2(data, length) == checksum ? 1 : -1;
}
