// Hashes shared by the runtime and the toolkit: MurmurHash2 (pack keys and member
// checksums), the label hash (label table buckets), the object-name hash, CRC-32.
#pragma once
#include <cstddef>
#include <cstdint>

// MurmurHash2, 32-bit, little-endian block reads, as published.
uint32_t murmurHash2(const void* data, size_t len, uint32_t seed = 0);

// The label hash: MurmurHash2 mixing with seed = length and a final a ^ (a >> 15).
// The bucket is the top byte of a (before the last step).
struct LabelHash {
    uint32_t hash;
    uint8_t bucket;
};
LabelHash labelHash(const void* data, size_t len);

// The object-tree name hash: the label hash masked to its low 31 bits.
constexpr uint32_t objectNameHashMask = 0x7FFFFFFFu;
inline uint32_t objectNameHash(const void* data, size_t len) { return labelHash(data, len).hash & objectNameHashMask; }

// CRC-32 (zlib's polynomial), continuing from crc (0 to start).
uint32_t crc32Of(const void* data, size_t len, uint32_t crc = 0);
