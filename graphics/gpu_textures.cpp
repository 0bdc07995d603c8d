// Layer pictures as GPU textures: the upload (cut, one texture a tile, staged and
// filled), the release and the refresh from another picture. The staging buffers are
// kept between uploads.
#include <cstdlib>
#include <memory>

#include "engine/message_box.h"
#include "graphics/gpu_renderer.h"
#include "graphics/gpu_renderer_state.h"
#include "graphics/layer_record.h"
#include "platform/gpu.h"

namespace {
// The box shown when a texture of an upload cannot be created, after every texture made so far for
// that record has been released.
constexpr const char* vramText =
    "テクスチャを生成できませんでした。\r\nVRAM容量不足の可能性があります。\r\n\r\n※解決方法\r\n"
    "一度ゲームを終了してから[エンジン設定.exe]を起動して頂き、ゲーム画面の描画方法の項目を【 CPU(バイリニア) "
    "】にセットして\r\n起動し直していただければ動作いたします。";

// Staging: the tile's texels (4 bytes each), its 16-bit form and the dither rows.
struct Staging {
    // One set of staging buffers serves every upload and refresh; they only grow and are never
    // freed here.
    uint8_t* texels = nullptr;
    uint16_t* packed = nullptr;
    // Sized apart from the tile, so its size does not depend on tw or th.
    int32_t* errors = nullptr;
    // Counted in texels, not bytes: texels holds four bytes each and packed two, so a 256 x 128
    // tile needs 32768 texels, 131072 bytes and 65536 bytes.
    size_t texelCapacity = 0;  // texels
};
Staging staging;

// Grows the three buffers in turn, each only if the one before succeeded; a buffer that was
// reallocated keeps its new pointer even when a later one fails.
bool growStaging(int32_t tw, int32_t th)
{
    size_t need = size_t(tw) * size_t(th);
    if (need <= staging.texelCapacity)
        return true;
    auto* texels = static_cast<uint8_t*>(std::realloc(staging.texels, need * 4));
    if (texels)
        staging.texels = texels;
    auto* packed = texels ? static_cast<uint16_t*>(std::realloc(staging.packed, need * 2)) : nullptr;
    if (packed)
        staging.packed = packed;
    auto* errors = packed ? static_cast<int32_t*>(std::realloc(staging.errors, size_t(8192 + 2) * 8 * sizeof(int32_t)))
                          : nullptr;
    if (errors)
        staging.errors = errors;
    if (!errors) {
        showMessageBox("", "メモリ不足エラー.");
        return false;
    }
    // The capacity is raised only when all three reallocations succeeded, so after a failure the
    // next call tries again.
    staging.texelCapacity = need;
    return true;
}

// Fills tile (column, row) of the set from a picture of w x h (rows of stride bytes).
int fillTile(const GpuTextureSet& set, int32_t column, int32_t row, const uint8_t* picture, int32_t w, int32_t h,
             int64_t stride)
{
    const GpuTiling& t = set.tiling;
    int32_t tw = t.widths[column], th = t.heights[row];
    if (!growStaging(tw, th))
        return -1;
    gatherTile(picture, w, h, stride, t.left(column), t.top(row), tw, th, staging.texels);
    // Row-major index, matching the order in which uploadLayerTextures pushes the textures: rows
    // outer, columns inner.
    uint32_t texture = set.textures[size_t(row) * size_t(t.across) + size_t(column)];
    if (!gpuRendererSettings.sixteenBitTextures)
        return gpuTextureFill(texture, tw, th, gpuTexelRgba8, staging.texels);
    convertToRgba4(staging.texels, tw, th, gpuRendererSettings.dithering, staging.packed, staging.errors);
    if (gpuTextureFill(texture, tw, th, gpuTexelRgba4, staging.packed) != 0) {
        showMessageBox("エラー", "サーフェス転送失敗。");
        return -1;
    }
    return 0;
}

// Stops at the first tile that fails; the tiles before it stay filled.
int fillAll(const GpuTextureSet& set, const uint8_t* picture, int32_t w, int32_t h, int64_t stride)
{
    for (int32_t row = 0; row < set.tiling.down; ++row)
        for (int32_t column = 0; column < set.tiling.across; ++column)
            if (fillTile(set, column, row, picture, w, h, stride) != 0)
                return -1;
    return 0;
}

GpuTileLimits limitsFor(int32_t maxWidth, int32_t maxHeight)
{
    GpuTileLimits limits;
    // The device's limit as recorded by the renderer's start; 0 until a start has succeeded.
    limits.cardMaximum = gpuState.maxTextureSize;
    limits.configuredWidth = gpuRendererSettings.tileMaxWidth;
    limits.configuredHeight = gpuRendererSettings.tileMaxHeight;
    limits.callerWidth = maxWidth;
    limits.callerHeight = maxHeight;
    return limits;
}

// Cuts w x h; -1 after the overflow box.
int cut(int32_t w, int32_t h, int32_t maxWidth, int32_t maxHeight, GpuTiling& tiling)
{
    // Filled by cutIntoTiles and shown only in the too-high box.
    int32_t rest = 0;
    switch (cutIntoTiles(w, h, limitsFor(maxWidth, maxHeight), tiling, rest)) {
    case gpuTilingTooWide:
        showMessageBox("", "TXNUM Overflow Error.");
        return -1;
    case gpuTilingTooHigh:
        showMessageBox("", "TYNUM Overflow Error. SX = %d, SY = %d, mRest = %d", {w, h, rest});
        return -1;
    default: return 0;
    }
}
}  // namespace

