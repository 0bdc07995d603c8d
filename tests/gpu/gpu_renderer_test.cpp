// The GPU renderer on llvmpipe: blend modes and passes against a model of the card's
// blend table and against the CPU compositor, transforms, the read-back, capture,
// refresh, the start steps' failures, a lost device and a failed rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../graphics/blend_setup.h"
#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "graphics/gpu_renderer.h"
#include "graphics/graphics_steps.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "platform/message_box.h"
#include "present/presenter.h"
#include "present/tray_icon.h"
#include "present/window_commands.h"
#include "present/window_record.h"
#include "script/compiled_config.h"

namespace {

// UTF-8 text as the headless boxes print it (the sources' plain literals are CP932).
#define U8(text) reinterpret_cast<const char*>(u8##text)

// snprintf writes at most layerNameCapacity bytes, terminator included, so a longer name is cut
// instead of overrunning the field.
[[gnu::noinline]] void setName(char* field, const char* text) { std::snprintf(field, layerNameCapacity, "%s", text); }

// The same size goes to the compiled configuration, the renderer settings and the full-screen
// layer, so read-back and CPU composition cover one 64 by 48 area.
constexpr int32_t screenW = 64, screenH = 48;

// Blue goes in the lowest byte and alpha in the highest, so bgra(1, 2, 3, 4) is 0x04030201;
// channel() reads the same order back, 0 blue to 3 alpha.
uint32_t bgra(int b, int g, int r, int a) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }
int channel(uint32_t p, int c) { return int((p >> (8 * c)) & 0xFF); }

// Each test gets a fresh layer root holding the window group W0, a GPU renderer started for the
// screen size, and the layer W0/S into which frames are read back; TearDown undoes this and
// restores the global root.
class GpuRenderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpBlending();
        installLayerHooks();
        resetReports();
        // Headless boxes print their text to stderr, which the failure tests capture and search.
        messageBoxSetHeadless(true);
        stopFlag = 0;
        // The fault switch is read when the renderer starts, so a value left by an earlier test
        // would reach this start.
        unsetenv("MOVANE_GPU_FAULT");
        savedRoot = layerRoot;
        compiledConfiguration.screenWidth = screenW;
        compiledConfiguration.screenHeight = screenH;
        layerRoot = createRootNode("");
        w0 = createChild(layerRoot, "W0", 2, objectGroup, 1);
        ASSERT_EQ(attachLayerRootRecords(layerRoot, w0), 0);
        GpuRendererSettings s;
        s.choice = GpuRendererSettings::choiceGpu;
        s.screenWidth = screenW;
        s.screenHeight = screenH;
        gpuRendererSettings = s;
        ASSERT_EQ(startGpuRenderer(), 0);
        // The screen layer starts as the marker bgra(1, 2, 3, 4), so a test can tell whether a
        // frame was read back into it.
        screen = plain("W0/S", 1, screenW, screenH, 0, 0, bgra(1, 2, 3, 4));
        directScreenLayer = screen;
    }
    void TearDown() override
    {
        resetGpuRenderer();
        unsetenv("MOVANE_GPU_FAULT");
        deleteLayerSubtree(w0);
        // The root's record is deleted directly instead of through deleteLayerSubtree, so the
        // live-record count is lowered by hand to match.
        delete layerOf(layerRoot);
        --liveLayerRecords;
        deleteNode(layerRoot);
        layerRoot = savedRoot;
        // The globals are cleared so no later test sees this fixture's screen layer or resolvers.
        directScreenLayer = nullptr;
        shownSetComposer = nullptr;
        layerSetResolver = nullptr;
        layerPictureResolver = nullptr;
    }

    // The picture is one colour; hasAlpha is set unless alpha is 255, and the fine position is in
    // hundredths, so x 8 gives xFine 800.
    ObjectNode* plain(const char* path, int64_t key, int32_t w, int32_t h, int64_t x, int64_t y, uint32_t fill)
    {
        ObjectNode* n = createNode(layerRoot, path, objectLeaf, key);
        EXPECT_NE(n, nullptr);
        n->record = newLayerRecord();
        PixelBuffer buf;
        EXPECT_EQ(pixelBufferAllocate(buf, w, h), 0);
        for (int32_t row = 0; row < h; ++row)
            std::fill(buf.row(row), buf.row(row) + w, fill);
        replaceLayerPicture(*layerOf(n), buf);
        layerOf(n)->hasAlpha = (fill >> 24) != 255;
        layerOf(n)->x = x;
        layerOf(n)->y = y;
        layerOf(n)->xFine = x * 100;
        layerOf(n)->yFine = y * 100;
        return n;
    }
    // A plain layer uploaded as textures, as the layer command does it.
    ObjectNode* uploaded(const char* path, int64_t key, int32_t w, int32_t h, int64_t x, int64_t y, uint32_t fill,
                         int mode = 0, int opacity = 256)
    {
        ObjectNode* n = plain(path, key, w, h, x, y, fill);
        LayerRecord& r = *layerOf(n);
        r.blendMode = int8_t(mode);
        r.opacity = int16_t(opacity);
        // textureState 1 marks the layer as drawn by the GPU; cpuPixel sets it back to 0.
        r.textureState = 1;
        // The last two arguments are the tile width and height: a 256 by 272 picture in 16 by 16
        // tiles makes 16 x 17 textures.
        EXPECT_EQ(uploadLayerTextures(r, 512, 256), 0);
        return n;
    }
    uint32_t shot(int x, int y) { return layerOf(screen)->pictures.source.row(y)[x]; }
    void frame() { ASSERT_EQ(renderGpuFrame(), 0); }

    // The same scene on the CPU: every layer back to state 0, the screen layer hidden.
    uint32_t cpuPixel(int x, int y)
    {
        // Hiding the screen layer, itself a child of W0, keeps the read-back GPU frame out of the
        // CPU composition.
        layerOf(screen)->visible = 0;
        // After this loop every child of W0, the screen layer included, has textureState 0.
        for (ObjectNode* c = w0->firstChild; c; c = c->next)
            layerOf(c)->textureState = 0;
        // Marking the whole of W0 makes the composition below redraw every pixel, not a changed
        // part.
        markLayerWhole(*layerOf(w0));
        EXPECT_EQ(composeLayerSet(w0, true, PixelRect{0, 0, screenW - 1, screenH - 1}), 0);
        return layerOf(w0)->pictures.source.row(y)[x];
    }

    ObjectNode* savedRoot = nullptr;
    ObjectNode* w0 = nullptr;
    ObjectNode* screen = nullptr;
};

