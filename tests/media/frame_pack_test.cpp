// Frame packs made by the toolkit's writer: the checks at load, and showing frames
// into a layer record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/bytes.h"
#include "graphics/layer_record.h"
#include "media/frame_pack.h"
#include "platform/message_box.h"
#include "tools/frame_pack_writer.h"

namespace {

// Frame i: a flat colour that tells the frames apart; with alpha, a left half of
// alpha 255 and a right half of 0x40.
FramePackPicture picture(int i, int w, int h, bool alpha)
{
    FramePackPicture p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back((alpha && x >= w / 2 ? 0x40000000u : 0xFF000000u) | uint32_t(30 + 60 * i) << 16 |
                               uint32_t(200 - 50 * i) << 8 | 0x80);
    return p;
}

// Builds a pack of frames pictures, each w x h, with the fixed values 7, -8 and 9 that
// HeaderChecks reads back. The key can be changed so that WrongKeyLeavesTheLayerAsItWas can write
// under a different one.
std::vector<uint8_t> makePack(int frames, bool alpha, int w = 32, int h = 16, FramePackKey key = defaultFramePackKey)
{
    std::vector<FramePackPicture> pictures;
    for (int i = 0; i < frames; ++i)
        pictures.push_back(picture(i, w, h, alpha));
    FramePackWriteOptions o;
    o.alpha = alpha;
    o.valueA = 7;
    o.valueB = -8;
    o.valueC = 9;
    o.key = key;
    std::vector<uint8_t> out;
    std::string error;
    // This is EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. A writer failure is therefore reported, but out is still returned.
    EXPECT_EQ(writeFramePack(pictures, o, out, error), 0) << error;
    return out;
}

// Holds one loaded pack and a fresh layer record for a single test, and releases both when the
// test's scope ends.
struct LoadedPack {
    FramePack* pack = nullptr;
    LayerRecord* layer = nullptr;
    explicit LoadedPack(const std::vector<uint8_t>& bytes)
    {
        FramePackHeader h;
        // The header is checked first because framePackCreate takes the header this check fills
        // in.
        EXPECT_EQ(framePackCheck(bytes.data(), bytes.size(), h), 0);
        // The bytes are copied into a malloc buffer, and only that copy is given to
        // framePackCreate. This struct frees no copy of its own.
        auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size()));
        std::memcpy(copy, bytes.data(), bytes.size());
        pack = framePackCreate(copy, uint32_t(bytes.size()), h);
        layer = newLayerRecord();
    }
    // Releases in the reverse order of construction: the pack, then the layer's pictures, then the
    // record. liveLayerRecords is lowered by hand after the delete.
    ~LoadedPack()
    {
        framePackFree(pack);
        freeLayerPictures(*layer);
        delete layer;
        --liveLayerRecords;
    }
    // Reads column x of row y of the layer's source buffer, as packed alpha, red, green, blue.
    uint32_t pixel(int x, int y) const { return layer->pictures.source.row(y)[x]; }
};

int red(uint32_t p) { return int((p >> 16) & 0xFF); }

TEST(FramePack, HeaderChecks)
{
    const std::vector<uint8_t> good = makePack(2, true);
    // Returns a copy of good with the 32-bit little-endian value v written at byte offset at.
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        writeLe32(b.data() + at, v);
        return b;
    };
    const uint32_t end = uint32_t(good.size());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    };
    // A count of (size - 32) / 12 + 1 asks for one more 12-byte table step than the bytes after
    // the 32-byte header hold. For example, a 1000-byte pack gets 81. Cutting to 32 bytes keeps a
    // count of 2 with no tables, unlike the all-zero 32 bytes below.
    const Case cases[] = {
        {"as written", good, 0},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 31), -1},
        {"no frames", std::vector<uint8_t>(good.begin(), good.begin() + 32), -1},
        {"tables past the end", with(framePackCountAt, (end - 32) / 12 + 1), -1},
        {"a count whose tables wrap 32 bits", with(framePackCountAt, 0xFFFFFFFF), -1},
        {"offset past the end", with(32, end), -1},
        {"colour length past the end", with(32 + 8, end), -1},
        {"alpha length past the end", with(32 + 16 + 4, end), -1},
        {"alpha lengths ignored without the flag", [&] {
             // An alpha length past the end is accepted once the alpha flag is cleared, because
             // the check does not look at alpha tables without the flag.
             auto b = with(32 + 16 + 4, end);
             writeLe32(b.data() + framePackAlphaFlagAt, 0);
             return b;
         }(), 0},
        {"offset plus length wraps 32 bits", [&] {
             // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a sum taken in 32 bits would seem to
             // end inside the pack. The check must still return -1.
             auto b = with(32, 0xFFFFFFF0u);
             writeLe32(b.data() + 32 + 8, 0x20);
             return b;
         }(), -1},
    };
    std::vector<uint8_t> empty(32, 0);  // N = 0 loads
    FramePackHeader h;
    EXPECT_EQ(framePackCheck(empty.data(), empty.size(), h), 0);
    EXPECT_EQ(h.count, 0u);
    // h is reused across cases, so the written values are compared only where the case is expected
    // to load.
    for (const Case& c : cases) {
        EXPECT_EQ(framePackCheck(c.bytes.data(), c.bytes.size(), h), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(h.valueA, 7);
            EXPECT_EQ(h.valueB, -8);
            EXPECT_EQ(h.valueC, 9);
        }
    }
}

