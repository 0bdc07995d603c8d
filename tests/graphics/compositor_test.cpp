// The compositor's pieces on small pictures: occlusion, skips, clipping, masks and
// their size check, colour tone and saturation with their per-frame cache, and a
// golden frame of a scene that uses every family.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "blend_formulas.h"
#include "blend_setup.h"
#include "engine/engine_state.h"
#include "engine/report.h"
#include "golden_frame.h"
#include "graphics/compositor.h"
#include "present/worker_pool.h"

namespace {

// Packs blue into the low byte, then green, red and alpha, so on a little-endian machine the bytes
// in memory read blue, green, red, alpha. That is the order of the byte arrays below; bgra(200,
// 100, 50) is 0xFFC86432 and its memory bytes are {50, 100, 200, 255}.
uint32_t bgra(int r, int g, int b, int a = 255) { return uint32_t(b | g << 8 | r << 16 | a << 24); }

// Each test gets a fresh 32 by 16 target, cleared reports and a cleared stop flag. The pictures it
// makes are owned by the fixture and released in TearDown, so a ComposeLayer may point at them for
// the whole test.
class Compositor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the first call in the process does the start-up work, because of the static flag
        // inside setUpBlending.
        setUpBlending();
        resetReports();
        stopFlag = 0;
        // The tests treat 0 from pixelBufferAllocate as success, here and in picture().
        ASSERT_EQ(pixelBufferAllocate(target, 32, 16), 0);
    }
    void TearDown() override
    {
        pixelBufferFree(target);
        // releaseLayerPictures frees what each picture holds; the vector then destroys the
        // LayerPictures objects themselves.
        for (auto& p : pictures)
            releaseLayerPictures(*p);
        stopFlag = 0;
    }

    // The picture is held by a unique_ptr, so its address stays fixed while the vector grows and
    // layers keep pointing at it. The pixel function is called as pixel(x, y) for every pixel, row
    // by row.
    LayerPictures* picture(int w, int h, std::function<uint32_t(int, int)> pixel)
    {
        pictures.push_back(std::make_unique<LayerPictures>());
        LayerPictures* p = pictures.back().get();
        EXPECT_EQ(pixelBufferAllocate(p->source, w, h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p->source.row(y)[x] = pixel(x, y);
        return p;
    }
    LayerPictures* solid(int w, int h, uint32_t colour)
    {
        return picture(w, h, [colour](int, int) { return colour; });
    }
    // Only the name, the pictures and the position are set. Every other field keeps ComposeLayer's
    // defaults, and each test changes the ones it needs.
    ComposeLayer layer(LayerPictures* p, int64_t x = 0, int64_t y = 0)
    {
        ComposeLayer l;
        l.name = "L";
        l.pictures = p;
        l.x = x;
        l.y = y;
        return l;
    }
    void fillTarget(uint32_t colour)
    {
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x)
                target.row(y)[x] = colour;
    }
    // The final false is the argument that the dirty-rectangle test shows keeps the uncovered area
    // from being cleared. As a result, a fixture compose leaves every target pixel that no layer
    // draws untouched.
    int compose(std::vector<ComposeLayer> layers, uint64_t frame = 1)
    {
        return composeLayers(target, wholeTarget(), layers, frame, false);
    }
    // Right and bottom are inclusive, so the 32 by 16 target gives {0, 0, 31, 15}.
    PixelRect wholeTarget() const { return {0, 0, target.width - 1, target.height - 1}; }
    uint32_t at(int x, int y) const { return target.row(y)[x]; }

    PixelBuffer target;
    std::vector<std::unique_ptr<LayerPictures>> pictures;
};

}  // namespace

