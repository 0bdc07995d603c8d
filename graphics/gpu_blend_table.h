// The GPU renderer's blend modes: for each layer blend mode, the fragment stage, the
// card's blend settings and whether the diffuse colour carries the opacity. Modes
// outside the table keep the stage and blend of the layer drawn before (across
// frames too) and draw with an opaque black diffuse colour.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

struct GpuModeSetup {
    GpuStage stage = gpuStageModulateColour;  // at first: D x T colour, T alpha
    GpuBlend blend = {gpuOne, gpuZero, gpuAdd};
};

// The setup of mode; for a mode outside the table, previous (the last setup used).
GpuModeSetup gpuModeSetup(int32_t mode, const GpuModeSetup& previous);
// True for the modes whose diffuse colour is the opacity in all four channels
// (0, 1, 2, 3, 5, 6, 7, 9, 98, 100); others draw with opaque black.
bool gpuModeCarriesOpacity(int32_t mode);