// --- a model of the card's table: texel T, diffuse D (opacity), destination.
struct Colour {
    // Four channels in bgra order, each from 0 to 1.
    double c[4];
};

Colour unit(uint32_t p) { return {{channel(p, 0) / 255.0, channel(p, 1) / 255.0, channel(p, 2) / 255.0, channel(p, 3) / 255.0}}; }

// The first switch forms the source from texel t and diffuse d for the mode, the second combines
// it with the destination through the source alpha a; a mode in neither switch gives zeros. Mode
// 0, texel (200, 100, 50, 128), d = 200/255, destination blue 40: a = 0.502 x 0.784 = 0.394, blue
// = 0.784 x 0.394 + 0.157 x 0.606 = 0.404, about 103.
Colour modelBlend(int mode, Colour t, double d, Colour dst)
{
    Colour s{}, out{};
    for (int i = 0; i < 4; ++i) {
        double dt = d * t.c[i];
        switch (mode) {
        case 0: case 1: s.c[i] = i == 3 ? t.c[3] * d : t.c[i]; break;
        case 2: case 6: case 9: s.c[i] = dt; break;
        // Colour moves from white towards d x t by the texel alpha, so a fully transparent texel
        // gives white, which multiply and min leave the destination unchanged with.
        case 3: case 7: s.c[i] = i == 3 ? t.c[3] : 1 + (dt - 1) * t.c[3]; break;
        case 5: s.c[i] = i == 3 ? t.c[3] : dt * t.c[3]; break;
        }
    }
    for (int i = 0; i < 4; ++i) {
        double a = s.c[3], v = s.c[i], w = dst.c[i];
        switch (mode) {
        case 0: out.c[i] = v * a + w * (1 - a); break;
        case 1: out.c[i] = v * a + w; break;
        case 2: out.c[i] = w - v * a; break;
        case 3: out.c[i] = w * v; break;
        // Screen, v + w - v w, written as v (1 - w) + w.
        case 5: out.c[i] = v * (1 - w) + w; break;
        case 6: out.c[i] = std::max(v, w); break;
        case 7: out.c[i] = std::min(v, w); break;
        case 9: out.c[i] = v * (1 - w) + w * (1 - v); break;
        }
        out.c[i] = std::clamp(out.c[i], 0.0, 1.0);
    }
    return out;
}

