/*
 * Reference arithmetic for the blend tests: modeResult gives one byte of each of the 19 blend
 * modes from source s and destination d, maskWeight turns a mask byte into a weight, and expectRow
 * writes into dst what a kernel of the given kind should leave there. expectRow takes mode results
 * from tables built once from modeResult, and uses direct formulas where a kernel rounds
 * differently on pairs or groups of bytes.
 */
#include "blend_formulas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace blendtest {

namespace {

// floorDiv(-1, 256) is -1 where truncDiv gives 0, which matters wherever a difference such as d -
// s is negative.
int floorDiv(double a, double b) { return int(std::floor(a / b)); }
int truncDiv(double a, double b) { return int(std::trunc(a / b)); }
int clampByte(int v) { return std::clamp(v, 0, 255); }

int softLight(int s, int d)
{
    const double k = 16384.0;
    // With s = 128 delta is 0 and d comes back unchanged; s = 0, d = 0 gives -128 x 16368 / 32768
    // = -63.9, floored to -64 and clamped to 0.
    const int delta = s - 128;
    if (s < 128)
        return clampByte(d + floorDiv(delta * std::trunc(k - std::sqrt(256.0 - d)), 32768));
    if (d <= 32)
        return clampByte(d + floorDiv(delta * std::trunc(k - (768 - 8 * d) * std::sqrt(256.0 - d)), 32768));
    return clampByte(d + floorDiv(delta * std::trunc(k - std::sqrt(256.0 - d)), 65536));
}

}  // namespace

int multiplyDiv255(int a, int b) { return truncDiv(double(a) * b, 255); }

// A mode outside 0 to 18 gives -1; modes 4, 11, 12 and 16 test or offset their divisors so none is
// zero.
int modeResult(int mode, int s, int d)
{
    switch (mode) {
    case 0: return s;
    case 1: return std::min(s + d, 255);
    case 2: return std::max(s - d, 0);
    case 3: return floorDiv(s * d, 255);
    case 4: return d == 0 ? (s == 0 ? 0 : 255) : std::min(floorDiv(255 * s, d), 255);
    // s = d = 128 gives 256 - 64 = 192.
    case 5: return s + d - multiplyDiv255(d, s);
    case 6: return std::max(s, d);
    case 7: return std::min(s, d);
    case 8: return std::abs(s - d);
    case 9: return (s + d - 2 * floorDiv(s * d, 255)) % 256;
    case 10:
        if (d < 128) return multiplyDiv255(s, 2 * d) % 256;
        if (d == 128) return s;
        return (multiplyDiv255(s, 512 - 2 * d) + 2 * d - 257) % 256;
    case 11: return std::min(floorDiv(256 * d, 256 - s), 255);
    case 12: return std::max(255 - floorDiv(256 * (255 - d), s + 1), 0);
    case 13: return clampByte(s + d - 255);
    case 14:
        if (s < 128) return multiplyDiv255(d, 2 * s) % 256;
        if (s == 128) return d;
        return (multiplyDiv255(d, 512 - 2 * s) + 2 * s - 257) % 256;
    case 15: return softLight(s, d);
    case 16:
        if (s == 0) return 0;
        if (s < 128) return std::max(truncDiv(510 * s - 65025 + 255 * d, 2 * s), 0);
        if (s == 255) return 255;
        return std::min(truncDiv(255 * d, 510 - 2 * s), 255);
    case 17: return clampByte(2 * s + d - 256);
    case 18: return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255);
    }
    return -1;
}

// softness 256 is a hard step at 256 - level; otherwise a ramp capped at 255, plus 1. Level 128,
// softness 4: i = 255 gives 256, i = 0 gives -127, which expectRow treats as no weight.
int maskWeight(int i, int level, int softness, int opacity)
{
    double w;
    if (softness == 256)
        w = i < 256 - level ? 0 : 256;
    else
        w = std::min(std::trunc(i * softness / 2.0) + std::trunc(softness / 2.0) * level - 128.0 * softness + level,
                     255.0) + 1;
    return floorDiv(w * opacity, 256);
}

namespace {

// The test's own tables, computed once from modeResult.
struct ModeTables {
    uint8_t t[19][256][256];
    ModeTables()
    {
        for (int mode = 0; mode < 19; ++mode)
            for (int s = 0; s < 256; ++s)
                for (int d = 0; d < 256; ++d)
                    t[mode][s][d] = uint8_t(modeResult(mode, s, d));
    }
};

int tableResult(int mode, int s, int d)
{
    // Built on the first call; a function-local static is initialised only once.
    static const auto* tables = new ModeTables();
    return tables->t[mode][s][d];
}

}  // namespace

