// The drawing command's filters at their boundaries: brightness, threshold, sepia,
// negative, box blurs against a plain reference sum, the weighted blur's weights,
// mosaic blocks through the middle, waves, swirl, shuffle and the alpha rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "draw_fixture.h"
#include "graphics/draw_operations.h"

namespace {

// Mixes x and y into a scattered 32-bit value that depends only on the coordinates, so two
// pictures filled with it start byte for byte equal and one can stand as the untouched original.
uint32_t seeded(int x, int y)
{
    uint32_t v = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u + 977u);
    v ^= v >> 13;
    return v * 2246822519u;
}

TEST(DrawFilters, BrightnessAtItsBoundaries)
{
    // Each output byte is in + level - 128 clamped to 0..255: level 128 leaves 77 as 77, level 0
    // turns 200 into 72, level 256 turns 100 into 228 and 200 into 255. Alpha 33 must pass
    // through.
    struct Case {
        int level, in, out;
    } cases[] = {{128, 77, 77}, {0, 100, 0}, {0, 200, 72}, {256, 100, 228}, {256, 200, 255}, {127, 0, 0}, {129, 255, 255}};
    for (const Case& c : cases) {
        TestPicture p(2, 1, [&](int, int) { return drawPixel(c.in, c.in, c.in, 33); });
        filterBrightness(p.buf, c.level);
        EXPECT_EQ(p.at(1, 0), drawPixel(c.out, c.out, c.out, 33)) << c.level << " " << c.in;
    }
    // A picture wide enough for the vector path: each byte clamped on its own, alpha kept.
    for (int level : {0, 1, 100, 127, 128, 129, 200, 255, 256, 400, -50}) {
        // Every byte, alpha included, varies across the 67 columns, so each byte's clamp is
        // checked on its own, for levels below 0 and above 256 as well.
        auto colour = [](int x, int y) { return drawPixel((x * 5) & 255, (x * 11 + y) & 255, (255 - x * 3) & 255, x * 4 & 255); };
        TestPicture p(67, 2, colour);
        filterBrightness(p.buf, level);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 67; ++x) {
                // The reference starts from the input's alpha byte and rebuilds the three colour
                // bytes one at a time.
                uint32_t in = colour(x, y), out = in & 0xFF000000u;
                for (int k = 0; k < 3; ++k)
                    out |= uint32_t(std::clamp(int((in >> (8 * k)) & 0xFF) + level - 128, 0, 255)) << (8 * k);
                ASSERT_EQ(p.at(x, y), out) << level << " at " << x;
            }
    }
}

TEST(DrawFilters, ThresholdComparesTheSumWithThreeTimesTheLevel)
{
    struct Case {
        int level, r, g, b;
        bool white;
    } cases[] = {{100, 100, 100, 100, true}, {100, 100, 100, 99, false}, {0, 0, 0, 0, true}, {256, 255, 255, 255, false}, {1, 3, 0, 0, true}};
    for (const Case& c : cases) {
        TestPicture p(1, 1, [&](int, int) { return drawPixel(c.r, c.g, c.b, 9); });
        filterThreshold(p.buf, c.level);
        EXPECT_EQ(p.at(0, 0), c.white ? drawPixel(255, 255, 255, 9) : drawPixel(0, 0, 0, 9)) << c.level;
    }
}

TEST(DrawFilters, SepiaFollowsTheLuminanceFormula)
{
    // Every pixel of a picture wide enough for the vector path and its tail, with the
    // formula's divisions (rounding towards zero) done the long way.
    auto clampByte = [](int64_t x) { return int(std::clamp<int64_t>(x, 0, 255)); };
    for (int v : {0, 1, 45, 46, 128, 200, 255}) {
        TestPicture p(67, 3, [&](int x, int y) { return drawPixel((v + 7 * x) & 255, (255 - v + 31 * y + x) & 255, (v / 2 + 13 * x * y) & 255, 200 - x); });
        // q holds the same pixels untouched, because p is filtered in place and the expected
        // values need the input.
        TestPicture q(67, 3, [&](int x, int y) { return drawPixel((v + 7 * x) & 255, (255 - v + 31 * y + x) & 255, (v / 2 + 13 * x * y) & 255, 200 - x); });
        filterSepia(p.buf);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 67; ++x) {
                uint32_t in = q.at(x, y);
                // The luminance weights each channel, with blue first as the buffer stores it; the
                // three weights add up to 1024.
                int64_t lum = 117 * int64_t(in & 0xFF) + 601 * int64_t((in >> 8) & 0xFF) + 306 * int64_t((in >> 16) & 0xFF);
                int b = clampByte((1024 * lum - 46347025) / 1048576), g = clampByte((1024 * lum - 287585) / 1048576),
                    r = clampByte((1024 * lum + 18748416) / 1048576);
                // Alpha 200 - x must survive the filter unchanged.
                ASSERT_EQ(p.at(x, y), drawPixel(r, g, b, int(in >> 24))) << v << " at " << x << "," << y;
            }
    }
    // Black: blue and green floor at 0, red takes the offset (17).
    TestPicture black(1, 1, [](int, int) { return drawPixel(0, 0, 0, 255); });
    filterSepia(black.buf);
    EXPECT_EQ(black.at(0, 0), drawPixel(17, 0, 0, 255));
}

