// Writing .mcg pictures (the toolkit's mcg command; tests and benchmarks make their
// files with it). The picture is split after its middle row: part 1 holds the upper
// (height + 1) / 2 rows, part 2 the rest, each compressed on its own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/pixel_buffer.h"
#include "graphics/mcg_format.h"

struct McgEncodeOptions {
    int32_t method = mcgBlock;
    int zlibLevel = 6;       // 0..9
    int webpQuality = -1;    // 0..100 for lossy WebP parts; below 0: lossless
};

// Encodes picture into a new buffer (*out, *outSize; the caller frees it with free()).
// The block method needs block compression bound. 0, or -1 when a method is unknown
// or unavailable, or a compressor fails.
int mcgEncode(const PixelBuffer& picture, const McgEncodeOptions& options, uint8_t** out, size_t* outSize);
