// Text drawn into layer pictures: the walk over a string's characters, the edge modes,
// and each glyph cell written into the picture in its colours, gradient and turn.
#pragma once
#include <cstdint>

#include "engine/pixel_buffer.h"
#include "graphics/glyph_cache.h"
#include "graphics/text_style.h"

struct ObjectNode;

// A slot's colours and rules as one cell draws them: the four corner colours of the
// cell in the glyph's own orientation (top left, top right, bottom left, bottom right;
// bytes blue, green, red), the quarter turns, and the write rule.
struct TextPaint {
    uint8_t corners[4][3];
    uint8_t rotation;  // 0..3
    bool drawOver;
    bool smoothing;
};
TextPaint textPaintFor(const FontSlot& slot);

// Draws a cell with its top-left corner on the picture at (x, y). Nothing when the
// cell (turned, for rotations 1 and 3) does not lie wholly inside the picture; false
// then.
bool drawGlyphCell(PixelBuffer& picture, const GlyphCell& cell, const TextPaint& paint, int64_t x, int64_t y);

// The cache key of a character in a slot (size and cell height limited to 0..256).
GlyphKey glyphKeyFor(const FontSlot& slot, uint16_t code);

// Draws text (CP932) with a slot's style at (x, y) in an edge mode into picture (null:
// measure only), advancing x by each character's advance width. drawn tells whether
// any cell was drawn. 0, or -1 after the fatal report of a rasteriser failure.
int drawTextRun(PixelBuffer* picture, FontSlot& slot, const char* text, int64_t x, int64_t y, int64_t edgeMode,
                int64_t& advancedX, bool& drawn);

// Measures the first character of text with a slot's style (0 x 0 for an empty text).
int measureFirstCharacter(FontSlot& slot, const char* text, int32_t& width, int32_t& height);

// The drawing command's text slot: draws into the layer's own picture, then drops its
// colour-processed copy and marks it changed. A font slot outside 0..7 is 101000.
int drawTextIntoLayer(ObjectNode* layer, const char* text, int64_t x, int64_t y, int64_t fontSlot, int64_t edgeMode,
                      int64_t& advancedX);
