// GIF through the loader: frame 0 drawn at its offsets on the logical screen, the
// frame records of every image, and the refusals of broken files.
#include <random>

#include "engine/engine_state.h"
#include "tests/graphics/picture_samples.h"

namespace {

// Each entry has three bytes, and uint8_t truncation wraps the values. The salt shifts the first
// byte so that the global and local tables differ: for example, k=2 with salt 1 gives {7, 253,
// 14}.
std::vector<uint8_t> colourTable(int entries, int salt)
{
    std::vector<uint8_t> t;
    for (int k = 0; k < entries; ++k)
        t.insert(t.end(), {uint8_t(k * 3 + salt), uint8_t(255 - k), uint8_t(k * 7 % 256)});
    return t;
}

// The index picks three consecutive bytes; alpha defaults to opaque.
uint32_t colourOf(const std::vector<uint8_t>& table, uint8_t index, uint32_t alpha = 255)
{
    return bgra(table[3 * index], table[3 * index + 1], table[3 * index + 2], alpha);
}

// Indices with long runs and noise, so the LZW table fills, widens and clears.
std::vector<uint8_t> sampleIndices(int w, int h, int entries, uint32_t seed)
{
    // A fixed seed keeps the indices, and so every encoded file, the same on every run.
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    for (int i = 0; i < w * h; ++i)
        v.push_back(uint8_t((i / 9) % 3 == 0 ? rng() % uint32_t(entries) : (i / 40) % entries));
    return v;
}

// The destructor frees both the pixels and the frame table, even when an ASSERT leaves the test
// early.
struct GifRun {
    DecodedPicture out;
    DecodeRun run;
    ~GifRun()
    {
        decodedPictureFree(out);
        gifFrameTableFree(out.gifFrames);
    }
};

}  // namespace

TEST(GifPicture, DrawsFrameZeroAtItsOffsetsAndKeepsEveryFrame)
{
    const int sw = 40, sh = 30;
    std::vector<uint8_t> global = colourTable(256, 1), local = colourTable(16, 9);
    // The fields are positional. Judged by the checks below, the first frame sits at 5,3, is 21 x
    // 17, has disposal 2, delay 7 and transparent index 4. The second is interlaced, has its own
    // table, disposal 1, delay 12 and no transparency. The third has no graphic control of its
    // own.
    GifImage first{5, 3, 21, 17, sampleIndices(21, 17, 256, 1), false, {}, true, 2, 7, 4};
    GifImage second{0, 0, sw, sh, sampleIndices(sw, sh, 16, 2), true, local, true, 1, 12, -1};
    GifImage third{30, 20, 10, 10, sampleIndices(10, 10, 256, 3), false, {}, false};
    GifRun g;
    // The trailing 3 shows up as frame 0's loopCount.
    g.run = decodeCaptured(encodeGif(sw, sh, global, {first, second, third}, 3), fileTypeGif, g.out);
    ASSERT_EQ(g.run.result, 0) << g.run.boxes;
    ASSERT_EQ(g.out.pixels.width, sw);
    ASSERT_EQ(g.out.pixels.height, sh);

    // Frame 0 at (5, 3); index 4 is transparent; the rest of the screen is left clear.
    Pixels expected(sw * sh, 0x00808080u);
    // Each pixel of frame 0 is shifted by (5, 3) on the 40 x 30 screen, and index 4 keeps the
    // screen's clear value.
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            uint8_t index = first.indices[size_t(y * first.width + x)];
            expected[size_t((y + 3) * sw + x + 5)] = index == 4 ? 0x00808080u : colourOf(global, index);
        }
    EXPECT_TRUE(samePixels(pixelsOf(g.out), expected, sw));
    // The last graphic control read had no transparency.
    EXPECT_EQ(g.out.hasAlpha, 0);

    ASSERT_NE(g.out.gifFrames, nullptr);
    ASSERT_EQ(g.out.gifFrames->count, 3);
    const GifFrame& f0 = *g.out.gifFrames->frames[0];
    const GifFrame& f1 = *g.out.gifFrames->frames[1];
    const GifFrame& f2 = *g.out.gifFrames->frames[2];
    EXPECT_EQ(std::vector<int32_t>({f0.left, f0.top, f0.width, f0.height, f0.disposal, f0.transparent, f0.delay,
                                    f0.transparentIndex, f0.loopCount}),
              std::vector<int32_t>({5, 3, 21, 17, 2, 1, 7, 4, 3}));
    EXPECT_EQ(std::vector<int32_t>({f1.disposal, f1.transparent, f1.delay}), std::vector<int32_t>({1, 0, 12}));
    // The interlaced frame is kept in display order, with its own colour table.
    EXPECT_TRUE(std::equal(second.indices.begin(), second.indices.end(), f1.indices()));
    EXPECT_TRUE(std::equal(local.begin(), local.end(), f1.palette));
    // A frame without a local table has the global one, and the graphic control before it.
    EXPECT_TRUE(std::equal(global.begin(), global.end(), f2.palette));
    // The third frame has no control block, so it carries delay 12 from the second frame's
    // control.
    EXPECT_EQ(f2.delay, 12);
    EXPECT_TRUE(std::equal(third.indices.begin(), third.indices.end(), f2.indices()));
}

