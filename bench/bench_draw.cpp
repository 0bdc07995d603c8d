// Drawing command benchmarks on a 1280 x 720 picture, one thread unless said, each
// against a reference measured in the same run; the ratio lines at the end give
// ours / reference with the goal beside it:
//   Scale/nearest, Scale/bilinear to 1920 x 1080 against pixman SRC with a scale
//       transform and the NEAREST / BILINEAR filter (goal 1.5);
//   Scale/parallelPool against Scale/parallelOne (job 41 on the pool and on one
//       worker; goal 0.7 with two or more cores);
//   Scale/lanczos to 960 x 540 against pixman's separable convolution with LANCZOS2
//       (goal 0.6); Scale/bicubic against the CUBIC kernel (goal 1);
//   Rotate/nearest, Rotate/bilinear at 30 degrees against pixman's rotated NEAREST /
//       BILINEAR (goal 1.2); Swirl against the rotated NEAREST (goal 1.5);
//   Blur/8 against pixman's CONVOLUTION with 17 x 1 then 1 x 17 kernels (goal 0.25),
//       and Blur/32 against Blur/2 (goal 1.3: running sums);
//   Fill against pixman_fill (goal 1.2); Brightness, Negative (goal 2) and Sepia (goal
//       3) against memcpy of the same bytes into a new buffer;
//   Paste of a sprite against pixman OVER on premultiplied copies (goal 2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "bench/ratio_report.h"
#include "graphics/blend_kernels.h"
#include "graphics/draw_operations.h"
#include "present/worker_pool.h"

#if __has_include(<pixman.h>)
#include <pixman.h>
// Set only when the pixman header is found; every pixman reference below is compiled under it, and
// without them printRatios reports those rows as not measured.
#define MOVANE_HAVE_PIXMAN 1
#endif

