// PNG through the loader against the pixels each file was made from, for every
// colour type and bit depth the transforms have to bring to blue, green, red, alpha.
#include <cmath>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "tests/graphics/picture_samples.h"

namespace {

constexpr int W = 37, H = 23;  // odd sizes: partial bytes at low depths, every Adam7 pass

// Packs per-pixel samples (channels of depth bits each) into PNG rows.
std::vector<uint8_t> packRows(const std::vector<uint32_t>& samples, int channels, int depth)
{
    // Rows round up to whole bytes. With W = 37, one channel at depth 1 is 37 bits, giving (37 +
    // 7) / 8 = 5 bytes; at depth 4 it is 148 bits, giving 19 bytes.
    size_t rowBytes = (size_t(W) * size_t(channels) * size_t(depth) + 7) / 8;
    std::vector<uint8_t> rows(rowBytes * H, 0);
    for (int y = 0; y < H; ++y)
        for (int i = 0; i < W * channels; ++i) {
            // Samples are stored row by row, with each pixel's channels side by side.
            uint32_t v = samples[size_t(y) * size_t(W * channels) + size_t(i)];
            uint8_t* row = &rows[size_t(y) * rowBytes];
            if (depth == 16) {
                // 16-bit samples are written high byte first, as PNG stores them.
                row[2 * i] = uint8_t(v >> 8);
                row[2 * i + 1] = uint8_t(v);
            } else {
                size_t bit = size_t(i) * size_t(depth);
                // Samples narrower than a byte are packed from the most significant bit down, and
                // the zero-filled rows let them be ORed in. For example, depth 2 with i = 5 gives
                // bit 10, so byte 1, shifted by 8 - 2 - 2 = 4.
                row[bit / 8] |= uint8_t(v << (8 - depth - bit % 8));
            }
        }
    return rows;
}

// hasAlpha is the flag the decode must report for this case.
struct PngCase {
    const char* name;
    int colourType, depth;
    bool interlaced;
    uint8_t hasAlpha;
};

// Builds the file and the pixels the loader must give for it.
void makeCase(const PngCase& c, PngSpec& spec, Pixels& expected)
{
    Pixels src = samplePixels(W, H, true, 5);
    // A gamma of 0 means encodePng writes no gAMA chunk.
    spec = PngSpec{W, H, c.colourType, c.depth, c.interlaced, {}, {}, {}, 0};
    std::vector<uint32_t> s;
    expected.clear();
    // The largest sample value at this depth: 1 at depth 1, 15 at depth 4, 255 at depth 8.
    const int maxSample = (1 << c.depth) - 1;
    for (size_t i = 0; i < src.size(); ++i) {
        uint32_t v = src[i], r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF, a = v >> 24;
        // 16-bit samples carry noise in the low byte, which stripping drops.
        auto wide = [&](uint32_t x) { return c.depth == 16 ? x << 8 | (uint32_t(i * 37 + x) & 0xFF) : x; };
        switch (c.colourType) {
        case 0: {
            // Grey is scaled down to the depth and back up to get the expected value. At depth 4,
            // g = 200 gives 200 x 15 / 255 = 11 stored, which is shown as 11 x 255 / 15 = 187. At
            // depth 8 both steps leave g unchanged.
            uint32_t grey = g * uint32_t(maxSample) / 255;
            s.push_back(c.depth == 16 ? wide(g) : grey);
            uint32_t shown = c.depth == 16 ? g : grey * 255 / uint32_t(maxSample);
            expected.push_back(bgra(shown, shown, shown, 255));
            break;
        }
        case 2:
            s.insert(s.end(), {wide(r), wide(g), wide(b)});
            expected.push_back(bgra(r, g, b, 255));
            break;
        case 4:
            // Grey plus alpha uses the green channel as the grey level.
            s.insert(s.end(), {wide(g), wide(a)});
            expected.push_back(bgra(g, g, g, a));
            break;
        case 6:
            s.insert(s.end(), {wide(r), wide(g), wide(b), wide(a)});
            // For RGBA at depth 8 or 16, the expected pixel is the source pixel itself.
            expected.push_back(v);
            break;
        case 3: {
            // Palette of (1 << depth) entries at most 200; the first quarter has tRNS alphas.
            uint32_t entries = std::min(uint32_t(maxSample + 1), 200u);
            // Indices vary along the row and shift by one from row to row. At depth 2 there are 4
            // entries, and the first pixel of row 1 (i = 37) gets (259 + 1) % 4 = 0.
            uint32_t index = uint32_t(i * 7 + i / W) % entries;
            s.push_back(index);
            uint32_t pr = index * 5 % 256, pg = 255 - index, pb = index * 11 % 256;
            // Index 0 is fully transparent and becomes mid grey after settling. The other entries
            // in the first quarter get partial alpha, and entries beyond the tRNS list are opaque.
            // At depth 2 only index 0 has a tRNS entry; at depth 8, 50 of the 200 entries do.
            uint32_t pa = index < entries / 4 ? (index == 0 ? 0 : index * 40 % 256) : 255;
            expected.push_back(bgra(pr, pg, pb, pa));
            break;
        }
        }
    }
    // Palette and grey images have one sample per pixel.
    int channels = c.colourType == 2 ? 3 : c.colourType == 4 ? 2 : c.colourType == 6 ? 4 : 1;
    spec.rows = packRows(s, channels, c.depth);
    if (c.colourType == 3) {
        // The palette and tRNS bytes repeat the same formulas as the expected colours above, so
        // the two must be changed together.
        uint32_t entries = std::min(uint32_t(maxSample + 1), 200u);
        for (uint32_t k = 0; k < entries; ++k) {
            spec.palette.insert(spec.palette.end(), {uint8_t(k * 5 % 256), uint8_t(255 - k), uint8_t(k * 11 % 256)});
            if (k < entries / 4)
                spec.trns.push_back(uint8_t(k == 0 ? 0 : k * 40 % 256));
        }
    }
    // Settling comes last, so transparent source pixels and palette index 0 are both expected as
    // 0x00808080.
    expected = settled(expected);
}

}  // namespace