TEST_F(Compositor, CoveringOpaqueLayerHidesEverythingBelow)
{
    const uint32_t top = bgra(10, 20, 30);
    LayerPictures* under = solid(32, 16, bgra(200, 0, 0));
    LayerPictures* cover = solid(32, 16, top);
    // layersBlended is a running total across the process, so each check takes a difference from a
    // snapshot.
    const uint64_t before = composeStats.layersBlended;
    // The second copy of under, moved to (3, 3), covers only part of the target. Only the
    // full-size opaque cover on top should be blended, which is why the count grows by exactly 1.
    ASSERT_EQ(compose({layer(under), layer(under, 3, 3), layer(cover)}), 0);
    EXPECT_EQ(composeStats.layersBlended - before, 1u);
    EXPECT_EQ(at(0, 0), top);
    EXPECT_EQ(at(31, 15), top);

    // Each of these keeps the top layer from hiding the others.
    struct Variant {
        const char* what;
        std::function<void(ComposeLayer&)> change;
    } variants[] = {
        {"opacity 255", [](ComposeLayer& l) { l.opacity = 255; }},
        {"alpha", [](ComposeLayer& l) { l.hasAlpha = 1; }},
        {"mode 1", [](ComposeLayer& l) { l.blendMode = 1; }},
        {"mask level 128", [](ComposeLayer& l) { l.maskName = "M"; l.maskLevel = 128; }},
        {"hidden", [](ComposeLayer& l) { l.visible = 0; }},
        {"one row short", [](ComposeLayer& l) { l.y = 1; }},
    };
    // Each variant changes only the top layer. Opacity 255 selects the faded column instead of the
    // full one, and y = 1 leaves row 0 uncovered. With any of these changes the layers below must
    // be drawn as well, so at least two blends are counted.
    for (const Variant& v : variants) {
        ComposeLayer l = layer(cover);
        v.change(l);
        const uint64_t start = composeStats.layersBlended;
        ASSERT_EQ(compose({layer(under), layer(under, 3, 3), l}), 0) << v.what;
        EXPECT_GE(composeStats.layersBlended - start, 2u) << v.what;
    }
}

TEST_F(Compositor, UncoveredAreaIsClearedOnlyInsideTheDirtyRectangle)
{
    fillTarget(bgra(1, 2, 3));
    const PixelRect dirty = {4, 2, 9, 5};
    // The four-argument call clears uncovered pixels, and only inside the inclusive rectangle {4,
    // 2, 9, 5}. Its corners become 0, while (3, 2), (10, 5) and (4, 6), one step outside, keep the
    // fill.
    ASSERT_EQ(composeLayers(target, dirty, {}, 1), 0);
    EXPECT_EQ(at(4, 2), 0u);
    EXPECT_EQ(at(9, 5), 0u);
    EXPECT_EQ(at(3, 2), bgra(1, 2, 3));
    EXPECT_EQ(at(10, 5), bgra(1, 2, 3));
    EXPECT_EQ(at(4, 6), bgra(1, 2, 3));
    // A nested set drawn straight into its window's picture clears nothing.
    fillTarget(bgra(1, 2, 3));
    ASSERT_EQ(composeLayers(target, dirty, {}, 1, false), 0);
    EXPECT_EQ(at(4, 2), bgra(1, 2, 3));
}

// takeDirtyArea clips the dirty rectangle to the clip and returns the result. It grows the present
// rectangle to include that result only when the result is not empty. In the third case, clipping
// {70, 0, 80, 5} to a right edge of 63 leaves left 70 past right 63, so nothing is drawn.
TEST(DirtyArea, IsClippedAndMergedIntoThePresentRectangle)
{
    struct Case {
        PixelRect dirty, clip, presentBefore, area, presentAfter;
    } cases[] = {
        // inside the clip: unchanged, the present rectangle grows to include it
        {{2, 3, 10, 12}, {0, 0, 99, 99}, {50, 50, 60, 60}, {2, 3, 10, 12}, {2, 3, 60, 60}},
        // cut on all sides
        {{-5, -5, 200, 200}, {0, 0, 63, 47}, emptyPixelRect, {0, 0, 63, 47}, {0, 0, 63, 47}},
        // outside the clip: nothing to draw, the present rectangle stays
        {{70, 0, 80, 5}, {0, 0, 63, 47}, {1, 1, 2, 2}, {70, 0, 63, 5}, {1, 1, 2, 2}},
        // an already empty dirty rectangle
        {emptyPixelRect, {0, 0, 63, 47}, emptyPixelRect, {0, 0, -999999999, -999999999}, emptyPixelRect},
    };
    for (const Case& c : cases) {
        PixelRect dirty = c.dirty, present = c.presentBefore;
        const PixelRect area = takeDirtyArea(dirty, c.clip, present);
        // When the expected area is empty, only its emptiness is compared, because no coordinates
        // are fixed for an empty result.
        EXPECT_EQ(rectIsEmpty(area), rectIsEmpty(c.area));
        if (!rectIsEmpty(c.area)) {
            EXPECT_EQ(area.left, c.area.left);
            EXPECT_EQ(area.top, c.area.top);
            EXPECT_EQ(area.right, c.area.right);
            EXPECT_EQ(area.bottom, c.area.bottom);
        }
        EXPECT_EQ(rectIsEmpty(present), rectIsEmpty(c.presentAfter));
        if (!rectIsEmpty(present)) {
            EXPECT_EQ(present.left, c.presentAfter.left);
            EXPECT_EQ(present.top, c.presentAfter.top);
            EXPECT_EQ(present.right, c.presentAfter.right);
            EXPECT_EQ(present.bottom, c.presentAfter.bottom);
        }
    }
}

