// The text styles: eight font slots, the current slot (the drawing command's
// drawFontSlot, which the style command and the drawing command's font selector both
// set), and the default text style record, which holds slot 0's values and which the
// style query reads.
#pragma once
#include <cstdint>

constexpr int fontSlotCount = 8;
constexpr int32_t textSizeLimit = 256;  // size and cell height are drawn within 0..256

struct FontSlot {
    int64_t face = 1;  // font list entry, 1-based
    uint8_t smoothing = 1;
    int32_t textColour = 0xFFFFFF;
    int32_t secondColour = 0xFFFFFF;
    uint8_t gradientPattern = 1;
    uint8_t glyphRotation = 0;
    uint8_t drawOver = 0;
    int32_t size = 20;
    int32_t cellHeight = 20;
    uint8_t bold = 0;
    int32_t measuredWidth = 0, measuredHeight = 0;  // of the character measured last
};

struct TextStyleRecord {
    int32_t size = 20;
    int32_t cellHeight = 20;
    int32_t textColour = 0xFFFFFF;
    int32_t secondColour = -1;  // -1: the same as textColour
    uint8_t gradientPattern = 1;
    uint8_t glyphRotation = 0;
    uint8_t bold = 0;
    uint8_t drawOver = 0;
    uint8_t smoothing = 1;
};

extern FontSlot fontSlots[fontSlotCount];
extern TextStyleRecord defaultTextStyle;

// Slots and the record to their start-up values, every slot with the given face.
void resetTextStyles(int64_t defaultFace);
// The slot the current slot number names; the number is kept within 0..7 by its
// setters, and any other value reads slot 0.
FontSlot& currentFontSlot();
// Builds the font list and gives every slot its default face (start-up).
void setupTextStyles();
// Frees the font list, the glyph cache and the rasteriser's faces (shutdown).
void releaseTextStyles();

int cmdTextStyle();  // slot 26
int cmdTextGet();    // slot 27
