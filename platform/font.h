// Glyph layer: text drawn with FreeType from fonts that fontconfig finds, standing in
// for the system's fonts and text output. A font is a chain of faces: the family asked
// for (when fontconfig has it), then a Japanese face (IPAGothic) and a Latin one
// (DejaVu Sans); each character is drawn from the first face that has a glyph for it.
// Text is UTF-8 here; callers convert CP932 at their edge.
//
// Not thread-safe: one thread (the frame tick's) uses a font at a time.
#pragma once
#include <cstdint>

struct HostFont;

// Opens a font of the family at the pixel size (line height in pixels, about). Null
// when no face of the chain can be found or loaded.
HostFont* hostFontOpen(const char* familyUtf8, int32_t pixelSize);
void hostFontClose(HostFont* font);

// Distance from the top of a line to the baseline, and the height of a line.
int32_t hostFontAscent(const HostFont* font);
int32_t hostFontLineHeight(const HostFont* font);
// The advance width of a text (invalid UTF-8 bytes count as U+FFFD).
int32_t hostFontTextWidth(HostFont* font, const char* utf8);

// Where text may be drawn: 32-bit pixels, bytes blue, green, red, alpha, top-down rows
// of stride bytes, and a clip rectangle inside it (right and bottom exclusive).
struct HostGlyphTarget {
    uint8_t* pixels;
    int32_t width, height;
    int32_t stride;
    int32_t clipLeft, clipTop, clipRight, clipBottom;
};

// Draws text with its baseline starting at (x, baseline) in colour 0xRRGGBB, blending
// the glyphs' coverage over what is there (the alpha byte becomes opaque where drawn).
// Returns the advance width.
int32_t hostFontDraw(HostFont* font, const HostGlyphTarget& target, int32_t x, int32_t baseline, uint32_t rgb,
                     const char* utf8);