TEST_F(Compositor, SkippedLayersLeaveTheTargetAlone)
{
    LayerPictures* p = solid(8, 8, bgra(90, 90, 90));
    struct Case {
        const char* what;
        std::function<void(ComposeLayer&)> change;
    } cases[] = {
        {"opacity 0", [](ComposeLayer& l) { l.opacity = 0; }},
        {"visible 0", [](ComposeLayer& l) { l.visible = 0; }},
        {"mask name with level 0", [](ComposeLayer& l) { l.maskName = "M"; l.maskLevel = 0; }},
        {"uploaded as textures", [](ComposeLayer& l) { l.textureState = 1; }},
        {"outside the area", [](ComposeLayer& l) { l.x = 40; }},
        {"left of the area", [](ComposeLayer& l) { l.x = -8; }},
    };
    // {&l, 1} passes a single layer. Each case must leave the whole 8 by 8 corner as it was
    // filled. x = 40 starts past column 31, and x = -8 with width 8 ends at column -1.
    for (const Case& c : cases) {
        fillTarget(bgra(5, 6, 7));
        ComposeLayer l = layer(p);
        c.change(l);
        ASSERT_EQ(composeLayers(target, wholeTarget(), {&l, 1}, 1, false), 0) << c.what;
        EXPECT_EQ(at(0, 0), bgra(5, 6, 7)) << c.what;
        EXPECT_EQ(at(7, 7), bgra(5, 6, 7)) << c.what;
    }
}

