// Frame packs: many JPEG pictures in one file, each with an optional second JPEG that
// carries its alpha channel. Shared by the runtime's reader and mvtool's writer.
//
//   offset  size  field (32-bit little-endian integers)
//   0       8     signature (written by mvtool, not read by the engine)
//   8       4     frame count N
//   12      4     alpha flag: 1 when every frame has an alpha part
//   16      12    values A, B, C (reported to scripts)
//   28      4     not used
//   32      4N    frame offsets from the start of the file
//   32+4N   4N    colour-part lengths
//   32+8N   4N    alpha-part lengths
//   then the parts: frame i's colour part at its offset, its alpha part right after.
//
// Each part is scrambled: byte j of a part (j counted from the part's start) is XORed
// with key[j mod 16].
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

using FramePackKey = std::array<uint8_t, 16>;

// The default key, also written down in docs/formats.md.
constexpr FramePackKey defaultFramePackKey = {0x4D, 0x56, 0x46, 0x50, 0x9B, 0x27, 0xE1, 0x5C,
                                              0x33, 0xA8, 0x70, 0x0D, 0xC6, 0x1F, 0x84, 0x6B};

constexpr char framePackSignature[8] = {'M', 'V', 'F', 'P', 'A', 'C', 'K', '1'};
constexpr size_t framePackHeaderSize = 32;
constexpr size_t framePackCountAt = 8, framePackAlphaFlagAt = 12, framePackValuesAt = 16;

// Parses 32 hex digits, byte 0 first. 0, or -1 when malformed.
int parseFramePackKey(std::string_view hex, FramePackKey& key);

// XORs bytes of a part in place; offset is the position of data[0] within the part.
void applyFramePackKey(const FramePackKey& key, uint8_t* data, size_t size, size_t offset = 0);
