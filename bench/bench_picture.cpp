// Picture decoding of one 1280 x 720 picture: each format through the engine's loader
// against the bare library call into a plain buffer, measured in the same run, and
// the .mcg methods against the PNG of the same picture.
//
// Counters: "vs_bare" on a loader benchmark is its processor time over the bare
// call's (goal: at most 1.10); "png_over_mcg" on an .mcg benchmark is how many times
// faster (wall time, its two halves on two threads) than the PNG loader it decodes
// the same picture (goal for the block method: at least 10).
#include <benchmark/benchmark.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "graphics/mcg_encoder.h"
#include "graphics/picture.h"
#include "platform/message_box.h"
#include "resource/block_compression.h"

namespace {

constexpr int W = 1280, H = 720;

// A picture shaped like a title's artwork: a banded gradient background, a flat-
// coloured figure with a soft alpha edge, transparent corners and a few textured
// tiles, so that every codec has the kind of work a title gives it.
std::vector<uint32_t> makePicture()
{
    std::vector<uint32_t> p(size_t(W) * H);
    std::mt19937 rng(42);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t r = uint32_t(40 + y / 4), g = uint32_t(90 + y / 6), b = uint32_t(200 - y / 8), a = 255;
            int dx = x - 640, dy = y - 400;
            int d = dx * dx / 64 + dy * dy / 36;  // 0 at the figure's centre
            if (d < 3600) {
                bool shade = (x / 96 + y / 80) % 3 == 0;
                r = shade ? 230 : 250;
                g = shade ? 170 : 200;
                b = shade ? 150 : 180;
            } else if (d < 4000) {
                a = uint32_t(255 - (d - 3600) * 200 / 400);
            }
            if (x + y < 160 || (W - x) + y < 160)
                a = 0;
            if ((x / 64 + 3 * (y / 64)) % 8 == 0) {
                uint32_t n = rng() & 15;
                r = (r + n) & 0xFF;
                g = (g + n) & 0xFF;
            }
            p[size_t(y) * W + size_t(x)] = b | g << 8 | r << 16 | a << 24;
        }
    return p;
}

struct Files {
    std::vector<uint8_t> png, jpeg, webp;
    std::map<int32_t, std::vector<uint8_t>> mcg;
};

std::vector<uint8_t> encodePng(const std::vector<uint32_t>& p)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = W;
    image.height = H;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, p.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, p.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::vector<uint8_t> encodeJpeg(const std::vector<uint32_t>& p)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = W;
    c.image_height = H;
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(p.data() + size_t(c.next_scanline) * W));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> encodeWebp(const std::vector<uint32_t>& p)
{
    uint8_t* data = nullptr;
    size_t n = WebPEncodeBGRA(reinterpret_cast<const uint8_t*>(p.data()), W, H, W * 4, 85, &data);
    std::vector<uint8_t> out(data, data + n);
    WebPFree(data);
    return out;
}

const Files& files()
{
    static const Files f = [] {
        messageBoxSetHeadless(true);
        blockCompressionBind(blockCompressionBuiltin());
        std::vector<uint32_t> p = makePicture();
        Files made{encodePng(p), encodeJpeg(p), encodeWebp(p), {}};
        PixelBuffer picture;
        pixelBufferAllocate(picture, W, H);
        std::memcpy(picture.bytes, p.data(), p.size() * 4);
        for (int32_t method : {mcgStored, mcgZlib, mcgBlock, mcgWebp}) {
            McgEncodeOptions options;
            options.method = method;
            uint8_t* data = nullptr;
            size_t size = 0;
            if (mcgEncode(picture, options, &data, &size) == 0)
                made.mcg[method] = std::vector<uint8_t>(data, data + size);
            std::free(data);
        }
        pixelBufferFree(picture);
        return made;
    }();
    return f;
}

