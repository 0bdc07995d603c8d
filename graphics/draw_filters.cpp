// The filters of the drawing command: each works in place on a picture of the
// rectangle's size (the command copies the rectangle out first).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/blend_kernels.h"
#include "graphics/draw_operations.h"

namespace {

constexpr double degreesToRadians = 0.017453292;

inline uint8_t* bytesOf(PixelBuffer& p) { return p.bytes; }
inline size_t pixelCount(const PixelBuffer& p) { return size_t(p.width) * size_t(p.height); }

// One pass of a running-sum box filter over count bytes spaced stride apart.
void boxLine(const uint8_t* in, uint8_t* out, int32_t count, size_t stride, int32_t n)
{
    // Window [i - n, i + n] cut to [0, count - 1]; sum kept running.
    uint32_t sum = 0;
    int32_t hi = std::min(n, count - 1);
    for (int32_t k = 0; k <= hi; ++k)
        sum += in[size_t(k) * stride];
    int32_t lo = 0;
    for (int32_t i = 0; i < count; ++i) {
        out[size_t(i) * stride] = uint8_t(sum / uint32_t(hi - lo + 1));
        int32_t nextHi = i + 1 + n, nextLo = i + 1 - n;
        if (nextHi < count) {
            sum += in[size_t(nextHi) * stride];
            hi = nextHi;
        }
        if (nextLo > 0) {
            sum -= in[size_t(nextLo - 1) * stride];
            lo = nextLo;
        }
    }
}

// Runs a line filter over every row (or column) and every byte in byteMask from in to
// out; bytes outside the mask are copied.
template <typename LineFilter>
void filterLines(const PixelBuffer& in, PixelBuffer& out, bool rows, uint32_t byteMask, LineFilter line)
{
    std::memcpy(out.bytes, in.bytes, pixelCount(in) * 4);
    int32_t lines = rows ? in.height : in.width;
    int32_t length = rows ? in.width : in.height;
    size_t stride = rows ? 4 : size_t(in.width) * 4;
    for (int32_t l = 0; l < lines; ++l) {
        size_t start = rows ? size_t(l) * size_t(in.width) * 4 : size_t(l) * 4;
        for (int b = 0; b < 4; ++b)
            if (byteMask & (1u << b))
                line(in.bytes + start + size_t(b), out.bytes + start + size_t(b), length, stride);
    }
}

// A scratch picture of p's size (uncleared: every byte is written).
int scratchLike(const PixelBuffer& p, PixelBuffer& scratch) { return pixelBufferAllocateUncleared(scratch, p.width, p.height); }

// Weighted line: weight(d) = 512 for |d| <= q, 512 >> (|d| - q) further out (0 from
// ten steps on, so the window stops there).
struct WeightedLine {
    int32_t n;
    int32_t reach;
    explicit WeightedLine(int32_t level) : n(std::max(level, 0)), reach(std::min(n, n / 4 + 9)) {}
    uint32_t weight(int32_t d) const
    {
        int32_t q = n / 4;
        d = d < 0 ? -d : d;
        return d <= q ? 512u : (d - q >= 10 ? 0u : 512u >> (d - q));
    }
    void operator()(const uint8_t* in, uint8_t* out, int32_t count, size_t stride) const
    {
        for (int32_t i = 0; i < count; ++i) {
            int32_t lo = std::max(0, i - reach), hi = std::min(count - 1, i + reach);
            uint64_t sum = 0, total = 0;
            for (int32_t k = lo; k <= hi; ++k) {
                uint32_t w = weight(k - i);
                sum += uint64_t(w) * in[size_t(k) * stride];
                total += w;
            }
            out[size_t(i) * stride] = uint8_t(sum / total);
        }
    }
};

}  // namespace