TEST(DrawFilters, NegativeTwiceRestoresAndKeepsAlpha)
{
    TestPicture p(5, 3, seeded), q(5, 3, seeded);
    filterNegative(p.buf);
    // XOR with 0x00FFFFFF inverts the three colour bytes of any pixel and leaves alpha alone.
    EXPECT_EQ(p.at(2, 1), q.at(2, 1) ^ 0x00FFFFFFu);
    filterNegative(p.buf);
    // A second pass inverts back, so all 4 bytes of every pixel equal the original.
    EXPECT_EQ(std::memcmp(p.buf.bytes, q.buf.bytes, 5 * 3 * 4), 0);
}

// A plain reference: every byte the average of the window cut to the picture.
uint8_t referenceBox(const PixelBuffer& p, int x, int y, int n, bool rows, int byte)
{
    // The window always holds (x, y) itself, so count is at least 1 for any pixel inside the
    // picture.
    int sum = 0, count = 0;
    for (int d = -n; d <= n; ++d) {
        int xx = rows ? x + d : x, yy = rows ? y : y + d;
        if (xx < 0 || yy < 0 || xx >= p.width || yy >= p.height)
            continue;
        sum += (p.row(yy)[xx] >> (8 * byte)) & 0xFF;
        ++count;
    }
    // This is truncating division over the window cut at the edges. At the left edge with n = 1
    // and bytes 10 and 20, the result is 15, not a three-way average.
    return uint8_t(sum / count);
}

TEST(DrawFilters, BoxBlursMatchAPlainSum)
{
    // Radius 40 is larger than both sides, so every window spans the whole row or column.
    for (int n : {0, 1, 2, 5, 40}) {
        for (bool hasAlpha : {false, true}) {
            TestPicture original(13, 9, seeded), h(13, 9, seeded), v(13, 9, seeded), both(13, 9, seeded);
            // Bit b of the mask chooses byte b. 0x7 blurs blue, green and red and must leave alpha
            // as it was.
            uint32_t mask = hasAlpha ? 0xF : 0x7;
            ASSERT_EQ(filterBoxBlur(h.buf, n, true, false, mask), 0);
            ASSERT_EQ(filterBoxBlur(v.buf, n, false, true, mask), 0);
            ASSERT_EQ(filterBoxBlur(both.buf, n, true, true, mask), 0);
            // Radius 0 is expected to blur exactly like radius 1.
            int m = std::max(n, 1);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 13; ++x)
                    for (int b = 0; b < 4; ++b) {
                        bool blurred = mask & (1u << b);
                        uint8_t orig = (original.at(x, y) >> (8 * b)) & 0xFF;
                        EXPECT_EQ((h.at(x, y) >> (8 * b)) & 0xFF, blurred ? referenceBox(original.buf, x, y, m, true, b) : orig);
                        EXPECT_EQ((v.at(x, y) >> (8 * b)) & 0xFF, blurred ? referenceBox(original.buf, x, y, m, false, b) : orig);
                        // Both ways: the column blur of the row blur (two roundings).
                        EXPECT_EQ((both.at(x, y) >> (8 * b)) & 0xFF, blurred ? referenceBox(h.buf, x, y, m, false, b) : orig);
                    }
        }
    }
}

