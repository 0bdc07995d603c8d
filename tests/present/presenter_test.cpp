// Presenting headless: the present rectangle only, every scale mode in full screen and
// in a window, sub windows 1:1, clearing, and the screenshot file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "../graphics/golden_frame.h"
#include "engine/scheduler.h"
#include "platform/window.h"
#include "present/scalers.h"
#include "present/screenshot.h"
#include "present/screen_mode.h"
#include "present/window_commands.h"
#include "present_fixture.h"

namespace {

// Compares the screen image with the expected picture: `inner` at (dx, dy), black
// elsewhere. Returns the first difference, or "".
std::string compareScreen(const PixelBuffer& screen, const PixelBuffer& inner, int32_t dx, int32_t dy)
{
    // Walks every screen pixel and maps it into `inner` by subtracting (dx, dy). Outside `inner`,
    // the whole 32-bit value must be 0, alpha included. An inner picture of width 0 therefore
    // expects the entire screen to be zero, and an offset of (32, 40) with a 64 x 48 inner picture
    // checks a centred picture with a black border.
    for (int32_t y = 0; y < screen.height; ++y)
        for (int32_t x = 0; x < screen.width; ++x) {
            int32_t ix = x - dx, iy = y - dy;
            bool inside = ix >= 0 && iy >= 0 && ix < inner.width && iy < inner.height;
            uint32_t expected = inside ? inner.row(iy)[ix] : 0u;
            // The check stops at the first mismatch, so a failure names one pixel with both values
            // in hex.
            if (screen.row(y)[x] != expected) {
                char text[160];
                std::snprintf(text, sizeof text, "pixel %d,%d is %08x, expected %08x", x, y, screen.row(y)[x], expected);
                return text;
            }
        }
    // An empty string means every pixel matched; the callers compare against "".
    return "";
}

TEST_F(HeadlessWindows, OnlyThePresentRectangleIsTransferred)
{
    open(64, 48);
    // The first frame after `open` presents the whole picture, because `open` marked all of it
    // changed.
    frame();
    ASSERT_EQ(compareScreen(windowRecords[0].screen, picture, 0, 0), "");
    EXPECT_EQ(set.dirty, 0);
    EXPECT_EQ(set.changedBefore, 1);

    PixelBuffer before{};
    ASSERT_EQ(pixelBufferAllocate(before, 64, 48), 0);
    // The old contents are kept so the pixels outside the marked rectangle can be checked against
    // what was presented before.
    std::memcpy(before.bytes, picture.bytes, pixelBufferBytes(64, 48));
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            picture.row(y)[x] = 0xFF00FF00u;
    // The bounds are inclusive, as the check below shows: x 10..20 and y 5..9 gives 11 x 5 = 55
    // green pixels on screen. The rest of the green picture must not reach the screen.
    pictureMarkChanged(set, 10, 5, 20, 9);
    frame();
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            bool inRect = x >= 10 && x <= 20 && y >= 5 && y <= 9;
            ASSERT_EQ(windowRecords[0].screen.row(y)[x], inRect ? 0xFF00FF00u : before.row(y)[x]) << x << "," << y;
        }
    pixelBufferFree(before);
}

TEST_F(HeadlessWindows, EveryScaleModeInFullScreen)
{
    // The virtual display is 128 x 128 with a single mode, so each expected draw size below is
    // derived from a 128 x 128 area.
    const HostDisplayMode modes[] = {{128, 128, 32, 60}};
    videoSetVirtualDisplay({0, 0, 128, 128}, {0, 0, 128, 128}, modes);
    open(64, 48);
    presentSettings.changeDisplayMode = 0;
    ASSERT_EQ(setFullScreen(true), 1);
    pump();
    struct Case {
        int mode;
        bool smoothing;
        int32_t drawWidth, drawHeight;
        enum { copy, bilinear, nearest } how;
    };
    // These are derived from the 64 x 48 picture. Mode 1 doubles to 128 x 96. Mode 2 fills the
    // height: 64 * 128 / 48 = 170.67 truncated to 170, wider than the screen. Mode 3 stretches to
    // 128 x 128. Mode 0 stays 64 x 48.
    const Case cases[] = {
        {1, true, 128, 96, Case::bilinear},  {1, false, 128, 96, Case::nearest},
        {2, true, 170, 128, Case::bilinear}, {3, true, 128, 128, Case::bilinear},
        {3, false, 128, 128, Case::nearest}, {0, true, 64, 48, Case::copy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.smoothing ? " smoothing" : " no smoothing"));
        engineOptions.scaleMode = c.mode;
        presentSettings.smoothing = c.smoothing;
        updateDrawSize();
        ASSERT_EQ(displayGeometry.drawWidth, c.drawWidth);
        ASSERT_EQ(displayGeometry.drawHeight, c.drawHeight);
        // The screen is cleared so the black border of this case is checked, not leftovers from
        // the previous case.
        std::memset(windowRecords[0].screen.bytes, 0, size_t(128) * 128 * 4);
        // The whole picture is marked again; otherwise nothing would be transferred in this frame.
        pictureMarkWhole(set);
        frame();
        PixelBuffer expected{};
        ASSERT_EQ(pixelBufferAllocate(expected, c.drawWidth, c.drawHeight), 0);
        if (c.how == Case::copy)
            std::memcpy(expected.bytes, picture.bytes, pixelBufferBytes(64, 48));
        else if (c.how == Case::bilinear)
            scaleBilinear(picture, expected, false, 1);
        else
            scaleNearest(picture, expected, 1);
        // The picture is centred. For mode 2 the offset is (128 - 170) / 2 = -21, so screen column
        // 0 compares with picture column 21 and both sides are cropped.
        EXPECT_EQ(compareScreen(windowRecords[0].screen, expected, (128 - c.drawWidth) / 2, (128 - c.drawHeight) / 2), "");
        EXPECT_EQ(displayGeometry.pictureOffsetX, (128 - c.drawWidth) / 2);
        pixelBufferFree(expected);
    }
}