namespace {

// Size of the shared source picture and of the rotate, swirl, blur, fill and paste targets.
constexpr int W = 1280, H = 720;

// Owns one PixelBuffer for its lifetime. A non-zero seed paints an opaque ellipse with random
// colour, centred, with radii 0.3 of the width and 0.45 of the height, on a transparent surround.
// For 1280 x 720 the centre gets alpha 255, while corner (0, 0) has dx = -640 / 384 = -1.67, so
// dx² alone is 2.78 > 1 and its alpha is 0.
struct Picture {
    PixelBuffer b;
    Picture(int w, int h, uint32_t seed = 0)
    {
        pixelBufferAllocate(b, w, h);
        std::mt19937 rng(seed);
        // With seed 0 the loop never runs, so output pictures keep whatever pixelBufferAllocate
        // left in them.
        for (int y = 0; y < h && seed; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = (x - w / 2.0) / (w * 0.3), dy = (y - h / 2.0) / (h * 0.45);
                uint32_t a = dx * dx + dy * dy < 1.0 ? 255 : 0;
                b.row(y)[x] = a << 24 | (rng() & 0x00FFFFFF);
            }
    }
    ~Picture() { pixelBufferFree(b); }
};

// Built on first call and kept for the whole run, so no benchmark times its filling, and all of
// them read the same pixels.
const Picture& source()
{
    static const Picture* p = new Picture(W, H, 7);
    return *p;
}

void BM_Scale(benchmark::State& state)
{
    const auto method = ScaleMethod(state.range(0));
    const bool pool = state.range(1) != 0;
    // Lanczos and bicubic shrink to 960 x 540, the others enlarge to 1920 x 1080. These match the
    // sizes BM_PixmanScale picks per kind, so each ratio compares the same output size.
    const int tw = method == ScaleMethod::lanczos || method == ScaleMethod::bicubic ? 960 : 1920;
    const int th = tw == 960 ? 540 : 1080;
    Picture out(tw, th);
    // The pool is restarted per benchmark so the parallel and single-worker runs each get the
    // worker count asked for here: four or one.
    stopWorkers();
    startWorkers(pool ? 4 : 1, pool ? 0 : 1);
    for (auto _ : state) {
        // The source rectangle is the whole picture with each coordinate times 100: corner (1279,
        // 719) is passed as (127900, 71900).
        scaleRectangle(source().b, {0, 0, (W - 1) * 100, (H - 1) * 100}, out.b, method, true);
        benchmark::DoNotOptimize(out.b.bytes);
    }
    stopWorkers();
}
// Registered argument values are appended to the name, so with nearest as 0 this reports as
// Scale/nearest/0/0. printRatios looks results up by these full names, so changing an argument or
// the enum's values changes the key it must use.
BENCHMARK(BM_Scale)->Name("Scale/nearest")->Args({int(ScaleMethod::nearest), 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale)->Name("Scale/bilinear")->Args({int(ScaleMethod::bilinear), 0})->Unit(benchmark::kMillisecond);
// Real time, because the scaling runs on worker threads whose time the calling thread's CPU clock
// would miss. printRatios reads this pair by real time for the same reason.
BENCHMARK(BM_Scale)->Name("Scale/parallelOne")->Args({int(ScaleMethod::bilinearParallel), 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scale)->Name("Scale/parallelPool")->Args({int(ScaleMethod::bilinearParallel), 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scale)->Name("Scale/bicubic")->Args({int(ScaleMethod::bicubic), 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale)->Name("Scale/lanczos")->Args({int(ScaleMethod::lanczos), 0})->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state)
{
    Picture out(W, H);
    for (auto _ : state) {
        // Turns by 30 degrees; the argument is the filter selector as registered (1 and 3), while
        // the pixman references use 0 and 1 for the same two filters.
        rotatePicture(source().b, out.b, 30, int(state.range(0)));
        benchmark::DoNotOptimize(out.b.bytes);
    }
}
BENCHMARK(BM_Rotate)->Name("Rotate/nearest")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate)->Name("Rotate/bilinear")->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Swirl(benchmark::State& state)
{
    Picture out(W, H);
    for (auto _ : state) {
        filterSwirl(source().b, out.b, 1800);
        benchmark::DoNotOptimize(out.b.bytes);
    }
}
BENCHMARK(BM_Swirl)->Name("Swirl")->Unit(benchmark::kMillisecond);

void BM_Blur(benchmark::State& state)
{
    // The blur works in place, so each iteration blurs the result of the previous one.
    Picture p(W, H, 3);
    for (auto _ : state) {
        // Compared in printRatios against a 17-tap pixman kernel for Blur/8, that is 2 × 8 + 1
        // taps.
        filterBoxBlur(p.b, int32_t(state.range(0)), true, true, 0xF);
        benchmark::DoNotOptimize(p.b.bytes);
    }
}
BENCHMARK(BM_Blur)->Name("Blur")->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// Each iteration copies the rectangle and frees it, and Memcpy/4 does only that. The filter rows'
// ratios therefore include the same copy cost as their reference.
void BM_Pixel(benchmark::State& state)
{
    Picture p(W, H, 3);
    for (auto _ : state) {
        // The command's filters work on a new copy of the rectangle.
        PixelBuffer out;
        copyRectangle(p.b, {0, 0, W - 1, H - 1}, out);
        switch (state.range(0)) {
        case 0: filterBrightness(out, 90); break;
        case 1: filterNegative(out); break;
        case 2: filterSepia(out); break;
        case 3: fillPixels(out, 0x80FF8040u); break;
        default: break;  // the copy alone: the memcpy reference
        }
        benchmark::DoNotOptimize(out.bytes);
        pixelBufferFree(out);
    }
}
BENCHMARK(BM_Pixel)->Name("Brightness")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixel)->Name("Negative")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixel)->Name("Sepia")->Arg(2)->Unit(benchmark::kMillisecond);
// Argument 4 falls to the default case: copy and free with no filter.
BENCHMARK(BM_Pixel)->Name("Memcpy")->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Fill(benchmark::State& state)
{
    Picture p(W, H);
    for (auto _ : state) {
        fillPixels(p.b, 0x80FF8040u);
        benchmark::DoNotOptimize(p.b.bytes);
    }
}
BENCHMARK(BM_Fill)->Name("Fill")->Unit(benchmark::kMillisecond);

const Picture& sprite()
{
    static const Picture* p = new Picture(320, 480, 11);
    return *p;
}

void BM_Paste(benchmark::State& state)
{
    // The sprite is pasted over the same place each iteration, so after the first pass the
    // destination holds earlier results.
    Picture dest(W, H, 5);
    for (auto _ : state) {
        // At (400, 120) the 320 x 480 sprite lies wholly inside the picture: 400 + 320 = 720 ≤
        // 1280 and 120 + 480 = 600 ≤ 720. BM_PixmanOver uses the same place.
        pasteOver(sprite().b, dest.b, 400, 120, 256);
        benchmark::DoNotOptimize(dest.b.bytes);
    }
}
BENCHMARK(BM_Paste)->Name("Paste")->Unit(benchmark::kMillisecond);

#ifdef MOVANE_HAVE_PIXMAN
// pixman draws straight into the buffer's own memory without a copy; the stride assumes rows lie
// width × 4 bytes apart.
pixman_image_t* imageOf(PixelBuffer& b) { return pixman_image_create_bits(PIXMAN_a8r8g8b8, b.width, b.height, reinterpret_cast<uint32_t*>(b.bytes), b.width * 4); }

void BM_PixmanScale(benchmark::State& state)
{
    const int kind = int(state.range(0));  // 0 nearest, 1 bilinear, 2 lanczos2, 3 cubic
    const int tw = kind >= 2 ? 960 : 1920, th = kind >= 2 ? 540 : 1080;
    Picture in(W, H, 7), out(tw, th);
    pixman_image_t* s = imageOf(in.b);
    pixman_image_t* d = imageOf(out.b);
    pixman_transform_t t;
    // pixman's transform maps destination to source, so the factor is source over destination:
    // 1280 / 1920 = 0.667 when enlarging, and 1280 / 960 = 1.333 when shrinking.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(W) / tw), pixman_double_to_fixed(double(H) / th));
    pixman_image_set_transform(s, &t);
    if (kind < 2) {
        pixman_image_set_filter(s, kind ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    } else {
        int n = 0;
        pixman_kernel_t k = kind == 2 ? PIXMAN_KERNEL_LANCZOS2 : PIXMAN_KERNEL_CUBIC;
        // Builds the separable filter for this scale with 4 subsample bits per axis.
        // pixman_image_set_filter copies the parameters, so they are freed right after.
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &n, pixman_double_to_fixed(double(W) / tw), pixman_double_to_fixed(double(H) / th), PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, k, k, 4, 4);
        pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
        std::free(params);
    }
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, tw, th);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanScale)->Name("Pixman/scaleNearest")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanScale)->Name("Pixman/scaleBilinear")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanScale)->Name("Pixman/scaleLanczos2")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanScale)->Name("Pixman/scaleCubic")->Arg(3)->Unit(benchmark::kMillisecond);

