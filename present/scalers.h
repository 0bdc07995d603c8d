// The scalers of the presenter: a picture into the scaled frame buffer at the draw
// size, by nearest pixel or bilinear. Both use column and row tables computed once
// per size (kept between frames) and 8-bit fixed-point weights, and split the target
// rows into bands, one per worker.
//
// Nearest pixel: source index = target index x ((source size << 16) / target size)
// >> 16; target rows outside the source are cleared.
// Bilinear: source positions in hundredths of a pixel over (source size - 1) x 100,
// mapped onto the target size; each target pixel blends its 2 x 2 source
// neighbourhood, horizontally then vertically, per channel, with 8-bit weights. With
// sharpening every fraction f becomes clamp((f - 128) x 1.25 + 128, 0, 255).
#pragma once
#include <cstdint>

#include "engine/pixel_buffer.h"

// The tables and pictures of one scaling; the argument block of a band.
struct ScaleJob {
    const PixelBuffer* source;
    PixelBuffer* target;
    const int32_t* columns;        // source column of each target column
    const int32_t* rows;           // source row of each target row (-1: outside, cleared)
    const uint8_t* columnWeights;  // bilinear: fraction towards the next column
    const uint8_t* rowWeights;     // bilinear: fraction towards the next row
};

// Scale the whole source into the whole target (sizes taken from the buffers).
// bands: how many row bands this thread cuts the work into, or scaleOnWorkers to
// split it over the worker pool (one band per worker). 0, or -1 when a buffer is
// empty.
constexpr int scaleOnWorkers = 0;
int scaleNearest(const PixelBuffer& source, PixelBuffer& target, int bands);
int scaleBilinear(const PixelBuffer& source, PixelBuffer& target, bool sharpen, int bands);

// One band of rows [firstRow, endRow) of a prepared job (the workers' entry).
void scaleNearestRows(const ScaleJob& job, int32_t firstRow, int32_t endRow);
void scaleBilinearRows(const ScaleJob& job, int32_t firstRow, int32_t endRow);