TEST(DrawFilters, WeightedBlurHalvesBeyondAQuarterOfTheLevel)
{
    // One bright pixel in a row of zeros: the row pass spreads it by the weights.
    const int n = 8;  // weight 512 within 2, then 256, 128, ...
    TestPicture p(21, 1, [](int x, int) { return x == 10 ? drawPixel(0, 0, 250, 0) : 0u; });
    // Mask 0x1 blurs only blue, the byte holding the bright value.
    ASSERT_EQ(filterWeightedBlur(p.buf, n, 0x1), 0);
    auto weight = [](int d) { d = d < 0 ? -d : d; return d <= 2 ? 512 : 512 >> (d - 2); };
    for (int x = 0; x < 21; ++x) {
        int total = 0;
        // The weights are normalised over the window cut to columns 0..20.
        for (int k = std::max(0, x - n); k <= std::min(20, x + n); ++k)
            total += weight(k - x);
        // At x = 10 the window spans 2..18. The total is 5 * 512 + 2 * (256 + 128 + 64 + 32 + 16 +
        // 8) = 3568, so the result is 250 * 512 / 3568, truncated to 35. Beyond distance 8 nothing
        // arrives.
        int expected = std::abs(x - 10) <= n ? 250 * weight(10 - x) / total : 0;
        EXPECT_EQ(int(p.at(x, 0) & 0xFF), expected) << x;
    }
}

TEST(DrawFilters, SoftAndShadowBlursKeepTheirBytes)
{
    TestPicture soft(6, 6, seeded), shadow(6, 6, seeded), colour(6, 6, seeded), plain(6, 6, seeded);
    ASSERT_EQ(filterSoftShadow(soft.buf, 4), 0);
    ASSERT_EQ(filterShadowBlur(shadow.buf, 2, true), 0);
    ASSERT_EQ(filterShadowBlur(colour.buf, 2, false), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // The soft shadow, and the shadow blur called with true, must leave every colour byte
            // zero so that only alpha remains.
            EXPECT_EQ(soft.at(x, y) & 0xFFFFFFu, 0u);
            EXPECT_EQ(shadow.at(x, y) & 0xFFFFFFu, 0u);
            // Called with false, the shadow blur must leave the alpha byte equal to the unfiltered
            // plain picture's.
            EXPECT_EQ(colour.at(x, y) >> 24, plain.at(x, y) >> 24);
        }
}

TEST(DrawFilters, MosaicBlocksPassThroughTheMiddle)
{
    // Width 10, blocks of 4: the middle column 5 starts a block, so blocks are
    // [0,1), [1,5), [5,9), [9,10).
    TestPicture p(10, 1, [](int x, int) { return drawPixel(x * 10, 0, 0, 100 + x); });
    filterMosaic(p.buf, 4);
    // Red of block [1,5) is (10+20+30+40)/4 = 25 and of [5,9) is (50+60+70+80)/4 = 65. The
    // one-pixel blocks keep their own value.
    int expected[10] = {0, 25, 25, 25, 25, 65, 65, 65, 65, 90};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(int((p.at(x, 0) >> 16) & 0xFF), expected[x]) << x;
        EXPECT_EQ(int(p.at(x, 0) >> 24), 100 + x);  // alpha stays
    }
}

TEST(DrawFilters, WavesTakeShiftedColumnsAndRows)
{
    TestPicture in(40, 30, coordinate), out(40, 30);
    filterWave(in.buf, out.buf, 5, 30, true, false);
    for (int y = 0; y < 30; ++y) {
        // The horizontal shift for row y is 5 times the sine of (30 + y) degrees, truncated
        // towards zero.
        int shift = int(5 * std::sin((30 + y) * 0.017453292));
        for (int x = 0; x < 40; ++x) {
            // Sources past either edge are clamped to column 0 or 39 rather than read as zero.
            EXPECT_EQ(coordX(out.at(x, y)), std::clamp(x + shift, 0, 39));
            EXPECT_EQ(coordY(out.at(x, y)), y);
        }
    }
    // Vertical only with phase 0: column x shifts by 3 times the cosine of x degrees, clamped to
    // rows 0..29.
    filterWave(in.buf, out.buf, 3, 0, false, true);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(coordY(out.at(x, 10)), std::clamp(10 + int(3 * std::cos(x * 0.017453292)), 0, 29));
    // A huge amplitude is held inside the picture.
    filterWave(in.buf, out.buf, INT64_MAX, 90, true, true);
    // This is the opposite extreme, with a negative phase; nothing is checked beyond the call
    // returning.
    filterWave(in.buf, out.buf, INT64_MIN, -7, true, true);
}

