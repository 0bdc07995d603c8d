// Pictures for the drawing tests: a coordinate picture (red = x, green = y, blue = a
// tag, alpha 255) shows which source pixel each target pixel took.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/pixel_buffer.h"

inline uint32_t drawPixel(int r, int g, int b, int a = 255) { return uint32_t(b | g << 8 | r << 16 | a << 24); }

// An owned picture that frees itself.
struct TestPicture {
    PixelBuffer buf;
    TestPicture(int w, int h, const std::function<uint32_t(int, int)>& f = nullptr)
    {
        pixelBufferAllocate(buf, w, h);
        if (f)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    buf.row(y)[x] = f(x, y);
    }
    ~TestPicture() { pixelBufferFree(buf); }
    TestPicture(const TestPicture&) = delete;
    TestPicture& operator=(const TestPicture&) = delete;
    uint32_t at(int x, int y) const { return buf.row(y)[x]; }
};

inline uint32_t coordinate(int x, int y) { return drawPixel(x, y, 7); }
inline int coordX(uint32_t p) { return int((p >> 16) & 0xFF); }
inline int coordY(uint32_t p) { return int((p >> 8) & 0xFF); }
