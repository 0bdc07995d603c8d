// The shape layer, the drag layer and the tray icon, headless: the runs of non-black
// pixels that make a shape, the 2,000-rectangle refusal, the drag layer's pixels under
// a scaled client, and the tray icon's state with its size check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/window.h"
#include "present/tray_icon.h"
#include "present/window_commands.h"
#include "present/window_shape.h"
#include "present_fixture.h"

namespace {

// A picture from rows of characters: '.' black (whatever its alpha), anything else a colour.
PixelBuffer pictureOf(std::initializer_list<const char*> rows)
{
    PixelBuffer p{};
    // The width comes from the first row, and every row is read up to that width, so no row may be
    // shorter than the first.
    auto width = int32_t(std::strlen(*rows.begin()));
    EXPECT_EQ(pixelBufferAllocate(p, width, int32_t(rows.size())), 0);
    int32_t y = 0;
    for (const char* row : rows) {
        for (int32_t x = 0; x < width; ++x)
            p.row(y)[x] = row[x] == '.' ? 0xFF000000u : 0x00000001u;  // alpha is not looked at
        ++y;
    }
    return p;
}

// Each expected list follows buildWindowShape's order: rows top to bottom, runs left to right, and
// each rectangle is one pixel high. Runs in adjacent rows are not merged, so "##" over "##" gives
// two 2x1 rectangles rather than one 2x2. In {3, 0, 2, 1} the fields are x, y, w, h, which is the
// "##" at columns 3 and 4.
TEST(WindowShape, EachRunOfNonBlackPixelsIsOneRectangle)
{
    struct Case {
        const char* what;
        std::initializer_list<const char*> rows;
        std::vector<HostRect> expected;
    };
    const Case cases[] = {
        {"all black: an empty shape", {"....", "...."}, {}},
        {"whole rows", {"##", "##"}, {{0, 0, 2, 1}, {0, 1, 2, 1}}},
        {"runs split by black, touching both edges", {"#..##.#"}, {{0, 0, 1, 1}, {3, 0, 2, 1}, {6, 0, 1, 1}}},
        {"a black row between", {".#.", "...", "##."}, {{1, 0, 1, 1}, {0, 2, 2, 1}}},
    };
    for (const Case& c : cases) {
        PixelBuffer p = pictureOf(c.rows);
        std::vector<HostRect> rects;
        // An all-black picture still returns 0 with no rectangles, so an empty shape is a success,
        // not a refusal.
        ASSERT_EQ(buildWindowShape(p, rects), 0) << c.what;
        ASSERT_EQ(rects.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].x, c.expected[i].x) << c.what << " #" << i;
            EXPECT_EQ(rects[i].y, c.expected[i].y) << c.what << " #" << i;
            EXPECT_EQ(rects[i].w, c.expected[i].w) << c.what << " #" << i;
            EXPECT_EQ(rects[i].h, c.expected[i].h) << c.what << " #" << i;
        }
        pixelBufferFree(p);
    }
}

// A picture of n one-pixel runs (every other pixel lit) on rows of 100 pixels.
PixelBuffer runsPicture(int n)
{
    PixelBuffer p{};
    // The height rounds n/50 up. For 2000 runs that is 40 full rows. For 1999 it is also 40 rows,
    // with 49 runs in the last one. Lit pixels sit at even columns 0 to 98, so each is a run of
    // its own as long as the untouched odd columns read as black.
    EXPECT_EQ(pixelBufferAllocate(p, 100, (n + 49) / 50), 0);
    for (int i = 0; i < n; ++i)
        p.row(i / 50)[(i % 50) * 2] = 0xFFFFFFFFu;
    return p;
}

// The resolver answers only for "SHAPE", so any other name, such as "NONE", resolves to null. That
// is how the test models a missing layer.
const PixelBuffer* shapeLayer = nullptr;
const PixelBuffer* resolveShape(const char* name) { return std::strcmp(name, "SHAPE") == 0 ? shapeLayer : nullptr; }

