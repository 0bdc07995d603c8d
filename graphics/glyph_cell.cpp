// One character into a glyph cell: rasterised at four times its size (smoothing) or
// at its size into a square one-bit raster, measured, then sampled row by row.
//
// Cell row t reads raster row r(t) = trunc(400 t / k) (smoothing) or trunc(100 t / k),
// k = trunc(100 cellHeight / size); rows whose r(t) is past the raster stay untouched.
// A smoothed cell pixel counts the inked samples of its four-by-four block; samples
// below the raster's last row count as no ink.
#include <array>
#include <bit>
#include <cstring>

#include "graphics/glyph_cache.h"
#include "platform/glyph_raster.h"

namespace {

constexpr int32_t maxSide = ((4 * 256 + 31) / 32) * 32 + 64;
uint8_t raster[maxSide * maxSide / 8];  // the frame tick's thread draws text

constexpr std::array<uint16_t, 256> makeCoverageTable()
{
    // Inked samples of the high nibble in the high byte, of the low nibble in the low
    // byte, so four rows add up per half without carrying.
    std::array<uint16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[size_t(b)] = uint16_t(std::popcount(unsigned(b >> 4)) * 256 + std::popcount(unsigned(b & 15)));
    return t;
}
constexpr std::array<uint16_t, 256> coverageTable = makeCoverageTable();

constexpr std::array<int32_t, 257> makeSideTable()
{
    std::array<int32_t, 257> t{};
    for (int s = 0; s <= 256; ++s)
        t[size_t(s)] = (4 * s + 31) / 32 * 32 + 64;
    return t;
}
constexpr std::array<int32_t, 257> sideTable = makeSideTable();

bool inked(const uint8_t* bits, int32_t stride, int32_t x, int32_t y)
{
    return bits[size_t(y) * size_t(stride) + size_t(x >> 3)] & (0x80 >> (x & 7));
}

// The rightmost inked column and topmost inked row; (0, side) without ink.
void inkExtent(const uint8_t* bits, int32_t side, int32_t& right, int32_t& top)
{
    const int32_t stride = side / 8;
    right = 0;
    top = side;
    for (int32_t y = 0; y < side; ++y) {
        const uint8_t* row = bits + size_t(y) * size_t(stride);
        for (int32_t b = stride - 1; b >= 0; --b) {
            if (!row[b])
                continue;
            if (top == side)
                top = y;
            int32_t x = b * 8 + 7 - std::countr_zero(unsigned(row[b]));
            right = x > right ? x : right;
            break;
        }
    }
}

void sampleRows(const GlyphKey& key, int32_t side, int32_t k, GlyphCell& cell)
{
    const int32_t stride = side / 8;
    const bool smooth = key.smoothing != 0;
    cell.validRows = 0;
    for (int32_t t = 0; t < cell.height; ++t) {
        int32_t r = int32_t((smooth ? 400 : 100) * int64_t(t) / k);
        if (r >= side)
            break;  // rising with t: every later row is past the raster too
        cell.validRows = t + 1;
        uint8_t* out = cell.weights.data() + size_t(t) * size_t(cell.width);
        if (!smooth) {
            for (int32_t i = 0; i < cell.width; ++i)
                out[i] = inked(raster, stride, i, r) ? 255 : 0;
            continue;
        }
        int32_t lastRow = r + 3 < side ? r + 3 : side - 1;
        for (int32_t i = 0; i < cell.width; ++i) {
            int c = 0;
            for (int32_t y = r; y <= lastRow; ++y) {
                uint16_t both = coverageTable[raster[size_t(y) * size_t(stride) + size_t(i >> 1)]];
                c += (i & 1) ? (both & 0xFF) : (both >> 8);
            }
            out[i] = coverageWeight(c);
        }
    }
}

}  // namespace

int32_t glyphRasterSide(int32_t size) { return sideTable[size_t(size < 0 ? 0 : size > 256 ? 256 : size)]; }

uint8_t coverageWeight(int c) { return uint8_t(18 * c < 255 ? 18 * c : 255); }

int makeGlyphCell(const GlyphKey& key, bool proportional, GlyphCell& cell)
{
    cell = GlyphCell{};
    const int32_t side = glyphRasterSide(key.size);
    GlyphRequest request{key.face, key.smoothing ? 4 * key.size : key.size, key.bold, key.code};
    int result = glyphRasterDraw(request, raster, side);
    if (result != glyphRasterOk) {
        cell.weights.clear();
        return result;
    }
    if (proportional) {
        int32_t right = 0, top = 0;
        inkExtent(raster, side, right, top);
        // One-bit glyphs are measured at single scale: their advance is the ink's width.
        int32_t width = key.smoothing ? right / 4 + 4 : right + 4;
        int32_t height = (side - top) / 4 + 4;
        cell.advance = width < key.size ? width : key.size;
        cell.measuredHeight = height < key.cellHeight ? height : key.cellHeight;
    } else {
        cell.advance = key.code < 0x100 ? key.size / 2 : key.size;
        cell.measuredHeight = key.cellHeight;
    }
    // Nothing is drawn for a slot without size or whose rows would not advance.
    int32_t k = key.size > 0 ? int32_t(100 * int64_t(key.cellHeight) / key.size) : 0;
    if (key.size <= 0 || key.cellHeight <= 0 || k <= 0)
        return 0;
    cell.width = key.size;
    cell.height = key.cellHeight;
    cell.weights.assign(size_t(cell.width) * size_t(cell.height), 0);
    sampleRows(key, side, k, cell);
    return 0;
}
