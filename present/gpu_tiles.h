// How the GPU renderer cuts a picture into textures, and the texel work of an upload.
// Pure: no device, no layers. A picture is cut into power-of-two tiles (at most 31
// across and 31 down); tiles are stored row by row, left to right; a tile that
// reaches past the picture's right or bottom edge is padded with transparent black.
#pragma once
#include <cstdint>
#include <vector>

constexpr int gpuTileLimit = 31;  // a 32nd tile across or down is refused

struct GpuTiling {
    int32_t width = 0, height = 0;  // the picture cut
    int32_t across = 0, down = 0;
    int32_t widths[gpuTileLimit] = {}, heights[gpuTileLimit] = {};
    // The tile's left and top edges within the picture.
    int32_t left(int32_t column) const;
    int32_t top(int32_t row) const;
};

// The limits of one cut; a limit is applied only when it is positive.
struct GpuTileLimits {
    int32_t cardMaximum = 0;                              // the card's largest texture side
    int32_t configuredWidth = 0, configuredHeight = 0;    // the engine configuration's maxima
    int32_t callerWidth = 0, callerHeight = 0;            // the uploader's maxima
};

enum GpuTilingResult : int {
    gpuTilingDone = 0,
    gpuTilingTooWide = -1,  // a 32nd tile across
    gpuTilingTooHigh = -2,  // a 32nd tile down; rest says how much height was left
};

// Cuts w x h. Each tile side is the smallest of 8192, 4096, ... 16 that holds the
// rest, then limited by the card, the configuration and the caller; the first tile
// of a picture narrower than 512 is 512 wide before the limits. rest is the width or
// height left when the cut was refused.
GpuTilingResult cutIntoTiles(int32_t w, int32_t h, const GpuTileLimits& limits, GpuTiling& tiling, int32_t& rest);

// The renderer's textures of one layer picture: the cut, a texture per tile (row by
// row, across x down of them), and the maxima the cut was made with.
struct GpuTextureSet {
    GpuTiling tiling;
    std::vector<uint32_t> textures;
    int32_t maxWidth = 0, maxHeight = 0;
};

// Copies the tile at (left, top) of size tw x th out of a picture (w x h, rows of
// stride bytes, 4 bytes a pixel) into out (tw x th x 4 bytes), padding with 0 past
// the picture's edges.
void gatherTile(const uint8_t* picture, int32_t w, int32_t h, int64_t stride, int32_t left, int32_t top, int32_t tw,
                int32_t th, uint8_t* out);

// Converts n x rows texels of 4 bytes (channel order kept) to 16-bit texels with 4
// bits a channel, first byte in the highest nibble. Without dithering the low bits
// are cut; with it each channel's error is spread Floyd-Steinberg style (7/16 right,
// 3/16 down-left, 5/16 down, 1/16 down-right). errors needs 2 x (n + 2) x 4 ints.
void convertToRgba4(const uint8_t* texels, int32_t n, int32_t rows, bool dither, uint16_t* out, int32_t* errors);
