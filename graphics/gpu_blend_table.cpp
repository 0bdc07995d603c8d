/*
 * Maps a layer blend mode to its GPU stage and blend by a linear search of a fixed table, falling
 * back to the caller's previous setup; a separate switch says which modes carry opacity.
 */
#include "graphics/gpu_blend_table.h"

namespace {
struct ModeRow {
    int32_t mode;
    GpuModeSetup setup;
};

constexpr ModeRow rows[] = {
    {0, {gpuStageTexture, {gpuSrcAlpha, gpuOneMinusSrcAlpha, gpuAdd}}},
    {1, {gpuStageTexture, {gpuSrcAlpha, gpuOne, gpuAdd}}},
    {2, {gpuStageModulate, {gpuSrcAlpha, gpuOne, gpuReverseSubtract}}},
    {3, {gpuStageTowardWhite, {gpuZero, gpuSrcColour, gpuAdd}}},
    {5, {gpuStageTowardBlack, {gpuOneMinusDstColour, gpuOne, gpuAdd}}},
    {6, {gpuStageModulate, {gpuOne, gpuOne, gpuMax}}},
    {7, {gpuStageTowardWhite, {gpuOne, gpuOne, gpuMin}}},
    {9, {gpuStageModulate, {gpuOneMinusDstColour, gpuOneMinusSrcColour, gpuAdd}}},
};
}  // namespace

GpuModeSetup gpuModeSetup(int32_t mode, const GpuModeSetup& previous)
{
    for (const ModeRow& row : rows)
        if (row.mode == mode)
            return row.setup;
    // Modes without a row, such as 4 or 8, keep previous unchanged.
    return previous;
}

bool gpuModeCarriesOpacity(int32_t mode)
{
    switch (mode) {
    // 98 and 100 carry opacity but have no table row, so they keep the previous stage and blend.
    case 0: case 1: case 2: case 3: case 5: case 6: case 7: case 9: case 98: case 100: return true;
    default: return false;
    }
}
