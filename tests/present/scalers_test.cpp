// The scalers against references computed here in floating point, and their banding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/pixel_buffer.h"
#include "present/scalers.h"
#include "present/worker_pool.h"

namespace {

// Owns a PixelBuffer for one test scope. A failed allocation is recorded as a test failure rather
// than thrown, and `at` returns a writable pixel.
struct Picture {
    PixelBuffer buffer;
    Picture(int32_t w, int32_t h) { EXPECT_EQ(pixelBufferAllocate(buffer, w, h), 0); }
    ~Picture() { pixelBufferFree(buffer); }
    uint32_t& at(int32_t x, int32_t y) { return buffer.row(y)[x]; }
};

// c counts bytes from the low end: for 0xFF123456, c = 0 gives 0x56, c = 2 gives 0x12 and c = 3
// gives 0xFF.
uint8_t channel(uint32_t p, int c) { return uint8_t(p >> (8 * c)); }

TEST(NearestScaler, PicksTheSourcePixelUnderEachTarget)
{
    struct Size {
        int32_t sw, sh, tw, th;
    };
    // The sizes cover doubling, uneven shrinking, a 1000-wide single row from a 3 x 2 source, a 1
    // x 1 source, and mixed shrink and stretch.
    const Size sizes[] = {{64, 48, 128, 96}, {64, 48, 100, 37}, {3, 2, 1000, 1}, {1, 1, 5, 5}, {200, 150, 7, 300}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(::testing::Message() << s.sw << "x" << s.sh << " -> " << s.tw << "x" << s.th);
        Picture src(s.sw, s.sh), dst(s.tw, s.th);
        for (int32_t y = 0; y < s.sh; ++y)
            for (int32_t x = 0; x < s.sw; ++x)
                src.at(x, y) = 0xFF000000u | uint32_t(x) << 12 | uint32_t(y);  // x and y recoverable
        ASSERT_EQ(scaleNearest(src.buffer, dst.buffer, 1), 0);
        int32_t previousX = -1;
        for (int32_t x = 0; x < s.tw; ++x) {
            int32_t sx = int32_t(dst.at(x, 0) >> 12 & 0xFFF);
            // The exact source column is floor(x * sw / tw), and the scaler may land one below it.
            // For example, 64 -> 100 at x = 99 gives 63, and 62 is also accepted.
            int32_t exact = int32_t(int64_t(x) * s.sw / s.tw);
            EXPECT_TRUE(sx == exact || sx == exact - 1) << "column " << x << " took " << sx;
            // Columns taken from the source must never go backwards from left to right.
            EXPECT_GE(sx, previousX);
            previousX = sx;
        }
        for (int32_t y = 0; y < s.th; ++y) {
            int32_t sy = int32_t(dst.at(0, y) & 0xFFF);
            int32_t exact = int32_t(int64_t(y) * s.sh / s.th);
            EXPECT_TRUE(sy == exact || sy == exact - 1) << "row " << y << " took " << sy;
        }
    }
}

// The bilinear result computed in floating point over the same coordinate mapping.
uint32_t bilinearReference(Picture& src, int32_t tx, int32_t ty, int32_t tw, int32_t th)
{
    const int32_t sw = src.buffer.width, sh = src.buffer.height;
    // This mapping divides by the target size but spans only sw - 1 source intervals. For 64 ->
    // 160, the last column 159 maps to 62.6, never exactly to the last source pixel.
    double px = double(tx) * (sw - 1) / tw, py = double(ty) * (sh - 1) / th;
    int32_t x0 = int32_t(px), y0 = int32_t(py);
    // The neighbour is clamped at the right and bottom edges, and for one-pixel sources, where x1
    // equals x0.
    int32_t x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
    double fx = px - x0, fy = py - y0;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        double top = channel(src.at(x0, y0), c) * (1 - fx) + channel(src.at(x1, y0), c) * fx;
        double bottom = channel(src.at(x0, y1), c) * (1 - fx) + channel(src.at(x1, y1), c) * fx;
        out |= uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << (8 * c);
    }
    return out;
}

