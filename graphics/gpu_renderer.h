// The GPU renderer: draws window 0's layer set with the GPU device (platform/gpu.h)
// and reads the frame back into the direct-screen layer, which the CPU compositor
// then composes and the presenter shows like any other layer. Layers uploaded with
// cmdLayer's texture selector are drawn here only; the CPU skips them.
//
// Active from a successful start until the shutdown or a failed rebuild; while it is
// not active every entry point below does nothing (uploads are refused) and drawing
// stays on the CPU. Main (tick) thread only.
#pragma once
#include <cstdint>

#include "engine/pixel_buffer.h"
#include "present/gpu_tiles.h"

struct LayerRecord;
struct ObjectNode;

// What decides the start and the uploads (the shell fills it from the options and
// the engine configuration before the start).
struct GpuRendererSettings {
    enum Choice : uint8_t { choiceAuto, choiceGpu, choiceCpu } choice = choiceAuto;
    bool emoteLoaded = false;       // the E-mote plugin was loaded
    bool configAllowsGpu = true;    // the configuration's drawing method allows it
    bool skipHardware = false;      // go straight to the software rasteriser
    bool sixteenBitTextures = false;
    bool dithering = true;          // of the 16-bit conversion
    int32_t tileMaxWidth = 0, tileMaxHeight = 0;  // the configuration's maxima (0: none)
    int32_t screenWidth = 0, screenHeight = 0;
};

extern GpuRendererSettings gpuRendererSettings;
// The scripts' render-to-texture mode: the frame goes into render texture A and
// window 0 is not composed further.
extern uint8_t gpuRenderToTexture;

// Whether the start is to be tried: auto needs the E-mote plugin and a configuration
// that allows GPU drawing; gpu always; cpu never.
bool gpuRendererSelected();
// 1 while the renderer draws (system variable 113).
bool gpuRendererActive();
// Starts the device and the renderer. 0 active; 1 it cannot draw (every box shown;
// drawing stays on the CPU).
int startGpuRenderer();
// Releases every layer's textures and the device.
void stopGpuRenderer();
// After a lost device: stop, start, upload every layer again. 0, or -1 (drawing is
// then on the CPU, the box shown, uploaded layers reset to state 0).
int rebuildGpuRenderer();

// Uploads the record's picture as textures (releasing old ones) with the tile maxima.
// 0, or -1 after the report (tile overflow, texture creation, no pixels).
int uploadLayerTextures(LayerRecord& r, int32_t maxWidth, int32_t maxHeight);
// Releases the record's textures (the record is being freed, or the device went).
void releaseLayerTextures(LayerRecord& r);
// Refills target's textures from picture (read as a picture of target's width): no
// texture is made or freed. -1 when picture is smaller than target or target has no
// textures.
int refreshLayerTextures(ObjectNode* target, const PixelBuffer& picture);

// Renders window 0's set now (cmdLayer's render selector, the capture) when active.
int renderGpuFrame();
// Renders the frame into render texture B and copies the overlap into the layer's
// picture, alpha kept. 0, or -1.
int captureGpuFrame(ObjectNode* layer);
// Applies the screen's saturation (not 128) and colour tone (not 0x808080) to a
// read-back picture.
void toneReadBack(PixelBuffer& picture, int32_t saturation, int32_t colourTone);

// Resets the renderer's state (tests; a new run). Stops a running device first.
void resetGpuRenderer();
