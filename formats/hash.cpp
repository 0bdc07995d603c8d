/*
 * Builds the shared 32-bit hashes on one MurmurHash2 core and feeds larger inputs to zlib's CRC-32
 * in pieces.
 */
#include "formats/hash.h"

#include <zlib.h>

#include "formats/bytes.h"

namespace {
constexpr uint32_t murmurM = 0x5BD1E995u;

// The body both hashes share: whole 4-byte groups, then the 1 to 3 remaining bytes.
uint32_t murmurBody(const uint8_t* p, size_t len, uint32_t h)
{
    // Each 4-byte group is read little-endian, so results do not depend on the host's byte order;
    // a 5-byte input runs one group, then case 1.
    for (; len >= 4; p += 4, len -= 4) {
        uint32_t k = readLe32(p);
        k *= murmurM;
        k ^= k >> 24;
        k *= murmurM;
        h = (h * murmurM) ^ k;
    }
    switch (len) {
    case 3: h ^= uint32_t(p[2]) << 16; [[fallthrough]];
    case 2: h ^= uint32_t(p[1]) << 8; [[fallthrough]];
    case 1: h ^= p[0]; h *= murmurM;
    }
    return h;
}
}  // namespace

uint32_t murmurHash2(const void* data, size_t len, uint32_t seed)
{
    uint32_t h = murmurBody(static_cast<const uint8_t*>(data), len, seed ^ uint32_t(len));
    h ^= h >> 13;
    h *= murmurM;
    h ^= h >> 15;
    return h;
}

LabelHash labelHash(const void* data, size_t len)
{
    uint32_t h = murmurBody(static_cast<const uint8_t*>(data), len, uint32_t(len));
    // The bucket is taken from a before the final shift, so it is not the top byte of the returned
    // hash.
    uint32_t a = (h ^ (h >> 13)) * murmurM;
    return LabelHash{a ^ (a >> 15), uint8_t(a >> 24)};
}

uint32_t crc32Of(const void* data, size_t len, uint32_t crc)
{
    const auto* p = static_cast<const Bytef*>(data);
    while (len > 0) {
        // Each zlib call gets at most 2^30 bytes, so the length fits its uInt parameter; a zero
        // length returns crc unchanged.
        uInt chunk = len > 0x40000000u ? 0x40000000u : uInt(len);
        crc = uint32_t(crc32(crc, p, chunk));
        p += chunk;
        len -= chunk;
    }
    return crc;
}