TEST_F(Compositor, NegativePositionDrawsFromTheMatchingSourceColumn)
{
    // In each source pixel, red is the column and green is the row, so every target pixel shows
    // which source pixel it came from.
    LayerPictures* p = picture(20, 4, [](int x, int y) { return bgra(x, y, 7); });
    fillTarget(0);
    // At (-10, 2), target column x shows source column x + 10 and target row y shows source row y
    // - 2. The 20-pixel width therefore fills only columns 0 to 9, and the 4 rows fill target rows
    // 2 to 5.
    ComposeLayer l = layer(p, -10, 2);
    ASSERT_EQ(compose({l}), 0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(at(x, 2), bgra(x + 10, 0, 7)) << x;
    EXPECT_EQ(at(0, 5), bgra(10, 3, 7));
    EXPECT_EQ(at(10, 2), 0u);
    EXPECT_EQ(at(0, 1), 0u);
    EXPECT_EQ(at(0, 6), 0u);
}

TEST_F(Compositor, HardMaskAtLevel128ShowsTheUpperHalfOfMaskBytes)
{
    // The target is replaced by a 256 by 2 buffer, so every mask byte value gets its own column.
    ASSERT_EQ(pixelBufferAllocate(target, 256, 2), 0);
    // The mask's blue byte equals the column, which makes it the first byte in memory, as
    // maskPixel below shows.
    LayerPictures* mask = picture(256, 2, [](int x, int) { return bgra(0, 0, x); });
    LayerPictures* p = solid(256, 2, bgra(200, 100, 50));
    for (uint8_t alpha : {0, 1}) {
        fillTarget(bgra(1, 2, 3));
        ComposeLayer l = layer(p);
        // A nonzero hasAlpha picks the alpha masked kernel instead of the opaque one.
        l.hasAlpha = alpha;  // families C and D
        l.maskName = "M";
        l.mask = mask;
        l.maskLevel = 128;
        l.maskSoftness = 256;
        ASSERT_EQ(composeLayers(target, wholeTarget(), {&l, 1}, 1, false), 0);
        for (int m = 0; m < 256; ++m) {
            // At level 128 with softness 256, mask bytes 0 to 127 have weight 0, so the target
            // keeps its fill there.
            if (m < 128) {
                ASSERT_EQ(at(m, 1), bgra(1, 2, 3)) << "mask byte " << m;
                continue;
            }
            // want starts as the fill bgra(1, 2, 3) in memory order, and expectRow updates it in
            // place to the expected pixel.
            uint8_t want[4] = {3, 2, 1, 255};
            const uint8_t src[4] = {50, 100, 200, 255};
            const uint8_t maskPixel[4] = {uint8_t(m), 0, 0, 255};
            blendtest::expectRow(alpha ? blendtest::Kernel::alphaMask : blendtest::Kernel::opaqueMask, 0, 256, 128, 256,
                                 want, src, maskPixel, 4);
            ASSERT_EQ(at(m, 1), bgra(want[2], want[1], want[0], want[3])) << "mask byte " << m;
            if (!alpha) {
                ASSERT_EQ(at(m, 1), bgra(200, 100, 50)) << "mask byte " << m;  // a full weight shows the source
            }
        }
    }
}

// With softness 0 the weight is level + 1 whatever the mask byte is, here 100. That is why the
// expected pixel is computed once from an all-zero mask and checked against every pixel, at full
// opacity and at 200.
TEST_F(Compositor, SoftnessZeroGivesEveryPixelTheWeightLevelPlusOne)
{
    LayerPictures* mask = picture(32, 16, [](int x, int y) { return bgra(0, 0, (x * 8 + y) & 255); });
    LayerPictures* p = solid(32, 16, bgra(250, 130, 10));
    const uint32_t under = bgra(10, 200, 90);
    for (int opacity : {256, 200}) {
        fillTarget(under);
        ComposeLayer l = layer(p);
        l.maskName = "M";
        l.mask = mask;
        l.maskLevel = 99;
        l.maskSoftness = 0;
        l.opacity = opacity;
        ASSERT_EQ(compose({l}), 0);
        uint8_t want[4] = {90, 200, 10, 255};
        const uint8_t src[4] = {10, 130, 250, 255};
        const uint8_t m[4] = {0, 0, 0, 0};
        blendtest::expectRow(blendtest::Kernel::opaqueMask, 0, opacity, 99, 0, want, src, m, 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(at(x, y), bgra(want[2], want[1], want[0])) << x << "," << y << " opacity " << opacity;
    }
}

TEST_F(Compositor, MaskOfAnotherSizeEndsTheComposeWith100310)
{
    // The mask is one column narrower than the 32-wide layer it masks.
    LayerPictures* mask = solid(31, 16, bgra(0, 0, 255));
    LayerPictures* p = solid(32, 16, bgra(9, 9, 9));
    ComposeLayer l = layer(p);
    l.maskName = "M";
    l.mask = mask;
    l.maskLevel = 100;
    // The size mismatch makes the compose return -1 and file report 100310 first.
    EXPECT_EQ(compose({l}), -1);
    EXPECT_EQ(firstReportNumber(), 100310);
    // At level 256 the mask is not used, so its size does not matter; a name that
    // names no layer counts as no mask.
    resetReports();
    // Reports were reset above, so reportCount() at the end covers only these two composes.
    l.maskLevel = 256;
    EXPECT_EQ(compose({l}), 0);
    l.maskLevel = 100;
    l.mask = nullptr;
    EXPECT_EQ(compose({l}), 0);
    EXPECT_EQ(reportCount(), 0);
}

TEST_F(Compositor, ColourToneExtremes)
{
    LayerPictures* p = picture(4, 1, [](int x, int) { return x == 0 ? bgra(0, 0, 0, 17) : bgra(255, 255, 255, 99); });
    ComposeLayer l = layer(p);
    l.colourTone = 0x000000;
    // The arguments after the pictures are tone, saturation and frame number. Each call here
    // passes a new frame number. Alpha bytes are left as they were in every case checked.
    ASSERT_EQ(prepareLayerColours(*p, l.colourTone, l.saturation, 1), 0);
    EXPECT_EQ(layerPixels(*p)->row(0)[0], bgra(0, 0, 0, 17));
    EXPECT_EQ(layerPixels(*p)->row(0)[1], bgra(0, 0, 0, 99));  // every colour byte 0, alpha kept
    ASSERT_EQ(prepareLayerColours(*p, 0xFFFFFF, 128, 2), 0);
    EXPECT_EQ(layerPixels(*p)->row(0)[0], bgra(253, 253, 253, 17));
    EXPECT_EQ(layerPixels(*p)->row(0)[1], bgra(255, 255, 255, 99));
    // Each channel takes its own component: red darkened, green unchanged, blue lightened.
    ASSERT_EQ(prepareLayerColours(*p, 0x4080C0, 128, 3), 0);
    // In tone 0x4080C0, red is 0x40 = 64 and green is 0x80 = 128, which leaves that channel as it
    // is. White's red becomes 255 - 255 x 64 / 128 = 255 - 127 = 128.
    EXPECT_EQ(layerPixels(*p)->row(0)[1], bgra(255 - 255 * 64 / 128, 255, 255, 99));
    // Blue is 0xC0, so black's blue is lifted to 255 x 64 / 128 = 127.
    EXPECT_EQ(layerPixels(*p)->row(0)[0], bgra(0, 0, (255 * 64) / 128, 17));
}

TEST_F(Compositor, SaturationExtremes)
{
    const uint32_t colours[] = {bgra(100, 150, 200), bgra(20, 150, 250), bgra(0, 255, 128), bgra(7, 7, 7)};
    LayerPictures* p = picture(4, 1, [&](int x, int) { return colours[x]; });
    // Saturation 0 turns each pixel into the truncated mean of its three colour bytes. For
    // example, (100, 150, 200) becomes grey 150; the byte order does not change the mean.
    ASSERT_EQ(prepareLayerColours(*p, 0x808080, 0, 1), 0);
    for (int x = 0; x < 4; ++x) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&colours[x]);
        const int grey = (c[0] + c[1] + c[2]) / 3;
        EXPECT_EQ(layerPixels(*p)->row(0)[x], bgra(grey, grey, grey)) << x;
    }
    // Saturation 256 doubles each byte's distance from that mean where the result stays in range.
    // For (20, 150, 250), the mean is 140 and doubling would take red to -100, so a smaller factor
    // is used.
    ASSERT_EQ(prepareLayerColours(*p, 0x808080, 256, 2), 0);
    const PixelBuffer& out = *layerPixels(*p);
    EXPECT_EQ(out.row(0)[0], bgra(50, 150, 250));  // grey 150: the distance doubles
    EXPECT_EQ(out.row(0)[1], bgra(15, 150, 254));  // doubling would leave the range: the factor is lowered
    EXPECT_EQ(out.row(0)[3], bgra(7, 7, 7));
    for (int x = 0; x < 4; ++x) {
        const uint8_t* before = reinterpret_cast<const uint8_t*>(&colours[x]);
        const uint8_t* after = reinterpret_cast<const uint8_t*>(&out.row(0)[x]);
        const int grey = (before[0] + before[1] + before[2]) / 3;
        // The check compares absolute distances from the original grey, so it only fails if a
        // channel moved towards grey.
        for (int k = 0; k < 3; ++k)  // never towards grey, never past the doubled distance
            EXPECT_LE(std::abs(before[k] - grey), std::abs(after[k] - grey)) << x << " " << k;
    }
}

