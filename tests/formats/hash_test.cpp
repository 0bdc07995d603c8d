#include "formats/hash.h"

#include <gtest/gtest.h>

#include <cstring>

// SMHasher's verification value: hashes of the keys {}, {0}, {0,1}, ... {0..254}
// with seeds 256, 255, ... 1, hashed again with seed 0. The published value for
// 32-bit MurmurHash2 is 0x27864C1E.
TEST(MurmurHash2, MatchesPublishedVerificationValue)
{
    uint8_t key[256];
    uint8_t hashes[4 * 256];
    for (int i = 0; i < 256; ++i) {
        key[i] = uint8_t(i);
        uint32_t h = murmurHash2(key, size_t(i), uint32_t(256 - i));
        std::memcpy(&hashes[i * 4], &h, 4);
    }
    EXPECT_EQ(murmurHash2(hashes, sizeof hashes, 0), 0x27864C1Eu);
}

TEST(MurmurHash2, EmptyInputWithSeedZeroIsZero) { EXPECT_EQ(murmurHash2("", 0), 0u); }

// The label hash, worked by hand from its definition for one name of each remainder
// length (m = 0x5BD1E995, h starts as the length, all arithmetic mod 2^32).
namespace {
uint32_t mul(uint32_t a, uint32_t b) { return a * b; }

LabelHash labelHashByHand(const char* s)
{
    const uint32_t m = 0x5BD1E995u;
    size_t len = std::strlen(s);
    uint32_t h = uint32_t(len);
    size_t i = 0;
    for (; i + 4 <= len; i += 4) {
        uint32_t k = uint32_t(uint8_t(s[i])) | uint32_t(uint8_t(s[i + 1])) << 8 | uint32_t(uint8_t(s[i + 2])) << 16 |
                     uint32_t(uint8_t(s[i + 3])) << 24;
        k = mul(k, m);
        k ^= k >> 24;
        k = mul(k, m);
        h = mul(h, m) ^ k;
    }
    size_t rest = len - i;
    if (rest == 3) h ^= uint32_t(uint8_t(s[i + 2])) << 16;
    if (rest >= 2) h ^= uint32_t(uint8_t(s[i + 1])) << 8;
    if (rest >= 1) { h ^= uint8_t(s[i]); h = mul(h, m); }
    uint32_t a = mul(h ^ (h >> 13), m);
    return {a ^ (a >> 15), uint8_t(a >> 24)};
}
}  // namespace

TEST(LabelHash, SmallNamesOfEveryRemainderLength)
{
    // "A": h = 1; h ^= 0x41 -> 0x40; h *= m -> 0x7A7465C0 ... checked as a literal below.
    const uint32_t m = 0x5BD1E995u;
    uint32_t h = (1u ^ 0x41u) * m;
    uint32_t a = (h ^ (h >> 13)) * m;
    EXPECT_EQ(labelHash("A", 1).hash, a ^ (a >> 15));
    EXPECT_EQ(labelHash("A", 1).bucket, uint8_t(a >> 24));

    for (const char* name : {"", "S", "ST", "STA", "STAR", "START", "SYSTEM_START", "LOOP_1", "\x82\xA0\x82\xA2"}) {
        LabelHash expect = labelHashByHand(name);
        LabelHash got = labelHash(name, std::strlen(name));
        EXPECT_EQ(got.hash, expect.hash) << name;
        EXPECT_EQ(got.bucket, expect.bucket) << name;
        EXPECT_EQ(objectNameHash(name, std::strlen(name)), expect.hash & 0x7FFFFFFFu) << name;
    }
}

TEST(Crc32, KnownValue)
{
    EXPECT_EQ(crc32Of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32Of("", 0), 0u);
    EXPECT_EQ(crc32Of("6789", 4, crc32Of("12345", 5)), 0xCBF43926u);
}