int copyRectangle(const PixelBuffer& from, const PixelRect& rect, PixelBuffer& out)
{
    int64_t w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    if (w > INT32_MAX || h > INT32_MAX || w < 1 || h < 1)
        return pixelBufferAllocate(out, w > INT32_MAX ? INT32_MAX : int32_t(std::max<int64_t>(w, 0)), h > INT32_MAX ? INT32_MAX : int32_t(std::max<int64_t>(h, 0)));
    if (int rc = pixelBufferAllocate(out, int32_t(w), int32_t(h)); rc != 0)
        return rc;
    PixelRect inside = intersectRects(rect, {0, 0, int64_t(from.width) - 1, int64_t(from.height) - 1});
    if (rectIsEmpty(inside) || !from.bytes)
        return 0;
    for (int64_t y = inside.top; y <= inside.bottom; ++y)
        primitives.copyBytes(out.row(int32_t(y - rect.top)) + (inside.left - rect.left), from.row(int32_t(y)) + inside.left,
                             size_t(inside.right - inside.left + 1) * 4);
    return 0;
}

void filterBrightness(PixelBuffer& p, int32_t level)
{
    // clamp(c + add, 0, 255) on blue, green and red is a saturating add or subtract.
    int32_t add = level - 128;
    uint8_t amount = uint8_t(std::min(std::abs(add), 255));
    uint32_t* px = reinterpret_cast<uint32_t*>(p.bytes);
    size_t n = pixelCount(p), i = 0;
#if defined(__SSE2__)
    const __m128i step = _mm_set1_epi32(int32_t(uint32_t(amount) * 0x010101u));
    if (add >= 0)
        for (; i + 4 <= n; i += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_adds_epu8(v, step));
        }
    else
        for (; i + 4 <= n; i += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_subs_epu8(v, step));
        }
#endif
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = uint8_t(std::clamp(c + add, 0, 255));
    uint8_t* b = bytesOf(p);
    for (size_t k = i * 4, end = n * 4; k < end; k += 4) {
        b[k] = table[b[k]];
        b[k + 1] = table[b[k + 1]];
        b[k + 2] = table[b[k + 2]];
    }
}

void filterThreshold(PixelBuffer& p, int32_t level)
{
    uint32_t* px = reinterpret_cast<uint32_t*>(p.bytes);
    int32_t limit = 3 * level;
    for (size_t i = 0, n = pixelCount(p); i < n; ++i) {
        uint32_t v = px[i];
        int32_t sum = int32_t(v & 0xFF) + int32_t((v >> 8) & 0xFF) + int32_t((v >> 16) & 0xFF);
        px[i] = (v & 0xFF000000u) | (sum >= limit ? 0xFFFFFFu : 0u);
    }
}

void filterNegative(PixelBuffer& p)
{
    uint32_t* px = reinterpret_cast<uint32_t*>(p.bytes);
    for (size_t i = 0, n = pixelCount(p); i < n; ++i)
        px[i] ^= 0x00FFFFFFu;
}

// Sepia: lum = 117 b + 601 g + 306 r, then each channel (1024 lum + offset) / 2^20
// rounded towards zero and clamped to 0..255. The offsets are 1024 k + e with 0 <= e
// < 1024, so the quotient is (lum + k) >> 10 exactly, and negative ones clamp to 0
// either way: blue -46347025 = 1024 (-45261) + 239, green -287585 = 1024 (-281) + 159,
// red 18748416 = 1024 (18309).
void filterSepia(PixelBuffer& p)
{
    uint32_t* px = reinterpret_cast<uint32_t*>(p.bytes);
    size_t n = pixelCount(p), i = 0;
#if defined(__SSE2__)
    const __m128i lowByte = _mm_set1_epi32(0xFF), secondByte = _mm_set1_epi32(0xFF00);
    const __m128i blueGreenWeights = _mm_set1_epi32(117 | (601 << 16)), redWeight = _mm_set1_epi32(306);
    const __m128i blueOffset = _mm_set1_epi32(-45261), greenOffset = _mm_set1_epi32(-281),
                  redOffset = _mm_set1_epi32(18309), alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        // Blue and green side by side in 16-bit halves, red alone: two multiply-adds.
        __m128i blueGreen = _mm_or_si128(_mm_and_si128(v, lowByte), _mm_slli_epi32(_mm_and_si128(v, secondByte), 8));
        __m128i red = _mm_and_si128(_mm_srli_epi32(v, 16), lowByte);
        __m128i lum = _mm_add_epi32(_mm_madd_epi16(blueGreen, blueGreenWeights), _mm_madd_epi16(red, redWeight));
        __m128i blue = _mm_srai_epi32(_mm_add_epi32(lum, blueOffset), 10);
        __m128i green = _mm_srai_epi32(_mm_add_epi32(lum, greenOffset), 10);
        __m128i redOut = _mm_srai_epi32(_mm_add_epi32(lum, redOffset), 10);
        // Saturating packs clamp to 0..255: [b0..b3 g0..g3 r0..r3 0 0 0 0].
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(blue, green), _mm_packs_epi32(redOut, zero));
        __m128i blueGreenPairs = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 4));
        __m128i redZero = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), zero);
        __m128i out = _mm_or_si128(_mm_unpacklo_epi16(blueGreenPairs, redZero), _mm_and_si128(v, alphaMask));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), out);
    }
