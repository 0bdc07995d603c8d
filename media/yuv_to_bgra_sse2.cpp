// The SSE2 row: eight pixels per step. Every product is formed exactly in 32 bits by
// multiply-add of (C, E), (C, D) and (E, 1) pairs, shifted arithmetically and packed
// with saturation, which is the scalar clamp: the bytes equal the scalar form's.
#include "media/yuv_to_bgra.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include <cstring>

namespace {

inline __m128i loadChroma8(const uint8_t* p, int shift)
{
    if (shift) {
        uint32_t four;
        std::memcpy(&four, p, 4);
        __m128i c = _mm_cvtsi32_si128(int(four));
        return _mm_unpacklo_epi8(c, c);  // each sample twice
    }
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline __m128i channel(__m128i a, __m128i b, __m128i coeffs, __m128i add)
{
    // Eight 16-bit pairs (a[i], b[i]) times (coeffs) summed, plus add, >> 8, to int16.
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, b), coeffs);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, b), coeffs);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, add), 8);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, add), 8);
    return _mm_packs_epi32(lo, hi);
}

inline __m128i pair(int16_t a, int16_t b)
{
    return _mm_set1_epi32(int32_t(uint32_t(uint16_t(a)) | uint32_t(uint16_t(b)) << 16));
}

void rowSse2(const YuvRow& row, uint32_t* out)
{
    int i0 = row.chromaShift && row.chromaPhase ? 1 : 0;
    if (i0 > row.width)
        i0 = row.width;
    yuvRowSpan(row, 0, i0, out);
    const uint8_t* cb = row.cb + ((row.chromaPhase + i0) >> row.chromaShift);
    const uint8_t* cr = row.cr + ((row.chromaPhase + i0) >> row.chromaShift);
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_set1_epi16(16), c128 = _mm_set1_epi16(128), one = _mm_set1_epi16(1);
    const __m128i rCoeffs = pair(298, 409), gCoeffs1 = pair(298, -100), gCoeffs2 = pair(-208, 128);
    const __m128i bCoeffs = pair(298, 516), round = _mm_set1_epi32(128);
    const __m128i alpha = _mm_set1_epi8(char(0xFF));
    int i = i0;
    for (; i + 8 <= row.width; i += 8) {
        int c = (i - i0) >> row.chromaShift;
        __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.y + i)), zero);
        __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(loadChroma8(cb + c, row.chromaShift), zero), c128);
        __m128i e = _mm_sub_epi16(_mm_unpacklo_epi8(loadChroma8(cr + c, row.chromaShift), zero), c128);
        y = _mm_sub_epi16(y, c16);
        __m128i r = channel(y, e, rCoeffs, round);
        __m128i b = channel(y, d, bCoeffs, round);
        __m128i g;
        {
            // 298C - 100D and -208E + 128 summed in 32 bits before the shift.
            __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(y, d), gCoeffs1),
                                       _mm_madd_epi16(_mm_unpacklo_epi16(e, one), gCoeffs2));
            __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(y, d), gCoeffs1),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(e, one), gCoeffs2));
            g = _mm_packs_epi32(_mm_srai_epi32(lo, 8), _mm_srai_epi32(hi, 8));
        }
        __m128i b8 = _mm_packus_epi16(b, b), g8 = _mm_packus_epi16(g, g), r8 = _mm_packus_epi16(r, r);
        __m128i bg = _mm_unpacklo_epi8(b8, g8), ra = _mm_unpacklo_epi8(r8, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(bg, ra));
    }
    yuvRowSpan(row, i, row.width, out);
}

}  // namespace

YuvRowKernel yuvRowSse2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") ? rowSse2 : nullptr;
}
#else
YuvRowKernel yuvRowSse2() { return nullptr; }
#endif