TEST_F(Compositor, ColourProcessingRunsOncePerFrameAndNeutralShowsTheSource)
{
    LayerPictures* p = solid(32, 16, bgra(100, 100, 100));
    ComposeLayer l = layer(p);
    l.colourTone = 0xC0C0C0;
    // The processed pictures are cached per frame, and processedFrame records the frame they were
    // made for.
    ASSERT_EQ(compose({l}, 7), 0);
    const uint32_t toned = at(0, 0);
    EXPECT_NE(toned, bgra(100, 100, 100));
    // Composing frame 7 again must give the same pixel. A second application of the tone would
    // darken it further.
    ASSERT_EQ(compose({l}, 7), 0);  // the same frame: the tone is not laid on twice
    EXPECT_EQ(at(0, 0), toned);
    EXPECT_EQ(p->processedFrame, 7u);
    ASSERT_EQ(compose({l}, 8), 0);
    EXPECT_EQ(at(0, 0), toned);
    EXPECT_EQ(p->processedFrame, 8u);
    // 0x808080, with the saturation left at its default, is neutral, so the untouched source shows
    // again.
    l.colourTone = 0x808080;  // back to neutral: the source shows again
    ASSERT_EQ(compose({l}, 9), 0);
    EXPECT_EQ(at(0, 0), bgra(100, 100, 100));
    l.saturation = 0;  // a change inside one frame is applied
    l.colourTone = 0xFF0000;
    // Within frame 9, the changed saturation and tone still take effect, and saturation 0 leaves
    // all three colour bytes equal.
    ASSERT_EQ(compose({l}, 9), 0);
    const uint8_t* c = reinterpret_cast<const uint8_t*>(&target.row(0)[0]);
    EXPECT_EQ(c[0], c[1]);
    EXPECT_EQ(c[1], c[2]);
}