TEST(DrawFilters, SwirlTurnsTheMiddleMostAndKeepsStrengthZero)
{
    TestPicture in(21, 15, coordinate), out(21, 15);
    // Strength 0 must copy the picture byte for byte.
    ASSERT_EQ(filterSwirl(in.buf, out.buf, 0), 0);
    EXPECT_EQ(std::memcmp(in.buf.bytes, out.buf.bytes, 21 * 15 * 4), 0);
    // 1800 tenths = 180 degrees at the centre: the pixel next to the centre comes from
    // the other side.
    ASSERT_EQ(filterSwirl(in.buf, out.buf, 1800), 0);
    // The centre pixel (10, 7) is its own source.
    EXPECT_EQ(coordX(out.at(10, 7)), 10);
    EXPECT_EQ(coordX(out.at(11, 7)), 9);
    // Any strength stays inside the picture.
    ASSERT_EQ(filterSwirl(in.buf, out.buf, INT64_MAX), 0);
    ASSERT_EQ(filterSwirl(in.buf, out.buf, INT64_MIN), 0);
}

uint32_t fixedRandom()
{
    // The fixed seed and static state give one sequence per process, so the shuffles draw the same
    // values on every run.
    static std::mt19937 generator(5);
    return generator();
}

TEST(DrawFilters, ShuffleOnlyPermutesColoursWithinBlocks)
{
    TestPicture p(8, 6, coordinate);
    filterShuffle(p.buf, 2, fixedRandom);  // one pass, grid at 0
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Integer division by 2 names the 2x2 block; each pixel's source coordinates must stay
            // inside its own block.
            EXPECT_EQ(coordX(p.at(x, y)) / 2, x / 2);
            EXPECT_EQ(coordY(p.at(x, y)) / 2, y / 2);
        }
    filterShuffle(p.buf, INT64_MAX, fixedRandom);  // capped passes, no hang
}

TEST(DrawFilters, AlphaRampInBothDirections)
{
    TestPicture up(11, 1, [](int, int) { return drawPixel(1, 2, 3, 255); });
    filterAlphaRamp(up.buf, 2, 7);
    // Alpha is 0 up to column 2, rises by 255 / 5 = 51 per column, and is 255 from column 7 on.
    int expectedUp[11] = {0, 0, 0, 51, 102, 153, 204, 255, 255, 255, 255};
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(int(up.at(x, 0) >> 24), expectedUp[x]) << x;
    TestPicture down(11, 1, [](int, int) { return drawPixel(1, 2, 3, 255); });
    filterAlphaRamp(down.buf, 7, 2);
    int expectedDown[11] = {255, 255, 255, 204, 153, 102, 51, 0, 0, 0, 0};
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(int(down.at(x, 0) >> 24), expectedDown[x]) << x;
    TestPicture same(5, 1, [](int, int) { return drawPixel(1, 2, 3, 255); });
    // Equal ends give a hard step: 255 up to column 2, then 0 from column 3.
    filterAlphaRamp(same.buf, 2, 2);
    EXPECT_EQ(same.at(2, 0) >> 24, 255u);
    EXPECT_EQ(same.at(3, 0) >> 24, 0u);
}

TEST(DrawFilters, CopyRectangleReadsOutsideAsZero)
{
    TestPicture in(4, 4, coordinate);
    PixelBuffer out;
    // The rectangle {-1,2,4,5} yields 6 columns (-1..4) and 4 rows (2..5) in the output.
    ASSERT_EQ(copyRectangle(in.buf, {-1, 2, 4, 5}, out), 0);
    EXPECT_EQ(out.width, 6);
    EXPECT_EQ(out.height, 4);
    // Column -1 lies off the picture and reads zero.
    EXPECT_EQ(out.row(0)[0], 0u);
    EXPECT_EQ(out.row(0)[1], coordinate(0, 2));
    EXPECT_EQ(out.row(1)[4], coordinate(3, 3));
    // Output row 2 is source row 4, below the 4-row picture, so it reads zero.
    EXPECT_EQ(out.row(2)[2], 0u);
    // out is a bare PixelBuffer filled by copyRectangle, not owned by a TestPicture, so it is
    // freed by hand.
    pixelBufferFree(out);
}

}  // namespace
