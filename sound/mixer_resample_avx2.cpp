// Resampling stereo 16-bit rings with AVX2, four output frames (eight samples) per
// step, used only when the processor reports AVX2. The arithmetic is that of the
// one-frame form lane for lane (see sound/mixer_resample.h); AVX2 brings no fused
// multiply-add, so every product and sum is rounded on its own, as there.
#include "sound/mixer_resample_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
inline __m128i load64(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
}  // namespace

uint64_t resampleStereoAvx2(const uint8_t* ring, float* acc, int frames, uint64_t pos, uint64_t step, float gl,
                            float gr)
{
    const uint32_t f = uint32_t(pos), s = uint32_t(step);
    // Each frame's fraction twice, once for each side.
    __m256i fractions = _mm256_setr_epi32(int32_t(f), int32_t(f), int32_t(f + s), int32_t(f + s), int32_t(f + 2 * s),
                                          int32_t(f + 2 * s), int32_t(f + 3 * s), int32_t(f + 3 * s));
    const __m256i fourSteps = _mm256_set1_epi32(int32_t(4 * s));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256 gains = _mm256_setr_ps(gl, gr, gl, gr, gl, gr, gl, gr);
    const __m256 halfScale = _mm256_set1_ps(65536.0f), fractionScale = _mm256_set1_ps(1.0f / 4294967296.0f);
    int i = 0;
    for (; i + 4 <= frames; i += 4, acc += 8) {
        size_t idx[4];
        for (size_t& k : idx) {
            k = size_t(pos >> 32);
            pos += step;
        }
        __m256 hi = _mm256_cvtepi32_ps(_mm256_srli_epi32(fractions, 16));
        __m256 lo = _mm256_cvtepi32_ps(_mm256_and_si256(fractions, low16));
        __m256 t = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(hi, halfScale), lo), fractionScale);
        fractions = _mm256_add_epi32(fractions, fourSteps);
        // Per frame l0 r0 l1 r1: gather the starts of four frames, then their ends.
        __m128i first = _mm_unpacklo_epi32(load64(ring + 4 * idx[0]), load64(ring + 4 * idx[1]));
        __m128i second = _mm_unpacklo_epi32(load64(ring + 4 * idx[2]), load64(ring + 4 * idx[3]));
        __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(first, second)));
        __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpackhi_epi64(first, second)));
        __m256 v = _mm256_mul_ps(_mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t)), gains);
        _mm256_storeu_ps(acc, _mm256_add_ps(_mm256_loadu_ps(acc), v));
    }
    // The last frames one at a time.
    for (; i < frames; ++i, acc += 2) {
        size_t idx = size_t(pos >> 32) * 2;
        float t = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        int16_t s4[4];
        std::memcpy(s4, ring + 2 * idx, 8);
        float l0 = s4[0], r0 = s4[1], l1 = s4[2], r1 = s4[3];
        acc[0] += (l0 + (l1 - l0) * t) * gl;
        acc[1] += (r0 + (r1 - r0) * t) * gr;
        pos += step;
    }
    return pos;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
