// Compositor benchmarks, all in one run:
//   NormalAlpha/ours/*, NormalAlpha/pixman/*: mode 0 of family B (the alpha blend of
//       every character sprite) over a 1280 x 720 picture on one thread, and pixman's
//       OVER on the same data premultiplied. Goal: ours at least 2x faster.
//   NormalAlphaFaded/ours/*: the same at opacity 160 (mode 0, B, column 0).
//   Frame/pool, Frame/oneWorker: a frame of eight 1280 x 720 layers (an opaque
//       background, five alpha sprites, one masked layer, one toned sprite) with the
//       worker pool and with a single worker. Counters: bound_ms, the median time to
//       memcpy the same bytes (every layer's picture into the frame) measured in the
//       same run, and ratio = frame time / bound. Goal: ratio 2 or less. The processor
//       time of all threads (frame_cpu_ms, bound_cpu_ms) is reported too: on a busy
//       machine wall times measure the scheduler more than the compositor.
//   Gpu/frame: the same eight layers uploaded as GPU textures beforehand, drawn by the
//       GPU renderer's device (mode 0; the masked layer through the mask pass) and
//       read back; ratio = GPU frame / Frame/pool, both measured in this benchmark.
//       Goal: 0.5 or less on a graphics card; on llvmpipe (no card) as measured. The
//       label names the driver (GL_RENDERER).
//   Gpu/upload, Gpu/readBack: a 1280 x 720 picture uploaded into its tiles, and the
//       frame read back; ratio against a memcpy of the same bytes. Goals: 4 and 3.
//   Frame/tree: the same eight layers as a title's layer tree composed for window 0:
//       the background and one sprite sit in a nested scene set, a sprite of the
//       previous scene lies beneath that set, the rest are W0's own children.
// Sprites are of two kinds: "sprite" (an opaque body with a soft edge in transparent
// surroundings, what titles draw) and "noise" (random alpha, no pixel is skipped).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/object_tree.h"
#include "engine/scheduler.h"
#include "graphics/blend_kernels.h"
#include "graphics/blend_tables.h"
#include "graphics/compositor.h"
#include "platform/gpu.h"
#include "present/gpu_tiles.h"
#include "graphics/graphics_steps.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "present/window_record.h"
#include "present/worker_pool.h"
#include "script/compiled_config.h"

#if __has_include(<pixman.h>)
#include <pixman.h>
#define MOVANE_HAVE_PIXMAN 1
#endif

