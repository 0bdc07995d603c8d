// The graphics steps under the names the shell calls them by. The start step does its
// wiring in the open, in order, so no step silently starts the next.
#include "graphics/graphics_steps.h"

#include "graphics/draw_slots.h"
#include "graphics/text_draw.h"
#include "graphics/text_style.h"
#include "graphics/blend_kernels.h"
#include "graphics/blend_tables.h"
#include "graphics/compositor.h"
#include "graphics/gpu_renderer.h"
#include "graphics/draw_operations.h"
#include "graphics/layer_view.h"
#include "graphics/picture.h"

void selectBlendRoutines(bool sseOption, bool sse2Option) { chooseBlendKernels(sseOption, sse2Option); }

void buildFixedGraphicsTables()
{
    buildBlendTables();
    installBlendKernels();
    registerBlendJobs();
    registerDrawingJobs();
    registerPictureJobs();
    installLayerHooks();
    // Text: the font list, the slots' default faces, and the drawing command's text.
    setupTextStyles();
    drawTextSlot = drawTextIntoLayer;
}

void releaseTextResources() { releaseTextStyles(); }

// WebP is linked into the runtime, so there is nothing to load.
int loadPictureLibraries() { return 0; }

void configureGpuRenderer(const GpuRendererSettings& settings) { gpuRendererSettings = settings; }
bool gpuDrawingSelected() { return gpuRendererSelected(); }
int initGpuRenderer() { return startGpuRenderer(); }
void releaseGpuRenderer() { stopGpuRenderer(); }