TEST_F(GpuRenderer, BlendModesFollowTheTableAndTheCpu)
{
    struct Case {
        int mode;
        uint32_t layer;
        int opacity;
        int cpuTolerance;  // -1: what the CPU draws differs by design
    };
    const uint32_t background = bgra(40, 120, 200, 255);
    const Case cases[] = {
        {0, bgra(200, 100, 50, 128), 200, 2},
        {0, bgra(200, 100, 50, 255), 256, 2},
        {1, bgra(100, 90, 30, 255), 256, 2},
        {1, bgra(100, 90, 30, 128), 200, -1},
        {2, bgra(30, 20, 10, 200), 180, -1},
        {3, bgra(128, 64, 200, 255), 256, 3},
        {3, bgra(128, 64, 200, 255), 100, -1},
        {5, bgra(128, 64, 200, 100), 150, 2},
        {5, bgra(10, 250, 90, 255), 256, 2},
        {6, bgra(10, 250, 90, 255), 256, 2},
        {6, bgra(10, 250, 90, 120), 256, -1},
        {7, bgra(10, 250, 90, 255), 256, 2},
        {9, bgra(10, 250, 90, 255), 256, 2},
    };
    // Background and layer are made and deleted again in each pass, so every mode starts from
    // freshly uploaded layers at the same keys.
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " opacity " + std::to_string(c.opacity));
        ObjectNode* bg = uploaded("W0/B", 2, screenW, screenH, 0, 0, background);
        ObjectNode* l = uploaded("W0/L", 3, 16, 16, 8, 8, c.layer, c.mode, c.opacity);
        frame();
        // (12, 12) lies inside the layer, which covers 8 to 23 both ways; (2, 2) shows only the
        // background.
        const uint32_t gpu = shot(12, 12);
        // The diffuse is at most 1.0, so an opacity of 256 counts as 255.
        const Colour want = modelBlend(c.mode, unit(c.layer), std::min(c.opacity, 255) / 255.0, unit(background));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(channel(gpu, i), want.c[i] * 255, 2.0) << "channel " << i;
        EXPECT_EQ(channel(gpu, 3), 255);  // the screen is opaque
        EXPECT_EQ(shot(2, 2), background);
        // Cases marked -1 skip the comparison; cpuPixel hides the screen layer, which is shown
        // again at the end of the pass.
        if (c.cpuTolerance >= 0) {
            const uint32_t cpu = cpuPixel(12, 12);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(channel(gpu, i), channel(cpu, i), c.cpuTolerance) << "against the CPU, channel " << i;
        }
        deleteLayerSubtree(l);
        deleteLayerSubtree(bg);
        layerOf(screen)->visible = 1;
    }
}

TEST_F(GpuRenderer, AModeOutsideTheTableKeepsThePreviousBlendWithBlackDiffuse)
{
    const uint32_t background = bgra(40, 40, 40, 255);
    uploaded("W0/B", 2, screenW, screenH, 0, 0, background);
    uploaded("W0/A", 3, 8, 8, 0, 0, bgra(50, 50, 50, 255), 1);
    // Mode 4 has no entry in the table; this layer at x 20 to 27 is expected to draw like mode 1,
    // the mode of the layer drawn just before it, with its opacity of 10 ignored.
    uploaded("W0/C", 4, 8, 8, 20, 0, bgra(60, 70, 80, 128), 4, 10);
    frame();
    // Mode 1's add with an opaque diffuse: the opacity of 10 does not count.
    const Colour want = modelBlend(1, unit(bgra(60, 70, 80, 128)), 1.0, unit(background));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(channel(shot(22, 2), i), want.c[i] * 255, 2.0);
}