#endif
    for (; i < n; ++i) {
        uint32_t v = px[i];
        int32_t lum = 117 * int32_t(v & 0xFF) + 601 * int32_t((v >> 8) & 0xFF) + 306 * int32_t((v >> 16) & 0xFF);
        uint32_t blue = uint32_t(std::clamp((lum - 45261) >> 10, 0, 255));
        uint32_t green = uint32_t(std::clamp((lum - 281) >> 10, 0, 255));
        uint32_t red = uint32_t(std::clamp((lum + 18309) >> 10, 0, 255));
        px[i] = (v & 0xFF000000u) | (red << 16) | (green << 8) | blue;
    }
}

void filterFlip(PixelBuffer& p)
{
    for (int32_t top = 0, bottom = p.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(p.row(top), p.row(top) + p.width, p.row(bottom));
}

void filterMirror(PixelBuffer& p)
{
    for (int32_t y = 0; y < p.height; ++y)
        std::reverse(p.row(y), p.row(y) + p.width);
}

int filterBoxBlur(PixelBuffer& p, int32_t n, bool rows, bool columns, uint32_t byteMask)
{
    n = std::max(n, 1);
    PixelBuffer scratch;
    if (scratchLike(p, scratch) != 0)
        return -1;
    auto line = [n](const uint8_t* in, uint8_t* out, int32_t count, size_t stride) { boxLine(in, out, count, stride, n); };
    if (rows) {
        filterLines(p, scratch, true, byteMask, line);
        std::swap(p, scratch);
    }
    if (columns) {
        filterLines(p, scratch, false, byteMask, line);
        std::swap(p, scratch);
    }
    pixelBufferFree(scratch);
    return 0;
}

int filterWeightedBlur(PixelBuffer& p, int32_t n, uint32_t byteMask)
{
    PixelBuffer scratch;
    if (scratchLike(p, scratch) != 0)
        return -1;
    WeightedLine line(n);
    filterLines(p, scratch, true, byteMask, line);
    filterLines(scratch, p, false, byteMask, line);
    pixelBufferFree(scratch);
    return 0;
}

int filterSoftShadow(PixelBuffer& p, int32_t n)
{
    if (filterWeightedBlur(p, n, 0x8u) != 0)
        return -1;
    uint32_t* px = reinterpret_cast<uint32_t*>(p.bytes);
    for (size_t i = 0, c = pixelCount(p); i < c; ++i)
        px[i] &= 0xFF000000u;
    return 0;
}

int filterShadowBlur(PixelBuffer& p, int32_t n, bool hasAlpha)
{
    if (filterBoxBlur(p, n, true, true, hasAlpha ? 0x8u : 0x7u) != 0)
        return -1;
    if (hasAlpha) {
        uint32_t* px = reinterpret_cast<uint32_t*>(p.bytes);
        for (size_t i = 0, c = pixelCount(p); i < c; ++i)
            px[i] &= 0xFF000000u;
    }
    return 0;
}

void filterMosaic(PixelBuffer& p, int32_t n)
{
    n = std::max(n, 1);
    // The first block starts at or before 0 so that an edge falls on the middle.
    auto firstStart = [n](int32_t size) {
        int32_t middle = size / 2;
        return middle - ((middle + n - 1) / n) * n;
    };
    for (int32_t by = firstStart(p.height); by < p.height; by += n) {
        int32_t y0 = std::max(by, 0), y1 = std::min(by + n, p.height);
        for (int32_t bx = firstStart(p.width); bx < p.width; bx += n) {
            int32_t x0 = std::max(bx, 0), x1 = std::min(bx + n, p.width);
            uint64_t sum[3] = {0, 0, 0};
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    uint32_t v = p.row(y)[x];
                    sum[0] += v & 0xFF;
                    sum[1] += (v >> 8) & 0xFF;
                    sum[2] += (v >> 16) & 0xFF;
                }
            uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            uint32_t colour = uint32_t(sum[0] / count) | uint32_t(sum[1] / count) << 8 | uint32_t(sum[2] / count) << 16;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    p.row(y)[x] = (p.row(y)[x] & 0xFF000000u) | colour;
        }
    }
}