TEST(BilinearScaler, MatchesAFloatingPointReference)
{
    std::mt19937 random(7);
    struct Size {
        int32_t sw, sh, tw, th;
    };
    const Size sizes[] = {{64, 48, 160, 120}, {64, 48, 40, 30}, {17, 9, 301, 77}, {320, 240, 1024, 600}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(::testing::Message() << s.sw << "x" << s.sh << " -> " << s.tw << "x" << s.th);
        Picture src(s.sw, s.sh), dst(s.tw, s.th);
        // Smooth content with a little noise: neighbours differ by a few steps.
        for (int32_t y = 0; y < s.sh; ++y)
            for (int32_t x = 0; x < s.sw; ++x) {
                // The content is gradients in red, green and blue. Noise of 0..2 is added to red
                // and capped at 255, so neighbours stay close and rounding differences stay small.
                uint32_t r = uint32_t(x * 255 / s.sw), g = uint32_t(y * 255 / s.sh), b = uint32_t((x + y) * 127 / (s.sw + s.sh));
                src.at(x, y) = 0xFF000000u | std::min(255u, r + uint32_t(random() % 3)) << 16 | g << 8 | b;
            }
        ASSERT_EQ(scaleBilinear(src.buffer, dst.buffer, false, 1), 0);
        // Target (0, 0) maps to source (0, 0) with zero weights, so it must copy that pixel
        // exactly.
        EXPECT_EQ(dst.at(0, 0), src.at(0, 0));
        int worst = 0;
        for (int32_t y = 0; y < s.th; ++y)
            for (int32_t x = 0; x < s.tw; ++x) {
                uint32_t expected = bilinearReference(src, x, y, s.tw, s.th), actual = dst.at(x, y);
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(int(channel(actual, c)) - int(channel(expected, c))));
            }
        // The scaler truncates at each integer step while the reference rounds once; up to 3 steps
        // per channel are allowed.
        EXPECT_LE(worst, 3);
    }
}

// The scaler's own integer arithmetic, written out plainly: each row pair blended across
// with 8-bit weights, then down, truncating at every step.
uint32_t integerBlend(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= ((channel(a, c) * (256 - w) + channel(b, c) * w) >> 8) << (8 * c);
    return out;
}

TEST(BilinearScaler, EqualsItsIntegerFormulaByteForByte)
{
    std::mt19937 random(11);
    struct Size {
        int32_t sw, sh, tw, th, bands;
    };
    // Random pixels, including alpha, are used with band counts of 1 to 4, a same-size copy and a
    // one-pixel source.
    const Size sizes[] = {{17, 9, 301, 77, 1}, {64, 48, 40, 30, 1}, {5, 3, 5, 3, 1}, {1, 1, 7, 5, 1}, {2, 2, 3, 9, 2},
                          {320, 240, 1024, 600, 3}, {33, 20, 67, 41, 4}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(::testing::Message() << s.sw << "x" << s.sh << " -> " << s.tw << "x" << s.th);
        Picture src(s.sw, s.sh), dst(s.tw, s.th);
        for (int32_t y = 0; y < s.sh; ++y)
            for (int32_t x = 0; x < s.sw; ++x)
                src.at(x, y) = uint32_t(random());
        ASSERT_EQ(scaleBilinear(src.buffer, dst.buffer, false, s.bands), 0);
        auto axis = [](int32_t i, int32_t sourceSize, int32_t targetSize, int32_t& index, uint32_t& weight) {
            // The position is in hundredths of a source pixel. For 17 -> 301 at i = 150: 150 *
            // 1600 / 301 = 797, which is index 7 with fraction 97.
            int64_t position = int64_t(i) * (int64_t(sourceSize - 1) * 100) / targetSize;
            index = int32_t(position / 100);
            // Hundredths are turned into 256ths with truncation: fraction 97 gives 97 * 256 / 100
            // = 248, and the largest fraction, 99, gives 253.
            weight = uint32_t(position % 100 * 256 / 100);
        };
        for (int32_t y = 0; y < s.th; ++y)
            for (int32_t x = 0; x < s.tw; ++x) {
                int32_t sx = 0, sy = 0;
                uint32_t wx = 0, wy = 0;
                axis(x, s.sw, s.tw, sx, wx);
                axis(y, s.sh, s.th, sy, wy);
                int32_t nx = std::min(sx + 1, s.sw - 1), ny = std::min(sy + 1, s.sh - 1);
                // Both rows are blended across first, then the two results are blended down.
                // Reversing the order could change the truncated bytes.
                uint32_t expected = integerBlend(integerBlend(src.at(sx, sy), src.at(nx, sy), wx),
                                                 integerBlend(src.at(sx, ny), src.at(nx, ny), wx), wy);
                ASSERT_EQ(dst.at(x, y), expected) << x << "," << y;
            }
    }
}

