// The GPU renderer's own state and the slots its files share (private to the
// renderer's files in graphics/).
#pragma once
#include <cstdint>

#include "graphics/gpu_blend_table.h"

struct ObjectNode;
struct ShownPicture;

struct GpuRendererState {
    bool active = false;
    int32_t maxTextureSize = 0;
    GpuModeSetup previousSetup;  // what a mode outside the table draws with
};

extern GpuRendererState gpuState;

// The E-mote players' hooks into the renderer. Empty: no E-mote (nothing to start,
// release or draw).
extern int (*emoteDriverStartSlot)();   // 0, or the start fails
extern void (*emoteDriverReleaseSlot)();
extern void (*emoteDrawSlot)(ObjectNode* layer);

// Window 0's frame while active: renders when the redraw request is set. 1 when the
// window is not to be composed further (render-to-texture mode), else 0.
int renderGpuFrameForWindow(ShownPicture& set);