TEST(GifPicture, TransparencyOfTheLastControlSetsHasAlpha)
{
    std::vector<uint8_t> table = colourTable(4, 0);
    // Transparent index 2 leaves pixels 2 and 4 at the clear value.
    GifImage only{0, 0, 3, 2, {0, 1, 2, 3, 2, 1}, false, {}, true, 0, 0, 2};
    GifRun g;
    g.run = decodeCaptured(encodeGif(3, 2, table, {only}), fileTypeGif, g.out);
    ASSERT_EQ(g.run.result, 0);
    EXPECT_EQ(g.out.hasAlpha, 1);
    EXPECT_EQ(g.out.gifFrames->frames[0]->loopCount, 1);  // no application extension
    EXPECT_TRUE(samePixels(pixelsOf(g.out),
                           {colourOf(table, 0), colourOf(table, 1), 0x00808080u, colourOf(table, 3), 0x00808080u,
                            colourOf(table, 1)},
                           3));
}

TEST(GifPicture, ANewFileReplacesTheFramesAndAFailedOneKeepsThem)
{
    std::vector<uint8_t> table = colourTable(2, 0);
    GifImage one{0, 0, 1, 1, {1}, false, {}, false};
    GifRun g;
    g.run = decodeCaptured(encodeGif(1, 1, table, {one, one, one}), fileTypeGif, g.out);
    ASSERT_EQ(g.out.gifFrames->count, 3);
    // Only the pixels are freed; the frame table stays in g.out for the next decode to meet.
    decodedPictureFree(g.out);
    // A file cut short fails and leaves the layer's frames as they were.
    std::vector<uint8_t> cut = encodeGif(1, 1, table, {one});
    // Cutting the last 3 bytes makes this file fail.
    cut.resize(cut.size() - 3);
    g.run = decodeCaptured(cut, fileTypeGif, g.out);
    ASSERT_NE(g.run.result, 0);
    ASSERT_NE(g.out.gifFrames, nullptr);
    // The failed decode leaves the earlier three frames untouched.
    EXPECT_EQ(g.out.gifFrames->count, 3);
    EXPECT_EQ(g.out.pixels.bytes, nullptr);
    g.run = decodeCaptured(encodeGif(1, 1, table, {one}), fileTypeGif, g.out);
    ASSERT_EQ(g.run.result, 0);
    // A successful decode replaces the three frames with its single one.
    EXPECT_EQ(g.out.gifFrames->count, 1);
}

TEST(GifPicture, KeepsAtMost8192Frames)
{
    std::vector<uint8_t> table = colourTable(2, 0);
    GifImage one{0, 0, 1, 1, {1}, false, {}, false};
    GifRun g;
    g.run = decodeCaptured(encodeGif(1, 1, table, std::vector<GifImage>(8200, one)), fileTypeGif, g.out);
    ASSERT_EQ(g.run.result, 0);
    // The file holds 8200 images, but only 8192 frames are kept and the decode still succeeds.
    EXPECT_EQ(g.out.gifFrames->count, 8192);
}

TEST(GifPicture, RefusesBrokenFiles)
{
    std::vector<uint8_t> table = colourTable(4, 0);
    GifImage image{0, 0, 4, 4, std::vector<uint8_t>(16, 1), false, {}, false};
    std::vector<uint8_t> good = encodeGif(4, 4, table, {image});
    // The 13 bytes are the signature and logical screen descriptor, 12 is the four-entry table,
    // and 10 is the image descriptor, so the code size byte is at offset 35.
    const size_t dataAt = 13 + 12 + 10;  // header, table, image descriptor: the code size byte
    // The file is cut just before the code size byte, the given LZW bytes are appended, and then
    // the ';' trailer.
    auto withData = [&](std::vector<uint8_t> lzw) {
        std::vector<uint8_t> b = good;
        b.resize(dataAt);
        for (uint8_t x : lzw)
            b.push_back(x);
        b.push_back(';');
        return b;
    };
    // Code size 2: clear 4, end 5; 3-bit codes. Code 7 comes before any table entry exists.
    std::vector<uint8_t> outOfRange = withData({2, 2, uint8_t(4 | 1 << 3 | 7 << 6), uint8_t(7 >> 2), 0});
    std::vector<uint8_t> bigCodeSize = withData({12, 1, 0, 0});
    std::vector<uint8_t> oversize = good;
    // The logical screen width is little-endian at offsets 6 and 7, so 0x2001 is 8193.
    oversize[6] = 0x01;
    oversize[7] = 0x20;  // screen 8193 wide
    std::vector<uint8_t> bigFrame = good;
    // The image descriptor starts at 25, so its width field is at offset 30.
    bigFrame[13 + 12 + 5] = 0x01;
    bigFrame[13 + 12 + 6] = 0x20;  // frame 8193 wide
    std::vector<uint8_t> badIntroducer = good;
    // The byte where an image, extension or trailer introducer belongs is replaced by '?'.
    badIntroducer[13 + 12] = '?';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int number;
    } cases[] = {
        {"LZW code out of range", outOfRange, 100215},
        {"code size 12", bigCodeSize, 100215},
        {"no trailer", std::vector<uint8_t>(good.begin(), good.end() - 1), 100215},
        {"cut inside the data", std::vector<uint8_t>(good.begin(), good.begin() + long(dataAt) + 2), 100215},
        {"unknown block", badIntroducer, 100215},
        {"not a GIF", {'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}, 100215},
        {"screen 8193 wide", oversize, 100091},
        {"frame 8193 wide", bigFrame, 100091},
    };
    // Each refusal returns -1 with one report of its number and leaves no pixels. If a frame table
    // exists, it must be empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifRun g;
        g.run = decodeCaptured(c.bytes, fileTypeGif, g.out);
        EXPECT_EQ(g.run.result, -1);
        EXPECT_EQ(g.run.reportNumber, c.number);
        EXPECT_EQ(g.run.reports, 1);
        EXPECT_EQ(g.out.pixels.bytes, nullptr);
        if (g.out.gifFrames) {
            EXPECT_EQ(g.out.gifFrames->count, 0);
        }
    }
}