TEST(FramePack, FramesAreClampedAndSized)
{
    LoadedPack p(makePack(3, false, 40, 20));
    // Frame -5 is clamped to frame 0, whose red is 30.
    ASSERT_EQ(framePackShow(*p.pack, *p.layer, -5), 1);
    EXPECT_EQ(p.layer->pictures.source.width, 40);  // reallocated to the JPEG's size
    EXPECT_EQ(p.layer->width, 40);
    EXPECT_EQ(p.layer->height, 20);
    EXPECT_NEAR(red(p.pixel(5, 5)), 30, 6);
    // Frame 6 is clamped to the last frame, 2, whose red is 30 + 60 * 2 = 150.
    ASSERT_EQ(framePackShow(*p.pack, *p.layer, 3 + 3), 1);
    EXPECT_NEAR(red(p.pixel(5, 5)), 30 + 120, 6);
    // Without alpha parts: the flag is cleared and every alpha byte is 255.
    EXPECT_EQ(p.layer->hasAlpha, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(p.pixel(x, y) >> 24, 0xFFu);
}

TEST(FramePack, AlphaPartsFillTheAlphaBytes)
{
    // Two 32 x 16 frames with alpha, so x 0 to 15 have alpha 255 and x 16 to 31 have alpha 0x40.
    LoadedPack p(makePack(2, true));
    ASSERT_EQ(framePackShow(*p.pack, *p.layer, 1), 1);
    EXPECT_EQ(p.layer->hasAlpha, 1);
    // Frame 1: x 3 lies in the opaque half and x 28 in the 0x40 half, and red is 30 + 60 = 90.
    EXPECT_NEAR(int(p.pixel(3, 8) >> 24), 255, 4);
    EXPECT_NEAR(int(p.pixel(28, 8) >> 24), 0x40, 4);
    EXPECT_NEAR(red(p.pixel(3, 8)), 90, 6);
}

TEST(FramePack, WrongKeyLeavesTheLayerAsItWas)
{
    FramePackKey other = defaultFramePackKey;
    // The pack differs from the default key only in byte 3.
    other[3] ^= 0x55;
    LoadedPack p(makePack(2, false, 32, 16, other));
    PixelBuffer before;
    // An 8 x 8 picture is put on the layer and its bytes are kept, so that any change made by the
    // failed show can be detected.
    pixelBufferAllocate(before, 8, 8);
    replaceLayerPicture(*p.layer, before);
    std::vector<uint8_t> was(p.layer->pictures.source.bytes, p.layer->pictures.source.bytes + pixelBufferBytes(8, 8));
    // The return value is not checked; only the layer's width and bytes are compared afterwards.
    framePackShow(*p.pack, *p.layer, 0);
    EXPECT_EQ(p.layer->pictures.source.width, 8);
    EXPECT_EQ(std::vector<uint8_t>(p.layer->pictures.source.bytes, p.layer->pictures.source.bytes + pixelBufferBytes(8, 8)), was);
}

// A part wider or taller than 8192 is refused with the size box and 100010; the layer
// keeps its picture.
TEST(FramePack, OversizedPartsAreRefused)
{
    // Headless, so the size box does not wait for input.
    messageBoxSetHeadless(true);
    // Each side is tried alone one pixel over 8192, with the other side at 1.
    for (auto [w, h] : {std::pair{8193, 1}, std::pair{1, 8193}}) {
        resetReports();
        std::vector<FramePackPicture> pictures(1);
        pictures[0].width = w;
        pictures[0].height = h;
        pictures[0].pixels.assign(size_t(w) * size_t(h), 0xFF102030);
        std::vector<uint8_t> bytes;
        std::string error;
        // The writer accepts these sizes, so the refusal being tested happens when the frame is
        // shown.
        ASSERT_EQ(writeFramePack(pictures, FramePackWriteOptions{}, bytes, error), 0);
        LoadedPack p(bytes);
        const uint8_t* before = p.layer->pictures.source.bytes;
        EXPECT_EQ(framePackShow(*p.pack, *p.layer, 0), -1) << w << " x " << h;
        EXPECT_EQ(firstReportNumber(), 100010);
        EXPECT_EQ(p.layer->pictures.source.bytes, before);
        // stopFlag and the reports are cleared after each case, so neither carries into the next
        // case or test.
        stopFlag = 0;
    }
    resetReports();
}

TEST(FramePack, EmptyPackShowsNothing)
{
    // 32 zero bytes make a header with a count of 0.
    std::vector<uint8_t> empty(32, 0);
    LoadedPack p(empty);
    EXPECT_EQ(framePackShow(*p.pack, *p.layer, 0), 0);
    // With no frames there is nothing to clamp to, so frame -1 also shows nothing.
    EXPECT_EQ(framePackShow(*p.pack, *p.layer, -1), 0);
}

}  // namespace
