// Pastes, cross-fade, comparison copies, crop bounds and canvas margins. Pastes are
// clipped like a layer in the compositor: the source's rectangle at (x, y) cut to the
// destination's picture.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/draw_operations.h"

namespace {

// floor towards minus infinity and trunc towards zero, kept apart on purpose: the
// formulas use each where they use it.
inline int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int64_t truncDiv(int64_t a, int64_t b) { return a / b; }

inline int64_t mul255(int64_t a, int64_t b) { return truncDiv(a * b, 255); }                // M(a, b)
inline int64_t ratio256(int64_t r, int64_t k) { return r == 0 ? 0 : floorDiv(256 * k, r); }  // Q(r, k)

inline int64_t byteOf(uint32_t v, int b) { return int64_t((v >> (8 * b)) & 0xFF); }

// The overlap of src placed at (x, y) with dest, in dest coordinates.
PixelRect overlap(const PixelBuffer& src, const PixelBuffer& dest, int64_t x, int64_t y)
{
    const int64_t limit = int64_t(1) << 40;  // far positions overlap nothing; no overflow
    x = std::clamp(x, -limit, limit);
    y = std::clamp(y, -limit, limit);
    return intersectRects({x, y, x + src.width - 1, y + src.height - 1}, {0, 0, int64_t(dest.width) - 1, int64_t(dest.height) - 1});
}

template <typename PixelFn>
void pasteWith(const PixelBuffer& src, PixelBuffer& dest, int64_t x, int64_t y, PixelFn fn)
{
    if (!src.bytes || !dest.bytes)
        return;
    PixelRect area = overlap(src, dest, x, y);
    if (rectIsEmpty(area))
        return;
    for (int64_t ty = area.top; ty <= area.bottom; ++ty) {
        const uint32_t* s = src.row(int32_t(ty - y));
        uint32_t* d = dest.row(int32_t(ty));
        for (int64_t tx = area.left; tx <= area.right; ++tx)
            d[tx] = fn(s[tx - x], d[tx]);
    }
}

}  // namespace

namespace {
// floor(n / a) for n < 2^16 and a in 1..255 as (n * m) >> 32 with m = 2^32 / a + 1: the
// product overshoots n / a by less than 2^-16, never enough to reach the next integer.
constexpr std::array<uint64_t, 256> reciprocals = [] {
    std::array<uint64_t, 256> r{};
    for (uint64_t a = 1; a < 256; ++a)
        r[a] = (uint64_t(1) << 32) / a + 1;
    return r;
}();
// trunc(x / 255) for 0 <= x <= 255 * 255.
inline uint32_t divide255(uint32_t x) { return (x * 0x8081u) >> 23; }
}  // namespace

uint32_t pastePixel(uint32_t s, uint32_t d, int32_t opacity)
{
    if (opacity <= 0)
        return d;
    const int64_t sA = byteOf(s, 3), dA = byteOf(d, 3);
    // At full opacity the formulas reduce exactly: a clear source pixel leaves the
    // destination (A = dA, Q = 0), an opaque one replaces it (A = 255, Q = 256).
    if (opacity >= 256 && sA == 0)
        return d;
    if (opacity >= 256 && sA == 255)
        return s;
    int64_t A;
    int64_t colour[3];
    if (opacity >= 256) {
        // A = dA + sA - M(dA, sA) lies in sA..255, so Q = floor(256 sA / A) is at most 256
        // and every colour stays between the two it mixes: 32-bit arithmetic suffices.
        uint32_t a = uint32_t(dA + sA) - divide255(uint32_t(dA * sA));
        int32_t q = int32_t((uint64_t(256 * sA) * reciprocals[a]) >> 32);
        uint32_t out = a << 24;
        for (int b = 0; b < 3; ++b) {
            int32_t c = int32_t((d >> (8 * b)) & 0xFF), t = int32_t((s >> (8 * b)) & 0xFF);
            out |= uint32_t(c + (((t - c) * q) >> 8)) << (8 * b);  // >> 8 of a signed product: floor
        }
        return out;
    } else {
        const int64_t O = opacity;
        A = (dA - floorDiv(O * (mul255(dA, sA) - sA) + 255, 256)) % 256;
        if (A < 0)
            A += 256;
        int64_t q = ratio256(A, sA);
        for (int b = 0; b < 3; ++b) {
            int64_t c = byteOf(d, b);
            colour[b] = c + floorDiv((byteOf(s, b) - c) * q * O, 65536);
        }
    }
    // Stored as bytes, as written: a colour the formula carries past 0..255 wraps.
    return uint32_t(colour[0] & 0xFF) | uint32_t(colour[1] & 0xFF) << 8 | uint32_t(colour[2] & 0xFF) << 16 | uint32_t(A & 0xFF) << 24;
}

uint32_t pastePixelFolded(uint32_t s, uint32_t d, int32_t opacity, int32_t destOpacity)
{
    const int64_t sA = byteOf(s, 3);
    const int64_t dA = floorDiv(int64_t(destOpacity) * byteOf(d, 3), 256);
    uint32_t folded = (d & 0x00FFFFFFu) | uint32_t(dA & 0xFF) << 24;
    if (opacity >= 256)
        return pastePixel(s, folded, 256);
    const int64_t O = opacity;
    int64_t A = dA + floorDiv(O * (sA - floorDiv(dA * (sA + 1), 256)), 256);
    int64_t colour[3];
    for (int b = 0; b < 3; ++b) {
        int64_t c = byteOf(d, b);
        colour[b] = c + truncDiv(floorDiv((byteOf(s, b) - c) * O, 256) * sA, A + 1);
    }
    return uint32_t(colour[0] & 0xFF) | uint32_t(colour[1] & 0xFF) << 8 | uint32_t(colour[2] & 0xFF) << 16 | uint32_t(A & 0xFF) << 24;
}

