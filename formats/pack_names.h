// Scrambling of member names in a pack's entry table, shared by the runtime's reader
// and mvtool's packer so both use one definition.
//
// A stored length byte b decodes to table[255 - b]. The table starts as the identity
// and has fourteen pairs of entries swapped, in order. Each name byte is stored as
// the complement of (plain byte XOR name key). The defaults are written down in
// docs/formats.md; a title that was packed with other values names them in
// movane.ini ([format] pack-name-table, pack-name-key) or on the command line.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t packNamePairCount = 14;

struct PackNamePair {
    uint8_t a;
    uint8_t b;
};
using PackNamePairs = std::array<PackNamePair, packNamePairCount>;

constexpr PackNamePairs defaultPackNamePairs = {{
    {1, 254}, {2, 77}, {5, 160}, {9, 33}, {12, 201}, {18, 99}, {24, 140},
    {31, 222}, {40, 118}, {47, 183}, {56, 240}, {63, 129}, {88, 171}, {105, 212},
}};
constexpr uint8_t defaultPackNameKey = 0x3C;

struct PackNameCodec {
    std::array<uint8_t, 256> table{};   // stored length byte b decodes to table[255 - b]
    std::array<uint8_t, 256> stored{};  // plain length n is stored as stored[n]
    uint8_t key = 0;
};

// Builds the codec: the identity table with the pairs swapped in order.
PackNameCodec makePackNameCodec(const PackNamePairs& pairs, uint8_t key);

// The codec of the documented defaults.
const PackNameCodec& defaultPackNameCodec();

inline uint8_t decodePackNameLength(const PackNameCodec& c, uint8_t storedByte) { return c.table[255 - storedByte]; }
inline uint8_t encodePackNameLength(const PackNameCodec& c, uint8_t length) { return c.stored[length]; }
inline char decodePackNameByte(const PackNameCodec& c, uint8_t storedByte) { return char(uint8_t(~storedByte) ^ c.key); }
inline uint8_t encodePackNameByte(const PackNameCodec& c, char plain) { return uint8_t(~(uint8_t(plain) ^ c.key)); }

// "a-b,c-d,..." with exactly fourteen pairs of decimal numbers 0-255 (blanks allowed
// around the numbers). 0, or -1 with a one-line reason in error.
int parsePackNamePairs(std::string_view text, PackNamePairs& pairs, std::string& error);
// Two hex digits ("3c"). 0, or -1 with a reason in error.
int parsePackNameKey(std::string_view text, uint8_t& key, std::string& error);

// The codec for a title: the defaults, replaced by each setting that is not empty.
// 0, or -1 with a reason naming the setting in error (codec left unchanged).
int packNameCodecFromSettings(std::string_view tableText, std::string_view keyText, PackNameCodec& codec, std::string& error);
