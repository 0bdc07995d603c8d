// One GPU frame: the lost-device check, the walk of window 0's layer set (depth
// first, in child order), each layer's tiles as quads with its blend mode or pass,
// and the read-back into the direct-screen layer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/trace.h"
#include "graphics/colour_process.h"
#include "graphics/gpu_renderer.h"
#include "graphics/gpu_renderer_state.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "platform/gpu.h"
#include "present/display_geometry.h"
#include "present/window_record.h"

namespace {
constexpr uint8_t transparentBlack[4] = {0, 0, 0, 0};
constexpr uint8_t emoteClear[4] = {0x80, 0x80, 0x80, 0};

struct Point {
    double x, y, z;
};

// Rotation by roll (about z), then pitch (about x), then yaw (about y); angles in
// radians. y points down, so a positive roll turns clockwise on the screen.
Point rotate(Point p, double yaw, double pitch, double roll)
{
    Point a{p.x * std::cos(roll) - p.y * std::sin(roll), p.x * std::sin(roll) + p.y * std::cos(roll), p.z};
    Point b{a.x, a.y * std::cos(pitch) - a.z * std::sin(pitch), a.y * std::sin(pitch) + a.z * std::cos(pitch)};
    return Point{b.x * std::cos(yaw) + b.z * std::sin(yaw), b.y, -b.x * std::sin(yaw) + b.z * std::cos(yaw)};
}

// The placement of a layer's picture on the target.
struct Placement {
    double x = 0, y = 0;            // position, pixels
    double scaleX = 1, scaleY = 1;
    double pivotX = 0, pivotY = 0;  // pixels
    double yaw = 0, pitch = 0, roll = 0;
    double shiftX = 0, shiftY = 0;  // the sub-pixel part of the position
};

Placement placementOf(const LayerRecord& r)
{
    Placement p;
    if (r.textureState == 2)
        return p;  // E-mote layers: at 0, 100 %, unrotated
    constexpr double radians = 3.14159265358979323846 / 180.0;
    p.x = double(r.xFine) / 100.0;
    p.y = double(r.yFine) / 100.0;
    p.scaleX = double(r.scaleX) / 10000.0;
    p.scaleY = double(r.scaleY) / 10000.0;
    p.pivotX = double(r.pivotX) / 100.0;
    p.pivotY = double(r.pivotY) / 100.0;
    p.yaw = r.yaw / 100.0 * radians;
    p.pitch = r.pitch / 100.0 * radians;
    p.roll = r.roll / 100.0 * radians;
    p.shiftX = p.x - std::floor(p.x);
    p.shiftY = p.y - std::floor(p.y);
    return p;
}

GpuVertex place(const Placement& p, double px, double py)
{
    Point q{px * p.scaleX - p.pivotX, py * p.scaleY - p.pivotY, 0};
    q = rotate(q, p.yaw, p.pitch, p.roll);
    return GpuVertex{float(q.x + p.pivotX + p.x), float(q.y + p.pivotY + p.y), 0, 0};
}

uint32_t tileOf(const LayerRecord* r, size_t index)
{
    return r && r->textures && index < r->textures->textures.size() ? r->textures->textures[index] : 0;
}

// Draws one layer's tiles. -1 when a draw fails or a pass is asked for while the
// frame goes into a texture.
int drawLayer(const LayerRecord& r, const LayerRecord* mask, const LayerRecord* companion)
{
    const GpuTextureSet& set = *r.textures;
    const Placement p = placementOf(r);
    const int32_t opacity = std::clamp<int32_t>(r.opacity, 0, 255);
    GpuQuad quad;
    if (gpuModeCarriesOpacity(r.blendMode))
        std::fill(quad.diffuse, quad.diffuse + 4, uint8_t(opacity));
    else
        quad.diffuse[3] = 255;
    const GpuModeSetup setup = gpuModeSetup(r.blendMode, gpuState.previousSetup);
    gpuState.previousSetup = setup;
    quad.stage = setup.stage;
    quad.blend = setup.blend;
    const LayerRecord* second = nullptr;
    if (mask && r.maskSoftness > 0) {
        quad.stage = gpuStageMaskPass;
        quad.fade = float(r.maskLevel * (256.0 / r.maskSoftness + 128.0) / 65536.0);
        quad.fade2 = float(r.maskSoftness);
        second = mask;
    } else if (companion) {
        quad.stage = gpuStageCompanionPass;
        quad.fade = float(r.effectLevel / 256.0);
        second = companion;
    }
    quad.alpha = float(r.opacity / 256.0);
    if (second && gpuRenderToTexture)
        return -1;
    const GpuTiling& t = set.tiling;
    const int32_t width = r.textureState == 2 ? t.width : r.width, height = r.textureState == 2 ? t.height : r.height;
    for (int32_t row = 0; row < t.down; ++row) {
        for (int32_t column = 0; column < t.across; ++column) {
            const size_t index = size_t(row) * size_t(t.across) + size_t(column);
            const int32_t left = t.left(column), top = t.top(row);
            const int32_t tw = t.widths[column], th = t.heights[row];
            const int32_t usedW = std::min(tw, width - left), usedH = std::min(th, height - top);
            if (usedW <= 0 || usedH <= 0)
                continue;
            const float u0 = float(p.shiftX / 4.0 / tw), v0 = float(p.shiftY / 4.0 / th);
            const float u1 = u0 + float(usedW) / float(tw), v1 = v0 + float(usedH) / float(th);
            quad.corners[0] = place(p, left, top);
            quad.corners[1] = place(p, left + usedW, top);
            quad.corners[2] = place(p, left, top + usedH);
            quad.corners[3] = place(p, left + usedW, top + usedH);
            const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
            for (int i = 0; i < 4; ++i) {
                quad.corners[i].u = us[i];
                quad.corners[i].v = vs[i];
            }
            quad.texture = set.textures[index];
            quad.second = tileOf(second, index);
            if (gpuDrawQuad(quad) != 0)
                return -1;
        }
    }
    return 0;
}

LayerRecord* findNamed(const char* name, int& error)
{
    if (!name[0])
        return nullptr;
    LayerRecord* r = layerOf(findLayerByName(name, error));
    return r && r->textures ? r : nullptr;
}

// Draws the children of a set onto the current target (frameTarget). -1 when a
// name lookup failed (the rest of the tree is left).
int drawTree(ObjectNode* set, uint32_t frameTarget)
{
    for (ObjectNode* c = set->firstChild; c; c = c->next) {
        if (c->kind == objectGroup && drawTree(c, frameTarget) < 0)
            return -1;
        LayerRecord* r = layerOf(c);
        if (!r || !r->visible || r->textureState == 0 || r->opacity == 0)
            continue;
        if (!r->textures)
            return 0;  // an uploaded layer without pixels ends its set
        if (r->textureState == 2) {
            if (gpuTargetBegin(r->textures->textures[0], emoteClear) == 0 && emoteDrawSlot)
                emoteDrawSlot(c);
            gpuTargetBegin(frameTarget, nullptr);
        }
        int error = 0;
        const LayerRecord* mask = findNamed(r->maskLayerName, error);
        const LayerRecord* companion = error == 0 ? findNamed(r->companionLayerName, error) : nullptr;
        if (error != 0)
            return -1;
        if (drawLayer(*r, mask, companion) != 0)
            trace("GPU renderer: a layer could not be drawn");
    }
    return 0;
}

ObjectNode* windowZeroSet()
{
    return layerNodeOfView(windowRecords[0].shownLayerSet);
}

// A lost device is rebuilt; false when the rebuild failed (drawing is on the CPU).
bool deviceUsable()
{
    displayGeometry.redrawAll = 0;  // this frame is the redraw it asks for
    for (int tries = 0; tries < 2 && gpuDeviceLost(); ++tries)
        if (rebuildGpuRenderer() != 0)
            return false;
    return gpuState.active;
}

// Draws window 0's set into the target (0 the back buffer). 0, or -1.
int drawFrame(uint32_t target)
{
    if (gpuTargetBegin(target, transparentBlack) != 0)
        return -1;
    ObjectNode* set = windowZeroSet();
    return set ? drawTree(set, target) : 0;
}

void readBackIntoDirectLayer(ObjectNode* setNode)
{
    LayerRecord* r = layerOf(directScreenLayer);
    if (!r)
        return;
    PixelBuffer& picture = r->pictures.source;
    if (!picture.bytes || picture.width != gpuRendererSettings.screenWidth ||
        picture.height != gpuRendererSettings.screenHeight || r->width != picture.width || r->height != picture.height)
        return;
    if (gpuTargetRead(picture.bytes, picture.width, picture.height, int64_t(picture.width) * 4) != 0)
        return;
    // The frame has no alpha of its own: the screen is opaque.
    const size_t count = size_t(picture.width) * size_t(picture.height);
    for (size_t i = 0; i < count; ++i)
        picture.bytes[i * 4 + 3] = 255;
    if (const LayerRecord* shown = layerOf(setNode))
        toneReadBack(picture, shown->saturation2, shown->colourTone2);
    markLayerChanged(directScreenLayer);
}

int renderNow(ShownPicture* shown)
{
    if (!gpuState.active || !deviceUsable())
        return -1;
    if (shown) {
        pictureMarkWhole(*shown);
        if (LayerRecord* r = layerOf(layerNodeOfView(shown)))
            markLayerWhole(*r);
    }
    int result = drawFrame(gpuRenderToTexture ? gpuRenderTextureA() : 0);
    if (result == 0 && !gpuRenderToTexture)
        readBackIntoDirectLayer(windowZeroSet());
    return result;
}
}  // namespace

