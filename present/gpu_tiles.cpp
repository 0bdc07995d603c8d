/*
 * Plans how a picture is split into power-of-two GPU textures and prepares each tile's texels for
 * upload. cutIntoTiles cuts the width and then the height with cutSide, filling the GpuTiling
 * arrays, and GpuTiling::left and top sum those sizes to place a tile in the picture. gatherTile
 * copies one tile's pixels out with zero padding, and convertToRgba4 packs them into 16-bit
 * texels, optionally dithered through error rows the caller supplies. No state is shared:
 * everything passes through arguments.
 */
#include "present/gpu_tiles.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int32_t tileSizes[] = {8192, 4096, 2048, 1024, 512, 256, 128, 64, 32, 16};

// Scans the sizes from largest to smallest and keeps the last one still holding rest, the smallest
// that does; above 8192 it stays 8192. Example: rest 300 gives 512, rest 5 gives 16.
int32_t smallestHolding(int32_t rest)
{
    int32_t size = tileSizes[0];
    for (int32_t s : tileSizes)
        if (s >= rest)
            size = s;
    return size;
}

// A limit of 0 or less is ignored.
int32_t limited(int32_t size, int32_t limit) { return limit > 0 && size > limit ? limit : size; }

// One side: returns false on a 32nd tile, with rest left.
bool cutSide(int32_t total, bool wideFirst, int32_t card, int32_t configured, int32_t caller, int32_t* sizes,
             int32_t& count, int32_t& rest)
{
    count = 0;
    rest = total;
    while (rest > 0) {
        if (count == gpuTileLimit)
            return false;
        // Example: w = 300 gives one tile of 512; w = 9000 gives 8192 and then 1024 for the
        // remaining 808.
        int32_t size = count == 0 && wideFirst && total < 512 ? 512 : smallestHolding(rest);
        // Limits only shrink a tile, so small limits mean more tiles and can reach the 31-tile
        // cap. Example: card 2048 and w = 5000 give 2048, 2048, then 1024.
        size = limited(limited(limited(size, card), configured), caller);
        sizes[count++] = size;
        rest -= size;
    }
    return true;
}
}  // namespace

int32_t GpuTiling::left(int32_t column) const
{
    int32_t x = 0;
    // Columns past across are not counted, so an out-of-range column gives the right edge of the
    // last tile.
    for (int32_t i = 0; i < column && i < across; ++i)
        x += widths[i];
    return x;
}

int32_t GpuTiling::top(int32_t row) const
{
    int32_t y = 0;
    for (int32_t i = 0; i < row && i < down; ++i)
        y += heights[i];
    return y;
}

GpuTilingResult cutIntoTiles(int32_t w, int32_t h, const GpuTileLimits& limits, GpuTiling& tiling, int32_t& rest)
{
    tiling = GpuTiling{};
    tiling.width = w;
    tiling.height = h;
    if (!cutSide(w, true, limits.cardMaximum, limits.configuredWidth, limits.callerWidth, tiling.widths,
                 tiling.across, rest))
        return gpuTilingTooWide;
    if (!cutSide(h, false, limits.cardMaximum, limits.configuredHeight, limits.callerHeight, tiling.heights,
                 tiling.down, rest))
        return gpuTilingTooHigh;
    return gpuTilingDone;
}

void gatherTile(const uint8_t* picture, int32_t w, int32_t h, int64_t stride, int32_t left, int32_t top, int32_t tw,
                int32_t th, uint8_t* out)
{
    // The tile's columns that lie in the picture; example: w = 300, left 0, tw 512 copies 300
    // pixels and zeroes the other 212.
    const int32_t copyWidth = std::clamp(w - left, 0, tw);
    for (int32_t y = 0; y < th; ++y) {
        uint8_t* row = out + size_t(y) * size_t(tw) * 4;
        int32_t sy = top + y;
        // Rows above or below the picture, and a negative left, copy nothing and are entirely
        // zeroed.
        int32_t copied = sy < h && sy >= 0 && left >= 0 ? copyWidth : 0;
        if (copied > 0)
            std::memcpy(row, picture + stride * sy + int64_t(left) * 4, size_t(copied) * 4);
        std::memset(row + size_t(copied) * 4, 0, size_t(tw - copied) * 4);
    }
}

void convertToRgba4(const uint8_t* texels, int32_t n, int32_t rows, bool dither, uint16_t* out, int32_t* errors)
{
    // errors: two rows of (n + 2) x 4 carried errors in sixteenths, one texel of
    // margin on each side so the spread needs no edge tests.
    const size_t rowLength = size_t(n + 2) * 4;
    int32_t* current = errors;
    int32_t* next = errors + rowLength;
    // Without dithering the error rows are neither cleared nor used.
    if (dither)
        std::memset(errors, 0, rowLength * 2 * sizeof(int32_t));
    for (int32_t y = 0; y < rows; ++y) {
        if (dither)
            std::memset(next, 0, rowLength * sizeof(int32_t));
        for (int32_t x = 0; x < n; ++x) {
            const uint8_t* t = texels + (size_t(y) * size_t(n) + size_t(x)) * 4;
            uint16_t packed = 0;
            for (int c = 0; c < 4; ++c) {
                int32_t v = t[c];
                if (dither)
                    v = std::clamp(v + current[size_t(x + 1) * 4 + c] / 16, 0, 255);
                int32_t q = v >> 4;
                // Channel 0 goes to bits 12–15, channel 3 to bits 0–3.
                packed = uint16_t(packed | (q << (12 - 4 * c)));
                if (dither) {
                    int32_t error = v - q * 17;  // q * 17 is the value the nibble shows
                    // Example: v = 200 gives q = 12, shown as 204, error -4; the right neighbour
                    // gets -28 sixteenths.
                    current[size_t(x + 2) * 4 + c] += error * 7;
                    next[size_t(x) * 4 + c] += error * 3;
                    next[size_t(x + 1) * 4 + c] += error * 5;
                    next[size_t(x + 2) * 4 + c] += error;
                }
            }
            out[size_t(y) * size_t(n) + size_t(x)] = packed;
        }
        // The row just filled becomes the current row for the next y.
        std::swap(current, next);
    }
}