void BM_PixmanRotate(benchmark::State& state)
{
    Picture in(W, H, 7), out(W, H);
    pixman_image_t* s = imageOf(in.b);
    pixman_image_t* d = imageOf(out.b);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    // Rotation about the picture centre: move the centre to the origin, rotate by 0.5235987756 rad
    // (π / 6, the same 30 degrees as BM_Rotate), then move back.
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(-W / 2), pixman_int_to_fixed(-H / 2));
    pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(0.5235987756)), pixman_double_to_fixed(std::sin(0.5235987756)));
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(W / 2), pixman_int_to_fixed(H / 2));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, state.range(0) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanRotate)->Name("Pixman/rotateNearest")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanRotate)->Name("Pixman/rotateBilinear")->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PixmanBlur(benchmark::State& state)
{
    Picture in(W, H, 3), mid(W, H), out(W, H);
    // pixman convolution parameters are width, height, then the weights. The row kernel is 17 x 1
    // and the column kernel 1 x 17, each weight 1/17, so the two passes make a 17 x 17 box.
    pixman_fixed_t rowKernel[2 + 17], columnKernel[2 + 17];
    rowKernel[0] = columnKernel[1] = pixman_int_to_fixed(17);
    rowKernel[1] = columnKernel[0] = pixman_int_to_fixed(1);
    for (int i = 0; i < 17; ++i)
        rowKernel[2 + i] = columnKernel[2 + i] = pixman_double_to_fixed(1.0 / 17);
    pixman_image_t* s = imageOf(in.b);
    pixman_image_t* m = imageOf(mid.b);
    pixman_image_t* d = imageOf(out.b);
    pixman_image_set_filter(s, PIXMAN_FILTER_CONVOLUTION, rowKernel, 2 + 17);
    pixman_image_set_filter(m, PIXMAN_FILTER_CONVOLUTION, columnKernel, 2 + 17);
    // Horizontal pass into mid, then vertical pass from mid into out; both passes are timed.
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, m, 0, 0, 0, 0, 0, 0, W, H);
        pixman_image_composite32(PIXMAN_OP_SRC, m, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
    }
    pixman_image_unref(s);
    pixman_image_unref(m);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanBlur)->Name("Pixman/blur17")->Unit(benchmark::kMillisecond);

