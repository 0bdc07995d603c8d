// Colour tone and saturation of a layer's picture. The compositor reads a processed
// copy of the picture while either setting is not neutral (tone 0x808080, saturation
// 128); the copy is built at most once per frame and kept in the layer's pictures.
#pragma once
#include <cstdint>

#include "engine/pixel_buffer.h"

constexpr int32_t neutralColourTone = 0x808080;
constexpr int32_t neutralSaturation = 128;

// The pictures of one layer: the loaded or drawn picture (the owner), its colour-
// processed copy, and which of the two the compositor reads.
struct LayerPictures {
    PixelBuffer source;
    PixelBuffer processed;
    bool showsProcessed = false;
    uint64_t processedFrame = 0;  // the frame whose settings built processed
    int32_t processedTone = neutralColourTone;
    int32_t processedSaturation = neutralSaturation;
};

// The picture the compositor reads, or null when the layer has none.
const PixelBuffer* layerPixels(const LayerPictures& pictures);

// Frees both buffers.
void releaseLayerPictures(LayerPictures& pictures);

// Makes layerPixels() show the picture with the given tone and saturation for this
// frame: neutral settings read the source; otherwise the processed copy is built,
// unless this frame already built it with the same settings. Returns 0, or a
// negative value after a reported allocation failure.
int prepareLayerColours(LayerPictures& pictures, int32_t colourTone, int32_t saturation, uint64_t frame);

// Tone 0xRRGGBB: each colour byte c with the tone component t of its channel moves
// towards white by max(t - 128, 0) / 128 and towards black by max(128 - t, 0) / 128.
// The alpha byte is copied. from and to have the same size; they may be the same.
void applyColourTone(const PixelBuffer& from, PixelBuffer& to, int32_t colourTone);

// Saturation 0..256: below 128 the colour bytes move towards the pixel's grey, above
// it away from it, as far as every channel stays within 0..255. The alpha byte is copied.
void applySaturation(const PixelBuffer& from, PixelBuffer& to, int32_t saturation);