TEST(BilinearScaler, SharpeningSteepensTheRamp)
{
    Picture src(2, 1), plain(256, 1), sharp(256, 1);
    // A black-to-white ramp over 256 targets puts every fraction of a single interval on screen.
    src.at(0, 0) = 0xFF000000u;
    src.at(1, 0) = 0xFFFFFFFFu;
    ASSERT_EQ(scaleBilinear(src.buffer, plain.buffer, false, 1), 0);
    ASSERT_EQ(scaleBilinear(src.buffer, sharp.buffer, true, 1), 0);
    for (int32_t x = 0; x < 256; ++x) {
        int p = channel(plain.at(x, 0), 0), q = channel(sharp.at(x, 0), 0);
        // Sharpening may only push the dark end darker and the light end lighter; the middle band
        // between 100 and 155 is not checked.
        if (p < 100) {
            EXPECT_LE(q, p) << x;
        }
        if (p > 155) {
            EXPECT_GE(q, p) << x;
        }
    }
    // Fractions 7 and 248 become 0 and 255 (clamped): weights 256 and 1 of the two ends.
    EXPECT_EQ(channel(sharp.at(10, 0), 0), 0);
    // With the white end at weight 255, the value is 255 * 255 >> 8 = 254, not 255, because the
    // shift truncates.
    EXPECT_EQ(channel(sharp.at(250, 0), 0), 254);
}

TEST(Scalers, OnePixelSourcesAndEveryBandingGiveTheSameResult)
{
    Picture one(1, 1), big(9, 7);
    // For a one-pixel source, the clamped neighbour is the same pixel, so every target takes its
    // value.
    one.at(0, 0) = 0xFF123456u;
    ASSERT_EQ(scaleBilinear(one.buffer, big.buffer, false, 1), 0);
    ASSERT_EQ(scaleNearest(one.buffer, big.buffer, 1), 0);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(big.at(x, y), 0xFF123456u);

    Picture src(97, 61), reference(333, 203), banded(333, 203);
    std::mt19937 random(3);
    for (int32_t y = 0; y < 61; ++y)
        for (int32_t x = 0; x < 97; ++x)
            src.at(x, y) = uint32_t(random());
    // 333 pixels * 4 bytes * 203 rows = 270,396 bytes.
    const size_t bytes = size_t(333) * 4 * 203;
    for (bool bilinear : {false, true}) {
        auto scale = [&](PixelBuffer& to, int bands) {
            return bilinear ? scaleBilinear(src.buffer, to, false, bands) : scaleNearest(src.buffer, to, bands);
        };
        ASSERT_EQ(scale(reference.buffer, 1), 0);
        // The band counts include 203, one band per target row, and 500, more bands than rows.
        // Every banding must match one band byte for byte.
        for (int bands : {2, 3, 7, 203, 500}) {
            // The target is zeroed first, so a row that no band wrote would show as a difference.
            std::memset(banded.buffer.bytes, 0, bytes);
            ASSERT_EQ(scale(banded.buffer, bands), 0);
            EXPECT_EQ(std::memcmp(banded.buffer.bytes, reference.buffer.bytes, bytes), 0) << bands << " bands";
        }
        startWorkers(3, 3);
        std::memset(banded.buffer.bytes, 0, bytes);
        // scaleOnWorkers is passed in place of a band count, with the worker pool started just
        // before and stopped just after.
        ASSERT_EQ(scale(banded.buffer, scaleOnWorkers), 0);
        // The workers are stopped inside the loop because the next pass starts them again.
        stopWorkers();
        EXPECT_EQ(std::memcmp(banded.buffer.bytes, reference.buffer.bytes, bytes), 0) << "on the workers";
    }
}

TEST(Scalers, RefuseEmptyPictures)
{
    // A default PixelBuffer has no pixels. Either scaler returns -1 whether the empty one is the
    // source or the target.
    PixelBuffer empty;
    Picture some(4, 4);
    EXPECT_EQ(scaleNearest(empty, some.buffer, 1), -1);
    EXPECT_EQ(scaleBilinear(some.buffer, empty, false, 1), -1);
}

}  // namespace
