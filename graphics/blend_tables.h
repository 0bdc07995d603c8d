// Blend tables: for each of the 19 blend modes a 256 x 256 byte table f[s][d] of the
// mode's result for source byte s over destination byte d, the signed multiply table
// M(a, b) = trunc(a x b / 255) that the formulas share, and the mask weight table of
// the layer being blended. The first two are built once at start-up and read-only
// afterwards; the weight table is rebuilt for every masked layer before its rows are
// handed to the workers, which only read it.
#pragma once
#include <cstdint>

constexpr int blendModeCount = 19;

enum BlendMode : int {
    blendNormal = 0,
    blendAdd = 1,
    blendSubtract = 2,
    blendMultiply = 3,
    blendDivide = 4,
    blendScreen = 5,
    blendLighten = 6,
    blendDarken = 7,
    blendDifference = 8,
    blendExclusion = 9,
    blendOverlay = 10,
    blendColourDodge = 11,
    blendColourBurn = 12,
    blendLinearBurn = 13,
    blendHardLight = 14,
    blendSoftLight = 15,
    blendVividLight = 16,
    blendLinearLight = 17,
    blendPinLight = 18,
};

// blendTables[mode][s][d]: the mode's result byte.
extern uint8_t blendTables[blendModeCount][256][256];

// M(a, b) for a in 0..256 and b in -255..256, stored at [a][b + 255].
extern int16_t multiplyTable[257][512];
inline int multiplyDiv255(int a, int b) { return multiplyTable[a][b + 255]; }

// Weight of a mask pixel by its blue byte, opacity folded in. Values may be negative;
// a weight of 1 or less leaves the destination pixel unchanged.
extern int32_t maskWeightTable[256];

// Fills the multiply table and the 19 blend tables. Start-up, before the kernels are
// installed (graphics_steps.cpp).
void buildBlendTables();

// Rebuilds maskWeightTable for a layer's mask level, softness and opacity.
void buildMaskWeights(int32_t maskLevel, int32_t maskSoftness, int32_t opacity);

// The mask weight for one mask byte without the table (the same formula).
int32_t maskWeight(int index, int32_t maskLevel, int32_t maskSoftness, int32_t opacity);
