// The portable kernels: the generic loops of every mode and family over the blend
// tables, and the scalar primitive set, which is the reference for the vector sets.
// Shifts of negative values are arithmetic, so ">> 8" is floor(x / 256).
#include <cstring>
#include <utility>

#include "graphics/blend_kernels.h"
#include "graphics/blend_kernels_generic.h"
#include "graphics/blend_tables.h"

namespace {

using Table = const uint8_t (&)[256][256];

// Family A, column 1: every byte, alpha included, becomes the mode's result.
template <int mode>
void opaqueFull(uint8_t* dst, const uint8_t* src, int32_t, int32_t byteCount)
{
    Table t = blendTables[mode];
    for (int32_t i = 0; i < byteCount; ++i)
        dst[i] = t[src[i]][dst[i]];
}

// Family A, column 0: every byte moves towards the result by opacity, rounded up.
template <int mode>
void opaqueFaded(uint8_t* dst, const uint8_t* src, int32_t opacity, int32_t byteCount)
{
    Table t = blendTables[mode];
    for (int32_t i = 0; i < byteCount; ++i) {
        int d = dst[i];
        dst[i] = uint8_t(d - ((opacity * (d - t[src[i]][d]) + 255) >> 8));
    }
}

template <int mode>
inline void blendColours(uint8_t* d, const uint8_t* s, int weight, int shift)
{
    Table t = blendTables[mode];
    for (int c = 0; c < 3; ++c)
        d[c] = uint8_t(d[c] + (((t[s[c]][d[c]] - d[c]) * weight) >> shift));
}

// Family B: the colour bytes move by the source alpha; the destination alpha stays.
template <int mode>
void alphaFull(uint8_t* dst, const uint8_t* src, int32_t, int32_t byteCount)
{
    for (int32_t i = 0; i + 4 <= byteCount; i += 4)
        blendColours<mode>(dst + i, src + i, src[i + 3] + 1, 8);
}

template <int mode>
void alphaFaded(uint8_t* dst, const uint8_t* src, int32_t opacity, int32_t byteCount)
{
    for (int32_t i = 0; i + 4 <= byteCount; i += 4)
        blendColours<mode>(dst + i, src + i, (opacity * src[i + 3] + opacity) >> 8, 8);
}

// Family C: the colour bytes move by the mask weight of the mask pixel's blue byte.
template <int mode>
void opaqueMasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t, int32_t, int32_t byteCount)
{
    for (int32_t i = 0; i + 4 <= byteCount; i += 4) {
        int w = maskWeightTable[mask[i]];
        if (w > 1)
            blendColours<mode>(dst + i, src + i, w, 8);
    }
}

// Family D: mask weight times source alpha, in 1/65536.
template <int mode>
void alphaMasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t, int32_t, int32_t byteCount)
{
    for (int32_t i = 0; i + 4 <= byteCount; i += 4) {
        int w = maskWeightTable[mask[i]];
        if (w > 1)
            blendColours<mode>(dst + i, src + i, w * (mode == blendNormal ? src[i + 3] : src[i + 3] + 1), 16);
    }
}

// ---- the scalar primitives whose arithmetic differs from their family's rule ----

void copyRow(uint8_t* dst, const uint8_t* src, int32_t, int32_t byteCount)
{
    std::memcpy(dst, src, size_t(byteCount));
}

// Mode 0, A, column 0: pixel pairs take a weighted average on every byte; a last
// pixel without a partner moves its colour bytes towards the source.
void normalFaded(uint8_t* dst, const uint8_t* src, int32_t opacity, int32_t byteCount)
{
    const int32_t pixels = byteCount / 4, paired = pixels & ~1;
    for (int32_t i = 0; i < paired * 4; ++i)
        dst[i] = uint8_t(((dst[i] * (256 - opacity)) >> 8) + ((src[i] * opacity) >> 8));
    if (paired < pixels) {
        uint8_t* d = dst + paired * 4;
        const uint8_t* s = src + paired * 4;
        for (int c = 0; c < 3; ++c)
            d[c] = uint8_t(d[c] + (((s[c] - d[c]) * opacity) >> 8));
    }
}

inline uint8_t mixSaturated(int d, int s, int v)
{
    int r = (d * (256 - v) + s * (v + 1)) >> 8;
    return uint8_t(r > 255 ? 255 : r);
}

// Mode 0, B, column 1: pixel pairs mix every byte, alpha included; a last pixel
// without a partner follows the family rule.
void normalAlpha(uint8_t* dst, const uint8_t* src, int32_t, int32_t byteCount)
{
    const int32_t pixels = byteCount / 4, paired = pixels & ~1;
    for (int32_t p = 0; p < paired; ++p) {
        uint8_t* d = dst + p * 4;
        const uint8_t* s = src + p * 4;
        const int a = s[3];
        for (int c = 0; c < 4; ++c)
            d[c] = mixSaturated(d[c], s[c], a);
    }
    if (paired < pixels)
        alphaFull<blendNormal>(dst + paired * 4, src + paired * 4, 256, 4);
}