TEST_F(GpuRenderer, MaskAndCompanionPasses)
{
    const uint32_t background = bgra(0, 0, 255, 255);
    uploaded("W0/B", 2, screenW, screenH, 0, 0, background);
    ObjectNode* mask = uploaded("W0/M", 3, 16, 16, 0, 0, bgra(0, 0, 100, 255));
    // The mask and companion layers are hidden, so they only feed the passes and never draw
    // themselves.
    layerOf(mask)->visible = 0;
    ObjectNode* other = uploaded("W0/C", 4, 16, 16, 0, 0, bgra(0, 200, 0, 255));
    layerOf(other)->visible = 0;

    ObjectNode* masked = uploaded("W0/L", 5, 16, 16, 8, 8, bgra(255, 0, 0, 255), 0, 200);
    LayerRecord& m = *layerOf(masked);
    setName(m.maskLayerName, "M");  // names are found from the layer path, W0
    m.maskSoftness = 4;
    m.maskLevel = 128;
    ObjectNode* mixed = uploaded("W0/K", 6, 16, 16, 40, 8, bgra(255, 0, 0, 255), 0, 256);
    setName(layerOf(mixed)->companionLayerName, "C");
    layerOf(mixed)->effectLevel = 64;
    frame();

    // Traced: fade = 128 x (64 + 128) / 65536 = 0.375 and red = 0.392, so alpha = 0.781 x
    // clamp((0.375 - 0.196) x 4) = 0.781 x 0.716 = 0.559, about 143 in blue and 112 in red.
    const double fade = 128 * (256.0 / 4 + 128) / 65536, red = 100 / 255.0;
    const double alpha = 200 / 256.0 * std::clamp((fade - 0.5 * red) * 4, 0.0, 1.0);
    EXPECT_NEAR(channel(shot(12, 12), 0), 255 * alpha, 2.0);
    EXPECT_NEAR(channel(shot(12, 12), 2), 255 * (1 - alpha), 2.0);
    // Companion: a quarter of the way from the layer to the companion.
    EXPECT_NEAR(channel(shot(44, 12), 0), 255 * 0.75, 2.0);
    // effectLevel 64 of 256 is the quarter: blue 255 x 0.75 from the layer, green 200 x 0.25 from
    // the companion.
    EXPECT_NEAR(channel(shot(44, 12), 1), 200 * 0.25, 2.0);
}

TEST_F(GpuRenderer, TransformsPlaceTheTiles)
{
    const uint32_t background = bgra(0, 0, 0, 255), a = bgra(255, 0, 0, 255), b = bgra(0, 255, 0, 255);
    uploaded("W0/B", 2, screenW, screenH, 0, 0, background);
    // 16 x 8, left half a, right half b, turned 90 degrees about its centre.
    ObjectNode* turned = uploaded("W0/T", 3, 16, 8, 24, 20, a);
    // The right half is painted after the first upload, so the layer is uploaded again for its
    // textures to hold both halves.
    PixelBuffer& p = layerOf(turned)->pictures.source;
    for (int y = 0; y < 8; ++y)
        std::fill(p.row(y) + 8, p.row(y) + 16, b);
    ASSERT_EQ(uploadLayerTextures(*layerOf(turned), 512, 256), 0);
    EXPECT_EQ(layerOf(turned)->pivotX, 8);  // half the size, counted in hundredths
    EXPECT_EQ(layerOf(turned)->pivotY, 4);
    // 800, 400 is the centre of the 16 by 8 picture and roll 9000 a quarter turn, leaving an 8 by
    // 16 shape around (32, 24) over x 28 to 35 and y 16 to 31.
    layerOf(turned)->pivotX = 800;
    layerOf(turned)->pivotY = 400;
    layerOf(turned)->roll = 9000;
    // Half size: 16 x 16 becomes 8 x 8.
    ObjectNode* half = uploaded("W0/H", 4, 16, 16, 2, 30, a);
    // With the pivot as the upload left it, the half-size layer covers x 2 to 9 and y 30 to 37, so
    // (5, 33) is inside and (11, 33) is not.
    layerOf(half)->scaleX = layerOf(half)->scaleY = 5000;
    // Half a pixel to the right: the left edge lies on pixel 50's centre.
    uploaded("W0/X", 5, 4, 4, 50, 2, b);
    // xFine 5050 makes X span 50.5 to 54.5: pixel 51's centre at 51.5 is inside, while pixel 54's
    // centre lies on the right edge and is left out.
    for (ObjectNode* c = w0->firstChild; c; c = c->next)
        if (std::strcmp(c->name, "X") == 0)
            layerOf(c)->xFine = 5050;
    frame();
    EXPECT_EQ(shot(32, 18), a);  // the left half turned to the top
    EXPECT_EQ(shot(32, 30), b);
    EXPECT_EQ(shot(26, 18), background);
    EXPECT_EQ(shot(5, 33), a);
    EXPECT_EQ(shot(11, 33), background);
    EXPECT_EQ(shot(49, 3), background);
    EXPECT_EQ(shot(51, 3), b);
    EXPECT_EQ(shot(54, 3), background);
}