// Wall-clock seconds (<chrono> cannot be built with the CP932 execution charset).
double wallSeconds()
{
    std::timespec t{};
    std::timespec_get(&t, TIME_UTC);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds per iteration of each finished benchmark, by name: wall time, and the
// process's processor time (steadier on a busy machine; it adds up all threads, so
// it is used only for single-threaded comparisons).
struct RunTimes {
    double wall = 0, cpu = 0;
};
std::map<std::string, RunTimes>& timesByName()
{
    static std::map<std::string, RunTimes> m;
    return m;
}

// Runs body for every iteration and records its mean times under name.
template <typename Body>
void timed(benchmark::State& state, const char* name, Body body)
{
    double wallStart = wallSeconds();
    std::clock_t cpuStart = std::clock();
    for (auto _ : state)
        body();
    double n = double(state.iterations());
    timesByName()[name] = RunTimes{(wallSeconds() - wallStart) / n, double(std::clock() - cpuStart) / CLOCKS_PER_SEC / n};
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

// counter = self / reference by processor time (loader against bare library call).
void overReference(benchmark::State& state, const char* reference, const char* self, const char* counter)
{
    auto& m = timesByName();
    if (m.count(reference) && m.count(self) && m[reference].cpu > 0)
        state.counters[counter] = m[self].cpu / m[reference].cpu;
}

// counter = reference / self by wall time (how many times faster self is).
void speedupOver(benchmark::State& state, const char* reference, const char* self, const char* counter)
{
    auto& m = timesByName();
    if (m.count(reference) && m.count(self) && m[self].wall > 0)
        state.counters[counter] = m[reference].wall / m[self].wall;
}

void loadThroughLoader(const std::vector<uint8_t>& bytes, uint8_t type)
{
    DecodedPicture out;
    if (pictureDecode(bytes.data(), bytes.size(), type, "bench", out) != 0)
        std::abort();
    benchmark::DoNotOptimize(out.pixels.bytes);
    decodedPictureFree(out);
}

// ---- bare library calls into a plain buffer ----

void BM_PngBare(benchmark::State& state)
{
    const std::vector<uint8_t>& png = files().png;
    timed(state, "png_bare", [&] {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_BGRA;
        auto* buffer = static_cast<uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image)));
        png_image_finish_read(&image, nullptr, buffer, 0, nullptr);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    });
}

void BM_PngLoader(benchmark::State& state)
{
    timed(state, "png_loader", [] { loadThroughLoader(files().png, fileTypePng); });
    overReference(state, "png_bare", "png_loader", "vs_bare");
}

void BM_JpegBare(benchmark::State& state)
{
    const std::vector<uint8_t>& jpeg = files().jpeg;
    timed(state, "jpeg_bare", [&] {
        jpeg_decompress_struct d{};
        jpeg_error_mgr errors{};
        d.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, jpeg.data(), jpeg.size());
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        size_t stride = size_t(d.output_width) * size_t(d.output_components);
        auto* buffer = static_cast<uint8_t*>(std::malloc(stride * d.output_height));
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = buffer + stride * d.output_scanline;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    });
}

void BM_JpegLoader(benchmark::State& state)
{
    timed(state, "jpeg_loader", [] { loadThroughLoader(files().jpeg, fileTypeJpeg); });
    overReference(state, "jpeg_bare", "jpeg_loader", "vs_bare");
}

void BM_WebpBare(benchmark::State& state)
{
    const std::vector<uint8_t>& webp = files().webp;
    timed(state, "webp_bare", [&] {
        int w = 0, h = 0;
        WebPGetInfo(webp.data(), webp.size(), &w, &h);
        size_t size = size_t(w) * 4 * size_t(h);
        auto* buffer = static_cast<uint8_t*>(std::malloc(size));
        WebPDecodeBGRAInto(webp.data(), webp.size(), buffer, size, w * 4);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    });
}

void BM_WebpLoader(benchmark::State& state)
{
    timed(state, "webp_loader", [] { loadThroughLoader(files().webp, fileTypeWebp); });
    overReference(state, "webp_bare", "webp_loader", "vs_bare");
}

void BM_Mcg(benchmark::State& state, int32_t method, const char* name)
{
    auto found = files().mcg.find(method);
    if (found == files().mcg.end()) {
        state.SkipWithError("method not available in this build");
        return;
    }
    timed(state, name, [&] { loadThroughLoader(found->second, fileTypeMcg); });
    speedupOver(state, "png_loader", name, "png_over_mcg");
    state.counters["file_bytes"] = double(found->second.size());
}

}  // namespace

BENCHMARK(BM_PngBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebpBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebpLoader)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Mcg, stored, mcgStored, "mcg_stored")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Mcg, zlib, mcgZlib, "mcg_zlib")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Mcg, block, mcgBlock, "mcg_block")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Mcg, webp, mcgWebp, "mcg_webp")->Unit(benchmark::kMillisecond)->UseRealTime();
