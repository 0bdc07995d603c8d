// Cutting pictures into GPU tiles, and the texel work of an upload (no device).
#include <gtest/gtest.h>

#include <vector>

#include "present/gpu_tiles.h"

namespace {

GpuTileLimits engineLimits(int32_t card = 0)
{
    GpuTileLimits l;
    l.cardMaximum = card;
    l.configuredWidth = 512;  // mvcfg.dat present
    l.configuredHeight = 256;
    l.callerWidth = 512;      // the layer command's maxima
    l.callerHeight = 256;
    return l;
}

TEST(GpuTiles, CutsWidthsAndHeights)
{
    struct Case {
        int32_t w, h;
        GpuTileLimits limits;
        std::vector<int32_t> widths, heights;
    };
    const Case cases[] = {
        {300, 10, engineLimits(), {512}, {16}},                  // under 512 wide: one 512 tile
        {600, 100, engineLimits(), {512, 128}, {128}},
        {100, 300, engineLimits(), {512}, {256, 64}},
        {16, 17, engineLimits(), {512}, {32}},
        {8192, 1, engineLimits(), std::vector<int32_t>(16, 512), {16}},
        {8192, 1, GpuTileLimits{}, {8192}, {16}},                // no limits: one tile
        {9000, 1, GpuTileLimits{}, {8192, 1024}, {16}},          // past the largest size
        {300, 10, engineLimits(256), {256, 64}, {16}},           // the card's limit cuts the 512
    };
    for (const Case& c : cases) {
        GpuTiling t;
        int32_t rest = -1;
        ASSERT_EQ(cutIntoTiles(c.w, c.h, c.limits, t, rest), gpuTilingDone) << c.w << "x" << c.h;
        EXPECT_EQ(std::vector<int32_t>(t.widths, t.widths + t.across), c.widths) << c.w << "x" << c.h;
        EXPECT_EQ(std::vector<int32_t>(t.heights, t.heights + t.down), c.heights) << c.w << "x" << c.h;
    }
}

TEST(GpuTiles, RefusesA32ndTile)
{
    GpuTiling t;
    int32_t rest = 0;
    // 31 tiles of 256 hold 7936; one pixel more needs a 32nd.
    EXPECT_EQ(cutIntoTiles(16, 7936, engineLimits(), t, rest), gpuTilingDone);
    EXPECT_EQ(t.down, 31);
    EXPECT_EQ(cutIntoTiles(16, 7937, engineLimits(), t, rest), gpuTilingTooHigh);
    EXPECT_EQ(rest, 1);
    EXPECT_EQ(cutIntoTiles(8192, 16, engineLimits(256), t, rest), gpuTilingTooWide);
    EXPECT_EQ(rest, 8192 - 31 * 256);
}

TEST(GpuTiles, MoreThan256TilesAreCounted)
{
    GpuTiling t;
    int32_t rest = 0;
    ASSERT_EQ(cutIntoTiles(8192, 4352, engineLimits(), t, rest), gpuTilingDone);
    EXPECT_EQ(t.across * t.down, 16 * 17);
    EXPECT_EQ(t.left(15), 15 * 512);
    EXPECT_EQ(t.top(16), 16 * 256);
}

TEST(GpuTiles, GatherPadsPastThePictureWithTransparentBlack)
{
    // A 3 x 2 picture, tile 4 x 4 at (1, 0): two columns and two rows come from it.
    std::vector<uint8_t> picture(3 * 2 * 4);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i + 1);
    std::vector<uint8_t> tile(4 * 4 * 4, 0xEE);
    gatherTile(picture.data(), 3, 2, 3 * 4, 1, 0, 4, 4, tile.data());
    EXPECT_EQ(tile[0], picture[4]);                 // (1, 0)
    EXPECT_EQ(tile[4 * 4], picture[(3 + 1) * 4]);   // row 1 starts at (1, 1)
    EXPECT_EQ(tile[2 * 4], 0);                      // past the right edge
    EXPECT_EQ(tile[2 * 16 + 1], 0);                 // past the bottom edge
    EXPECT_EQ(tile[4 * 4 * 4 - 1], 0);
}

TEST(GpuTiles, SixteenBitTexelsTruncateOrDiffuse)
{
    // Truncation keeps the high nibbles, first byte highest.
    const uint8_t one[4] = {0x1F, 0x2E, 0xF3, 0x80};
    uint16_t packed = 0;
    std::vector<int32_t> errors(2 * 3 * 4);
    convertToRgba4(one, 1, 1, false, &packed, errors.data());
    EXPECT_EQ(packed, 0x12F8);

    // A flat grey between two nibble values: truncation gives one value everywhere,
    // diffusion mixes the neighbours so the mean stays near the grey.
    const int n = 16, rows = 4;
    std::vector<uint8_t> grey(size_t(n) * rows * 4, 0x18);  // 24: between 17 and 34
    std::vector<uint16_t> out(size_t(n) * rows);
    std::vector<int32_t> work(2 * size_t(n + 2) * 4);
    convertToRgba4(grey.data(), n, rows, false, out.data(), work.data());
    for (uint16_t v : out)
        EXPECT_EQ(v, 0x1111);
    convertToRgba4(grey.data(), n, rows, true, out.data(), work.data());
    double sum = 0;
    for (uint16_t v : out)
        sum += ((v >> 12) & 0xF) * 17;
    EXPECT_NEAR(sum / out.size(), 24.0, 2.0);
}

}  // namespace
