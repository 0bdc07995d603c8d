// The AVX2 row: sixteen pixels per step, the same arithmetic as the SSE2 row. The
// in-lane unpacks leave pixels 0-3 / 8-11 in the low halves and 4-7 / 12-15 in the
// high ones; packing low with high restores their order, and the final stores put
// the two lanes back in sequence.
#include "media/yuv_to_bgra.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// Widens the chroma for sixteen pixels to 16 bits. With shift 1, eight bytes are loaded and each
// is doubled by unpacking it with itself, so sample k serves pixels 2k and 2k+1. With shift 0,
// sixteen bytes are taken one per pixel. The 128-to-256 widening keeps the sample order across
// both lanes.
inline __m256i loadChroma16(const uint8_t* p, int shift)
{
    if (shift) {
        __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(c, c));
    }
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Puts a in the low and b in the high 16 bits of every 32-bit lane, so madd multiplies the first
// of each unpacked pair by a and the second by b; pair(298, -100) gives 0xFF9C012A in each lane.
inline __m256i pair(int16_t a, int16_t b)
{
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
}

// Interleaves (a, b) and (c, d) per position, multiply-adds each with its coefficients, sums in 32
// bits and shifts arithmetically by 8. For R with (C, E, kCE) and (E, 1, kRound) this is 298C +
// 409E + 0·E + 128. With lo true it covers pixels 0-3 and 8-11, otherwise 4-7 and 12-15.
inline __m256i sum2(__m256i a, __m256i b, __m256i ka, __m256i c, __m256i d, __m256i kc, bool lo)
{
    __m256i x = lo ? _mm256_unpacklo_epi16(a, b) : _mm256_unpackhi_epi16(a, b);
    __m256i y = lo ? _mm256_unpacklo_epi16(c, d) : _mm256_unpackhi_epi16(c, d);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(x, ka), _mm256_madd_epi16(y, kc)), 8);
}

void rowAvx2(const YuvRow& row, uint32_t* out)
{
    // With shared chroma and an odd phase, pixel 0 is the second of its pair, so it is done in
    // scalar and the vector loop starts on a pair boundary. The clamp keeps a zero-width row from
    // writing a pixel.
    int i0 = row.chromaShift && row.chromaPhase ? 1 : 0;
    if (i0 > row.width)
        i0 = row.width;
    yuvRowSpan(row, 0, i0, out);
    // For phase 1, shift 1, cb advances by (1 + 1) >> 1 = 1, the sample of pixel i0, so inside the
    // loop the chroma index is just (i - i0) >> shift.
    const uint8_t* cb = row.cb + ((row.chromaPhase + i0) >> row.chromaShift);
    const uint8_t* cr = row.cr + ((row.chromaPhase + i0) >> row.chromaShift);
    const __m256i c16 = _mm256_set1_epi16(16), c128 = _mm256_set1_epi16(128), one = _mm256_set1_epi16(1);
    // R = (298C + 409E) + (0·E + 128·1); B likewise; G = (298C - 100D) + (-208E + 128·1).
    const __m256i kCE = pair(298, 409), kCD = pair(298, -100), kE1 = pair(-208, 128);
    const __m256i kCDb = pair(298, 516), kRound = pair(0, 128);
    const __m256i alpha = _mm256_set1_epi8(char(0xFF));
    int i = i0;
    for (; i + 16 <= row.width; i += 16) {
        int c = (i - i0) >> row.chromaShift;
        __m256i y = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.y + i))), c16);
        __m256i d = _mm256_sub_epi16(loadChroma16(cb + c, row.chromaShift), c128);
        __m256i e = _mm256_sub_epi16(loadChroma16(cr + c, row.chromaShift), c128);
        // Saturating 32-to-16 packing joins each lane's low and high sums, which puts every lane's
        // eight pixels back in order.
        __m256i r = _mm256_packs_epi32(sum2(y, e, kCE, e, one, kRound, true), sum2(y, e, kCE, e, one, kRound, false));
        __m256i g = _mm256_packs_epi32(sum2(y, d, kCD, e, one, kE1, true), sum2(y, d, kCD, e, one, kE1, false));
        __m256i b = _mm256_packs_epi32(sum2(y, d, kCDb, e, one, kRound, true), sum2(y, d, kCDb, e, one, kRound, false));
        // Unsigned saturation to bytes is the scalar clamp to 0-255; each lane's low eight bytes
        // hold its pixels.
        __m256i b8 = _mm256_packus_epi16(b, b), g8 = _mm256_packus_epi16(g, g), r8 = _mm256_packus_epi16(r, r);
        __m256i bg = _mm256_unpacklo_epi8(b8, g8), ra = _mm256_unpacklo_epi8(r8, alpha);
        // B, G, R, A bytes per pixel; lo holds pixels 0-3 and 8-11, hi holds 4-7 and 12-15.
        __m256i lo = _mm256_unpacklo_epi16(bg, ra), hi = _mm256_unpackhi_epi16(bg, ra);
        // Selector 0x20 joins the low lanes of lo and hi, giving pixels 0-7; 0x31 joins the high
        // lanes, giving 8-15.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    // The last fewer-than-sixteen pixels, or the whole row when it is shorter than sixteen, go
    // through the scalar arithmetic.
    yuvRowSpan(row, i, row.width, out);
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

YuvRowKernel yuvRowAvx2()
{
    // The processor's feature bits are read before they are tested.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? rowAvx2 : nullptr;
}
#else
// Off x86 there is no AVX2 row, so selection falls through to the next level.
YuvRowKernel yuvRowAvx2() { return nullptr; }
#endif