TEST_F(Compositor, DivideOverBlackDestinationGivesWhite)
{
    // Mode 4 over a zero destination gives 255 for any nonzero source byte and 0 for a zero one,
    // as in NamedCorners. That turns (1, 77, 0) into (255, 255, 0).
    LayerPictures* p = solid(32, 16, bgra(1, 77, 0));
    fillTarget(bgra(0, 0, 0));
    ComposeLayer l = layer(p);
    l.blendMode = 4;
    ASSERT_EQ(compose({l}), 0);
    EXPECT_EQ(at(5, 5), bgra(255, 255, 0));
}

TEST_F(Compositor, UnknownBlendModeDrawsAsNormal)
{
    LayerPictures* p = solid(32, 16, bgra(1, 2, 3));
    fillTarget(bgra(50, 50, 50));
    ComposeLayer l = layer(p);
    l.blendMode = 40;
    l.opacity = 255;  // column 0, so the occluder shortcut does not decide
    ASSERT_EQ(compose({l}), 0);
    // want holds two destination pixels, and src holds the same source pixel twice in memory
    // order.
    uint8_t want[8] = {50, 50, 50, 255, 50, 50, 50, 255};  // a pair: the faded copy mixes alpha as well
    const uint8_t src[8] = {3, 2, 1, 255, 3, 2, 1, 255};
    // The expected result uses mode 0, so mode 40 must behave as normal.
    blendtest::expectRow(blendtest::Kernel::opaqueFaded, 0, 255, 0, 0, want, src, nullptr, 8);
    EXPECT_EQ(at(3, 3), bgra(want[2], want[1], want[0], want[3]));
}