TEST_F(GpuRenderer, ReadBackNeedsAScreenSizeLayerAndAppliesTheShownSetsTone)
{
    uploaded("W0/B", 2, screenW, screenH, 0, 0, bgra(100, 100, 100, 255));
    layerOf(w0)->colourTone2 = 0x40C080;  // red down, green up, blue neutral
    frame();
    // 0x40 and 0xC0 lie 64 below and above 0x80: green rises by (255 - 100) x 64 >> 7 = 77 to 177,
    // red falls by 100 x 64 >> 7 = 50 to 50.
    EXPECT_EQ(shot(5, 5), bgra(100, 100 + ((155 * 64) >> 7), 100 - ((100 * 64) >> 7), 255));
    layerOf(w0)->colourTone2 = 0x808080;
    layerOf(w0)->saturation2 = 0;
    ObjectNode* c = uploaded("W0/C", 3, 8, 8, 0, 0, bgra(30, 60, 90, 255));
    frame();
    // With a neutral tone and saturation 0, (30, 60, 90) reads back as 60 in every channel, here
    // their mean.
    EXPECT_EQ(shot(2, 2), bgra(60, 60, 60, 255));
    deleteLayerSubtree(c);

    // A direct-screen layer of another size is left as it is.
    ObjectNode* small = plain("W0/D", 9, 32, 32, 0, 0, bgra(7, 7, 7, 7));
    // The frame still renders; only the read-back into this 32 by 32 layer is skipped.
    directScreenLayer = small;
    frame();
    EXPECT_EQ(layerOf(small)->pictures.source.row(3)[3], bgra(7, 7, 7, 7));
}

TEST_F(GpuRenderer, RenderToTextureLeavesTheScreenAndStopsComposition)
{
    uploaded("W0/B", 2, screenW, screenH, 0, 0, bgra(100, 100, 100, 255));
    // Rendering to a texture with a redraw requested, the frame renderer returns 1 and the screen
    // layer keeps its marker.
    gpuRenderToTexture = 1;
    layerRedrawRequested = 1;
    ASSERT_NE(gpuFrameRenderer, nullptr);
    EXPECT_EQ(gpuFrameRenderer(*windowRecords[0].shownLayerSet), 1);
    EXPECT_EQ(shot(5, 5), bgra(1, 2, 3, 4));
    // A pass cannot be drawn into the texture: the layer is left out.
    ObjectNode* m = uploaded("W0/M", 3, 8, 8, 0, 0, bgra(0, 0, 0, 255));
    // A companion makes W0/M need a pass, so it is left out while the frame still succeeds.
    setName(layerOf(m)->companionLayerName, "B");
    EXPECT_EQ(renderGpuFrame(), 0);
    gpuRenderToTexture = 0;
    layerRedrawRequested = 1;
    EXPECT_EQ(gpuFrameRenderer(*windowRecords[0].shownLayerSet), 0);
    // (20, 20) lies outside W0/M's 8 by 8, so the background's 100 shows.
    EXPECT_EQ(channel(shot(20, 20), 0), 100);
}

