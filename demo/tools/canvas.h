// A small drawing surface for the demo's picture generator: shapes with soft edges
// on a PixelBuffer (bytes blue, green, red, alpha). Everything is plain arithmetic,
// so the same program writes the same pictures on every machine.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/pixel_buffer.h"

struct Colour {
    int r, g, b, a = 255;
};

inline Colour mix(Colour x, Colour y, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto lerp = [t](int p, int q) { return int(std::lround(p + (q - p) * t)); };
    return {lerp(x.r, y.r), lerp(x.g, y.g), lerp(x.b, y.b), lerp(x.a, y.a)};
}

inline void putPixel(PixelBuffer& pic, int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= pic.width || y >= pic.height)
        return;
    pic.row(y)[x] = uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(c.a) << 24;
}

inline Colour getPixel(const PixelBuffer& pic, int x, int y)
{
    uint32_t p = pic.row(y)[x];
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), int(p >> 24)};
}

// Lays c over the pixel with coverage 0..1 ("source over"; alpha is kept straight).
inline void coverPixel(PixelBuffer& pic, int x, int y, Colour c, double coverage)
{
    if (x < 0 || y < 0 || x >= pic.width || y >= pic.height || coverage <= 0.0)
        return;
    Colour d = getPixel(pic, x, y);
    double sa = std::min(coverage, 1.0) * c.a / 255.0;
    double da = d.a / 255.0;
    double oa = sa + da * (1.0 - sa);
    if (oa <= 0.0)
        return;
    auto channel = [&](int s, int t) { return int(std::lround((s * sa + t * da * (1.0 - sa)) / oa)); };
    putPixel(pic, x, y, {channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), int(std::lround(oa * 255.0))});
}

// Fills the whole picture row by row from top to bottom colour.
inline void fillVertical(PixelBuffer& pic, Colour top, Colour bottom)
{
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            putPixel(pic, x, y, mix(top, bottom, double(y) / std::max(pic.height - 1, 1)));
}

inline void fillRect(PixelBuffer& pic, int x0, int y0, int w, int h, Colour c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            coverPixel(pic, x, y, c, 1.0);
}

// A disc with a one-pixel soft rim.
inline void fillDisc(PixelBuffer& pic, double cx, double cy, double radius, Colour c)
{
    for (int y = int(cy - radius - 1); y <= int(cy + radius + 1); ++y)
        for (int x = int(cx - radius - 1); x <= int(cx + radius + 1); ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            coverPixel(pic, x, y, c, radius + 0.5 - d);
        }
}

// An ellipse with a one-pixel soft rim (approximate distance).
inline void fillEllipse(PixelBuffer& pic, double cx, double cy, double rx, double ry, Colour c)
{
    for (int y = int(cy - ry - 1); y <= int(cy + ry + 1); ++y)
        for (int x = int(cx - rx - 1); x <= int(cx + rx + 1); ++x) {
            double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
            double d = (std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(rx, ry);
            coverPixel(pic, x, y, c, 0.5 - d);
        }
}
