// Nearest-pixel and bilinear scaling with cached tables.
#include "present/scalers.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "present/worker_pool.h"

namespace {

enum class TableKind { none, nearest, bilinear, bilinearSharp };

// The tables of the last scaling; rebuilt only when the sizes or the kind change,
// so a frame at a steady size allocates nothing.
struct ScaleTables {
    TableKind kind = TableKind::none;
    int32_t sourceWidth = 0, sourceHeight = 0, targetWidth = 0, targetHeight = 0;
    std::vector<int32_t> columns, rows;
    std::vector<uint8_t> columnWeights, rowWeights;
};
ScaleTables tables;

bool usable(const PixelBuffer& b) { return b.bytes && b.width > 0 && b.height > 0; }

bool tablesFit(TableKind kind, const PixelBuffer& s, const PixelBuffer& t)
{
    return tables.kind == kind && tables.sourceWidth == s.width && tables.sourceHeight == s.height &&
           tables.targetWidth == t.width && tables.targetHeight == t.height;
}

void nearestAxis(int32_t sourceSize, int32_t targetSize, std::vector<int32_t>& index, bool clearOutside)
{
    index.resize(size_t(targetSize));
    uint64_t step = (uint64_t(sourceSize) << 16) / uint64_t(targetSize);
    for (int32_t i = 0; i < targetSize; ++i) {
        auto s = int32_t((uint64_t(i) * step) >> 16);
        index[size_t(i)] = s < sourceSize ? s : clearOutside ? -1 : sourceSize - 1;
    }
}

uint8_t sharpened(int32_t f)
{
    int32_t v = int32_t((f - 128) * 1.25 + 128);
    return uint8_t(std::clamp(v, 0, 255));
}

void bilinearAxis(int32_t sourceSize, int32_t targetSize, bool sharpen, std::vector<int32_t>& index,
                  std::vector<uint8_t>& weight)
{
    index.resize(size_t(targetSize));
    weight.resize(size_t(targetSize));
    int64_t span = int64_t(sourceSize - 1) * 100;  // hundredths of a pixel
    for (int32_t i = 0; i < targetSize; ++i) {
        int64_t position = int64_t(i) * span / targetSize;
        index[size_t(i)] = int32_t(position / 100);
        auto f = int32_t(position % 100 * 256 / 100);
        weight[size_t(i)] = sharpen ? sharpened(f) : uint8_t(f);
    }
}

void prepare(TableKind kind, const PixelBuffer& s, const PixelBuffer& t)
{
    if (tablesFit(kind, s, t))
        return;
    if (kind == TableKind::nearest) {
        nearestAxis(s.width, t.width, tables.columns, false);
        nearestAxis(s.height, t.height, tables.rows, true);
    } else {
        bool sharpen = kind == TableKind::bilinearSharp;
        bilinearAxis(s.width, t.width, sharpen, tables.columns, tables.columnWeights);
        bilinearAxis(s.height, t.height, sharpen, tables.rows, tables.rowWeights);
    }
    tables.kind = kind;
    tables.sourceWidth = s.width;
    tables.sourceHeight = s.height;
    tables.targetWidth = t.width;
    tables.targetHeight = t.height;
}

ScaleJob jobOf(const PixelBuffer& s, PixelBuffer& t)
{
    return {&s, &t, tables.columns.data(), tables.rows.data(), tables.columnWeights.data(), tables.rowWeights.data()};
}

void nearestJob(const JobRecord& r) { scaleNearestRows(*static_cast<const ScaleJob*>(r.arguments), r.firstRow, r.endRow); }
void bilinearJob(const JobRecord& r) { scaleBilinearRows(*static_cast<const ScaleJob*>(r.arguments), r.firstRow, r.endRow); }

// Runs the bands on the workers, or one after the other on this thread. Band i covers
// rows i x rows / bands .. (i + 1) x rows / bands - 1, as a worker's band does.
void runBands(void (*rowsFn)(const ScaleJob&, int32_t, int32_t), const ScaleJob& job, int32_t rowCount, int bands)
{
    if (bands == scaleOnWorkers) {
        // Registered here, by the only thread that dispatches, between dispatches.
        static bool registered = false;
        if (!registered) {
            setJobRunner(jobNearestScale, nearestJob);
            setJobRunner(jobBilinearScale, bilinearJob);
            registered = true;
        }
        dispatchJob(rowsFn == scaleNearestRows ? jobNearestScale : jobBilinearScale, &job, rowCount);
        return;
    }
    bands = std::max(1, bands);
    for (int i = 0; i < bands; ++i) {
        auto first = int32_t(int64_t(i) * rowCount / bands);
        auto end = int32_t(int64_t(i + 1) * rowCount / bands);
        if (first < end)
            rowsFn(job, first, end);
    }
}

// Blends two pixels per channel: (a x (256 - w) + b x w) >> 8, red and blue in one
// word and green and alpha in another (each lane's sum stays below 65,536).
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t inv = 256 - w;
    uint32_t rb = (((a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((((a >> 8) & 0x00FF00FFu) * inv + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
}

}  // namespace

void scaleNearestRows(const ScaleJob& job, int32_t firstRow, int32_t endRow)
{
    const PixelBuffer& s = *job.source;
    PixelBuffer& t = *job.target;
    for (int32_t y = firstRow; y < endRow; ++y) {
        uint32_t* out = t.row(y);
        int32_t sy = job.rows[y];
        if (sy < 0) {
            std::fill(out, out + t.width, 0u);
            continue;
        }
        const uint32_t* in = s.row(sy);
        for (int32_t x = 0; x < t.width; ++x)
            out[x] = in[job.columns[x]];
    }
}

namespace {
// One source row blended across: out[x] = blend(in[c], in[min(c + 1, last)], w) with c
// and w the target column's source column and weight.
void blendAcross(const uint32_t* in, int32_t lastColumn, const int32_t* columns, const uint8_t* weights, uint32_t* out,
                 int32_t width)
{
    int32_t x = 0;
#if defined(__SSE2__)
    // Two target pixels per step, in 16-bit lanes: a x (256 - w) + b x w stays below
    // 65,536, so the sums and the shift match the scalar blend byte for byte. Columns
    // only grow: the step stops where a right neighbour would lie past the row.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    for (; x + 2 <= width && columns[x + 1] < lastColumn; x += 2) {
        __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + columns[x]));
        __m128i second = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + columns[x + 1]));
        // a0 a1 b0 b1: the left pixels, then their right neighbours.
        __m128i pairs = _mm_shuffle_epi32(_mm_unpacklo_epi64(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        __m128i left = _mm_unpacklo_epi8(pairs, zero), right = _mm_unpackhi_epi8(pairs, zero);
        __m128i w = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(weights[x])), _mm_set1_epi16(int16_t(weights[x + 1])));
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(full, w)), _mm_mullo_epi16(right, w));
        __m128i blended = _mm_srli_epi16(sum, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(blended, blended));
    }