void filterShuffle(PixelBuffer& p, int64_t level, uint32_t (*nextRandom)())
{
    // The 24 orders of four items, in lexicographic order.
    static uint8_t permutations[24][4];
    static bool built = false;
    if (!built) {
        uint8_t order[4] = {0, 1, 2, 3};
        for (int k = 0; k < 24; ++k) {
            std::memcpy(permutations[k], order, 4);
            std::next_permutation(order, order + 4);
        }
        built = true;
    }
    // Beyond a few passes every block is as shuffled as it gets; the level is capped
    // so that a huge script value cannot hang the frame.
    int64_t passes = std::clamp<int64_t>(level / 2, 0, 256);
    for (int64_t pass = 0; pass < passes; ++pass) {
        int32_t shift = int32_t(pass % 2);
        for (int32_t y = shift; y + 1 < p.height; y += 2)
            for (int32_t x = shift; x + 1 < p.width; x += 2) {
                uint32_t* cells[4] = {&p.row(y)[x], &p.row(y)[x + 1], &p.row(y + 1)[x], &p.row(y + 1)[x + 1]};
                uint32_t colours[4];
                for (int k = 0; k < 4; ++k)
                    colours[k] = *cells[k] & 0xFFFFFFu;
                const uint8_t* order = permutations[nextRandom() % 24];
                for (int k = 0; k < 4; ++k)
                    *cells[k] = (*cells[k] & 0xFF000000u) | colours[order[k]];
            }
    }
}

void filterWave(const PixelBuffer& in, PixelBuffer& out, int64_t amplitude, int64_t phase, bool horizontal, bool vertical)
{
    // Shifts are computed in double and limited to the picture before they become
    // integers, so any amplitude is safe.
    auto shift = [](double a, double wave, int32_t limit) {
        double s = std::clamp(a * wave, -double(limit), double(limit));
        return int32_t(s);  // truncation towards zero
    };
    double a = double(amplitude);
    double b = double(phase % 360);
    for (int32_t y = 0; y < out.height; ++y) {
        int32_t dx = horizontal ? shift(a, std::sin((b + y) * degreesToRadians), in.width) : 0;
        uint32_t* o = out.row(y);
        for (int32_t x = 0; x < out.width; ++x) {
            int32_t dy = vertical ? shift(a, std::cos((b + x) * degreesToRadians), in.height) : 0;
            int32_t sx = std::clamp(x + dx, 0, in.width - 1);
            int32_t sy = std::clamp(y + dy, 0, in.height - 1);
            o[x] = in.row(sy)[sx];
        }
    }
}

