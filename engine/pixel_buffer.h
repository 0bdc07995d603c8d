// Pixel buffers: top-down rows of 32-bit pixels, bytes blue, green, red, alpha in
// memory order, rows without gaps. Every buffer is allocated with one spare row and
// four spare bytes (w*4*h + w*4 + 4 bytes), so kernels may read one pixel past a row
// end, and is cleared to transparent black. Widths above 8192 are refused.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t pixelBufferMaxWidth = 8192;

struct PixelBuffer {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* bytes = nullptr;  // malloc'd, pixelBufferBytes(width, height) long

    uint32_t* row(int32_t y) { return reinterpret_cast<uint32_t*>(bytes) + size_t(y) * size_t(width); }
    const uint32_t* row(int32_t y) const { return reinterpret_cast<const uint32_t*>(bytes) + size_t(y) * size_t(width); }
};

// The allocation size for a picture of w x h pixels, spare row included.
constexpr size_t pixelBufferBytes(int32_t w, int32_t h) { return size_t(w) * 4 * size_t(h) + size_t(w) * 4 + 4; }

enum PixelBufferFailure : int {
    pixelBufferTooWide = -1,     // reported: the size box, then fatal 100010
    pixelBufferNoMemory = -2,    // reported: 104030 (or fatal 100010 while loading a file)
    pixelBufferBadSize = -3,     // width or height below 1, or the size overflows; reported as no memory
};

// Allocates (or reallocates) buf for w x h pixels, cleared. Reports failures as the
// engine does: a width above 8192 shows "ＣＧサイズが大きすぎます。X=%d, Y=%d" and
// reports fatal 100010; a failed allocation reports 104030 with
// "メモリ確保エラーです。[%s](%d, %d)", or fatal 100010 when loadingFile is set.
// On failure buf is left empty.
int pixelBufferAllocate(PixelBuffer& buf, int32_t w, int32_t h, bool loadingFile = false);

// The same checks and reports, but the picture's pixels are left as the allocator
// gives them (the spare row is cleared): for callers that write every pixel.
int pixelBufferAllocateUncleared(PixelBuffer& buf, int32_t w, int32_t h);

// Frees the bytes; safe on an empty buffer.
void pixelBufferFree(PixelBuffer& buf);
