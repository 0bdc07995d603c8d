// The SSE2 primitive set (four pixels per vector). SSE2 is part of every x86-64
// processor, so this file needs no target options.
#include "graphics/blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include "graphics/blend_tables.h"

namespace {

using Vec = __m128i;
constexpr int vecBytes = 16;

inline Vec load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline Vec set16(int16_t v) { return _mm_set1_epi16(v); }
inline Vec set32(int32_t v) { return _mm_set1_epi32(v); }
inline Vec set64(long long v) { return _mm_set1_epi64x(v); }
inline Vec lo8(Vec v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline Vec hi8(Vec v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
inline Vec pack16(Vec lo, Vec hi) { return _mm_packus_epi16(lo, hi); }
inline Vec add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
inline Vec sub16(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
inline Vec subsU16(Vec a, Vec b) { return _mm_subs_epu16(a, b); }
inline Vec mul16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
inline Vec sll16(Vec a, int n) { return _mm_slli_epi16(a, n); }
inline Vec srl16(Vec a, int n) { return _mm_srli_epi16(a, n); }
inline Vec addsU8(Vec a, Vec b) { return _mm_adds_epu8(a, b); }
inline Vec subsU8(Vec a, Vec b) { return _mm_subs_epu8(a, b); }
inline Vec maxU8(Vec a, Vec b) { return _mm_max_epu8(a, b); }
inline Vec minU8(Vec a, Vec b) { return _mm_min_epu8(a, b); }
inline Vec andv(Vec a, Vec b) { return _mm_and_si128(a, b); }
inline Vec andNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }  // b without the bits of a
inline Vec orv(Vec a, Vec b) { return _mm_or_si128(a, b); }
inline Vec xorv(Vec a, Vec b) { return _mm_xor_si128(a, b); }
// Each pixel's alpha lane copied into its four lanes.
inline Vec alpha16(Vec v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
inline bool allZero(Vec v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }
inline bool allEqual(Vec a, Vec b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF; }
// No bit of bits set in v / every bit of bits set in v.
inline bool noneSet(Vec v, Vec bits) { return allZero(_mm_and_si128(v, bits)); }
inline bool allSet(Vec v, Vec bits) { return allEqual(_mm_and_si128(v, bits), bits); }
// Each pixel's alpha byte in both 16-bit lanes of that pixel, high bytes zero (SSE2
// has no byte shuffle: two shifts and an or).
inline Vec pixelAlpha16(Vec s)
{
    const Vec a = _mm_srli_epi32(s, 24);
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}
inline Vec cmpgt32(Vec a, Vec b) { return _mm_cmpgt_epi32(a, b); }
inline Vec unpackLo16(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
inline Vec unpackHi16(Vec a, Vec b) { return _mm_unpackhi_epi16(a, b); }
// Lanes (0, 0, 0, 2) of each pixel's four: a weight w in lanes 0-1 and 0 in lane 2
// become (w, w, w, 0).
inline Vec shufflePixelLanes(Vec v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x80), 0x80); }
inline Vec add32(Vec a, Vec b) { return _mm_add_epi32(a, b); }
inline Vec sub32(Vec a, Vec b) { return _mm_sub_epi32(a, b); }
inline Vec sra32(Vec a, int n) { return _mm_srai_epi32(a, n); }
inline Vec min32(Vec a, Vec b)
{
    const Vec aGreater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aGreater, b), _mm_andnot_si128(aGreater, a));
}
// a x b for a in 0..255 and b a signed 16-bit value, both in 32-bit lanes (SSE2 has no
// 32-bit multiply): the low and high halves of the 16-bit products.
inline Vec mul32(Vec a, Vec b)
{
    const Vec b16 = _mm_and_si128(b, _mm_set1_epi32(0xFFFF));
    const Vec low = _mm_and_si128(_mm_mullo_epi16(a, b16), _mm_set1_epi32(0xFFFF));
    return _mm_or_si128(low, _mm_slli_epi32(_mm_mulhi_epi16(a, b16), 16));
}

#include "graphics/blend_kernels_vector.inc"

}  // namespace

void fillSse2Primitives(PrimitiveSet& set) { fillVectorPrimitives(set); }

#endif