TEST_F(HeadlessWindows, ShapeLayerShapesTheMainWindowBelowTwoThousandRectangles)
{
    open(100, 40);
    layerPictureResolver = resolveShape;
    HostWindow* main = windowRecords[0].window;
    // -1 means no shape has been set, which is different from a shape of zero rectangles.
    EXPECT_EQ(hostWindowShapeRectangleCount(main), -1);

    PixelBuffer refused = runsPicture(2000);
    shapeLayer = &refused;
    // 2,000 one-pixel runs make exactly 2,000 rectangles, the smallest count that is refused.
    EXPECT_NE(windowSetCommand(WindowCommandArgs{}.set(1, 0).setText(24, "SHAPE")), 0) << "a refused shape yields";
    EXPECT_EQ(hostWindowShapeRectangleCount(main), -1) << "2,000 rectangles left the window unshaped";

    PixelBuffer accepted = runsPicture(1999);
    shapeLayer = &accepted;
    EXPECT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).setText(24, "SHAPE")), 0);
    EXPECT_EQ(hostWindowShapeRectangleCount(main), 1999);

    // A layer that is not there yields and keeps the shape.
    EXPECT_NE(windowSetCommand(WindowCommandArgs{}.set(1, 0).setText(24, "NONE")), 0);
    EXPECT_EQ(hostWindowShapeRectangleCount(main), 1999);
    // Neither the refusal nor the missing layer raised a report; each only gave a nonzero return.
    EXPECT_EQ(reportCount(), 0);

    // These globals are cleared so that later tests in the same process resolve nothing.
    layerPictureResolver = nullptr;
    pixelBufferFree(refused);
    pixelBufferFree(accepted);
}

ShownPicture* dragLayer = nullptr;
ShownPicture* resolveDrag(const char* name) { return std::strcmp(name, "DRAG") == 0 ? dragLayer : nullptr; }

TEST_F(HeadlessWindows, DragLayerPixelsUnderTheClientPoint)
{
    open(320, 240);
    presentSettings.mainResizable = 1;
    PixelBuffer drag{};
    ASSERT_EQ(pixelBufferAllocate(drag, 320, 240), 0);
    // The lit square covers x 100 to 149 and y 50 to 99, with both upper ends exclusive. The rest
    // of the layer is left as allocated.
    for (int32_t y = 50; y < 100; ++y)
        for (int32_t x = 100; x < 150; ++x)
            drag.row(y)[x] = 0xFF102030u;
    ShownPicture layer;
    layer.width = 320;
    layer.height = 240;
    layer.pixels = &drag;
    dragLayer = &layer;
    layerSetResolver = resolveDrag;
    // This pixel is lit, but no drag layer has been named yet, so the hit test must fail.
    EXPECT_FALSE(mainDragLayerHit(120, 60)) << "no drag layer yet";
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).setText(25, "DRAG")), 0);

    struct Point {
        int32_t x, y;
        bool hit;
    };
    // 100,50 is the square's top-left pixel. 99,50 and 150,60 lie just outside its left and right
    // edges. -5 and 400 lie outside the picture altogether.
    const Point unscaled[] = {{120, 60, true}, {100, 50, true}, {99, 50, false}, {150, 60, false}, {10, 10, false},
                              {-5, 60, false}, {400, 60, false}};
    for (const Point& p : unscaled)
        EXPECT_EQ(mainDragLayerHit(p.x, p.y), p.hit) << p.x << "," << p.y;

    // The client at twice the picture size: points map back to the picture.
    hostWindowSetClientSize(windowRecords[0].window, 640, 480);
    pump();
    ASSERT_EQ(displayGeometry.drawWidth, 640);
    // Client points are halved back into the picture: 240,120 maps to 120,60. 198,98 maps to
    // 99,49, which is outside. 299,199 maps to 149,99, which is inside. 300,198 maps to 150,99 and
    // 298,200 maps to 149,100, both outside.
    const Point scaled[] = {{240, 120, true}, {200, 100, true}, {198, 98, false}, {299, 199, true}, {300, 198, false}, {298, 200, false}};
    for (const Point& p : scaled)
        EXPECT_EQ(mainDragLayerHit(p.x, p.y), p.hit) << p.x << "," << p.y << " scaled";

    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).setText(25, "")), 0);
    EXPECT_FALSE(mainDragLayerHit(240, 120)) << "an empty name ends dragging";
    layerSetResolver = nullptr;
    pixelBufferFree(drag);
}

