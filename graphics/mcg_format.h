// The .mcg picture file, shared by the loader and the toolkit. All integers are
// little-endian. The picture (width x height pixels, bytes blue, green, red, alpha,
// top row first, always with alpha) is stored in two parts, each compressed on its
// own so that two workers can decode them at once: part 1 decodes to the first u1
// bytes of the picture, part 2 to the following u2 bytes, u1 + u2 = width x height x 4.
//
//   0  "MCG\0"            16 method           32 u1   36 c1 (stored size of part 1)
//   4  width (int32)      20..31 reserved     40..47 reserved
//   8  height (int32)                         48 u2   52 c2
//   12 reserved                               56 part 1 payload, then part 2 payload
#pragma once
#include <cstdint>

constexpr uint8_t mcgMagic[4] = {'M', 'C', 'G', 0};
constexpr uint32_t mcgHeaderSize = 56;

constexpr uint32_t mcgOffsetWidth = 4;
constexpr uint32_t mcgOffsetHeight = 8;
constexpr uint32_t mcgOffsetMethod = 16;
constexpr uint32_t mcgOffsetDecoded1 = 32;
constexpr uint32_t mcgOffsetStored1 = 36;
constexpr uint32_t mcgOffsetDecoded2 = 48;
constexpr uint32_t mcgOffsetStored2 = 52;

// Payload methods. Stored: the picture's bytes follow the header as they are (the
// parts only split the copy). zlib: one complete zlib stream per part. Block: one
// block-compression stream per part. WebP: one WebP image per part, part 1 holding
// the upper rows and part 2 the rest, each of the picture's width.
enum McgMethod : int32_t {
    mcgStored = 0,
    mcgZlib = 1,
    mcgBlock = 2,
    mcgWebp = 3,
};
