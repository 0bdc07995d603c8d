// Scaling of a rectangle given in hundredths of a pixel. Nearest and bilinear go
// through the presenter's scalers (the rectangle is cut out first, whole pixels);
// the parallel bilinear (job 41), bicubic and Lanczos scalers are here and share one
// mapping: target index i takes the position left + i x (right - left) / (size - 1)
// hundredths, so the rectangle's first and last pixels land on the target's first
// and last, and a picture scaled to its own size comes back unchanged. A position
// outside the picture reads as transparent black; the further taps of a kernel are
// held inside the picture.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/draw_operations.h"
#include "present/scalers.h"
#include "present/worker_pool.h"

namespace {

// One axis: for every target index, the source index and the 8-bit fraction, and
// whether the position lies in the picture.
struct Axis {
    std::vector<int32_t> index;
    std::vector<uint8_t> fraction;
    std::vector<uint8_t> inside;
    std::vector<double> position;  // in source pixels (Lanczos)
};

void buildAxis(Axis& axis, int64_t first, int64_t last, int32_t targetSize, int32_t sourceSize)
{
    axis.index.resize(size_t(targetSize));
    axis.fraction.resize(size_t(targetSize));
    axis.inside.resize(size_t(targetSize));
    axis.position.resize(size_t(targetSize));
    // Script values far beyond any picture are held where the arithmetic cannot
    // overflow; every position there lies outside the picture either way.
    const int64_t limit = int64_t(1) << 40;
    first = std::clamp(first, -limit, limit);
    last = std::clamp(last, -limit, limit);
    int64_t span = last - first;
    int64_t steps = targetSize > 1 ? targetSize - 1 : 1;
    for (int32_t i = 0; i < targetSize; ++i) {
        int64_t p = first + (span / steps) * i + (span % steps) * i / steps;  // no overflow
        int64_t whole = p >= 0 ? p / 100 : -((-p + 99) / 100);
        int64_t rest = p - whole * 100;
        axis.index[size_t(i)] = int32_t(std::clamp<int64_t>(whole, -1, sourceSize));
        axis.fraction[size_t(i)] = uint8_t(rest * 256 / 100);
        axis.inside[size_t(i)] = whole >= 0 && whole < sourceSize;
        axis.position[size_t(i)] = double(p) / 100.0;
    }
}

inline int32_t held(int32_t i, int32_t size) { return std::clamp(i, 0, size - 1); }

// ---- bilinear with 8-bit positions (job 41) ----
struct BilinearJob {
    const PixelBuffer* source;
    PixelBuffer* target;
    const Axis* columns;
    const Axis* rows;
};

inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t inv = 256 - w;
    uint32_t rb = (((a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * inv + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
}

void bilinearRows(const BilinearJob& job, int32_t firstRow, int32_t endRow)
{
    const PixelBuffer& s = *job.source;
    PixelBuffer& t = *job.target;
    for (int32_t y = firstRow; y < endRow; ++y) {
        uint32_t* out = t.row(y);
        if (!job.rows->inside[size_t(y)]) {
            std::fill(out, out + t.width, 0u);
            continue;
        }
        int32_t sy = job.rows->index[size_t(y)];
        const uint32_t* upper = s.row(sy);
        const uint32_t* lower = s.row(held(sy + 1, s.height));
        uint32_t fy = job.rows->fraction[size_t(y)];
        for (int32_t x = 0; x < t.width; ++x) {
            if (!job.columns->inside[size_t(x)]) {
                out[x] = 0;
                continue;
            }
            int32_t sx = job.columns->index[size_t(x)], nx = held(sx + 1, s.width);
            uint32_t fx = job.columns->fraction[size_t(x)];
            out[x] = lerp(lerp(upper[sx], upper[nx], fx), lerp(lower[sx], lower[nx], fx), fy);
        }
    }
}

void bilinearJobRunner(const JobRecord& r) { bilinearRows(*static_cast<const BilinearJob*>(r.arguments), r.firstRow, r.endRow); }

// ---- separable kernels (bicubic, Lanczos) ----
// Four taps per target index: source indices (held in the picture) and weights that
// the pass divides by their sum.
struct Taps {
    std::vector<int32_t> index;   // 4 per target index
    std::vector<int32_t> weight;  // 4 per target index
};

// w(x) = 1 - 2x^2 + x^3 (x <= 1), 4 - 8x + 5x^2 - x^3 (1 < x < 2), at 1/256 steps x 256.
const int32_t* bicubicTable()
{
    static int32_t table[513];
    static bool built = false;
    if (!built) {
        for (int i = 0; i <= 512; ++i) {
            double x = i / 256.0;
            double w = x <= 1 ? 1 - 2 * x * x + x * x * x : x < 2 ? 4 - 8 * x + 5 * x * x - x * x * x : 0;
            table[i] = int32_t(std::lround(w * 256));
        }
        built = true;
    }
    return table;
}

void bicubicTaps(const Axis& axis, int32_t sourceSize, Taps& taps)
{
    const int32_t* table = bicubicTable();
    size_t n = axis.index.size();
    taps.index.resize(n * 4);
    taps.weight.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        int32_t base = axis.index[i], f = axis.fraction[i];
        const int32_t distance[4] = {256 + f, f, 256 - f, 512 - f};
        for (int k = 0; k < 4; ++k) {
            taps.index[i * 4 + size_t(k)] = held(base - 1 + k, sourceSize);
            taps.weight[i * 4 + size_t(k)] = table[distance[k]];
        }
    }
}

double sinc(double x)
{
    if (x == 0)
        return 1;
    double px = 3.14159265358979323846 * x;
    return std::sin(px) / px;
}

// Mirrors an index at the picture's edges (-1 reads 1, size reads size - 2).
int32_t mirrored(int32_t i, int32_t size)
{
    if (size == 1)
        return 0;
    if (i < 0)
        i = -i;
    if (i >= size)
        i = 2 * (size - 1) - i;
    return std::clamp(i, 0, size - 1);
}

void lanczosTaps(const Axis& axis, int32_t sourceSize, Taps& taps)
{
    size_t n = axis.index.size();
    taps.index.resize(n * 4);
    taps.weight.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        int32_t base = axis.index[i];
        double p = axis.position[i];
        for (int k = 0; k < 4; ++k) {
            int32_t j = base - 1 + k;
            double d = std::fabs(p - j);
            double w = d < 2 ? sinc(d) * sinc(d / 2) : 0;
            taps.index[i * 4 + size_t(k)] = mirrored(j, sourceSize);
            taps.weight[i * 4 + size_t(k)] = int32_t(std::lround(w * 65536));
        }
    }
}

inline uint8_t weighted(const int32_t* w, const uint8_t* const sample[4], int byte)
{
    int64_t sum = 0, total = 0;
    for (int k = 0; k < 4; ++k) {
        sum += int64_t(w[k]) * sample[k][byte];
        total += w[k];
    }
    if (total <= 0)
        return 0;
    // Rounded to nearest (half away from zero), then held in a byte.
    int64_t v = sum >= 0 ? (sum + total / 2) / total : -((-sum + total / 2) / total);
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Rows first: every source row into a picture of the target width, then columns.
int separableScale(const PixelBuffer& s, PixelBuffer& t, const Axis& columns, const Axis& rows, const Taps& columnTaps,
                   const Taps& rowTaps)
{
    PixelBuffer middle;
    if (pixelBufferAllocate(middle, t.width, s.height) != 0)
        return -1;
    for (int32_t y = 0; y < s.height; ++y) {
        const uint8_t* in = s.bytes + size_t(y) * size_t(s.width) * 4;
        uint8_t* out = middle.bytes + size_t(y) * size_t(t.width) * 4;
        for (int32_t x = 0; x < t.width; ++x) {
            if (!columns.inside[size_t(x)])
                continue;  // stays 0
            const int32_t* idx = &columnTaps.index[size_t(x) * 4];
            const uint8_t* sample[4] = {in + size_t(idx[0]) * 4, in + size_t(idx[1]) * 4, in + size_t(idx[2]) * 4, in + size_t(idx[3]) * 4};
            for (int b = 0; b < 4; ++b)
                out[size_t(x) * 4 + size_t(b)] = weighted(&columnTaps.weight[size_t(x) * 4], sample, b);
        }
    }
    const size_t rowBytes = size_t(t.width) * 4;
    for (int32_t y = 0; y < t.height; ++y) {
        uint8_t* out = t.bytes + size_t(y) * rowBytes;
        if (!rows.inside[size_t(y)]) {
            std::fill(out, out + rowBytes, uint8_t(0));
            continue;
        }
        const int32_t* idx = &rowTaps.index[size_t(y) * 4];
        for (int32_t x = 0; x < t.width; ++x) {
            const uint8_t* sample[4];
            for (int k = 0; k < 4; ++k)
                sample[k] = middle.bytes + size_t(idx[k]) * rowBytes + size_t(x) * 4;
            for (int b = 0; b < 4; ++b)
                out[size_t(x) * 4 + size_t(b)] = weighted(&rowTaps.weight[size_t(y) * 4], sample, b);
        }
    }
    pixelBufferFree(middle);
    return 0;
}

// The whole pixels the rectangle touches, cut out of src (outside: 0), for the
// presenter's scalers.
PixelRect wholePixels(const PixelRect& fine)
{
    auto floorDiv = [](int64_t v) { return v / 100 - (v % 100 < 0 ? 1 : 0); };  // no negation: any value is safe
    return {floorDiv(fine.left), floorDiv(fine.top), floorDiv(fine.right), floorDiv(fine.bottom)};
}

bool jobsRegistered = false;

}  // namespace

void registerDrawingJobs()
{
    setJobRunner(jobDrawing, bilinearJobRunner);
    jobsRegistered = true;
}

int scaleRectangle(const PixelBuffer& src, const PixelRect& fine, PixelBuffer& out, ScaleMethod method, bool workers)
{
    if (!src.bytes || !out.bytes)
        return 0;
    if (method == ScaleMethod::nearest || method == ScaleMethod::bilinear) {
        // The whole picture needs no cut-out copy: the scalers read it where it is.
        PixelRect whole = wholePixels(fine);
        bool everything = whole.left == 0 && whole.top == 0 && whole.right == src.width - 1 && whole.bottom == src.height - 1;
        PixelBuffer cut;
        if (!everything && copyRectangle(src, whole, cut) != 0)
            return -1;
        const PixelBuffer& from = everything ? src : cut;
        if (method == ScaleMethod::nearest)
            scaleNearest(from, out, 1);
        else
            scaleBilinear(from, out, false, 1);
        pixelBufferFree(cut);
        return 0;
    }
    Axis columns, rows;
    buildAxis(columns, fine.left, fine.right, out.width, src.width);
    buildAxis(rows, fine.top, fine.bottom, out.height, src.height);
    if (method == ScaleMethod::bilinearParallel) {
        BilinearJob job{&src, &out, &columns, &rows};
        if (workers) {
            if (!jobsRegistered)
                registerDrawingJobs();
            dispatchJob(jobDrawing, &job, out.height);
        } else {
            bilinearRows(job, 0, out.height);
        }
        return 0;
    }
    Taps columnTaps, rowTaps;
    if (method == ScaleMethod::bicubic) {
        bicubicTaps(columns, src.width, columnTaps);
        bicubicTaps(rows, src.height, rowTaps);
    } else {
        lanczosTaps(columns, src.width, columnTaps);
        lanczosTaps(rows, src.height, rowTaps);
    }
    return separableScale(src, out, columns, rows, columnTaps, rowTaps);
}
