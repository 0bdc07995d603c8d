// One character of a font list entry drawn into a one-bit raster: the stand-in for
// drawing a character with the system's text output into a monochrome bitmap.
//
// The raster is side x side pixels, top-down, side / 8 bytes a row, the leftmost pixel
// in the high bit; a set bit is ink. The face is scaled so that its Windows cell height
// (usWinAscent + usWinDescent) is pixelHeight, with the baseline at the scaled
// usWinAscent, and the glyph is drawn at (0, 0) of that cell. A character the face
// lacks comes from IPAGothic, then DejaVu Sans; one that none has, or a CP932 code
// without a counterpart, is the face's missing glyph.
//
// FreeType objects are never shared between threads: the faces belong to the thread
// that draws text (the frame tick's), and glyphRasterRelease runs on it or after it.
#pragma once
#include <cstdint>

enum GlyphRasterResult : int {
    glyphRasterOk = 0,
    glyphRasterNoRaster = -1,  // the rasteriser could not start or allocate
    glyphRasterNoFont = -2,    // no face could be opened for the entry
};

struct GlyphRequest {
    int64_t entry;        // font list entry, 1-based (one outside the list draws from the fallbacks)
    int32_t pixelHeight;  // cell height the face is scaled to
    uint8_t bold;
    uint16_t code;  // CP932: a single byte, or lead << 8 | trail
};

// Draws one character into bits (side * side / 8 bytes, cleared here). side is a
// multiple of 32.
using GlyphRasterDriver = int (*)(const GlyphRequest& request, uint8_t* bits, int32_t side);

int glyphRasterDraw(const GlyphRequest& request, uint8_t* bits, int32_t side);
// Puts another rasteriser in place (tests draw from fixed patterns); null restores
// FreeType.
void glyphRasterUseDriver(GlyphRasterDriver driver);
// Closes every face and the FreeType library.
void glyphRasterRelease();
