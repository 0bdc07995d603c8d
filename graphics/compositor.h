// The CPU compositor's pieces: the rectangles of the dirty-area bookkeeping, the
// occlusion search, clearing, and the drawing of one layer into a target picture
// (skip rules, clipping, mask check and weights, colour processing, family choice,
// and the rows handed to the worker pool). composeLayers() runs them over a flat
// list of layers; the layer tree's compose walks its sets with the same pieces.
#pragma once
#include <cstdint>
#include <span>

#include "engine/pixel_buffer.h"
#include "graphics/colour_process.h"

// Inclusive rectangle; empty when left > right or top > bottom.
struct PixelRect {
    int64_t left, top, right, bottom;
};

// The empty rectangle that dirty areas reset to.
constexpr PixelRect emptyPixelRect = {999999999, 999999999, -999999999, -999999999};
// A clip that lets everything through.
constexpr PixelRect unlimitedPixelRect = {-(int64_t(1) << 40), -(int64_t(1) << 40), int64_t(1) << 40,
                                          int64_t(1) << 40};

inline bool rectIsEmpty(const PixelRect& r) { return r.left > r.right || r.top > r.bottom; }
PixelRect intersectRects(const PixelRect& a, const PixelRect& b);
// Grows into to cover r as well (r empty: no change).
void mergeRect(PixelRect& into, const PixelRect& r);
// True when outer contains inner (inner not empty).
bool rectCovers(const PixelRect& outer, const PixelRect& inner);

// The start of a set's compose: the set's dirty rectangle is cut to the clip (left and
// top raised, right and bottom lowered) and merged into its present rectangle, the area
// that presentation copies to the screen. Returns the area to draw (may be empty).
PixelRect takeDirtyArea(PixelRect& dirty, const PixelRect& clip, PixelRect& present);

// What the compositor needs of one layer; the layer tree fills it from its record.
struct ComposeLayer {
    const char* name = "";            // for messages
    LayerPictures* pictures = nullptr;
    int64_t x = 0, y = 0;              // top-left corner in the target's coordinates
    int32_t opacity = 256;             // 0..256
    int32_t blendMode = 0;             // 0..18; other values draw as mode 0
    uint8_t visible = 1;
    uint8_t hasAlpha = 0;
    uint8_t textureState = 0;          // nonzero: drawn by the GPU renderer, not here
    int32_t colourTone = neutralColourTone;
    int32_t saturation = neutralSaturation;
    const char* maskName = "";         // empty: no mask
    const LayerPictures* mask = nullptr;  // the layer maskName names; null when it names none
    int32_t maskLevel = 256;
    int32_t maskSoftness = 0;
    // Target area the layer may draw in: the rectangle of the nested set it belongs
    // to when nested sets are drawn straight into the target.
    PixelRect clip = unlimitedPixelRect;
};

// Counters for tests and benchmarks.
struct ComposeStats {
    uint64_t layersBlended;
    uint64_t rowsBlended;
};
extern ComposeStats composeStats;

// The layer's rectangle in target coordinates (empty without a picture).
PixelRect layerRect(const ComposeLayer& layer);

// Index of the topmost layer that hides everything below it inside area (visible,
// mode 0, opacity 256, no alpha, no mask or mask level 256, a picture that covers
// area within its clip), or -1.
int findOccluder(std::span<const ComposeLayer> layers, const PixelRect& area);

// Clears area (clipped to the picture) to transparent black, row by row.
void clearArea(PixelBuffer& target, const PixelRect& area);

// Draws one layer into target within area and its clip (target coordinates, inside
// the picture).
// A skipped layer returns 0. Returns -1 after reporting 100310 (mask of another size)
// or a failed allocation for the colour-processed copy.
int drawLayer(PixelBuffer& target, const PixelRect& area, const ComposeLayer& layer, uint64_t frame);

// Composes layers (bottom first) into target within area: clips area to the picture,
// starts at the occluding layer, or clears area first (when clearUncovered) and
// starts at the bottom. Returns 0, or -1 when a layer failed.
int composeLayers(PixelBuffer& target, const PixelRect& area, std::span<const ComposeLayer> layers, uint64_t frame,
                  bool clearUncovered = true);

// Names the workers' routines for the four compositing job codes (start-up).
void registerBlendJobs();