namespace {
// The distance of every pixel from the middle, kept while the picture's size stays.
struct SwirlDistances {
    int32_t width = 0, height = 0;
    std::vector<int32_t> distance;
    std::vector<int32_t> cosines, sines;  // the angle table, one entry per distance
};
SwirlDistances swirlDistances;
}  // namespace

int filterSwirl(const PixelBuffer& in, PixelBuffer& out, int64_t strength)
{
    const int32_t w = in.width, h = in.height;
    const int32_t cx = w / 2, cy = h / 2;
    const auto radius = int32_t((std::sqrt(double(w) * w + double(h) * h) + 1) / 2 + 1);
    if (swirlDistances.width != w || swirlDistances.height != h) {
        swirlDistances.distance.assign(size_t(w) * size_t(h), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                double dx = x - cx, dy = y - cy;
                swirlDistances.distance[size_t(y) * size_t(w) + size_t(x)] = std::min(int32_t(std::sqrt(dx * dx + dy * dy)), radius - 1);
            }
        swirlDistances.width = w;
        swirlDistances.height = h;
    }
    // The angle table: e / 10 degrees at the centre, falling towards 0, accumulated.
    // The strength is reduced modulo a full turn (3600 tenths times the radius) in
    // double, which leaves every angle's cosine and sine as they were.
    std::vector<int32_t>& cosines = swirlDistances.cosines;
    std::vector<int32_t>& sines = swirlDistances.sines;
    cosines.resize(static_cast<size_t>(radius));
    sines.resize(static_cast<size_t>(radius));
    double e = std::fmod(double(strength), 3600.0 * radius);
    double theta = e / 10.0, step = e / (10.0 * radius);
    for (int32_t i = 0; i < radius; ++i) {
        cosines[size_t(i)] = int32_t(256 * std::cos(theta * degreesToRadians));
        sines[size_t(i)] = int32_t(256 * std::sin(theta * degreesToRadians));
        theta -= step;
    }
    auto floorDiv256 = [](int64_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); };
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* o = out.row(y);
        const int32_t* d = swirlDistances.distance.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            int64_t c = cosines[size_t(d[x])], s = sines[size_t(d[x])];
            int64_t sx = cx + floorDiv256(int64_t(cy - y) * s + int64_t(x - cx) * c);
            int64_t sy = cy + floorDiv256(int64_t(x - cx) * s + int64_t(y - cy) * c);
            o[x] = in.row(int32_t(std::clamp<int64_t>(sy, 0, h - 1)))[std::clamp<int64_t>(sx, 0, w - 1)];
        }
    }
    return 0;
}

void fillPixels(PixelBuffer& p, uint32_t value)
{
    primitives.fillPixels(reinterpret_cast<uint32_t*>(p.bytes), value, pixelCount(p));
}

void setAlphaBytes(PixelBuffer& p, uint8_t alpha)
{
    for (size_t i = 0, n = pixelCount(p); i < n; ++i)
        p.bytes[i * 4 + 3] = alpha;
}

void filterAlphaRamp(PixelBuffer& p, int64_t first, int64_t second)
{
    // Far columns change nothing in the ramp's shape within the picture but would
    // overflow the products: both are limited first, keeping their order.
    const int64_t limit = int64_t(1) << 40;
    int64_t L = std::clamp(first, -limit, limit), S = std::clamp(second, -limit, limit);
    for (int32_t x = 0; x < p.width; ++x) {
        int64_t factor;  // 0..255, or 256: unchanged
        if (L < S)
            factor = x < L ? 0 : x <= S ? (x - L) * 255 / (S - L) : 256;
        else if (L > S)
            factor = x > L ? 0 : x >= S ? 255 - (x - S) * 255 / (L - S) : 256;
        else
            factor = x > L ? 0 : 256;
        if (factor == 256)
            continue;
        for (int32_t y = 0; y < p.height; ++y) {
            uint8_t& a = p.bytes[(size_t(y) * size_t(p.width) + size_t(x)) * 4 + 3];
            a = uint8_t(int64_t(a) * factor / 255);
        }
    }
}
