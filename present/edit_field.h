// A one-line edit control the engine draws itself: the text (CP932), the caret and the
// limits, what typing and the editing keys do to them, and how the field is drawn.
// The edit box over window 0 and the text dialogs share it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/pixel_buffer.h"

struct HostFont;

struct EditField {
    std::string text;       // CP932
    size_t caret = 0;       // a byte offset on a character boundary
    size_t maxChars = 0;    // 0: no limit in characters
    size_t maxBytes = 0;    // 0: no limit in bytes
    int32_t scroll = 0;     // pixels of the text left of the field's inner edge
};

// Replaces the text (cut to the limits on a character boundary); the caret goes to the end.
void editFieldSet(EditField& field, const std::string& sjis);
// Typed text (UTF-8) at the caret: control characters and characters without a CP932
// form are dropped, and typing stops at a limit.
void editFieldType(EditField& field, const char* utf8);
// An editing key (Windows virtual-key code): Backspace, Delete, Left, Right, Home, End.
// True when the key edited or moved the caret.
bool editFieldKey(EditField& field, int32_t virtualKey);

struct EditArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// Draws the field into the picture: a white well with a frame, the text, and the caret
// when focused. Keeps the caret in view by moving field.scroll.
void drawEditField(PixelBuffer& picture, const EditArea& area, EditField& field, HostFont* font, bool focused);
// Fills a rectangle (clipped to the picture) with an opaque colour 0xRRGGBB.
void fillArea(PixelBuffer& picture, const EditArea& area, uint32_t rgb);
// Draws a one-pixel frame just inside the rectangle.
void frameArea(PixelBuffer& picture, const EditArea& area, uint32_t rgb);
// Draws CP932 text with its top at top, clipped to area; returns its width.
int32_t drawAreaText(PixelBuffer& picture, const EditArea& clip, int32_t x, int32_t top, const std::string& sjis,
                     uint32_t rgb, HostFont* font);
