// Movies and frame packs, each against the bare library doing the same work, measured
// in the same run:
//   - the YUV rows, 1280 x 720 4:2:0 to BGRA, against libswscale's sws_scale to BGRA
//     (goal: at most 1.25 times its time);
//   - a movie step (decode, convert, copy into a layer picture) against libtheora
//     decoding the same packets (goal: at most 1.3);
//   - a frame-pack show (descramble, decode both parts into the layer) against
//     libjpeg-turbo decoding the two plain parts (goal: at most 1.15).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if MOVANE_HAVE_SWSCALE
extern "C" {
#include <libswscale/swscale.h>
}
#endif

#include "bench/ratio_report.h"
#include "engine/pixel_buffer.h"
#include "formats/bytes.h"
#include "graphics/layer_record.h"
#include "media/frame_pack.h"
#include "media/ogg_packets.h"
#include "media/theora_decoder.h"
#include "media/yuv_to_bgra.h"
#include "platform/message_box.h"
#include "tools/frame_pack_writer.h"
#include "tools/movie_encoder.h"

namespace {

// The frames are 1280 x 720, and the encoded movie has 24 frames.
constexpr int W = 1280, H = 720, movieFrames = 24;

// Pixels are opaque, with the top byte set to FF. Red moves by 8 per frame, so frames differ from
// one another. For example, (1, 0, 1) gives r=9, g=0, b=2, which is 0xFF090002.
uint32_t scenePixel(int x, int y, int f)
{
    int r = (x + f * 8) & 0xFF, g = (y * 2 + x / 5) & 0xFF, b = ((x ^ y) + f) & 0xFF;
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

struct Planes {
    std::vector<uint8_t> y, cb, cr;
    // For 4:2:0 each chroma plane is 640 x 360 = 230400 bytes. cr copies cb's size, which works
    // because cb is declared, and so initialised, before cr.
    Planes() : y(size_t(W) * H), cb(size_t(W / 2) * (H / 2)), cr(cb.size())
    {
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i)
                y[size_t(j) * W + size_t(i)] = uint8_t(16 + (i * 3 + j) % 220);
        for (size_t i = 0; i < cb.size(); ++i) {
            cb[i] = uint8_t(16 + (i * 7) % 224);
            cr[i] = uint8_t(16 + (i * 11) % 224);
        }
    }
};

const Planes& planes()
{
    static Planes p;
    return p;
}

void BM_YuvRows(benchmark::State& state)
{
    // The kernel is selected before yuvRowKernel is used. The label then reports yuvKernelName,
    // the choice made here.
    yuvSelectKernel();
    const Planes& p = planes();
    std::vector<uint32_t> out(size_t(W) * H);
    for (auto _ : state) {
        for (int j = 0; j < H; ++j) {
            // Output row j takes chroma row j/2, so each pair of luma rows shares one chroma row.
            YuvRow row{p.y.data() + size_t(j) * W, p.cb.data() + size_t(j / 2) * (W / 2), p.cr.data() + size_t(j / 2) * (W / 2), 1,
                       0, W};
            yuvRowKernel(row, out.data() + size_t(j) * W);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(yuvKernelName);
}
BENCHMARK(BM_YuvRows)->Unit(benchmark::kMillisecond);

#if MOVANE_HAVE_SWSCALE
void BM_SwsScale(benchmark::State& state)
{
    const Planes& p = planes();
    std::vector<uint32_t> out(size_t(W) * H);
    // The context is created once outside the loop, with no size change and point sampling, so the
    // loop times only the conversion.
    SwsContext* sws = sws_getContext(W, H, AV_PIX_FMT_YUV420P, W, H, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* src[3] = {p.y.data(), p.cb.data(), p.cr.data()};
    // The strides are W for luma, W/2 for each chroma plane, and W*4 bytes for the BGRA output.
    const int srcStride[3] = {W, W / 2, W / 2};
    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int dstStride[1] = {W * 4};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, H, dst, dstStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(sws);
}
BENCHMARK(BM_SwsScale)->Unit(benchmark::kMillisecond);
#endif

const std::vector<uint8_t>& movie()
{
    static std::vector<uint8_t> bytes = [] {
        // The 24 source frames take 24 * 921600 four-byte pixels, about 88 MB, built once before
        // encoding. If encoding fails, the error is printed and the bytes in out are returned.
        std::vector<std::vector<uint32_t>> frames(movieFrames, std::vector<uint32_t>(size_t(W) * H));
        for (int f = 0; f < movieFrames; ++f)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    frames[size_t(f)][size_t(y) * W + size_t(x)] = scenePixel(x, y, f);
        MovieEncodeOptions o;
        o.width = W;
        o.height = H;
        o.quality = 40;
        std::vector<uint8_t> out;
        std::string error;
        if (encodeMovie(o, frames, nullptr, out, error) != 0)
            std::fprintf(stderr, "bench_movie: %s\n", error.c_str());
        return out;
    }();
    return bytes;
}

// The context passed through MovieFrameSink: frame receives the decoded rows, and layer is where
// each frame is copied afterwards.
struct StepTarget {
    std::vector<uint32_t> frame;
    PixelBuffer layer;
};

int stepSize(void* c, int32_t w, int32_t h)
{
    // The size callback resets frame to w*h zero pixels.
    static_cast<StepTarget*>(c)->frame.assign(size_t(w) * size_t(h), 0);
    return 0;
}
// Rows are addressed with stride W, the movie's width.
uint32_t* stepRow(void* c, int32_t y) { return static_cast<StepTarget*>(c)->frame.data() + size_t(y) * W; }

// Decode + convert + copy, as the frame step does, over every frame of the movie.
void BM_MovieStep(benchmark::State& state)
{
    yuvSelectKernel();
    const std::vector<uint8_t>& bytes = movie();
    StepTarget target;
    // The layer is allocated once and reused by every iteration.
    pixelBufferAllocate(target.layer, W, H);
    int64_t frames = 0;
    for (auto _ : state) {
        TheoraVideo* v = theoraVideoCreate();
        theoraVideoLoad(v, bytes.data(), bytes.size(), MovieFrameSink{&target, stepSize, stepRow});
        for (int64_t k = 0; k < theoraVideoTotalFrames(v); ++k) {
            // A frame is copied into the layer only when decoding returns 1. Every frame is
            // counted either way.
            if (theoraVideoDecodeFrame(v, k) == 1)
                for (int y = 0; y < H; ++y)
                    std::memcpy(target.layer.row(y), target.frame.data() + size_t(y) * W, size_t(W) * 4);
            ++frames;
        }
        theoraVideoFree(v);
    }
    pixelBufferFree(target.layer);
    // The counter is the total number of frames over all iterations.
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_MovieStep)->Unit(benchmark::kMillisecond);

// libtheora alone: the same headers and packets, read out of the Ogg file beforehand.
void BM_TheoraBare(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = movie();
    // The packets are extracted from the Ogg file before timing, so the loop measures only
    // libtheora.
    int serial = int(oggFindStream(bytes.data(), bytes.size(), OggCodec::theora));
    std::vector<std::vector<uint8_t>> packets;
    OggPacketReader reader;
    oggReaderOpen(reader, bytes.data(), bytes.size(), serial);
    for (ogg_packet p; oggReaderNext(reader, p) == 1;)
        packets.emplace_back(p.packet, p.packet + p.bytes);
    oggReaderClose(reader);
    for (auto _ : state) {
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        th_dec_ctx* dec = nullptr;
        for (size_t i = 0; i < packets.size(); ++i) {
            ogg_packet p{};
            p.packet = packets[i].data();
            p.bytes = long(packets[i].size());
            // Only the first packet is marked as the beginning of the stream.
            p.b_o_s = i == 0;
            // Theora streams start with three header packets. The decoder can be allocated only
            // after the third one is read.
            if (i < 3) {
                th_decode_headerin(&info, &comment, &setup, &p);
                if (i == 2)
                    dec = th_decode_alloc(&info, setup);
                continue;
            }
            th_decode_packetin(dec, &p, nullptr);
            th_ycbcr_buffer ycbcr;
            // Taking the picture each time makes every data packet end in a decoded frame, as in
            // the movie step.
            th_decode_ycbcr_out(dec, ycbcr);
            benchmark::DoNotOptimize(ycbcr[0].data);
        }
        th_decode_free(dec);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }
}
BENCHMARK(BM_TheoraBare)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> packBytes(const FramePackKey& key)
{
    FramePackPicture picture;
    picture.width = W;
    picture.height = H;
    picture.pixels.resize(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            picture.pixels[size_t(y) * W + size_t(x)] = (scenePixel(x, y, 0) & 0xFFFFFF) | uint32_t((x + y) & 0xFF) << 24;
    FramePackWriteOptions o;
    o.alpha = true;
    o.key = key;
    std::vector<uint8_t> out;
    std::string error;
    writeFramePack({picture}, o, out, error);
    return out;
}

void BM_FramePackShow(benchmark::State& state)
{
    messageBoxSetHeadless(true);
    std::vector<uint8_t> bytes = packBytes(framePackKey);
    FramePackHeader header;
    framePackCheck(bytes.data(), bytes.size(), header);
    // framePackCreate is given a malloc'd copy of the bytes rather than the vector's storage.
    // framePackFree is called on the pack at the end.
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(copy, bytes.data(), bytes.size());
    FramePack* pack = framePackCreate(copy, uint32_t(bytes.size()), header);
    LayerRecord* layer = newLayerRecord();
    for (auto _ : state)
        framePackShow(*pack, *layer, 0);
    // Teardown frees the layer's pictures, then the layer, then the pack.
    freeLayerPictures(*layer);
    delete layer;
    framePackFree(pack);
}
BENCHMARK(BM_FramePackShow)->Unit(benchmark::kMillisecond);

// Decodes one JPEG into out, one scanline at a time, writing scanline n at out + n*stride.
void decodeBare(const uint8_t* data, size_t size, J_COLOR_SPACE space, uint8_t* out, size_t stride)
{
    jpeg_decompress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));
    jpeg_read_header(&c, TRUE);
    // The output colour space has to be set after the header is read and before decompression
    // starts.
    c.out_color_space = space;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = out + size_t(c.output_scanline) * stride;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
}

// libjpeg-turbo alone on the same two parts, unscrambled, into plain buffers.
void BM_FramePackBareJpeg(benchmark::State& state)
{
    FramePackKey zero{};
    std::vector<uint8_t> bytes = packBytes(zero);
    // As used below, the colour part starts at offset and is colour bytes long. The alpha part
    // follows right after it and is alpha bytes long.
    uint32_t offset = readLe32(bytes.data() + 32), colour = readLe32(bytes.data() + 36),
             alpha = readLe32(bytes.data() + 40);
    std::vector<uint8_t> picture(size_t(W) * H * 4), mask(size_t(W) * H);
    for (auto _ : state) {
        // The colour part is decoded to BGRA with a 4-byte-per-pixel stride, and the alpha part to
        // grayscale with one byte per pixel.
        decodeBare(bytes.data() + offset, colour, JCS_EXT_BGRA, picture.data(), size_t(W) * 4);
        decodeBare(bytes.data() + offset + colour, alpha, JCS_GRAYSCALE, mask.data(), W);
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_FramePackBareJpeg)->Unit(benchmark::kMillisecond);

void printRatios(const BenchTimes& t)
{
    // BM_SwsScale is registered only when MOVANE_HAVE_SWSCALE is set. Each ratio is printed only
    // when its reference CPU time is above zero.
    double rows = t.cpuOf("BM_YuvRows"), sws = t.cpuOf("BM_SwsScale");
    double step = t.cpuOf("BM_MovieStep"), bare = t.cpuOf("BM_TheoraBare");
    double show = t.cpuOf("BM_FramePackShow"), jpeg = t.cpuOf("BM_FramePackBareJpeg");
    if (sws > 0)
        std::printf("ratio: YUV rows/sws_scale             = %.2f (goal <= 1.25)\n", rows / sws);
    if (bare > 0)
        std::printf("ratio: movie step/bare libtheora      = %.2f (goal <= 1.3)\n", step / bare);
    if (jpeg > 0)
        std::printf("ratio: frame-pack show/bare libjpeg   = %.2f (goal <= 1.15)\n", show / jpeg);
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithRatios(argc, argv, printRatios); }
