// Layer pictures in save data. A picture payload (before zlib) is u32 1680, u32 pixel
// byte count (width x 4 x height), the 1680-byte layer header, then the 32-bit pixels
// top-down. The layer header holds, little-endian from offset 0: i64 x, i64 y,
// i32 width, i32 height, i16 opacity, i8 visible, i8 blend mode, i32 saturation,
// i32 colour tone, i8 has-alpha; the rest is zero. Loading reads only width and height.
#pragma once
#include <cstdint>
#include <span>

#include "persist/save_image.h"

struct LayerRecord;

enum PictureRestoreFailure : int {
    pictureOk = 0,
    pictureUnpack = -1,     // "Uncompress Error."
    pictureBadHeader = -2,  // 108110
    pictureNoLayer = -3,    // 101250
    pictureReported = -4,   // already reported (too wide, out of memory)
};

// A kind 1 block of the layer's picture. 0, or -1 when it has none or zlib fails.
int buildPictureBlock(const LayerRecord& layer, SaveBlock& block);

// Replaces the layer at the resolved layer path with a plain layer showing the block's
// picture (a layer set keeps its node and takes a picture of its own size). The block
// is checked whole before the layer tree is touched. A PictureRestoreFailure.
int restorePictureBlock(std::span<const uint8_t> block, const char* name, bool numbered, int64_t number);