const PixelBuffer* iconLayer = nullptr;
const PixelBuffer* resolveIcon(const char* name) { return std::strcmp(name, "ICON") == 0 ? iconLayer : nullptr; }

TEST_F(HeadlessWindows, TrayIconKeepsItsStateAndChecksTheIconSize)
{
    open(320, 240);
    // The icon is removed first, so the state checked below starts from no icon whatever earlier
    // tests left.
    removeTrayIcon();
    layerPictureResolver = resolveIcon;
    PixelBuffer small{}, large{};
    ASSERT_EQ(pixelBufferAllocate(small, 16, 16), 0);
    ASSERT_EQ(pixelBufferAllocate(large, 32, 32), 0);
    // This pixel is set with alpha 0. The check below reads index 3 * 16 + 5 = 53, which shows the
    // icon is copied in rows of 16 with alpha forced to 0xFF.
    small.row(3)[5] = 0x00123456u;
    iconLayer = &small;

    // Argument 1 set to 1 adds the icon. Arguments 2, 3 and 4 carry the tooltip, the layer and the
    // menu, as the checks that follow read them back.
    ASSERT_EQ(trayIconCommand(WindowCommandArgs{}.set(1, 1).setText(2, "ヒント").setText(3, "ICON").setText(4, "TRAY")), 0);
    EXPECT_EQ(trayIcon.added, 1);
    EXPECT_STREQ(trayIcon.toolTip, "ヒント");
    EXPECT_STREQ(trayIcon.menuName, "TRAY");
    EXPECT_EQ(trayIcon.applicationIcon, 0);
    EXPECT_EQ(trayIcon.pixels[3 * 16 + 5], 0xFF123456u) << "the icon is opaque";

    // A layer of the wrong size: the size box, and the application icon.
    iconLayer = &large;
    // In the headless run the size message box is written to stderr, so it is captured to check
    // its title and text.
    testing::internal::CaptureStderr();
    ASSERT_EQ(trayIconCommand(WindowCommandArgs{}.set(1, 1).setText(3, "ICON")), 0);
    std::string box = testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find(reinterpret_cast<const char*>(u8"ICON ERR.")), std::string::npos) << box;
    EXPECT_NE(box.find(reinterpret_cast<const char*>(u8"レイヤサイズが 16x16 ではありません。")), std::string::npos) << box;
    // A wrong-sized layer still returns 0; the tray falls back to the application icon.
    EXPECT_EQ(trayIcon.applicationIcon, 1);
    EXPECT_STREQ(trayIcon.toolTip, "ヒント") << "an update keeps what it does not change";

    // A layer that is not there: nothing changes.
    ASSERT_EQ(trayIconCommand(WindowCommandArgs{}.set(1, 1).setText(2, "x").setText(3, "NONE")), 0);
    EXPECT_STREQ(trayIcon.toolTip, "ヒント");

    // Any value but 1 removes it; so does destroying the main window.
    ASSERT_EQ(trayIconCommand(WindowCommandArgs{}.set(1, 0)), 0);
    EXPECT_EQ(trayIcon.added, 0);
    ASSERT_EQ(trayIconCommand(WindowCommandArgs{}.set(1, 1)), 0);
    EXPECT_EQ(trayIcon.added, 1);
    // Closing the main window removes the tray icon without any tray command.
    closeWindowNow(windowRecords[0]);
    EXPECT_EQ(trayIcon.added, 0);

    layerPictureResolver = nullptr;
    pixelBufferFree(small);
    pixelBufferFree(large);
}

}  // namespace