TEST_F(GpuRenderer, CaptureCopiesTheOverlapAndRefreshChecksItsPicture)
{
    ObjectNode* b = uploaded("W0/B", 2, screenW, screenH, 0, 0, bgra(10, 20, 30, 128));
    ObjectNode* wide = plain("W0/W", 3, 100, 4, 0, 0, bgra(9, 9, 9, 9));
    layerOf(wide)->visible = 0;
    // Only the overlap with the 64 by 48 frame is written: rows 0 to 3 and columns 0 to 63 of the
    // 100-wide layer.
    ASSERT_EQ(captureGpuFrame(wide), 0);
    const PixelBuffer& p = layerOf(wide)->pictures.source;
    // Drawn onto transparent black, alpha blended like the colours and kept.
    const Colour want = modelBlend(0, unit(bgra(10, 20, 30, 128)), 1.0, Colour{});
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(channel(p.row(1)[10], i), want.c[i] * 255, 1.0) << "channel " << i;
    EXPECT_EQ(p.row(1)[70], bgra(9, 9, 9, 9));       // past the frame: untouched

    PixelBuffer small;
    ASSERT_EQ(pixelBufferAllocate(small, 8, 8), 0);
    // Refresh needs a picture no smaller than the layer and a layer with uploaded textures; the
    // full-size picture then replaces the textures' contents without a new upload.
    EXPECT_EQ(refreshLayerTextures(b, small), -1);      // smaller than the target
    EXPECT_EQ(refreshLayerTextures(wide, small), -1);   // not uploaded
    PixelBuffer fresh;
    ASSERT_EQ(pixelBufferAllocate(fresh, screenW, screenH), 0);
    for (int y = 0; y < screenH; ++y)
        std::fill(fresh.row(y), fresh.row(y) + screenW, bgra(50, 60, 70, 255));
    EXPECT_EQ(refreshLayerTextures(b, fresh), 0);
    frame();
    EXPECT_EQ(shot(30, 30), bgra(50, 60, 70, 255));
    pixelBufferFree(small);
    pixelBufferFree(fresh);
}

TEST_F(GpuRenderer, UploadsRefuseWhatTheyCannotHold)
{
    ObjectNode* n = createNode(layerRoot, "W0/E", objectLeaf, 5);
    n->record = newLayerRecord();
    // Standard error is captured across both failed uploads and searched afterwards for their
    // messages.
    testing::internal::CaptureStderr();
    EXPECT_EQ(uploadLayerTextures(*layerOf(n), 512, 256), -1);  // no pixels
    ObjectNode* tall = plain("W0/T", 6, 16, 7937, 0, 0, 0);
    EXPECT_EQ(uploadLayerTextures(*layerOf(tall), 512, 256), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Error] CG_TEX"), std::string::npos) << err;
    EXPECT_NE(err.find("TYNUM Overflow Error. SX = 16, SY = 7937, mRest = 1"), std::string::npos) << err;
    // More than 256 tiles: the set holds across x down textures.
    ObjectNode* many = plain("W0/N", 7, 256, 272, 0, 0, bgra(1, 1, 1, 255));
    // 256 / 16 = 16 tiles across and 272 / 16 = 17 down give 272, more than 256.
    ASSERT_EQ(uploadLayerTextures(*layerOf(many), 16, 16), 0);
    EXPECT_EQ(layerOf(many)->textures->textures.size(), 16u * 17u);
}

