// Glyph cells: one character rasterised, measured and sampled into the weights of its
// character cell, kept in a cache bounded by bytes (least recently used go first).
// Everything that depends on colour, gradient, rotation, edge mode or write rule is
// applied when a cell is drawn, so a cell from the cache draws the same bytes as one
// made afresh.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct GlyphKey {
    int64_t face;        // font list entry
    int32_t size;        // 0..256
    int32_t cellHeight;  // 0..256
    uint8_t bold;        // 0 or 1
    uint8_t smoothing;   // 1: four-by-four supersampled; 0: one bit
    uint16_t code;       // CP932: a single byte, or lead << 8 | trail
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphCell {
    int32_t width = 0, height = 0;  // size x cellHeight; 0 x 0 when nothing can be drawn
    int32_t validRows = 0;          // rows 0 .. validRows - 1 have raster rows; the rest stay untouched
    int32_t advance = 0;            // measured advance width
    int32_t measuredHeight = 0;
    std::vector<uint8_t> weights;  // width x height, row by row: 0..255 (one-bit cells: 0 or 255)
};

// The side of the raster a character of this size is drawn in.
int32_t glyphRasterSide(int32_t size);
// The weight of a sample block with c of its 16 samples inked.
uint8_t coverageWeight(int c);

// Rasterises, measures and samples one character into cell. 0, or the rasteriser's
// failure (glyphRasterNoRaster, glyphRasterNoFont); the cell then measures 0 x 0.
int makeGlyphCell(const GlyphKey& key, bool proportional, GlyphCell& cell);

// The cell of a character, from the cache or made and cached. Null with result set to
// the rasteriser's failure.
const GlyphCell* glyphCellFor(const GlyphKey& key, bool proportional, int& result);
void glyphCacheClear();
size_t glyphCacheBytes();
// The byte limit of the cache (16 MB at start); a smaller one evicts at once.
void glyphCacheSetLimit(size_t bytes);