void releaseLayerTextures(LayerRecord& r)
{
    // A record without textures is left alone, so a second release does nothing.
    if (!r.textures)
        return;
    for (uint32_t t : r.textures->textures)
        gpuTextureRelease(t);
    delete r.textures;
    r.textures = nullptr;
}

int uploadLayerTextures(LayerRecord& r, int32_t maxWidth, int32_t maxHeight)
{
    // Refused without a box while the renderer is inactive, and the record's old textures are
    // kept.
    if (!gpuState.active)
        return -1;
    // Old textures go first, so any failure below leaves the record with none.
    releaseLayerTextures(r);
    // State 2 marks an E-mote layer: it needs no pixels and always gets one screen-sized RGBA8
    // texture.
    const bool emote = r.textureState == 2;
    const PixelBuffer* pixels = emote ? nullptr : layerRecordPixels(r);
    if (!emote && (!pixels || !pixels->bytes)) {
        showMessageBox("Error", "CG_TEX エラー.");
        return -1;
    }
    auto set = std::make_unique<GpuTextureSet>();
    set->maxWidth = maxWidth;
    set->maxHeight = maxHeight;
    if (emote) {
        // An E-mote layer is one screen-size target the players draw into.
        GpuTiling& t = set->tiling;
        t.width = t.widths[0] = gpuRendererSettings.screenWidth;
        t.height = t.heights[0] = gpuRendererSettings.screenHeight;
        t.across = t.down = 1;
    } else if (cut(r.width, r.height, maxWidth, maxHeight, set->tiling) != 0) {
        return -1;
    }
    const GpuTexelFormat format = gpuRendererSettings.sixteenBitTextures && !emote ? gpuTexelRgba4 : gpuTexelRgba8;
    for (int32_t row = 0; row < set->tiling.down; ++row) {
        for (int32_t column = 0; column < set->tiling.across; ++column) {
            uint32_t t = gpuTextureCreate(set->tiling.widths[column], set->tiling.heights[row], format);
            // On a failed creation the set is freed by the unique_ptr, and r.textures stays null.
            if (!t) {
                for (uint32_t made : set->textures)
                    gpuTextureRelease(made);
                showMessageBox("", vramText);
                return -1;
            }
            set->textures.push_back(t);
        }
    }
    r.textures = set.release();
    // The maxima are kept on the record so rebuildGpuRenderer can upload again with the same ones.
    r.textureTileSize = maxWidth;
    r.textureParam = maxHeight;
    r.textureSlot = 0;
    // Half the size, truncated toward zero: a width of 101 gives 50.
    r.pivotX = int64_t(r.width * 0.5);
    r.pivotY = int64_t(r.height * 0.5);
    if (emote)
        return 0;
    // Only the overlap of record and picture is filled, but rows step by the picture's own width:
    // a 300-wide record over a 256-wide picture fills 256 texels a row, at a stride of 1024 bytes.
    int32_t w = r.width < pixels->width ? r.width : pixels->width;
    int32_t h = r.height < pixels->height ? r.height : pixels->height;
    // A failed fill leaves the new textures attached to the record.
    return fillAll(*r.textures, pixels->bytes, w, h, int64_t(pixels->width) * 4);
}

int refreshLayerTextures(ObjectNode* target, const PixelBuffer& picture)
{
    LayerRecord* r = layerOf(target);
    if (!gpuState.active || !r || !r->textures || !picture.bytes)
        return -1;
    // The picture is read as one of the target's width: it must hold the target.
    if (picture.width < r->width || picture.height < r->height)
        return -1;
    // Recut with the maxima stored at upload, so the same limits produce the tiling to compare.
    GpuTiling tiling;
    if (cut(r->width, r->height, r->textures->maxWidth, r->textures->maxHeight, tiling) != 0)
        return -1;
    // Only the textures there are can be filled: a cut that asks for others is refused.
    if (tiling.across != r->textures->tiling.across || tiling.down != r->textures->tiling.down)
        return -1;
    for (int32_t i = 0; i < tiling.across; ++i)
        if (tiling.widths[i] != r->textures->tiling.widths[i])
            return -1;
    for (int32_t i = 0; i < tiling.down; ++i)
        if (tiling.heights[i] != r->textures->tiling.heights[i])
            return -1;
    // The textures themselves are untouched; only the stored tiling is replaced, and only once it
    // matches in counts and sizes.
    r->textures->tiling = tiling;
    // The stride comes from the record's width, not the picture's, as the header says.
    return fillAll(*r->textures, picture.bytes, r->width, r->height, int64_t(r->width) * 4);
}
