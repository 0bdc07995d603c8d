// The AVX2 primitive set (eight pixels per vector), used only when the processor
// reports AVX2. Everything after the target switch is compiled for AVX2 and has
// internal linkage; the headers above it keep the baseline instruction set, so no
// inline function of theirs can come out of this file in AVX2 form.
#include "graphics/blend_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "graphics/blend_tables.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

using Vec = __m256i;
constexpr int vecBytes = 32;

inline Vec load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void store(uint8_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline Vec set16(int16_t v) { return _mm256_set1_epi16(v); }
inline Vec set32(int32_t v) { return _mm256_set1_epi32(v); }
inline Vec set64(long long v) { return _mm256_set1_epi64x(v); }
// Unpack and pack work within each 128-bit half, so they undo each other.
inline Vec lo8(Vec v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
inline Vec hi8(Vec v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
inline Vec pack16(Vec lo, Vec hi) { return _mm256_packus_epi16(lo, hi); }
inline Vec add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
inline Vec sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
inline Vec subsU16(Vec a, Vec b) { return _mm256_subs_epu16(a, b); }
inline Vec mul16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
inline Vec sll16(Vec a, int n) { return _mm256_slli_epi16(a, n); }
inline Vec srl16(Vec a, int n) { return _mm256_srli_epi16(a, n); }
inline Vec addsU8(Vec a, Vec b) { return _mm256_adds_epu8(a, b); }
inline Vec subsU8(Vec a, Vec b) { return _mm256_subs_epu8(a, b); }
inline Vec maxU8(Vec a, Vec b) { return _mm256_max_epu8(a, b); }
inline Vec minU8(Vec a, Vec b) { return _mm256_min_epu8(a, b); }
inline Vec andv(Vec a, Vec b) { return _mm256_and_si256(a, b); }
inline Vec andNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }  // b without the bits of a
inline Vec orv(Vec a, Vec b) { return _mm256_or_si256(a, b); }
inline Vec xorv(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
inline Vec alpha16(Vec v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
inline bool allZero(Vec v) { return _mm256_testz_si256(v, v); }
inline bool noneSet(Vec v, Vec bits) { return _mm256_testz_si256(v, bits); }
inline bool allSet(Vec v, Vec bits) { return _mm256_testc_si256(v, bits); }
// Each pixel's alpha byte in both 16-bit lanes of that pixel, high bytes zero: one
// byte shuffle.
inline Vec pixelAlpha16(Vec s)
{
    return _mm256_shuffle_epi8(s, _mm256_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15,
                                                   -128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15,
                                                   -128, 15, -128));
}
inline Vec cmpgt32(Vec a, Vec b) { return _mm256_cmpgt_epi32(a, b); }
inline Vec unpackLo16(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
inline Vec unpackHi16(Vec a, Vec b) { return _mm256_unpackhi_epi16(a, b); }
inline Vec shufflePixelLanes(Vec v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0x80), 0x80); }
inline Vec add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
inline Vec sub32(Vec a, Vec b) { return _mm256_sub_epi32(a, b); }
inline Vec sra32(Vec a, int n) { return _mm256_srai_epi32(a, n); }
inline Vec min32(Vec a, Vec b) { return _mm256_min_epi32(a, b); }
inline Vec mul32(Vec a, Vec b) { return _mm256_mullo_epi32(a, b); }

#include "graphics/blend_kernels_vector.inc"

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

void fillAvx2Primitives(PrimitiveSet& set) { fillVectorPrimitives(set); }

#endif
