/*
 * Composites layers bottom-first into a CPU target picture. composeLayers clips the area to the
 * target and asks findOccluder for the topmost layer that hides everything below it; without one,
 * it optionally clears the area and starts at the bottom layer. drawLayer then skips, clips,
 * colour-processes and checks each layer. It chooses one of four job codes from the layer's alpha
 * and mask and hands the rows of a BlendJob to the worker pool. The runners named by
 * registerBlendJobs pick a kernel by mode and column and blend each row. registerBlendJobs must
 * therefore run before any dispatch.
 */
#include "graphics/compositor.h"

#include <algorithm>

#include "engine/report.h"
#include "graphics/blend_kernels.h"
#include "graphics/blend_tables.h"
#include "present/worker_pool.h"

// Only added to here, never reset.
ComposeStats composeStats;

namespace {

// Arguments of one compositing job, shared by all workers of the dispatch.
struct BlendJob {
    // Each pointer already points at the first drawn row, so workers add y times the stride,
    // counting y from the top of the drawn rectangle.
    uint8_t* dst;          // first row of the drawn rectangle in the target
    const uint8_t* src;    // the same row in the layer
    const uint8_t* mask;   // the same row in the mask (families C and D)
    size_t dstStride, srcStride, maskStride;
    int32_t byteCount;     // 4 x the drawn width
    // mode indexes the kernel tables (0..blendModeCount - 1). column 1 selects the kernel for full
    // opacity, column 0 the general one.
    int32_t mode, column;
    int32_t opacity, maskLevel, maskSoftness;
};

// Each worker blends rows firstRow up to, but not including, endRow of the drawn rectangle.
void runOpaqueJob(const JobRecord& r)
{
    const auto& j = *static_cast<const BlendJob*>(r.arguments);
    BlendKernel k = blendKernels.opaque[j.mode][j.column];
    for (int32_t y = r.firstRow; y < r.endRow; ++y)
        k(j.dst + y * j.dstStride, j.src + y * j.srcStride, j.opacity, j.byteCount);
}

void runAlphaJob(const JobRecord& r)
{
    const auto& j = *static_cast<const BlendJob*>(r.arguments);
    BlendKernel k = blendKernels.alpha[j.mode][j.column];
    for (int32_t y = r.firstRow; y < r.endRow; ++y)
        k(j.dst + y * j.dstStride, j.src + y * j.srcStride, j.opacity, j.byteCount);
}

// The mask families receive the mask's level and softness instead of opacity; opacity reaches them
// through buildMaskWeights.
template <bool alphaSource>
void runMaskJob(const JobRecord& r)
{
    const auto& j = *static_cast<const BlendJob*>(r.arguments);
    MaskBlendKernel k = alphaSource ? blendKernels.alphaMask[j.mode][j.column] : blendKernels.opaqueMask[j.mode][j.column];
    for (int32_t y = r.firstRow; y < r.endRow; ++y)
        k(j.dst + y * j.dstStride, j.src + y * j.srcStride, j.mask + y * j.maskStride, j.maskLevel, j.maskSoftness,
          j.byteCount);
}

uint8_t* pixelAt(const PixelBuffer& b, int64_t x, int64_t y)
{
    // Four bytes per pixel, with rows width × 4 apart and no bounds check. In a picture 10 wide,
    // (2, 1) is at byte (10 + 2) × 4 = 48.
    return b.bytes + (size_t(y) * size_t(b.width) + size_t(x)) * 4;
}

}  // namespace