void BM_PixmanFill(benchmark::State& state)
{
    Picture p(W, H);
    for (auto _ : state) {
        // pixman_fill takes the stride in 32-bit words, hence W, with 32 bits per pixel.
        pixman_fill(reinterpret_cast<uint32_t*>(p.b.bytes), W, 32, 0, 0, W, H, 0x80FF8040u);
        benchmark::DoNotOptimize(p.b.bytes);
    }
}
BENCHMARK(BM_PixmanFill)->Name("Pixman/fill")->Unit(benchmark::kMillisecond);

void BM_PixmanOver(benchmark::State& state)
{
    Picture dest(W, H, 5), spr(320, 480, 11);
    // Premultiplies the sprite so pixman's OVER blends what pasteOver blends from straight alpha.
    // For example, alpha 128 with channel 200 gives 200 × 128 / 255 = 100.
    for (int y = 0; y < spr.b.height; ++y)  // premultiplied copies
        for (int x = 0; x < spr.b.width; ++x) {
            uint32_t v = spr.b.row(y)[x], a = v >> 24;
            auto c = [&](int s) { return ((v >> s & 0xFF) * a / 255) << s; };
            spr.b.row(y)[x] = a << 24 | c(16) | c(8) | c(0);
        }
    pixman_image_t* s = imageOf(spr.b);
    pixman_image_t* d = imageOf(dest.b);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 400, 120, 320, 480);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_PixmanOver)->Name("Pixman/over")->Unit(benchmark::kMillisecond);
#endif

void printRatios(const BenchTimes& t)
{
    struct Row {
        const char* ours;
        const char* reference;
        double goal;
        bool real;
    } rows[] = {
        {"Scale/nearest/0/0", "Pixman/scaleNearest/0", 1.5, false},
        {"Scale/bilinear/1/0", "Pixman/scaleBilinear/1", 1.5, false},
        {"Scale/parallelPool/3/1", "Scale/parallelOne/3/0", 0.7, true},
        {"Scale/lanczos/4/0", "Pixman/scaleLanczos2/2", 0.6, false},
        {"Scale/bicubic/2/0", "Pixman/scaleCubic/3", 1.0, false},
        {"Rotate/nearest/1", "Pixman/rotateNearest/0", 1.2, false},
        {"Rotate/bilinear/3", "Pixman/rotateBilinear/1", 1.2, false},
        {"Swirl", "Pixman/rotateNearest/0", 1.5, false},
        {"Blur/8", "Pixman/blur17", 0.25, false},
        {"Blur/32", "Blur/2", 1.3, false},
        {"Fill", "Pixman/fill", 1.2, false},
        {"Brightness/0", "Memcpy/4", 2.0, false},
        {"Negative/1", "Memcpy/4", 2.0, false},
        {"Sepia/2", "Memcpy/4", 3.0, false},
        {"Paste", "Pixman/over", 2.0, false},
    };
    for (const Row& r : rows) {
        // Only rows marked real compare wall-clock times; the rest compare CPU times.
        double ours = r.real ? t.realOf(r.ours) : t.cpuOf(r.ours);
        double reference = r.real ? t.realOf(r.reference) : t.cpuOf(r.reference);
        // A time of zero or less is printed as not measured instead of being divided.
        if (ours <= 0 || reference <= 0) {
            std::printf("ratio: %s / %s: not measured\n", r.ours, r.reference);
            continue;
        }
        // Lower is better. For example, ours 6 ms against 4 ms is 1.50, which meets a goal of 1.5
        // because the test is ≤.
        double ratio = ours / reference;
        std::printf("ratio: %s / %s = %.2f (goal <= %.2f) %s\n", r.ours, r.reference, ratio, r.goal, ratio <= r.goal ? "met" : "NOT MET");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    chooseBlendKernels();  // the primitive set the engine selects at start-up
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