namespace {

constexpr int frameWidth = 1280, frameHeight = 720;
constexpr int spriteKind = 0, noiseKind = 1;

void setUpBlending()
{
    static bool done = false;
    if (!done) {
        chooseBlendKernels();
        buildBlendTables();
        installBlendKernels();
        registerBlendJobs();
        done = true;
    }
}

// Processor time of the whole process (all threads), for runs on a busy machine.
double cpuMs() { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

double nowMs()
{
    std::timespec t;
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void fillPicture(PixelBuffer& b, int kind, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const double dx = (x - b.width / 2.0) / (b.width * 0.3), dy = (y - b.height / 2.0) / (b.height * 0.45);
            const double r = dx * dx + dy * dy;
            uint32_t a = r < 0.8 ? 255 : r < 1.0 ? uint32_t((1.0 - r) / 0.2 * 255) : 0;
            if (kind == noiseKind)
                a = rng() & 255;
            b.row(y)[x] = a << 24 | (rng() & 0x00FFFFFF);
        }
}

struct Picture {
    PixelBuffer b;
    Picture(int kind, uint32_t seed)
    {
        pixelBufferAllocate(b, frameWidth, frameHeight);
        fillPicture(b, kind, seed);
    }
    ~Picture() { pixelBufferFree(b); }
};

void BM_NormalAlphaOurs(benchmark::State& state)
{
    setUpBlending();
    Picture src(int(state.range(0)), 1), dst(noiseKind, 2);
    const BlendKernel kernel = blendKernels.alpha[blendNormal][1];
    for (auto _ : state) {
        for (int y = 0; y < frameHeight; ++y)
            kernel(reinterpret_cast<uint8_t*>(dst.b.row(y)), reinterpret_cast<const uint8_t*>(src.b.row(y)), 256,
                   frameWidth * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frameWidth * frameHeight * 4);
    state.SetLabel(primitives.name);
}
BENCHMARK(BM_NormalAlphaOurs)->Name("NormalAlpha/ours")->Arg(spriteKind)->Arg(noiseKind)->Unit(benchmark::kMicrosecond);

// The same layer fading in (column 0, opacity 160): no opaque run can be copied.
void BM_NormalAlphaFadedOurs(benchmark::State& state)
{
    setUpBlending();
    Picture src(int(state.range(0)), 1), dst(noiseKind, 2);
    const BlendKernel kernel = blendKernels.alpha[blendNormal][0];
    for (auto _ : state) {
        for (int y = 0; y < frameHeight; ++y)
            kernel(reinterpret_cast<uint8_t*>(dst.b.row(y)), reinterpret_cast<const uint8_t*>(src.b.row(y)), 160,
                   frameWidth * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frameWidth * frameHeight * 4);
    state.SetLabel(primitives.name);
}
BENCHMARK(BM_NormalAlphaFadedOurs)->Name("NormalAlphaFaded/ours")->Arg(spriteKind)->Arg(noiseKind)->Unit(benchmark::kMicrosecond);

#if MOVANE_HAVE_PIXMAN
void BM_NormalAlphaPixman(benchmark::State& state)
{
    Picture src(int(state.range(0)), 1), dst(noiseKind, 2);
    // pixman works on premultiplied pixels.
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            uint32_t p = src.b.row(y)[x], a = p >> 24;
            uint32_t c0 = (p & 0xFF) * a / 255, c1 = (p >> 8 & 0xFF) * a / 255, c2 = (p >> 16 & 0xFF) * a / 255;
            src.b.row(y)[x] = a << 24 | c2 << 16 | c1 << 8 | c0;
        }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, frameWidth, frameHeight,
                                                 src.b.row(0), frameWidth * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, frameWidth, frameHeight,
                                                 dst.b.row(0), frameWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, frameWidth, frameHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetBytesProcessed(int64_t(state.iterations()) * frameWidth * frameHeight * 4);
}
BENCHMARK(BM_NormalAlphaPixman)->Name("NormalAlpha/pixman")->Arg(spriteKind)->Arg(noiseKind)->Unit(benchmark::kMicrosecond);
#endif

// The frame: eight full-size layers.
struct Frame {
    PixelBuffer target;
    std::vector<std::unique_ptr<LayerPictures>> pictures;
    std::vector<ComposeLayer> layers;

    explicit Frame(int kind)
    {
        pixelBufferAllocate(target, frameWidth, frameHeight);
        auto add = [&](uint32_t seed, int pictureKind) -> ComposeLayer& {
            pictures.push_back(std::make_unique<LayerPictures>());
            pixelBufferAllocate(pictures.back()->source, frameWidth, frameHeight);
            fillPicture(pictures.back()->source, pictureKind, seed);
            ComposeLayer l;
            l.name = "bench";
            l.pictures = pictures.back().get();
            l.hasAlpha = 1;
            layers.push_back(l);
            return layers.back();
        };
        add(10, noiseKind).hasAlpha = 0;  // the background covers the frame: nothing below it is drawn
        for (uint32_t i = 0; i < 5; ++i)
            add(11 + i, kind);
        pictures.push_back(std::make_unique<LayerPictures>());  // the mask: a soft horizontal wipe
        LayerPictures* mask = pictures.back().get();
        pixelBufferAllocate(mask->source, frameWidth, frameHeight);
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                mask->source.row(y)[x] = uint32_t(x * 255 / (frameWidth - 1));
        ComposeLayer& masked = add(20, noiseKind);
        masked.hasAlpha = 0;
        masked.maskName = "wipe";
        masked.mask = mask;
        masked.maskLevel = 128;
        masked.maskSoftness = 256;
        add(21, kind).colourTone = 0x60A0C0;
    }
    ~Frame()
    {
        pixelBufferFree(target);
        for (auto& p : pictures)
            releaseLayerPictures(*p);
    }
    // Every layer's bytes copied into the frame: the same data movement without the
    // arithmetic. Median wall and processor milliseconds.
    void memcpyBound(double& wallMs, double& processorMs)
    {
        std::vector<double> wall, processor;
        for (int run = 0; run < 15; ++run) {
            const double start = nowMs(), startCpu = cpuMs();
            for (const ComposeLayer& l : layers)
                std::memcpy(target.bytes, l.pictures->source.bytes, size_t(frameWidth) * frameHeight * 4);
            benchmark::ClobberMemory();
            wall.push_back(nowMs() - start);
            processor.push_back(cpuMs() - startCpu);
        }
        wallMs = median(wall);
        processorMs = median(processor);
    }
    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
};

void runFrame(benchmark::State& state, int workers)
{
    setUpBlending();
    stopWorkers();
    const int count = startWorkers(workers, 0);
    Frame frame(int(state.range(0)));
    double bound, boundCpu;
    frame.memcpyBound(bound, boundCpu);
    uint64_t frameNumber = 1;
    std::vector<double> wall, processor;
    for (auto _ : state) {
        const double start = nowMs(), startCpu = cpuMs();
        if (composeLayers(frame.target, {0, 0, frameWidth - 1, frameHeight - 1}, frame.layers, ++frameNumber) < 0)
            state.SkipWithError("compose failed");
        wall.push_back(nowMs() - start);
        processor.push_back(cpuMs() - startCpu);
    }
    const double frameMs = Frame::median(wall), frameCpu = Frame::median(processor);
    state.counters["workers"] = count;
    state.counters["bound_ms"] = bound;
    state.counters["frame_ms"] = frameMs;
    state.counters["ratio"] = bound > 0 ? frameMs / bound : 0;
    // Processor time of all threads: what the frame costs when the machine is shared.
    state.counters["bound_cpu_ms"] = boundCpu;
    state.counters["frame_cpu_ms"] = frameCpu;
    state.SetLabel(primitives.name);
    stopWorkers();
}

void BM_FramePool(benchmark::State& state) { runFrame(state, defaultWorkerMaximum); }
void BM_FrameOneWorker(benchmark::State& state) { runFrame(state, 1); }
BENCHMARK(BM_FramePool)->Name("Frame/pool")->Arg(spriteKind)->Arg(noiseKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameOneWorker)->Name("Frame/oneWorker")->Arg(spriteKind)->Arg(noiseKind)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the GPU
// The device of the renderer, started once for the benchmarks below; false (with the
// benchmark skipped) when this machine has no usable EGL.
bool startGpu(benchmark::State& state, std::string& renderer)
{
    static int started = 0;  // 0 not tried, 1 running, -1 failed
    static std::string name;
    if (started == 0) {
        GpuStartRequest request;
        request.width = frameWidth;
        request.height = frameHeight;
        GpuStartReport report;
        started = gpuDeviceStart(request, report) == 0 ? 1 : -1;
        name = report.renderer;
    }
    renderer = name;
    if (started < 0)
        state.SkipWithError("no GPU device (EGL)");
    return started > 0;
}

// A picture's tiles as textures (512 x 256 at most, as the layer command uploads).
struct GpuPicture {
    GpuTiling tiling;
    std::vector<uint32_t> textures;

    int upload(const PixelBuffer& picture)
    {
        if (textures.empty()) {
            GpuTileLimits limits;
            limits.callerWidth = 512;
            limits.callerHeight = 256;
            int32_t rest = 0;
            if (cutIntoTiles(picture.width, picture.height, limits, tiling, rest) != gpuTilingDone)
                return -1;
            for (int32_t i = 0; i < tiling.across * tiling.down; ++i)
                textures.push_back(gpuTextureCreate(tiling.widths[i % tiling.across], tiling.heights[i / tiling.across], gpuTexelRgba8));
        }
        std::vector<uint8_t> staging(512 * 256 * 4);
        for (int32_t row = 0; row < tiling.down; ++row)
            for (int32_t column = 0; column < tiling.across; ++column) {
                const int32_t tw = tiling.widths[column], th = tiling.heights[row];
                gatherTile(picture.bytes, picture.width, picture.height, int64_t(picture.width) * 4, tiling.left(column),
                           tiling.top(row), tw, th, staging.data());
                if (gpuTextureFill(textures[size_t(row) * size_t(tiling.across) + size_t(column)], tw, th, gpuTexelRgba8,
                                   staging.data()) != 0)
                    return -1;
            }
        return 0;
    }
    ~GpuPicture()
    {
        for (uint32_t t : textures)
            gpuTextureRelease(t);
    }
    // Every tile as a quad at its place, with the stage and blend given.
    int draw(GpuQuad quad, const GpuPicture* second) const
    {
        for (int32_t row = 0; row < tiling.down; ++row)
            for (int32_t column = 0; column < tiling.across; ++column) {
                const float l = float(tiling.left(column)), t = float(tiling.top(row));
                const float r = l + float(tiling.widths[column]), b = t + float(tiling.heights[row]);
                quad.corners[0] = {l, t, 0, 0};
                quad.corners[1] = {r, t, 1, 0};
                quad.corners[2] = {l, b, 0, 1};
                quad.corners[3] = {r, b, 1, 1};
                const size_t i = size_t(row) * size_t(tiling.across) + size_t(column);
                quad.texture = textures[i];
                quad.second = second ? second->textures[i] : 0;
                if (gpuDrawQuad(quad) != 0)
                    return -1;
            }
        return 0;
    }
};

double medianOf(std::vector<double> v) { return Frame::median(std::move(v)); }

void BM_GpuFrame(benchmark::State& state)
{
    std::string renderer;
    if (!startGpu(state, renderer))
        return;
    setUpBlending();
    stopWorkers();
    startWorkers(defaultWorkerMaximum, 0);
    Frame frame(int(state.range(0)));
    std::vector<std::unique_ptr<GpuPicture>> uploaded;
    for (const ComposeLayer& l : frame.layers) {
        uploaded.push_back(std::make_unique<GpuPicture>());
        if (uploaded.back()->upload(l.pictures->source) != 0)
            state.SkipWithError("upload failed");
    }
    GpuPicture mask;
    mask.upload(frame.layers[6].mask->source);
    std::vector<uint8_t> readBack(size_t(frameWidth) * frameHeight * 4);
    const uint8_t clear[4] = {0, 0, 0, 0};
    auto gpuFrame = [&]() {
        gpuTargetBegin(0, clear);
        for (size_t i = 0; i < uploaded.size(); ++i) {
            GpuQuad quad;
            std::fill(quad.diffuse, quad.diffuse + 4, uint8_t(255));
            quad.blend = {gpuSrcAlpha, gpuOneMinusSrcAlpha, gpuAdd};
            const bool masked = frame.layers[i].mask != nullptr;
            if (masked) {
                quad.stage = gpuStageMaskPass;
                quad.fade = float(128 * (256.0 / 256 + 128) / 65536);
                quad.fade2 = 256;
            }
            uploaded[i]->draw(quad, masked ? &mask : nullptr);
        }
        return gpuTargetRead(readBack.data(), frameWidth, frameHeight, int64_t(frameWidth) * 4);
    };
    std::vector<double> gpu, pool;
    uint64_t frameNumber = 1;
    for (auto _ : state) {
        double start = nowMs();
        if (gpuFrame() != 0)
            state.SkipWithError("GPU frame failed");
        gpu.push_back(nowMs() - start);
        start = nowMs();
        composeLayers(frame.target, {0, 0, frameWidth - 1, frameHeight - 1}, frame.layers, ++frameNumber);
        pool.push_back(nowMs() - start);
    }
    const double gpuMs = medianOf(gpu), poolMs = medianOf(pool);
    state.counters["gpu_ms"] = gpuMs;
    state.counters["pool_ms"] = poolMs;
    state.counters["ratio"] = poolMs > 0 ? gpuMs / poolMs : 0;
    state.SetLabel(renderer);
    stopWorkers();
}

// Median milliseconds of a memcpy of one 1280 x 720 picture.
double pictureMemcpyMs(const PixelBuffer& from, PixelBuffer& to)
{
    std::vector<double> wall;
    for (int run = 0; run < 15; ++run) {
        const double start = nowMs();
        std::memcpy(to.bytes, from.bytes, size_t(frameWidth) * frameHeight * 4);
        benchmark::ClobberMemory();
        wall.push_back(nowMs() - start);
    }
    return medianOf(wall);
}

void BM_GpuTransfer(benchmark::State& state)
{
    std::string renderer;
    if (!startGpu(state, renderer))
        return;
    const bool upload = state.range(0) == 0;
    PixelBuffer picture, copy;
    pixelBufferAllocate(picture, frameWidth, frameHeight);
    pixelBufferAllocate(copy, frameWidth, frameHeight);
    fillPicture(picture, noiseKind, 7);
    GpuPicture tiles;
    tiles.upload(picture);
    const uint8_t clear[4] = {0, 0, 0, 0};
    gpuTargetBegin(0, clear);
    tiles.draw(GpuQuad{}, nullptr);
    const double bound = pictureMemcpyMs(picture, copy);
    std::vector<double> wall;
    for (auto _ : state) {
        const double start = nowMs();
        const int r = upload ? tiles.upload(picture) : gpuTargetRead(copy.bytes, frameWidth, frameHeight, int64_t(frameWidth) * 4);
        if (r != 0)
            state.SkipWithError("transfer failed");
        wall.push_back(nowMs() - start);
    }
    const double ms = medianOf(wall);
    state.counters["ms"] = ms;
    state.counters["memcpy_ms"] = bound;
    state.counters["ratio"] = bound > 0 ? ms / bound : 0;
    state.SetLabel(renderer);
    pixelBufferFree(picture);
    pixelBufferFree(copy);
}

BENCHMARK(BM_GpuFrame)->Name("Gpu/frame")->Arg(spriteKind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuTransfer)->Name("Gpu/upload")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuTransfer)->Name("Gpu/readBack")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The tree frame: W0 holds OLD (a sprite the scene set hides), SCENE/ (an opaque
// background and a sprite), three sprites, a masked layer and a toned sprite.
struct TreeFrame {
    ObjectNode* w0 = nullptr;

    explicit TreeFrame(int kind)
    {
        compiledConfiguration.screenWidth = frameWidth;
        compiledConfiguration.screenHeight = frameHeight;
        layerRoot = createRootNode("");
        w0 = createChild(layerRoot, "W0", 2, objectGroup, 1);
        attachLayerRootRecords(layerRoot, w0);
        installLayerHooks();
        add("W0/OLD", 1, kind, 30, 1);
        ObjectNode* scene = createNode(layerRoot, "W0/SCENE", objectGroup, 2);
        scene->record = newLayerRecord();
        PixelBuffer set;
        pixelBufferAllocate(set, frameWidth, frameHeight);
        replaceLayerPicture(*layerOf(scene), set);
        add("W0/SCENE/BG", 1, noiseKind, 10, 0);
        add("W0/SCENE/S1", 2, kind, 11, 1);
        for (int i = 0; i < 3; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "W0/S%d", i + 2);
            add(name, 3 + i, kind, 12 + uint32_t(i), 1);
        }
        LayerRecord& mask = add("W0/WIPE", 6, noiseKind, 0, 0);
        mask.visible = 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                mask.pictures.source.row(y)[x] = uint32_t(x * 255 / (frameWidth - 1));
        LayerRecord& masked = add("W0/MASKED", 7, noiseKind, 20, 0);
        std::snprintf(masked.maskLayerName, sizeof masked.maskLayerName, "WIPE");
        masked.maskLevel = 128;
        masked.maskSoftness = 256;
        add("W0/TONED", 8, kind, 21, 1).colourTone = 0x60A0C0;
    }
    LayerRecord& add(const char* path, int64_t key, int pictureKind, uint32_t seed, int8_t alpha)
    {
        ObjectNode* n = createNode(layerRoot, path, objectLeaf, key);
        n->record = newLayerRecord();
        PixelBuffer b;
        pixelBufferAllocate(b, frameWidth, frameHeight);
        fillPicture(b, pictureKind, seed);
        replaceLayerPicture(*layerOf(n), b);
        layerOf(n)->hasAlpha = alpha;
        return *layerOf(n);
    }
    ~TreeFrame()
    {
        deleteLayerSubtree(w0);
        delete layerOf(layerRoot);
        deleteNode(layerRoot);
        layerRoot = nullptr;
    }
};

void BM_FrameTree(benchmark::State& state)
{
    setUpBlending();
    stopWorkers();
    const int count = startWorkers(defaultWorkerMaximum, 0);
    TreeFrame frame(int(state.range(0)));
    LayerRecord& w0 = *layerOf(frame.w0);
    const PixelRect whole = {0, 0, frameWidth - 1, frameHeight - 1};
    std::vector<double> wall, processor;
    composeStats = {};
    for (auto _ : state) {
        ++frameCount;
        markLayerWhole(w0);
        const double start = nowMs(), startCpu = cpuMs();
        if (composeLayerSet(frame.w0, true, whole) < 0)
            state.SkipWithError("compose failed");
        wall.push_back(nowMs() - start);
        processor.push_back(cpuMs() - startCpu);
    }
    state.counters["workers"] = count;
    state.counters["frame_ms"] = Frame::median(wall);
    state.counters["frame_cpu_ms"] = Frame::median(processor);
    state.counters["layers_blended"] = double(composeStats.layersBlended) / double(state.iterations());
    state.SetLabel(primitives.name);
    stopWorkers();
}
BENCHMARK(BM_FrameTree)->Name("Frame/tree")->Arg(spriteKind)->Arg(noiseKind)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