TEST_F(HeadlessWindows, AResizedWindowShowsTheScaledPicture)
{
    open(64, 48);
    frame();
    // Doubling the client to 128 x 96 must redraw at that size during the event pump, with no new
    // frame.
    hostWindowSetClientSize(windowRecords[0].window, 128, 96);
    pump();
    ASSERT_EQ(displayGeometry.displayWidth, 128);
    ASSERT_EQ(displayGeometry.drawWidth, 128);
    // The resize drew the picture again at once, without a change of the picture.
    PixelBuffer expected{};
    ASSERT_EQ(pixelBufferAllocate(expected, 128, 96), 0);
    scaleBilinear(picture, expected, false, 1);
    EXPECT_EQ(compareScreen(windowRecords[0].screen, expected, 0, 0), "");
    pixelBufferFree(expected);
}

ShownPicture* subPicture = nullptr;
// A plain function pointer carries no context, so the resolver reads a global. It matches only the
// exact, case-sensitive name "SUB" and returns null for any other name.
ShownPicture* resolveSubPicture(const char* name) { return std::strcmp(name, "SUB") == 0 ? subPicture : nullptr; }

TEST_F(HeadlessWindows, ASubWindowIsPresentedOneToOneAtTheSetPosition)
{
    open(64, 48);
    PixelBuffer small{};
    ASSERT_EQ(pixelBufferAllocate(small, 20, 10), 0);
    fillPattern(small);
    ShownPicture sub;
    sub.width = 20;
    sub.height = 10;
    sub.x = 5;
    sub.y = 7;
    sub.pixels = &small;
    subPicture = &sub;
    layerSetResolver = resolveSubPicture;
    WindowCommandArgs args;
    // The checks below read window 2 at width 40, with the layer set found through the resolver by
    // the name "SUB".
    args.set(1, 2).setText(2, "sub").set(8, 40).set(9, 30).setText(22, "SUB");
    ASSERT_EQ(windowSetCommand(args), 0);
    pump();
    frame();
    EXPECT_EQ(windowRecords[2].screen.width, 40);
    // The 20 x 10 sub picture must appear unscaled at its own x = 5, y = 7 inside the 40-wide
    // window, with black everywhere else.
    EXPECT_EQ(compareScreen(windowRecords[2].screen, small, 5, 7), "");

    // It stops showing a picture: painted black once.
    sub.visible = 0;
    frame();
    PixelBuffer none{};
    // A default PixelBuffer has width 0, so this expects the whole window to be black.
    EXPECT_EQ(compareScreen(windowRecords[2].screen, none, 0, 0), "");
    layerSetResolver = nullptr;
    pixelBufferFree(small);
}

TEST_F(HeadlessWindows, ScreenshotWritesThePresentedPicture)
{
    // The process id keeps the file name distinct when test processes run side by side.
    std::string path = ::testing::TempDir() + "present_shot_" + std::to_string(getpid()) + ".png";
    open(64, 48);
    engineOptions.screenshots = {{2, path}};
    resetScreenshots();
    frameCount = 1;
    frame();
    // A non-zero result from access means the file does not exist yet.
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "frame 1 must not write the frame 2 shot";
    frameCount = 2;
    frame();
    PixelBuffer read{};
    ASSERT_EQ(readPicturePng(path, read), 0);
    ASSERT_EQ(read.width, 64);
    ASSERT_EQ(read.height, 48);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(read.row(y)[x] | 0xFF000000u, windowRecords[0].screen.row(y)[x] | 0xFF000000u) << x << "," << y;
    pixelBufferFree(read);
    std::remove(path.c_str());
    // frameCount is reset so later tests do not start at frame 2.
    frameCount = 0;
}

}  // namespace