TEST(PngPicture, DecodesEveryColourTypeToTheSourcePixels)
{
    const PngCase cases[] = {
        {"RGBA 8", 6, 8, false, 1},
        {"RGBA 8 interlaced", 6, 8, true, 1},
        {"RGBA 16", 6, 16, false, 1},
        {"RGB 8", 2, 8, false, 0},
        {"RGB 16 interlaced", 2, 16, true, 0},
        {"grey 8", 0, 8, false, 0},
        {"grey 4", 0, 4, false, 0},
        {"grey 1 interlaced", 0, 1, true, 0},
        {"grey 16", 0, 16, false, 0},
        {"grey+alpha 8", 4, 8, false, 1},
        {"palette 8 with tRNS", 3, 8, false, 0},
        {"palette 2 with tRNS, interlaced", 3, 2, true, 0},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        PngSpec spec;
        Pixels expected;
        makeCase(c, spec, expected);
        DecodedPicture out;
        DecodeRun run = decodeCaptured(encodePng(spec), fileTypePng, out);
        ASSERT_EQ(run.result, 0) << run.boxes;
        // A clean decode raises no report at all.
        EXPECT_EQ(run.reports, 0);
        EXPECT_EQ(out.pixels.width, W);
        EXPECT_EQ(out.pixels.height, H);
        // The cases expect the alpha flag only for colour types 4 and 6; palette files with tRNS
        // expect 0.
        EXPECT_EQ(out.hasAlpha, c.hasAlpha);
        EXPECT_TRUE(samePixels(pixelsOf(out), expected, W));
        decodedPictureFree(out);
    }
}

TEST(PngPicture, AppliesTheFileGammaForAScreenGammaOf22)
{
    // A linear file (gamma 1.0) shown on a 2.2 screen: v' = 255 * (v / 255)^(1 / 2.2).
    const uint8_t greys[4] = {0, 64, 128, 255};
    // A grey row of four pixels, with a gAMA chunk of 1.0.
    PngSpec spec{4, 1, 0, 8, false, {greys, greys + 4}, {}, {}, 1.0};
    DecodedPicture out;
    ASSERT_EQ(decodeCaptured(encodePng(spec), fileTypePng, out).result, 0);
    Pixels p = pixelsOf(out);
    for (int i = 0; i < 4; ++i) {
        // For example, 64 gives 255 x (64 / 255)^(1 / 2.2), about 136, and 128 gives about 186; a
        // difference of 1 is allowed.
        double want = 255.0 * std::pow(greys[i] / 255.0, 1 / 2.2);
        // The picture is grey, so the low byte alone stands for all three colour channels.
        EXPECT_NEAR(double(p[size_t(i)] & 0xFF), want, 1.0) << i;
        EXPECT_EQ(p[size_t(i)] >> 24, 255u);
    }
    decodedPictureFree(out);
}

TEST(PngPicture, RefusesBrokenAndOversizedFiles)
{
    Pixels src = samplePixels(W, H, true);
    std::vector<uint8_t> good = encodePngOf(src, W, H, true);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> corrupt = good;
    corrupt[60] ^= 0x55;  // inside the image data: a CRC error
    // One row of 8193 grey bytes; the tall case is 8193 rows of one byte. Either dimension at 8193
    // is refused with 100091.
    PngSpec wide{8193, 1, 0, 8, false, std::vector<uint8_t>(8193, 7), {}, {}, 0};
    PngSpec tall{1, 8193, 0, 8, false, std::vector<uint8_t>(8193, 7), {}, {}, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int number;
    } cases[] = {
        {"truncated", truncated, 104010},
        {"bad CRC", corrupt, 104010},
        {"not a PNG", {'G', 'I', 'F'}, 104010},
        {"empty", {}, 104010},
        {"8193 wide", encodePng(wide), 100091},
        {"8193 tall", encodePng(tall), 100091},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture out;
        DecodeRun run = decodeCaptured(c.bytes, fileTypePng, out);
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.reportNumber, c.number);
        // Each refusal makes exactly one report and sets the stop flag.
        EXPECT_EQ(run.reports, 1);
        EXPECT_EQ(out.pixels.bytes, nullptr);
        EXPECT_EQ(stopFlag.load(), 1);
    }
}

TEST(PngPicture, ALoadThatEndsWhileTheEngineStopsFails)
{
    Pixels src = samplePixels(8, 8, false);
    std::vector<uint8_t> png = encodePngOf(src, 8, 8, false);
    quietEngine();
    // The stop flag is set before a valid file is decoded. The load must still fail, without any
    // report, and the flag is cleared again afterwards for the tests that follow.
    stopFlag.store(1);
    DecodedPicture out;
    EXPECT_EQ(pictureDecode(png.data(), png.size(), fileTypePng, "pic", out), -1);
    EXPECT_EQ(reportCount(), 0);
    EXPECT_EQ(out.pixels.bytes, nullptr);
    stopFlag.store(0);
}