PixelRect intersectRects(const PixelRect& a, const PixelRect& b)
{
    // The result may be empty: {0,0,9,9} with {5,5,20,20} gives {5,5,9,9}, while disjoint
    // rectangles give left > right.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void mergeRect(PixelRect& into, const PixelRect& r)
{
    // Without this check, an empty rectangle's corners could widen into: {10,10,20,20} merged with
    // {0,0,-1,-1} would become {0,0,20,20}.
    if (rectIsEmpty(r))
        return;
    into = {std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
            std::max(into.bottom, r.bottom)};
}

bool rectCovers(const PixelRect& outer, const PixelRect& inner)
{
    return !rectIsEmpty(inner) && outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

PixelRect takeDirtyArea(PixelRect& dirty, const PixelRect& clip, PixelRect& present)
{
    // The caller's dirty rectangle is replaced by its clipped part before the merge, so present
    // grows only by what will be drawn.
    dirty = intersectRects(dirty, clip);
    mergeRect(present, dirty);
    return dirty;
}

PixelRect layerRect(const ComposeLayer& layer)
{
    // The source's size: the processed copy always has it once prepared.
    if (!layer.pictures || !layer.pictures->source.bytes)
        return emptyPixelRect;
    const PixelBuffer& p = layer.pictures->source;
    // Inclusive edges: a picture 100 wide at x = 10 spans 10..109.
    return {layer.x, layer.y, layer.x + p.width - 1, layer.y + p.height - 1};
}

int findOccluder(std::span<const ComposeLayer> layers, const PixelRect& area)
{
    // Scans from the last, topmost layer downwards, so the first match is the highest occluder.
    for (int i = int(layers.size()) - 1; i >= 0; --i) {
        const ComposeLayer& l = layers[size_t(i)];
        const bool unmasked = l.maskName[0] == '\0' || l.maskLevel == 256;
        // A layer the CPU does not draw (no picture, uploaded as textures) hides nothing.
        if (l.visible == 1 && l.blendMode == blendNormal && l.opacity == 256 && l.hasAlpha == 0 && unmasked &&
            l.textureState == 0 && rectCovers(intersectRects(layerRect(l), l.clip), area))
            return i;
    }
    // The caller then starts at the bottom layer.
    return -1;
}

void clearArea(PixelBuffer& target, const PixelRect& area)
{
    const PixelRect r = intersectRects(area, {0, 0, target.width - 1, target.height - 1});
    if (rectIsEmpty(r))
        return;
    const size_t bytes = size_t(r.right - r.left + 1) * 4;
    for (int64_t y = r.top; y <= r.bottom; ++y)
        primitives.clearBytes(pixelAt(target, r.left, y), bytes);
}

int drawLayer(PixelBuffer& target, const PixelRect& area, const ComposeLayer& layer, uint64_t frame)
{
    const bool maskNamed = layer.maskName[0] != '\0';
    // Skipped: invisible layers, no opacity, a named mask at level 0 (which hides everything), and
    // layers drawn by the GPU.
    if (layer.visible == 0 || layer.opacity <= 0 || (maskNamed && layer.maskLevel == 0) || layer.textureState != 0)
        return 0;
    if (!layer.pictures || !layer.pictures->source.bytes)
        return 0;
    // The drawn part is the layer's rectangle cut to both the area and the layer's own clip.
    const PixelRect drawn = intersectRects(intersectRects(layerRect(layer), area), layer.clip);
    if (rectIsEmpty(drawn))
        return 0;
    // A mask name that names no layer, or a mask layer without a picture, counts as no mask.
    const PixelBuffer* mask = maskNamed && layer.mask ? layerPixels(*layer.mask) : nullptr;
    // Must come before the pixels are read, since it decides whether layerPixels returns the
    // source or the processed copy. The source's bytes were checked above, so the dereference that
    // follows has a picture.
    if (prepareLayerColours(*layer.pictures, layer.colourTone, layer.saturation, frame) < 0)
        return -1;
    const PixelBuffer& pixels = *layerPixels(*layer.pictures);

    // A mask at level 256 leaves the layer unchanged, so it uses the unmasked families.
    const bool masked = mask && layer.maskLevel < 256;
    // Opacities above 256 draw as 256.
    const int32_t opacity = std::min(layer.opacity, 256);
    int32_t code;
    if (layer.hasAlpha)
        code = masked ? jobBlendAlphaMask : jobBlendAlpha;
    else
        code = masked ? jobBlendOpaqueMask : jobBlendOpaque;
    if (masked) {
        // The mask is read at the same offset and rows as the layer's picture, so both must have
        // the same size.
        if (mask->width != pixels.width || mask->height != pixels.height) {
            reportAt(100310, 1, {layer.name, pixels.width, pixels.height, layer.maskName, mask->width, mask->height});
            return -1;
        }
        buildMaskWeights(layer.maskLevel, layer.maskSoftness, opacity);
    }

    // The offset inside the layer's picture: a layer at x = -5 drawn from column 0 starts at sx =
    // 5.
    const int64_t sx = drawn.left - layer.x, sy = drawn.top - layer.y;
    BlendJob job{};
    job.dst = pixelAt(target, drawn.left, drawn.top);
    job.src = pixelAt(pixels, sx, sy);
    job.mask = masked ? pixelAt(*mask, sx, sy) : nullptr;
    job.dstStride = size_t(target.width) * 4;
    job.srcStride = size_t(pixels.width) * 4;
    job.maskStride = masked ? size_t(mask->width) * 4 : 0;
    // Columns 0..99 give 400 bytes.
    job.byteCount = int32_t(drawn.right - drawn.left + 1) * 4;
    job.mode = layer.blendMode >= 0 && layer.blendMode < blendModeCount ? layer.blendMode : blendNormal;
    // The alpha-mask family always uses column 0.
    job.column = opacity == 256 && code != jobBlendAlphaMask ? 1 : 0;
    job.opacity = opacity;
    job.maskLevel = layer.maskLevel;
    job.maskSoftness = layer.maskSoftness;
    const int32_t rows = int32_t(drawn.bottom - drawn.top + 1);
    // The rows are split among the workers.
    dispatchJob(code, &job, rows);
    composeStats.layersBlended += 1;
    composeStats.rowsBlended += uint64_t(rows);
    return 0;
}

int composeLayers(PixelBuffer& target, const PixelRect& area, std::span<const ComposeLayer> layers, uint64_t frame,
                  bool clearUncovered)
{
    const PixelRect r = intersectRects(area, {0, 0, target.width - 1, target.height - 1});
    if (rectIsEmpty(r) || !target.bytes)
        return 0;
    // When an occluder exists it covers all of r, so nothing needs clearing and the layers below
    // it are never drawn.
    int start = findOccluder(layers, r);
    if (start < 0) {
        start = 0;
        if (clearUncovered)
            clearArea(target, r);
    }
    for (size_t i = size_t(start); i < layers.size(); ++i)
        if (drawLayer(target, r, layers[i], frame) < 0)
            return -1;
    return 0;
}

void registerBlendJobs()
{
    // These must be named before the first dispatch of these four codes.
    setJobRunner(jobBlendOpaque, runOpaqueJob);
    setJobRunner(jobBlendAlpha, runAlphaJob);
    setJobRunner(jobBlendOpaqueMask, runMaskJob<false>);
    setJobRunner(jobBlendAlphaMask, runMaskJob<true>);
}