int renderGpuFrameForWindow(ShownPicture& set)
{
    if (!gpuState.active)
        return 0;
    // Redraw-all (monitor, mode, maximize) needs nothing more than a new frame: the
    // off-screen context does not depend on the window.
    if (displayGeometry.redrawAll) {
        displayGeometry.redrawAll = 0;
        layerRedrawRequested = 1;
    }
    if (!layerRedrawRequested)
        return 0;
    layerRedrawRequested = 0;
    renderNow(&set);
    return gpuState.active && gpuRenderToTexture ? 1 : 0;
}

int renderGpuFrame() { return gpuState.active ? renderNow(windowRecords[0].shownLayerSet) : 0; }

int captureGpuFrame(ObjectNode* layer)
{
    LayerRecord* r = layerOf(layer);
    if (!gpuState.active || !r || !deviceUsable())
        return -1;
    if (drawFrame(gpuRenderTextureB()) != 0)
        return -1;
    // Only the overlap of the frame and the picture is copied.
    PixelBuffer& picture = r->pictures.source;
    const int32_t w = std::min(picture.width, gpuRendererSettings.screenWidth);
    const int32_t h = std::min(picture.height, gpuRendererSettings.screenHeight);
    if (!picture.bytes || w < 1 || h < 1 || gpuTargetRead(picture.bytes, w, h, int64_t(picture.width) * 4) != 0)
        return -1;
    markLayerChanged(layer);
    return 0;
}

void toneReadBack(PixelBuffer& picture, int32_t saturation, int32_t colourTone)
{
    if (saturation != neutralSaturation)
        applySaturation(picture, picture, saturation);
    if (colourTone == neutralColourTone)
        return;
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c) {
        const int32_t t = (colourTone >> (8 * c)) & 0xFF;  // blue, green, red
        for (int32_t v = 0; v < 256; ++v)
            table[c][v] = uint8_t(t > 128 ? v + (((255 - v) * (t - 128)) >> 7)
                                          : t < 128 ? v - ((v * (128 - t)) >> 7) : v);
    }
    const size_t count = size_t(picture.width) * size_t(picture.height);
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            picture.bytes[i * 4 + c] = table[c][picture.bytes[i * 4 + c]];
}