void expectRow(Kernel kernel, int mode, int opacity, int level, int softness, uint8_t* dst, const uint8_t* src,
               const uint8_t* mask, int byteCount)
{
    const int o = opacity;
    const int pixels = byteCount / 4;
    // Pixels rounded down to an even count; pair kernels treat the odd last pixel differently.
    const int paired = pixels & ~1;
    auto T = [&](int i) { return tableResult(mode, src[i], dst[i]); };
    switch (kernel) {
    case Kernel::opaqueFull:
        for (int i = 0; i < byteCount; ++i) {
            // s = 127, d = 200 gives 128 x 200 / 256 = 100 here against the table's 99.
            if (mode == 3 && i < (byteCount & ~3))  // groups of 4 bytes: (s + 1) x d / 256
                dst[i] = uint8_t(floorDiv((src[i] + 1) * dst[i], 256));
            else
                dst[i] = uint8_t(T(i));
        }
        return;
    case Kernel::opaqueFaded:
        for (int i = 0; i < byteCount; ++i) {
            const int d = dst[i], s = src[i];
            if (mode == 0 && i < paired * 4)  // pairs: weighted average on every byte
                dst[i] = uint8_t(floorDiv(d * (256 - o), 256) + floorDiv(s * o, 256));
            else if (mode == 0)  // the last odd pixel: its colour bytes only
                dst[i] = i % 4 == 3 ? d : uint8_t(d + floorDiv((s - d) * o, 256));
            else if (mode == 1 && i < (byteCount & ~7))  // groups of 8 bytes add the faded source
                dst[i] = uint8_t(std::min(d + floorDiv(o * s, 256), 255));
            else
                dst[i] = uint8_t(d - floorDiv(o * (d - T(i)) + 255, 256));
        }
        return;
    case Kernel::alphaFull:
    case Kernel::alphaFaded:
        for (int p = 0; p < pixels; ++p) {
            uint8_t* d = dst + p * 4;
            const uint8_t* s = src + p * 4;
            const int a = s[3];
            const bool full = kernel == Kernel::alphaFull;
            if (mode == 0 && p < paired) {  // pairs: every byte, alpha included
                const int v = full ? a : floorDiv(o * a, 256);
                for (int c = 0; c < 4; ++c)
                    d[c] = uint8_t(std::min(floorDiv(d[c] * (256 - v) + s[c] * (v + 1), 256), 255));
            } else if (mode == 0 && !full) {  // the last odd pixel of the faded form
                const int v = floorDiv(o * a, 256);
                for (int c = 0; c < 3; ++c)
                    d[c] = uint8_t(floorDiv(d[c] * (256 - v), 256) + floorDiv((v + 1) * s[c], 256));
            } else {
                // In the faded form this is o x (a + 1) / 256; only the three colour bytes change.
                const int v = full ? a + 1 : floorDiv(o * a + o, 256);
                for (int c = 0; c < 3; ++c)
                    d[c] = uint8_t(d[c] + floorDiv((tableResult(mode, s[c], d[c]) - d[c]) * v, 256));
            }
        }
        return;
    case Kernel::opaqueMask:
    case Kernel::alphaMask:
        for (int p = 0; p < pixels; ++p) {
            uint8_t* d = dst + p * 4;
            const uint8_t* s = src + p * 4;
            // The weight comes from the first byte of each mask pixel; 1 or less, negative ramps
            // included, leaves the pixel untouched.
            const int w = maskWeight(mask[p * 4], level, softness, opacity);
            if (w <= 1)
                continue;
            for (int c = 0; c < 3; ++c) {
                const int t = tableResult(mode, s[c], d[c]);
                if (kernel == Kernel::alphaMask) {
                    const int v = w * (mode == 0 ? s[3] : s[3] + 1);
                    d[c] = uint8_t(d[c] + floorDiv((t - d[c]) * double(v), 65536));
                } else if (mode == 0 && opacity == 256) {  // rounded towards the source
                    // w = 128, d = 10, s = 11 gives 10 - floor(-0.5) = 11, where the general form
                    // gives 10 + floor(0.5) = 10.
                    d[c] = uint8_t(d[c] - floorDiv(w * (d[c] - s[c]), 256));
                } else {
                    d[c] = uint8_t(d[c] + floorDiv((t - d[c]) * w, 256));
                }
            }
        }
        return;
    }
}

}  // namespace blendtest