// Mode 0, B, column 0: like column 1 with v = floor(O x a / 256) for the alpha.
void normalAlphaFaded(uint8_t* dst, const uint8_t* src, int32_t opacity, int32_t byteCount)
{
    const int32_t pixels = byteCount / 4, paired = pixels & ~1;
    for (int32_t p = 0; p < paired; ++p) {
        uint8_t* d = dst + p * 4;
        const uint8_t* s = src + p * 4;
        const int v = (opacity * s[3]) >> 8;
        for (int c = 0; c < 4; ++c)
            d[c] = mixSaturated(d[c], s[c], v);
    }
    if (paired < pixels) {
        uint8_t* d = dst + paired * 4;
        const uint8_t* s = src + paired * 4;
        const int v = (opacity * s[3]) >> 8;
        for (int c = 0; c < 3; ++c)
            d[c] = uint8_t(((d[c] * (256 - v)) >> 8) + (((v + 1) * s[c]) >> 8));
    }
}

void add(uint8_t* dst, const uint8_t* src, int32_t, int32_t byteCount)
{
    for (int32_t i = 0; i < byteCount; ++i) {
        int r = dst[i] + src[i];
        dst[i] = uint8_t(r > 255 ? 255 : r);
    }
}

// Mode 1, A, column 0: groups of 8 bytes add the faded source; the last bytes that
// do not fill a group follow the family rule.
void addFaded(uint8_t* dst, const uint8_t* src, int32_t opacity, int32_t byteCount)
{
    const int32_t grouped = byteCount & ~7;
    for (int32_t i = 0; i < grouped; ++i) {
        int r = dst[i] + ((opacity * src[i]) >> 8);
        dst[i] = uint8_t(r > 255 ? 255 : r);
    }
    opaqueFaded<blendAdd>(dst + grouped, src + grouped, opacity, byteCount - grouped);
}

void subtract(uint8_t* dst, const uint8_t* src, int32_t, int32_t byteCount)
{
    for (int32_t i = 0; i < byteCount; ++i) {
        int r = src[i] - dst[i];
        dst[i] = uint8_t(r < 0 ? 0 : r);
    }
}

// Mode 3, A, column 1: groups of 4 bytes use (s + 1) x d / 256; the last bytes that
// do not fill a group use the table.
void multiply(uint8_t* dst, const uint8_t* src, int32_t, int32_t byteCount)
{
    const int32_t grouped = byteCount & ~3;
    for (int32_t i = 0; i < grouped; ++i)
        dst[i] = uint8_t(((src[i] + 1) * dst[i]) >> 8);
    opaqueFull<blendMultiply>(dst + grouped, src + grouped, 256, byteCount - grouped);
}

// Mode 0, C, column 1: the colour bytes move towards the source, rounded towards it.
void normalMasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int32_t, int32_t, int32_t byteCount)
{
    for (int32_t i = 0; i + 4 <= byteCount; i += 4) {
        int w = maskWeightTable[mask[i]];
        if (w <= 1)
            continue;
        for (int c = 0; c < 3; ++c)
            dst[i + c] = uint8_t(dst[i + c] - ((w * (dst[i + c] - src[i + c])) >> 8));
    }
}

// Each colour byte moves towards white by max(t - 128, 0) / 128 and towards black by
// max(128 - t, 0) / 128 of its channel's tone component t; alpha is copied.
void colourTone(uint8_t* dst, const uint8_t* src, int32_t tone, int32_t pixelCount)
{
    int light[3], dark[3];
    for (int k = 0; k < 3; ++k) {
        const int t = (tone >> (8 * k)) & 0xFF;
        light[k] = t > 128 ? t - 128 : 0;
        dark[k] = t < 128 ? 128 - t : 0;
    }
    for (int32_t p = 0; p < pixelCount; ++p, dst += 4, src += 4) {
        for (int k = 0; k < 3; ++k) {
            const int c = src[k];
            dst[k] = uint8_t(c + (((255 - c) * light[k]) >> 7) - ((c * dark[k]) >> 7));
        }
        dst[3] = src[3];
    }
}

void clearBytes(void* dst, size_t count) { std::memset(dst, 0, count); }
void copyBytes(void* dst, const void* src, size_t count) { std::memcpy(dst, src, count); }
void fillPixels(uint32_t* dst, uint32_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        dst[i] = value;
}

template <size_t... modes>
constexpr KernelTables makeGenericTables(std::index_sequence<modes...>)
{
    KernelTables t{};
    ((t.opaque[modes][0] = opaqueFaded<int(modes)>, t.opaque[modes][1] = opaqueFull<int(modes)>,
      t.alpha[modes][0] = alphaFaded<int(modes)>, t.alpha[modes][1] = alphaFull<int(modes)>,
      t.opaqueMask[modes][0] = t.opaqueMask[modes][1] = opaqueMasked<int(modes)>,
      t.alphaMask[modes][0] = t.alphaMask[modes][1] = alphaMasked<int(modes)>),
     ...);
    return t;
}

}  // namespace

constexpr KernelTables genericKernels = makeGenericTables(std::make_index_sequence<blendModeCount>());

const PrimitiveSet scalarPrimitives = {
    KernelLevel::scalar,
    "scalar",
    copyRow,
    normalFaded,
    normalAlpha,
    normalAlphaFaded,
    add,
    addFaded,
    alphaFull<blendAdd>,
    alphaFaded<blendAdd>,
    subtract,
    multiply,
    opaqueFull<blendScreen>,
    opaqueFaded<blendScreen>,
    opaqueFull<blendLighten>,
    opaqueFull<blendDarken>,
    opaqueFull<blendLinearBurn>,
    opaqueFull<blendLinearLight>,
    normalMasked,
    colourTone,
    clearBytes,
    copyBytes,
    fillPixels,
};
