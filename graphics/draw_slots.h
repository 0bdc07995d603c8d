// The drawing command's slots for work that higher layers do: the GPU renderer
// (sprite refresh and frame capture), the text renderer (font slot and text drawing)
// and the E-mote players (a player moving with a copied layer). Each slot is a
// function pointer that its owner fills at start-up; empty, the command does what a
// runtime without that facility does (documented at each slot).
#pragma once
#include <cstdint>

#include "engine/pixel_buffer.h"

struct ObjectNode;

// Refreshes the renderer's textures of target from the picture (the sprite paste).
// Its result is not examined. Empty: nothing (the redraw request is still set).
extern int (*gpuRefreshTexturesSlot)(ObjectNode* target, const PixelBuffer& picture);
// Renders the current frame and reads it back into the layer. 0, or a negative value
// after the renderer's own report. Empty: the layer stays as it is (traced once).
extern int (*gpuCaptureSlot)(ObjectNode* layer);
// Draws text into the layer at (x, y) with a font slot and an edge mode; sets
// advancedX to the x after the text. 0 or negative after a report. Empty: nothing is
// drawn and advancedX stays x.
extern int (*drawTextSlot)(ObjectNode* layer, const char* text, int64_t x, int64_t y, int64_t fontSlot, int64_t edgeMode,
                           int64_t& advancedX);
// Moves an E-mote player from one layer to another (the copy with attributes).
// Empty: nothing to move.
extern void (*moveEmotePlayerSlot)(ObjectNode* from, ObjectNode* to);

// The font slot the drawing command's text uses (its selector sets it; a call without
// any operation resets it to 0).
extern int64_t drawFontSlot;
