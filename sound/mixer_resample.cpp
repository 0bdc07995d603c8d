// Resampling 16-bit rings: four output frames per step with SSE2 (part of every
// x86-64 processor; stereo goes to the AVX2 loop where the processor has it), one at
// a time elsewhere and for the last frames of a run.
//
// The vector form keeps the arithmetic of the one-frame form lane for lane. The only
// step that differs in how it is computed is the weight: a 32-bit fraction f becomes
// a float as hi × 65536 + lo (its two 16-bit halves), whose parts are exact, so the
// one rounding of the sum gives the float nearest to f, as converting f does.
#include "sound/mixer_resample.h"

#include "sound/mixer_resample_kernels.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr float fractionScale = 1.0f / 4294967296.0f;

inline float sampleAt(const uint8_t* ring, size_t index)
{
    int16_t s;
    std::memcpy(&s, ring + 2 * index, 2);
    return float(s);
}

template <int Channels>
uint64_t oneByOne(const uint8_t* ring, float* acc, int frames, uint64_t pos, uint64_t step, float gl, float gr)
{
    for (int i = 0; i < frames; ++i) {
        size_t idx = size_t(pos >> 32) * Channels;
        float t = float(uint32_t(pos)) * fractionScale;
        float l0 = sampleAt(ring, idx), l1 = sampleAt(ring, idx + Channels);
        float r0 = Channels == 2 ? sampleAt(ring, idx + 1) : l0;
        float r1 = Channels == 2 ? sampleAt(ring, idx + Channels + 1) : l1;
        acc[2 * i] += (l0 + (l1 - l0) * t) * gl;
        acc[2 * i + 1] += (r0 + (r1 - r0) * t) * gr;
        pos += step;
    }
    return pos;
}

#if defined(__SSE2__)
// The weights of four frames from their 32-bit fractions.
inline __m128 weightsOf(__m128i fractions)
{
    __m128 hi = _mm_cvtepi32_ps(_mm_srli_epi32(fractions, 16));
    __m128 lo = _mm_cvtepi32_ps(_mm_and_si128(fractions, _mm_set1_epi32(0xFFFF)));
    return _mm_mul_ps(_mm_add_ps(_mm_mul_ps(hi, _mm_set1_ps(65536.0f)), lo), _mm_set1_ps(fractionScale));
}

// The low (high) four 16-bit lanes of v as floats.
inline __m128 lowHalfToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)); }
inline __m128 highHalfToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)); }

inline __m128 lerp(__m128 a, __m128 b, __m128 t) { return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t)); }

inline void addTo(float* acc, __m128 v) { _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), v)); }

inline int32_t load32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

template <int Channels>
uint64_t fourAtATime(const uint8_t* ring, float* acc, int frames, uint64_t pos, uint64_t step, float gl, float gr)
{
    const uint32_t f = uint32_t(pos), s = uint32_t(step);
    __m128i fractions = _mm_setr_epi32(int32_t(f), int32_t(f + s), int32_t(f + 2 * s), int32_t(f + 3 * s));
    const __m128i fourSteps = _mm_set1_epi32(int32_t(4 * s));
    for (int i = 0; i + 4 <= frames; i += 4, acc += 8) {
        size_t idx[4];
        for (size_t &k : idx) {
            k = size_t(pos >> 32);
            pos += step;
        }
        __m128 t = weightsOf(fractions);
        fractions = _mm_add_epi32(fractions, fourSteps);
        if constexpr (Channels == 2) {
            // Per frame l0 r0 l1 r1; two frames side by side give both ends of both.
            const __m128 gains = _mm_setr_ps(gl, gr, gl, gr);
            __m128i v0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ring + 4 * idx[0]));
            __m128i v1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ring + 4 * idx[1]));
            __m128i v2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ring + 4 * idx[2]));
            __m128i v3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ring + 4 * idx[3]));
            __m128i first = _mm_unpacklo_epi32(v0, v1), second = _mm_unpacklo_epi32(v2, v3);
            addTo(acc, _mm_mul_ps(lerp(lowHalfToFloat(first), highHalfToFloat(first), _mm_unpacklo_ps(t, t)), gains));
            addTo(acc + 4,
                  _mm_mul_ps(lerp(lowHalfToFloat(second), highHalfToFloat(second), _mm_unpackhi_ps(t, t)), gains));
        } else {
            // Per frame a 32-bit lane of l0 (low half) and l1 (high half).
            __m128i v = _mm_setr_epi32(load32(ring + 2 * idx[0]), load32(ring + 2 * idx[1]), load32(ring + 2 * idx[2]),
                                       load32(ring + 2 * idx[3]));
            __m128 l0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16));
            __m128 l1 = _mm_cvtepi32_ps(_mm_srai_epi32(v, 16));
            __m128 m = lerp(l0, l1, t);
            __m128 left = _mm_mul_ps(m, _mm_set1_ps(gl)), right = _mm_mul_ps(m, _mm_set1_ps(gr));
            addTo(acc, _mm_unpacklo_ps(left, right));
            addTo(acc + 4, _mm_unpackhi_ps(left, right));
        }
    }
    return oneByOne<Channels>(ring, acc, frames % 4, pos, step, gl, gr);
}
#endif
}  // namespace

template <int Channels>
uint64_t resampleRun16(const uint8_t* ring, float* acc, int frames, uint64_t position, uint64_t step, float gainLeft,
                       float gainRight)
{
#if defined(__x86_64__)
    // Stereo, the common form of music and voices, has a wider loop where AVX2 is there.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (Channels == 2 && avx2)
        return resampleStereoAvx2(ring, acc, frames, position, step, gainLeft, gainRight);
#endif
#if defined(__SSE2__)
    return fourAtATime<Channels>(ring, acc, frames, position, step, gainLeft, gainRight);
#else
    return oneByOne<Channels>(ring, acc, frames, position, step, gainLeft, gainRight);
#endif
}

template uint64_t resampleRun16<1>(const uint8_t*, float*, int, uint64_t, uint64_t, float, float);
template uint64_t resampleRun16<2>(const uint8_t*, float*, int, uint64_t, uint64_t, float, float);
