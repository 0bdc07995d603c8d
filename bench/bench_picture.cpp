// Picture decoding of one 1280 x 720 picture: each format through the engine's loader
// against the bare library call into a plain buffer, measured in the same run, and
// the .mcg methods against the PNG of the same picture.
//
// Counters: "vs_bare" on a loader benchmark is its time over the bare call's (goal:
// at most 1.10); "png_over_mcg" on an .mcg benchmark is how many times faster than
// the PNG loader it decodes (goal for the block method: at least 10).
#include <benchmark/benchmark.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A picture with smooth shapes, gradients, some noise and a soft alpha edge, so
// that every codec has realistic work to do.
std::vector<uint32_t> makePicture()
{
    std::vector<uint32_t> p(size_t(W) * H);
    std::mt19937 rng(42);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int dx = x - 640, dy = y - 360;
            int d = dx * dx / 64 + dy * dy / 36;
            uint32_t r = uint32_t((x * 255 / W + (d & 0x3F)) & 0xFF);
            uint32_t g = uint32_t((y * 255 / H + ((x / 40 + y / 40) & 1) * 60) & 0xFF);
            uint32_t b = uint32_t((128 + (d >> 4) + (rng() & 7)) & 0xFF);
            uint32_t a = d < 4000 ? 255 : d < 4600 ? uint32_t(255 - (d - 4000) * 255 / 600) : 0;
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

// Seconds per iteration of each finished benchmark, by name.
std::map<std::string, double>& secondsPerRun()
{
    static std::map<std::string, double> m;
    return m;
}

// Runs body for every iteration and records its mean time under name.
template <typename Body>
void timed(benchmark::State& state, const char* name, Body body)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double each = seconds / double(state.iterations());
    secondsPerRun()[name] = each;
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

void compareWith(benchmark::State& state, const char* reference, const char* self, const char* counter, bool invert)
{
    auto& m = secondsPerRun();
    if (m.count(reference) && m.count(self) && m[self] > 0 && m[reference] > 0)
        state.counters[counter] = invert ? m[reference] / m[self] : m[self] / m[reference];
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
    compareWith(state, "png_bare", "png_loader", "vs_bare", false);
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
    compareWith(state, "jpeg_bare", "jpeg_loader", "vs_bare", false);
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
    compareWith(state, "webp_bare", "webp_loader", "vs_bare", false);
}

void BM_Mcg(benchmark::State& state, int32_t method, const char* name)
{
    auto found = files().mcg.find(method);
    if (found == files().mcg.end()) {
        state.SkipWithError("method not available in this build");
        return;
    }
    timed(state, name, [&] { loadThroughLoader(found->second, fileTypeMcg); });
    compareWith(state, "png_loader", name, "png_over_mcg", true);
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
