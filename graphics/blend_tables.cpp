// The blend tables, the multiply table and the mask weight table.
#include "graphics/blend_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/blend_kernels.h"

// 19 modes x 256 x 256 entries, so the table holds 1,245,184 bytes; buildBlendTables fills every
// one.
uint8_t blendTables[blendModeCount][256][256];
// Column b + 255 holds M(a, b), so column 0 is b = -255 and column 511 is b = 256.
int16_t multiplyTable[257][512];
int32_t maskWeightTable[256];

namespace {

int clampByte(int v) { return std::clamp(v, 0, 255); }

// Soft light: square roots in double precision, the bracket truncated before the
// integer product; the floor of the quotient is an arithmetic shift.
int softLight(int s, int d)
{
    const double k = 16384.0;
    const int delta = s - 128;
    // For s below 128, delta is negative and the shift floors. Example: s = 0, d = 0 gives -128 x
    // trunc(16384 - 16) = -2,095,104; shifting right by 15 floors this to -64, and the result is
    // clamped to 0.
    if (s < 128)
        return clampByte(d + ((delta * int(std::trunc(k - std::sqrt(256.0 - d)))) >> 15));
    if (d <= 32)
        return clampByte(d + ((delta * int(std::trunc(k - (768 - 8 * d) * std::sqrt(256.0 - d)))) >> 15));
    return clampByte(d + ((delta * int(std::trunc(k - std::sqrt(256.0 - d)))) >> 16));
}

int vividLight(int s, int d)
{
    // The s == 0 and s == 255 cases are returned first because they would make the divisors 2 x s
    // and 510 - 2 x s zero. Example: s = 64, d = 128 gives (32640 - 65025 + 32640) / 128 = 1.
    if (s == 0)
        return 0;
    if (s < 128)
        return std::max((510 * s - 65025 + 255 * d) / (2 * s), 0);
    if (s == 255)
        return 255;
    return std::min(255 * d / (510 - 2 * s), 255);
}

int blendByte(int mode, int s, int d)
{
    switch (mode) {
    case blendNormal: return s;
    case blendAdd: return std::min(s + d, 255);
    case blendSubtract: return std::max(s - d, 0);
    case blendMultiply: return s * d / 255;
    case blendDivide:
        // The divisor d is zero here, so the result is decided by s alone.
        if (d == 0)
            return s == 0 ? 0 : 255;
        return std::min(255 * s / d, 255);
    case blendScreen: return s + d - multiplyDiv255(d, s);
    case blendLighten: return std::max(s, d);
    case blendDarken: return std::min(s, d);
    case blendDifference: return std::abs(s - d);
    case blendExclusion: return (s + d - 2 * (s * d / 255)) & 0xFF;
    case blendOverlay:
        // 2 x d stays below 256 in this branch and 512 - 2 x d is between 2 and 254 in the last
        // one, so both stay inside the multiply table's b range. Example: s = 255, d = 255 gives
        // M(255, 2) + 510 - 257 = 255.
        if (d < 128)
            return multiplyDiv255(s, 2 * d) & 0xFF;
        if (d == 128)
            return s;
        return (multiplyDiv255(s, 512 - 2 * d) + 2 * d - 257) & 0xFF;
    // 256 - s is at least 1, so this divides safely; s = 255 gives 256 x d, which is then capped
    // at 255.
    case blendColourDodge: return std::min(256 * d / (256 - s), 255);
    case blendColourBurn: return std::max(255 - 256 * (255 - d) / (s + 1), 0);
    case blendLinearBurn: return clampByte(s + d - 255);
    case blendHardLight:
        if (s < 128)
            return multiplyDiv255(d, 2 * s) & 0xFF;
        if (s == 128)
            return d;
        return (multiplyDiv255(d, 512 - 2 * s) + 2 * s - 257) & 0xFF;
    case blendSoftLight: return softLight(s, d);
    case blendVividLight: return vividLight(s, d);
    case blendLinearLight: return clampByte(2 * s + d - 256);
    case blendPinLight: return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255);
    }
    // Any mode number outside the cases yields the source byte, as normal blending does.
    return s;
}

}  // namespace

void buildBlendTables()
{
    // Example: a = 256, b = -255 stores -256, and a = 1, b = -1 stores 0, not -1.
    for (int a = 0; a <= 256; ++a)
        for (int b = -255; b <= 256; ++b)
            multiplyTable[a][b + 255] = int16_t(a * b / 255);  // C++ division truncates towards zero
    for (int mode = 0; mode < blendModeCount; ++mode)
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d)
                blendTables[mode][s][d] = uint8_t(blendByte(mode, s, d));
}

int32_t maskWeight(int index, int32_t maskLevel, int32_t maskSoftness, int32_t opacity)
{
    // 64-bit, because level, softness and opacity are stored unchecked as 16-bit values.
    const int64_t i = index, level = maskLevel, soft = maskSoftness;
    int64_t w;
    // Softness 256 is a hard step. With level 100, indexes 156 and above weigh 256 and all others
    // weigh 0.
    if (soft == 256)
        w = i < 256 - level ? 0 : 256;
    else
        w = std::min<int64_t>(i * soft / 2 + (soft / 2) * level - 128 * soft + level, 255) + 1;
    // Example: w = 256 at opacity 128 gives 128.
    w = (w * opacity) >> 8;  // floor
    // Weights below the 32-bit range are raised to INT32_MIN before narrowing.
    return int32_t(std::max<int64_t>(w, INT32_MIN));
}

void buildMaskWeights(int32_t maskLevel, int32_t maskSoftness, int32_t opacity)
{
    for (int i = 0; i < 256; ++i)
        maskWeightTable[i] = maskWeight(i, maskLevel, maskSoftness, opacity);
}
