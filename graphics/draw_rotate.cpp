// Rotation of a picture about (floor(w / 2), floor(h / 2)) into a picture of the same
// size, counter-clockwise for positive angles. Target pixel (x, y) takes the source
// point X = cx + cos(x - cx) - sin(y - cy), Y = cy + sin(x - cx) + cos(y - cy), walked
// along each row in 16.16 fixed point with cos and sin x 65536 truncated. Right angles
// are exact copies.
#include <cmath>
#include <cstring>

#include "graphics/draw_operations.h"

namespace {

constexpr double degreesToRadians = 0.017453292519943295;

inline bool inside(int64_t x, int64_t y, const PixelBuffer& p) { return x >= 0 && y >= 0 && x < p.width && y < p.height; }

// 90, 180, 270: integer mapping; points outside the picture clear the target pixel,
// except form 2 at 180, which leaves them.
void rightAngle(const PixelBuffer& src, PixelBuffer& out, int32_t quarter, int form)
{
    const int64_t cx = src.width / 2, cy = src.height / 2;
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) {
            int64_t dx = x - cx, dy = y - cy, sx, sy;
            if (quarter == 1) {
                sx = cx - dy;
                sy = cy + dx;
            } else if (quarter == 2) {
                sx = cx - dx;
                sy = cy - dy;
            } else {
                sx = cx + dy;
                sy = cy - dx;
            }
            if (inside(sx, sy, src))
                out.row(y)[x] = src.row(int32_t(sy))[sx];
            else if (!(form == 2 && quarter == 2))
                out.row(y)[x] = 0;
        }
}

inline int64_t floorShift16(int64_t v) { return v >> 16; }  // arithmetic: towards minus infinity
inline int64_t truncShift16(int64_t v) { return v >= 0 ? v >> 16 : -((-v) >> 16); }

// Per byte: a + floor((b - a) w / 256) = floor((a (256 - w) + b w) / 256) for w in
// 0..255, so two bytes at a time fit in one word (each sum stays below 65,536).
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t keep = 256 - w;
    uint32_t evenBytes = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t oddBytes = ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return evenBytes | (oddBytes << 8);
}

// Across (fx) on both rows, then down (fy).
inline uint32_t bilinearSample(uint32_t s00, uint32_t s10, uint32_t s01, uint32_t s11, int32_t fx, int32_t fy)
{
    return mix(mix(s00, s10, uint32_t(fx)), mix(s01, s11, uint32_t(fx)), uint32_t(fy));
}

}  // namespace

void rotatePicture(const PixelBuffer& src, PixelBuffer& out, int64_t degrees, int form)
{
    if (!src.bytes || !out.bytes || out.width != src.width || out.height != src.height || form < 1 || form > 3)
        return;
    int64_t angle = degrees % 360;
    if (angle < 0)
        angle += 360;  // a negative angle turns the other way
    if (angle == 0) {
        std::memcpy(out.bytes, src.bytes, size_t(src.width) * size_t(src.height) * 4);
        return;
    }
    if (angle % 90 == 0) {
        rightAngle(src, out, int32_t(angle / 90), form);
        return;
    }
    const double radians = double(angle) * degreesToRadians;
    const int64_t c = int64_t(std::cos(radians) * 65536), s = int64_t(std::sin(radians) * 65536);
    const int64_t cx = src.width / 2, cy = src.height / 2;
    const int64_t nextX = c < 0 ? -c : c, nextY = s < 0 ? -s : s;  // the next target pixel's step
    for (int32_t y = 0; y < out.height; ++y) {
        uint32_t* o = out.row(y);
        int64_t X = (cx << 16) - c * cx - s * (y - cy);
        int64_t Y = (cy << 16) - s * cx + c * (y - cy);
        for (int32_t x = 0; x < out.width; ++x, X += c, Y += s) {
            if (form == 1) {
                int64_t sx = floorShift16(X), sy = floorShift16(Y);
                o[x] = inside(sx, sy, src) ? src.row(int32_t(sy))[sx] : 0;
            } else if (form == 2) {
                int64_t sx = truncShift16(X), sy = truncShift16(Y);
                if (inside(sx, sy, src))
                    o[x] = src.row(int32_t(sy))[sx];
            } else {
                int64_t x0 = floorShift16(X), y0 = floorShift16(Y);
                if (!inside(x0, y0, src)) {
                    o[x] = 0;
                    continue;
                }
                int64_t x1 = floorShift16(X + nextX), y1 = floorShift16(Y + nextY);
                if (!inside(x1, y1, src))
                    continue;  // the rim: the target keeps what it held
                auto fx = int32_t((X >> 8) & 0xFF), fy = int32_t((Y >> 8) & 0xFF);
                o[x] = bilinearSample(src.row(int32_t(y0))[x0], src.row(int32_t(y0))[x1], src.row(int32_t(y1))[x0],
                                      src.row(int32_t(y1))[x1], fx, fy);
            }
        }
    }
}