#endif
    for (; x < width; ++x) {
        int32_t c = columns[x];
        out[x] = blend(in[c], in[std::min(c + 1, lastColumn)], weights[x]);
    }
}

// Two rows blended across, blended down: out[x] = blend(upper[x], lower[x], w).
void blendDown(const uint32_t* upper, const uint32_t* lower, uint32_t w, uint32_t* out, int32_t width)
{
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i down = _mm_set1_epi16(int16_t(w)), keep = _mm_set1_epi16(int16_t(256 - w));
    for (; x + 4 <= width; x += 4) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(u, zero), keep),
                                                   _mm_mullo_epi16(_mm_unpacklo_epi8(l, zero), down)),
                                     8);
        __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(u, zero), keep),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(l, zero), down)),
                                      8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < width; ++x)
        out[x] = blend(upper[x], lower[x], w);
}
}  // namespace

void scaleBilinearRows(const ScaleJob& job, int32_t firstRow, int32_t endRow)
{
    const PixelBuffer& s = *job.source;
    PixelBuffer& t = *job.target;
    const int32_t lastColumn = s.width - 1;
    const int32_t lastRow = s.height - 1;
    // Source rows blended across, kept while the next target rows read them again (two
    // or three target rows share a pair when enlarging). Each thread keeps its own.
    thread_local std::vector<uint32_t> across;
    const size_t width = size_t(t.width);
    if (across.size() < 2 * width)
        across.resize(2 * width);
    uint32_t* upperAcross = across.data();
    uint32_t* lowerAcross = upperAcross + width;
    int32_t upperOf = -1, lowerOf = -1;  // the source rows they hold
    for (int32_t y = firstRow; y < endRow; ++y) {
        int32_t sy = job.rows[y], ny = std::min(sy + 1, lastRow);
        uint32_t wy = job.rowWeights[y];
        uint32_t* out = t.row(y);
        if (upperOf != sy) {
            if (lowerOf == sy) {
                std::swap(upperAcross, lowerAcross);
                std::swap(upperOf, lowerOf);
            } else {
                blendAcross(s.row(sy), lastColumn, job.columns, job.columnWeights, upperAcross, t.width);
                upperOf = sy;
            }
        }
        if (wy == 0) {
            std::copy(upperAcross, upperAcross + width, out);  // blend(a, b, 0) is a
            continue;
        }
        if (lowerOf != ny) {
            blendAcross(s.row(ny), lastColumn, job.columns, job.columnWeights, lowerAcross, t.width);
            lowerOf = ny;
        }
        blendDown(upperAcross, lowerAcross, wy, out, t.width);
    }
}

int scaleNearest(const PixelBuffer& source, PixelBuffer& target, int bands)
{
    if (!usable(source) || !usable(target))
        return -1;
    prepare(TableKind::nearest, source, target);
    runBands(scaleNearestRows, jobOf(source, target), target.height, bands);
    return 0;
}

int scaleBilinear(const PixelBuffer& source, PixelBuffer& target, bool sharpen, int bands)
{
    if (!usable(source) || !usable(target))
        return -1;
    prepare(sharpen ? TableKind::bilinearSharp : TableKind::bilinear, source, target);
    runBands(scaleBilinearRows, jobOf(source, target), target.height, bands);
    return 0;
}
