// BMP through the loader against the pixels each file was written from.
#include "engine/engine_state.h"
#include "tests/graphics/picture_samples.h"

namespace {

// Each case fixes the picture size, bit count and row order of one encoded file.
struct BmpCase {
    const char* name;
    int width, height, bitCount;
    bool topDown;
};

}  // namespace

TEST(BmpPicture, DecodesEachBitCountInBothRowOrders)
{
    const BmpCase cases[] = {
        {"1-bit", 13, 5, 1, false},  {"4-bit top-down", 9, 4, 4, true}, {"8-bit", 7, 6, 8, false},
        {"8-bit top-down", 7, 6, 8, true}, {"24-bit, rows padded to 12", 3, 4, 24, false},
        {"24-bit top-down", 5, 3, 24, true}, {"32-bit", 6, 5, 32, false}, {"32-bit top-down", 6, 5, 32, true},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the 32-bit case asks the sample for alpha, since no other bit count stores it.
        Pixels src = samplePixels(c.width, c.height, c.bitCount == 32, 11);
        Pixels expected, palette;
        std::vector<uint8_t> indices;
        // Files of 8 bits or fewer hold indices into a table of 2^bitCount entries, so a 4-bit
        // file has 16.
        if (c.bitCount <= 8) {
            int entries = 1 << c.bitCount;
            for (int k = 0; k < entries; ++k)
                palette.push_back(bgra(uint32_t(k * 37 % 256), uint32_t(k * 91 % 256), uint32_t(255 - k), 255));
            for (size_t i = 0; i < src.size(); ++i) {
                // The index mixes the pixel number with its row so that neighbours and rows
                // differ. For the 13-wide 1-bit case, i=0 gives 0, i=1 gives 1, and i=13 gives
                // (65+1)%2=0.
                indices.push_back(uint8_t((i * 5 + i / size_t(c.width)) % size_t(entries)));
                expected.push_back(palette[indices.back()]);
            }
        } else if (c.bitCount == 24) {
            // A 24-bit file has no alpha channel, so each expected pixel is its source with alpha
            // forced to 255.
            for (uint32_t v : src)
                expected.push_back(v | 0xFF000000u);
        } else {
            expected = settled(src);
        }
        DecodedPicture out;
        DecodeRun run = decodeCaptured(encodeBmp(src, c.width, c.height, c.bitCount, c.topDown, indices, palette),
                                       fileTypeBmp, out);
        ASSERT_EQ(run.result, 0) << run.boxes;
        EXPECT_EQ(out.pixels.width, c.width);
        EXPECT_EQ(out.pixels.height, c.height);
        // Only the 32-bit file may report alpha.
        EXPECT_EQ(out.hasAlpha, c.bitCount == 32 ? 1 : 0);
        EXPECT_TRUE(samePixels(pixelsOf(out), expected, c.width));
        decodedPictureFree(out);
    }
}

TEST(BmpPicture, IndexesPastAShortColourTableReadBlack)
{
    // An 8-bit file with a two-entry table and an index of 200.
    Pixels palette = {bgra(10, 20, 30, 255), bgra(40, 50, 60, 255)};
    std::vector<uint8_t> indices = {0, 1, 200, 1};
    DecodedPicture out;
    // The source pixels are empty because an 8-bit file's content comes wholly from the indices
    // and the table.
    DecodeRun run = decodeCaptured(encodeBmp({}, 2, 2, 8, true, indices, palette), fileTypeBmp, out);
    ASSERT_EQ(run.result, 0);
    // Index 200 lies past the two-entry table and must decode as opaque black rather than reading
    // beyond it.
    EXPECT_TRUE(samePixels(pixelsOf(out), {palette[0], palette[1], 0xFF000000u, palette[1]}, 2));
    decodedPictureFree(out);
}

TEST(BmpPicture, ReportsEachBrokenHeaderWithItsNumber)
{
    Pixels src = samplePixels(4, 4, false);
    std::vector<uint8_t> good = encodeBmp(src, 4, 4, 24, false);
    // Each broken file is a copy of the good 24-bit file with bytes overwritten at a header
    // offset.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    std::vector<uint8_t> palette8 = encodeBmp({}, 4, 4, 8, false, std::vector<uint8_t>(16, 0), Pixels(256, 0));
    std::vector<uint8_t> rle8 = palette8;
    // Offset 30 is the compression field of the info header, which follows the 14-byte file
    // header.
    rle8[30] = 1;  // compression: RLE8
    // The header fields are little-endian: offset 10 holds the pixel data offset, 18 the width and
    // 22 the height. 0x2001 is 8193, and 0xFFFFDFFF is a height of -8193, which makes the file
    // top-down.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int number;
    } cases[] = {
        {"no BM", patched(0, {'B', 'A'}), 100070},
        {"headers cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30), 100070},
        {"pixel offset 10", patched(10, {10, 0, 0, 0}), 100080},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0, 0}), 100080},
        {"rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 5), 100080},
        {"RLE 8-bit", rle8, 100090},
        {"8193 wide", patched(18, {0x01, 0x20, 0, 0}), 100091},
        {"8193 tall top-down", patched(22, {0xFF, 0xDF, 0xFF, 0xFF}), 100091},
        {"height -2^31", patched(22, {0, 0, 0, 0x80}), 100091},
        {"width 0", patched(18, {0, 0, 0, 0}), 100091},
    };
    // Every broken file must fail with exactly one report carrying its number, leave no pixels,
    // and set stopFlag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture out;
        DecodeRun run = decodeCaptured(c.bytes, fileTypeBmp, out);
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.reportNumber, c.number);
        EXPECT_EQ(run.reports, 1);
        EXPECT_EQ(out.pixels.bytes, nullptr);
        EXPECT_EQ(stopFlag.load(), 1);
    }
}

TEST(BmpPicture, OtherBitCountsKeepTheirSizeWithoutContent)
{
    Pixels src = samplePixels(4, 3, false);
    std::vector<uint8_t> bmp = encodeBmp(src, 4, 3, 24, false);
    // Offset 28 is the bit count field.
    bmp[28] = 16;  // bit count 16: not decoded
    DecodedPicture out;
    ASSERT_EQ(decodeCaptured(bmp, fileTypeBmp, out).result, 0);
    EXPECT_EQ(out.pixels.width, 4);
    EXPECT_EQ(out.pixels.height, 3);
    // The picture keeps its 4 x 3 size, and every pixel holds the same filler value.
    EXPECT_TRUE(samePixels(pixelsOf(out), Pixels(12, 0x00808080u), 4));
    decodedPictureFree(out);
}