TEST_F(GpuRenderer, SixteenBitTexturesKeepTheHighNibbles)
{
    // With dithering off the result is exact: each channel keeps its high nibble and repeats it,
    // 0x3C to 0x33, 0x7F to 0x77, 0xF5 to 0xFF.
    gpuRendererSettings.sixteenBitTextures = true;
    gpuRendererSettings.dithering = false;
    uploaded("W0/B", 2, screenW, screenH, 0, 0, bgra(0x3C, 0x7F, 0xF5, 0xFF));
    frame();
    EXPECT_EQ(shot(9, 9), bgra(0x33, 0x77, 0xFF, 0xFF));

    // A texture that cannot be made: the texture-memory box, and the upload fails.
    setenv("MOVANE_GPU_FAULT", "texture", 1);
    // The restart is needed because the fault switch is only read at a start.
    stopGpuRenderer();
    ASSERT_EQ(startGpuRenderer(), 0);
    ObjectNode* l = plain("W0/L", 3, 8, 8, 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(uploadLayerTextures(*layerOf(l), 512, 256), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(U8("VRAM容量不足")), std::string::npos);
    EXPECT_EQ(layerOf(l)->textures, nullptr);
}

TEST_F(GpuRenderer, EachStartStepFailsAsItShould)
{
    struct Case {
        const char* step;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {"library", 1, "[DX]"},
        {"display", 1, "[DX]"},
        {"config", 1, "(DispNo.0)"},
        {"context", 1, "[Direct3D"},
        {"backbuffer", 1, U8("バックバッファ")},
        {"readbuffer", 1, U8("オフスクリーン")},
        {"version", 1, "OpenGL ES 3.0"},
        {"rendertexture", 1, "Render "},
        {"gettexture", 1, "GetSS "},
        {"white", 0, "WHITETEXBUF ERROR."},
        {"black", 0, "BLACKTEXBUF ERROR."},
        {"vertexarray", 0, "CreateVertexDeclaration"},
        {"programs", 1, "Shader Init Error."},
        {"uniforms", 1, U8("テクニック名")},
        {"programuse", 1, U8("設定できませんでした")},
    };
    // Each pass stops the renderer first so its fault takes effect; a result of 1 leaves the
    // renderer inactive, while steps giving 0 print their error and still start.
    for (const Case& c : cases) {
        stopGpuRenderer();
        setenv("MOVANE_GPU_FAULT", c.step, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(startGpuRenderer(), c.result) << c.step;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.text), std::string::npos) << c.step << ": " << err;
        EXPECT_EQ(gpuRendererActive(), c.result == 0) << c.step;
    }
}

TEST_F(GpuRenderer, ALostDeviceIsRebuiltAndAFailedRebuildFallsBackToTheCpu)
{
    const uint32_t colour = bgra(30, 60, 90, 255);
    ObjectNode* l = uploaded("W0/L", 2, 16, 16, 4, 4, colour);
    frame();
    const uint32_t before = shot(8, 8);
    setenv("MOVANE_GPU_FAULT", "lose@1", 1);
    stopGpuRenderer();  // the switch is read at a start
    ASSERT_EQ(startGpuRenderer(), 0);
    ASSERT_EQ(uploadLayerTextures(*layerOf(l), 512, 256), 0);
    // Row 8 of the read-back picture is cleared first, so (8, 8) matching the earlier frame shows
    // this frame was drawn and read back after the rebuild.
    std::fill(layerOf(screen)->pictures.source.row(8), layerOf(screen)->pictures.source.row(9), 0u);
    frame();  // lost at the check: rebuilt, uploaded again, drawn
    EXPECT_TRUE(gpuRendererActive());
    EXPECT_EQ(shot(8, 8), before);
    EXPECT_EQ(layerOf(l)->textureState, 1);

    setenv("MOVANE_GPU_FAULT", "lose@1,rebuild", 1);
    stopGpuRenderer();
    ASSERT_EQ(startGpuRenderer(), 0);
    ASSERT_EQ(uploadLayerTextures(*layerOf(l), 512, 256), 0);
    testing::internal::CaptureStderr();
    layerRedrawRequested = 1;
    // With the rebuild failing too, the frame returns -1, the frame renderer hook is cleared and
    // the layer goes back to state 0.
    EXPECT_EQ(renderGpuFrame(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(U8("CPU描画に移行します")), std::string::npos) << err;
    EXPECT_FALSE(gpuRendererActive());
    EXPECT_EQ(gpuFrameRenderer, nullptr);
    // The layer is the CPU's now.
    EXPECT_EQ(layerOf(l)->textureState, 0);
    // The CPU composition then gives the layer's colour exactly at (8, 8), with the screen layer
    // hidden as in cpuPixel.
    layerOf(screen)->visible = 0;
    markLayerWhole(*layerOf(w0));
    ASSERT_EQ(composeLayerSet(w0, true, PixelRect{0, 0, screenW - 1, screenH - 1}), 0);
    EXPECT_EQ(layerOf(w0)->pictures.source.row(8)[8], colour);
}

}  // namespace
