// The GPU renderer's life: which drawing is chosen, the start with its boxes, the
// stop, and the rebuild after a lost device. The textures of layers are in
// gpu_textures.cpp, the frame in gpu_frame.cpp.
#include "graphics/gpu_renderer.h"

#include "engine/message_box.h"
#include "engine/object_tree.h"
#include "engine/trace.h"
#include "graphics/draw_slots.h"
#include "graphics/gpu_renderer_state.h"
#include "graphics/layer_record.h"
#include "platform/gpu.h"
#include "present/present_settings.h"
#include "present/presenter.h"

GpuRendererSettings gpuRendererSettings;
uint8_t gpuRenderToTexture = 0;
GpuRendererState gpuState;

namespace {
constexpr const char* fallbackText = "GPU描画が出来ませんでした。CPU描画に移行します。";

// The box of each start step that can fail: caption and text.
struct StepBox {
    GpuStartStep step;
    const char* caption;
    const char* text;
};

constexpr StepBox stepBoxes[] = {
    {gpuStepLibrary, "", "[DX]オブジェクトを生成できませんでした。"},
    {gpuStepDisplay, "", "[DX]オブジェクトを生成できませんでした。"},
    {gpuStepInitialise, "", "[DX]オブジェクトを生成できませんでした。"},
    {gpuStepConfig, "", "[DX]現在のディスプレイモードを取得できませんでした。(DispNo.%d)"},
    {gpuStepContext, "", "[Direct3D初期化エラー]Direct3Dの初期化に失敗しました。"},
    {gpuStepBackBuffer, "エラー", "バックバッファサーフェス取得に失敗しました。"},
    {gpuStepReadBuffer, "エラー", "オフスクリーンサーフェスを生成できませんでした。"},
    {gpuStepVersion, "環境チェック", "This graphics driver offers no OpenGL ES 3.0: the GPU cannot draw."},
    {gpuStepRenderTextureA, "", "Render テクスチャを生成できませんでした。"},
    {gpuStepRenderTextureB, "", "GetSS テクスチャを生成できませんでした。"},
    {gpuStepWhiteTexture, "", "WHITETEXBUF ERROR."},
    {gpuStepBlackTexture, "", "BLACKTEXBUF ERROR."},
    {gpuStepVertexArray, "", "CreateVertexDeclaration エラー."},
    {gpuStepPrograms, "", "[エラー] Shader Init Error."},
    {gpuStepUniforms, "", "指定されたテクニック名が見つかりませんでした。"},
    {gpuStepProgramUse, "", "指定されたテクニックが設定できませんでした。"},
};

void showStepBox(GpuStartStep step)
{
    for (const StepBox& b : stepBoxes)
        if (b.step == step)
            showMessageBox(b.caption, b.text, {0});
}

// Window 0's composition asks for a frame while the renderer is active.
int composeWithGpu(ShownPicture& set)
{
    return renderGpuFrameForWindow(set);
}

void installHooks(bool on)
{
    gpuFrameRenderer = on ? composeWithGpu : nullptr;
    gpuRefreshTexturesSlot = on ? refreshLayerTextures : nullptr;
    gpuCaptureSlot = on ? captureGpuFrame : nullptr;
    presentSettings.gpuDrawing = on ? 1 : 0;
}

// Visits every layer record below the layer root (aliases more than once).
template <typename Visit>
void forEachLayer(ObjectNode* node, Visit& visit)
{
    for (ObjectNode* c = node ? node->firstChild : nullptr; c; c = c->next) {
        forEachLayer(c, visit);
        if (LayerRecord* r = layerOf(c))
            visit(c, *r);
    }
}

// Starts the device; 0, or 1 after the boxes.
int startDevice()
{
    GpuStartRequest request;
    request.width = gpuRendererSettings.screenWidth;
    request.height = gpuRendererSettings.screenHeight;
    request.skipHardware = gpuRendererSettings.skipHardware;
    GpuStartReport report;
    int r = gpuDeviceStart(request, report);
    for (int s = 0; s < gpuStepCount; ++s)
        if (report.nonFatal & (1u << s))
            showStepBox(GpuStartStep(s));
    if (r != 0) {
        showStepBox(report.failed);
        trace("GPU renderer: the start failed at step %s", {gpuStepName(report.failed)});
        return 1;
    }
    if (emoteDriverStartSlot && emoteDriverStartSlot() != 0) {
        gpuDeviceStop();
        return 1;
    }
    gpuState.maxTextureSize = report.maxTextureSize;
    trace("GPU renderer: %s, textures up to %d", {report.renderer, report.maxTextureSize});
    return 0;
}
}  // namespace

int (*emoteDriverStartSlot)() = nullptr;
void (*emoteDriverReleaseSlot)() = nullptr;
void (*emoteDrawSlot)(ObjectNode* layer) = nullptr;

bool gpuRendererSelected()
{
    switch (gpuRendererSettings.choice) {
    case GpuRendererSettings::choiceGpu: return true;
    case GpuRendererSettings::choiceCpu: return false;
    default: return gpuRendererSettings.emoteLoaded && gpuRendererSettings.configAllowsGpu;
    }
}

bool gpuRendererActive() { return gpuState.active; }

int startGpuRenderer()
{
    if (gpuState.active)
        return 0;
    if (startDevice() != 0)
        return 1;
    gpuState.active = true;
    gpuState.previousSetup = GpuModeSetup{};
    installHooks(true);
    layerRedrawRequested = 1;
    return 0;
}

void stopGpuRenderer()
{
    if (!gpuState.active && !gpuDeviceRunning())
        return;
    auto release = [](ObjectNode*, LayerRecord& r) { releaseLayerTextures(r); };
    forEachLayer(layerRoot, release);
    gpuDeviceStop();
    gpuState.active = false;
    installHooks(false);
}

int rebuildGpuRenderer()
{
    if (emoteDriverReleaseSlot)
        emoteDriverReleaseSlot();
    // The device goes first, so the records' sets are only forgotten, then remade.
    gpuDeviceStop();
    auto forget = [](ObjectNode*, LayerRecord& r) { releaseLayerTextures(r); };
    forEachLayer(layerRoot, forget);
    if (startDevice() != 0) {
        gpuState.active = false;
        installHooks(false);
        showMessageBox("", fallbackText);
        // Uploaded layers would vanish: the CPU skips any layer with a texture state.
        // E-mote layers stay skipped: the CPU cannot draw them.
        auto toCpu = [](ObjectNode* node, LayerRecord& r) {
            if (r.textureState == 1) {
                r.textureState = 0;
                markLayerChanged(node);
            }
        };
        forEachLayer(layerRoot, toCpu);
        return -1;
    }
    int result = 0;
    auto upload = [&result](ObjectNode*, LayerRecord& r) {
        if (r.textureState != 0 && uploadLayerTextures(r, r.textureTileSize, r.textureParam) != 0)
            result = -1;
    };
    forEachLayer(layerRoot, upload);
    layerRedrawRequested = 1;
    return result;
}

void resetGpuRenderer()
{
    stopGpuRenderer();
    gpuRendererSettings = GpuRendererSettings{};
    gpuRenderToTexture = 0;
    gpuState = GpuRendererState{};
}
