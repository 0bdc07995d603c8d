// The GPU: one off-screen OpenGL ES 3 device (EGL, no window surface) that draws
// textured quads into a back buffer or a texture and reads the result back. Nothing
// here knows layers: the renderer above hands in quads, blend settings and pixels.
//
// Textures hold the engine's BGRA bytes unswizzled in RGBA8 (or RGBA4) texels: the
// blend equations treat the colour channels alike, and alpha stays byte 3. Rows are
// stored top-down and the projection puts y = 0 at the first row read back, so no
// row is flipped on the way in or out.
//
// The EGL + OpenGL ES driver loads libEGL at run time (MOVANE_EGL_LIBRARY names
// another file); without it every start fails and drawing stays on the CPU. The test
// switch MOVANE_GPU_FAULT (a comma-separated list) makes the EGL driver fail on purpose:
// a start step name (below), "texture" (every layer texture), "lose@N" (the Nth
// loss check reports a lost context) or "rebuild" (every start after the first fails).
#pragma once
#include <cstdint>

// The steps of a start, in order. A fatal step's failure stops the start; the others
// are noted in GpuStartReport::nonFatal and the device goes on without them.
enum GpuStartStep : uint8_t {
    gpuStepNone = 0,
    gpuStepLibrary,        // libEGL and its entry points
    gpuStepDisplay,        // an EGL display
    gpuStepInitialise,     // eglInitialize
    gpuStepConfig,         // an RGBA8 ES 3 configuration
    gpuStepContext,        // an ES 3 context on the hardware driver or the software rasteriser
    gpuStepBackBuffer,     // the frame buffer with its colour buffer of the screen size
    gpuStepReadBuffer,     // the read-back buffer
    gpuStepVersion,        // OpenGL ES 3.0 or newer
    gpuStepRenderTextureA, // the render-to-texture target
    gpuStepRenderTextureB, // the capture target
    gpuStepWhiteTexture,   // not fatal
    gpuStepBlackTexture,   // not fatal
    gpuStepVertexArray,    // not fatal
    gpuStepPrograms,       // the stage program and the two pass programs
    gpuStepUniforms,       // their uniforms
    gpuStepProgramUse,     // using and validating them
    gpuStepCount
};

// The name of a step as MOVANE_GPU_FAULT spells it ("library", "display", ...).
const char* gpuStepName(GpuStartStep step);

struct GpuStartRequest {
    int32_t width = 0, height = 0;  // the back buffer and the render textures
    bool skipHardware = false;      // go straight to the software rasteriser
};

struct GpuStartReport {
    GpuStartStep failed = gpuStepNone;  // the fatal step that failed, or none
    uint32_t nonFatal = 0;              // bit (1 << step) for each non-fatal failure
    int32_t maxTextureSize = 0;
    char renderer[128] = {};            // GL_RENDERER
};

enum GpuBlendFactor : uint8_t {
    gpuZero, gpuOne, gpuSrcAlpha, gpuOneMinusSrcAlpha, gpuSrcColour, gpuOneMinusSrcColour, gpuOneMinusDstColour
};
enum GpuBlendEquation : uint8_t { gpuAdd, gpuReverseSubtract, gpuMax, gpuMin };

struct GpuBlend {
    GpuBlendFactor source = gpuOne, destination = gpuZero;
    GpuBlendEquation equation = gpuAdd;
    bool operator==(const GpuBlend&) const = default;
};

// The fragment stage of a quad. T the layer's texel, D the diffuse colour, S the
// second texture's texel (mask or companion; stage programs ignore it).
enum GpuStage : uint8_t {
    gpuStageTexture,        // T.rgb, T.a x D.a
    gpuStageModulate,       // D x T in all four channels
    gpuStageTowardWhite,    // mix(white, D.rgb x T.rgb, T.a), T.a
    gpuStageTowardBlack,    // D.rgb x T.rgb x T.a, T.a
    gpuStageModulateColour, // D.rgb x T.rgb, T.a
    gpuStageMaskPass,       // T.rgb, T.a x alpha x clamp((fade - 0.5 x S.b) x fade2)
    gpuStageCompanionPass,  // mix(T, S, fade), its alpha x alpha
};

struct GpuVertex {
    float x, y;  // pixels of the target, y down
    float u, v;  // texture coordinates
};

struct GpuQuad {
    GpuVertex corners[4];         // triangle strip order: top-left, top-right, bottom-left, bottom-right
    uint8_t diffuse[4] = {};      // channel order as the texels
    uint32_t texture = 0;         // the layer's tile
    uint32_t second = 0;          // the mask's or companion's tile (passes); 0: the black texture
    GpuStage stage = gpuStageTexture;
    GpuBlend blend;
    float alpha = 1, fade = 0, fade2 = 0;  // the pass values
};

enum GpuTexelFormat : uint8_t { gpuTexelRgba8, gpuTexelRgba4 };

// Starts the device. 0, or -1 with report.failed set (everything made is released).
int gpuDeviceStart(const GpuStartRequest& request, GpuStartReport& report);
void gpuDeviceStop();
bool gpuDeviceRunning();
// True when the context was reset (robustness) or the test switch says so; the
// device must then be stopped and started again.
bool gpuDeviceLost();

// A texture of w x h in the format, its content undefined. 0 when it cannot be made.
uint32_t gpuTextureCreate(int32_t w, int32_t h, GpuTexelFormat format);
// Replaces the texture's content: w x h texels of the format, rows top-down, packed
// (4 bytes a texel for RGBA8, one little-endian 16-bit value for RGBA4). 0 or -1.
int gpuTextureFill(uint32_t texture, int32_t w, int32_t h, GpuTexelFormat format, const void* texels);
void gpuTextureRelease(uint32_t texture);
// The render textures made by the start, and the 1 x 1 white and black textures
// (0 when their step failed).
uint32_t gpuRenderTextureA();
uint32_t gpuRenderTextureB();
uint32_t gpuBlackTexture();

// Makes a texture (0: the back buffer) the drawing target and clears it to the
// colour (bytes in texel order; null: not cleared). 0 or -1.
int gpuTargetBegin(uint32_t texture, const uint8_t clear[4]);
// Draws a quad into the current target. 0 or -1.
int gpuDrawQuad(const GpuQuad& quad);
// Copies the current target's top-left w x h texels into dst (4 bytes a texel, rows
// of stride bytes). 0 or -1.
int gpuTargetRead(uint8_t* dst, int32_t w, int32_t h, int64_t stride);