namespace {
// A row pasted at full opacity. Per pixel: A = dA + sA - M(dA, sA), Q = floor(256 sA / A)
// (0 when A is 0), colour c + floor((t - c) Q / 256) = floor((c (256 - Q) + t Q) / 256)
// with Q in 0..256, so 16-bit lanes hold every product; the quotient is exact in single
// precision (a fraction of a quotient of bytes lies at least 1/255 from an integer).
// Clear and opaque source pixels need no case of their own: Q is 0 or 256 there.
void pasteRowFull(const uint32_t* src, uint32_t* dest, int64_t count)
{
    int64_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1), full = _mm_set1_epi16(256);
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF), alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Sprites are mostly runs of clear or opaque pixels: those leave or replace.
        int alphaBits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero)));
        if (alphaBits == 0xF)
            continue;
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), alphaMask))) == 0xF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), s);
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        __m128i sA = _mm_srli_epi32(s, 24), dA = _mm_srli_epi32(d, 24);
        __m128i product = _mm_madd_epi16(sA, dA);  // both below 2^15: one 16-bit product per lane
        __m128i m = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(product, _mm_srli_epi32(product, 8)), one), 8);
        __m128i a = _mm_sub_epi32(_mm_add_epi32(dA, sA), m);
        __m128i divisor = _mm_or_si128(a, _mm_and_si128(_mm_cmpeq_epi32(a, zero), one));
        __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_slli_epi32(sA, 8)), _mm_cvtepi32_ps(divisor)));
        __m128i q16 = _mm_or_si128(q, _mm_slli_epi32(q, 16));  // Q in both halves of its pixel's lane
        __m128i qLow = _mm_unpacklo_epi32(q16, q16), qHigh = _mm_unpackhi_epi32(q16, q16);
        __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, qLow)),
                                                   _mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), qLow)),
                                     8);
        __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, qHigh)),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), qHigh)),
                                      8);
        __m128i colour = _mm_and_si128(_mm_packus_epi16(low, high), colourMask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_or_si128(colour, _mm_slli_epi32(a, 24)));
    }
#endif
    for (; i < count; ++i)
        dest[i] = pastePixel(src[i], dest[i], 256);
}
}  // namespace

void pasteOver(const PixelBuffer& src, PixelBuffer& dest, int64_t x, int64_t y, int32_t opacity)
{
    if (opacity <= 0)
        return;
    if (opacity < 256) {
        pasteWith(src, dest, x, y, [opacity](uint32_t s, uint32_t d) { return pastePixel(s, d, opacity); });
        return;
    }
    if (!src.bytes || !dest.bytes)
        return;
    PixelRect area = overlap(src, dest, x, y);
    if (rectIsEmpty(area))
        return;
    for (int64_t ty = area.top; ty <= area.bottom; ++ty)
        pasteRowFull(src.row(int32_t(ty - y)) + (area.left - x), dest.row(int32_t(ty)) + area.left,
                     area.right - area.left + 1);
}

void pasteOverFolded(const PixelBuffer& src, PixelBuffer& dest, int64_t x, int64_t y, int32_t opacity, int32_t destOpacity)
{
    pasteWith(src, dest, x, y, [=](uint32_t s, uint32_t d) { return pastePixelFolded(s, d, opacity, destOpacity); });
}

void crossFade(const PixelBuffer& src, const PixelBuffer& second, PixelBuffer& out, const PixelRect& rect, int32_t weight)
{
    if (!src.bytes || !second.bytes || !out.bytes)
        return;
    PixelRect area = rect;
    for (const PixelBuffer* p : {&src, &second, static_cast<const PixelBuffer*>(&out)})
        area = intersectRects(area, {0, 0, int64_t(p->width) - 1, int64_t(p->height) - 1});
    if (rectIsEmpty(area))
        return;
    const int64_t w = std::clamp(weight, 0, 256);
    for (int64_t y = area.top; y <= area.bottom; ++y) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(src.row(int32_t(y)));
        const uint8_t* t = reinterpret_cast<const uint8_t*>(second.row(int32_t(y)));
        uint8_t* o = reinterpret_cast<uint8_t*>(out.row(int32_t(y)));
        for (int64_t i = area.left * 4; i < (area.right + 1) * 4; ++i)
            o[i] = uint8_t(s[i] + floorDiv((int64_t(t[i]) - s[i]) * w, 256));
    }
}

void compareCopy(const PixelBuffer& src, PixelBuffer& dest, int64_t x, int64_t y, bool keepEqual)
{
    pasteWith(src, dest, x, y, [keepEqual](uint32_t s, uint32_t d) { return (s == d) == keepEqual ? s : 0u; });
}

bool opaqueBounds(const PixelBuffer& p, int64_t threshold, int64_t edges, PixelRect& box)
{
    PixelRect found = emptyPixelRect;
    for (int32_t y = 0; y < p.height; ++y) {
        const uint32_t* row = p.row(y);
        for (int32_t x = 0; x < p.width; ++x)
            if (int64_t(row[x] >> 24) > threshold)
                mergeRect(found, {x, y, x, y});
    }
    if (rectIsEmpty(found))
        return false;
    box = {0, 0, int64_t(p.width) - 1, int64_t(p.height) - 1};
    if (edges & 8)
        box.top = found.top;
    if (edges & 4)
        box.bottom = found.bottom;
    if (edges & 2)
        box.left = found.left;
    if (edges & 1)
        box.right = found.right;
    return true;
}

void placeOnCanvas(const PixelBuffer& src, PixelBuffer& out, int64_t left, int64_t top)
{
    fillPixels(out, 0x00808080u);
    pasteWith(src, out, left, top, [](uint32_t s, uint32_t) { return s; });
}