namespace {

// A scene that uses every family and most modes: a gradient background, faded and
// masked layers, alpha sprites at the edges, a toned and a desaturated layer.
void composeScene(PixelBuffer& target, std::vector<std::unique_ptr<LayerPictures>>& pics)
{
    // This is the fixture's picture() without the fixture. The caller's vector owns what it makes.
    auto make = [&](int w, int h, auto pixel) {
        pics.push_back(std::make_unique<LayerPictures>());
        LayerPictures* p = pics.back().get();
        pixelBufferAllocate(p->source, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p->source.row(y)[x] = pixel(x, y);
        return p;
    };
    // The 96 by 64 background covers the whole target, so every pixel has something beneath the
    // later layers.
    LayerPictures* background = make(96, 64, [](int x, int y) { return bgra(x * 2, y * 3, 255 - x, 255); });
    LayerPictures* sprite = make(40, 40, [](int x, int y) {
        int dx = x - 20, dy = y - 20, r2 = dx * dx + dy * dy;
        // Alpha is 255 inside r2 < 200, falls linearly to 0 by r2 = 400 and is 0 beyond. For
        // example, r2 = 300 gives (400 - 300) x 255 / 200 = 127.
        int a = r2 < 200 ? 255 : r2 < 400 ? (400 - r2) * 255 / 200 : 0;
        return bgra(220, 40 + x * 4, 90 + y, a);
    });
    LayerPictures* mask = make(40, 40, [](int x, int y) { return bgra(0, 0, (x * 6 + y * 2) & 255); });
    // Red switches between 0 and 255 every four columns, which gives strong edges for the blend
    // modes to act on.
    LayerPictures* stripes = make(40, 40, [](int x, int y) { return bgra((x / 4) % 2 * 255, 128, y * 6, 255); });
    std::vector<ComposeLayer> layers;
    // The returned reference points into layers and is invalidated by the next push_back. That is
    // why each layer below is fully set up before the next add.
    auto add = [&](LayerPictures* p, int x, int y) -> ComposeLayer& {
        ComposeLayer l;
        l.name = "scene";
        l.pictures = p;
        l.x = x;
        l.y = y;
        layers.push_back(l);
        return layers.back();
    };
    add(background, 0, 0);
    // Odd modes use opacity 256, the full column, and even modes use 150, the faded one. Positions
    // run from x = -6 to 64 and y = -4 to 50, so some stripes hang over the edges.
    for (int mode = 1; mode < 19; ++mode) {  // every mode, alternating full and faded
        ComposeLayer& l = add(stripes, (mode % 6) * 14 - 6, (mode / 6) * 18 - 4);
        l.blendMode = mode;
        l.opacity = mode % 2 ? 256 : 150;
    }
    // These sprites cross the left and the top edge, so the alpha kernels are run on clipped rows.
    add(sprite, -12, 30).hasAlpha = 1;
    ComposeLayer& faded = add(sprite, 60, -10);
    faded.hasAlpha = 1;
    faded.opacity = 100;
    // The two masked layers cover the opaque mask kernel with a soft edge and the alpha mask
    // kernel with a hard edge at 128.
    ComposeLayer& masked = add(stripes, 30, 20);
    masked.maskName = "mask";
    masked.mask = mask;
    masked.maskLevel = 140;
    masked.maskSoftness = 40;
    ComposeLayer& maskedSprite = add(sprite, 50, 26);
    maskedSprite.hasAlpha = 1;
    maskedSprite.maskName = "mask";
    maskedSprite.mask = mask;
    maskedSprite.maskLevel = 128;
    maskedSprite.maskSoftness = 256;
    ComposeLayer& toned = add(sprite, 5, 5);
    toned.hasAlpha = 1;
    toned.colourTone = 0x30C080;
    ComposeLayer& grey = add(stripes, 70, 40);
    grey.saturation = 40;
    grey.opacity = 200;
    ASSERT_EQ(composeLayers(target, {0, 0, target.width - 1, target.height - 1}, layers, 1), 0);
}

}  // namespace

TEST(GoldenFrame, SceneMatchesForEveryKernelSetAndWorkerCount)
{
    setUpBlending();
    // The level chosen at start-up is restored at the end, so later tests run with it.
    const KernelLevel chosen = primitives.level;
    for (int workers : {0, 1, 4}) {
        // With workers 0 no pool is started, and the scene is composed without one.
        if (workers)
            startWorkers(workers, workers);
        for (KernelLevel level : {KernelLevel::scalar, KernelLevel::sse2, KernelLevel::avx2}) {
            // A negative result means this kernel level cannot be used here, so it is skipped.
            if (useKernelLevel(level) < 0)
                continue;
            PixelBuffer target;
            ASSERT_EQ(pixelBufferAllocate(target, 96, 64), 0);
            std::vector<std::unique_ptr<LayerPictures>> pics;
            composeScene(target, pics);
            // compareWithGolden returns an empty string on a match. Every kernel level and worker
            // count must reproduce the same stored frame.
            EXPECT_EQ(compareWithGolden("compose_scene", target), "")
                << "kernel level " << int(level) << ", " << workers << " workers";
            pixelBufferFree(target);
            for (auto& p : pics)
                releaseLayerPictures(*p);
        }
        // stopWorkers runs after each worker count, including 0, before the next pool is started.
        stopWorkers();
    }
    useKernelLevel(chosen);
}
