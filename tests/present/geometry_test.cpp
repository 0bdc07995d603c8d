// The sizing rules: draw size by scale mode, aspect kept while dragging, track limits,
// the resize after a drag, the full-screen display size.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "present/display_geometry.h"
#include "present/screen_mode.h"

namespace {

// w and h are the picture size and dw and dh the display. The expected mode records which side the
// scaling matched, 1 for width and 2 for height, as the fit and cover cases show.
struct DrawCase {
    const char* what;
    int32_t w, h, dw, dh;
    int mode;
    bool maximized;
    DrawSize expected;
};

TEST(DrawSize, EveryScaleMode)
{
    // Fitting 800x600 into 1600x900 scales by 900/600 = 1.5 to 1200x900, bound by height, so mode
    // 2. Cover into 1000x1000 scales 800 by 1000/600 to 1333.3, kept as 1333. Above the 1920x1080
    // monitor, "none" and "stretch" fall to half the monitor, 960x540, while cover may exceed it.
    const DrawCase cases[] = {
        {"fit width, display taller", 800, 600, 1000, 1000, 1, false, {1000, 750, 1}},
        {"fit width, display wider", 800, 600, 1600, 900, 1, false, {1200, 900, 2}},
        {"fit height covers, display taller", 800, 600, 1000, 1000, 2, false, {1333, 1000, 2}},
        {"fit height covers, display wider", 800, 600, 1600, 900, 2, false, {1600, 1200, 1}},
        {"stretch", 800, 600, 1000, 500, 3, false, {1000, 500, 3}},
        {"none", 800, 600, 1000, 500, 0, false, {800, 600, 0}},
        {"maximized fits whatever the mode", 800, 600, 1600, 900, 0, true, {1200, 900, 2}},
        {"same size: the height decides", 640, 480, 640, 480, 1, false, {640, 480, 2}},
        {"none, picture above the monitor: half the monitor", 2560, 1440, 1920, 1080, 0, false, {960, 540, 0}},
        {"stretch above the monitor: half", 800, 600, 2000, 1000, 3, false, {960, 540, 3}},
        {"cover may exceed the monitor", 800, 600, 1920, 1080, 2, false, {1920, 1440, 1}},
        {"empty display", 800, 600, 0, 0, 1, false, {0, 0, 0}},
    };
    for (const DrawCase& c : cases) {
        // The last two arguments are the monitor size, which the half-monitor cases depend on.
        DrawSize s = computeDrawSize(c.w, c.h, c.dw, c.dh, c.mode, c.maximized, 1920, 1080);
        EXPECT_EQ(s.width, c.expected.width) << c.what;
        EXPECT_EQ(s.height, c.expected.height) << c.what;
        EXPECT_EQ(s.mode, c.expected.mode) << c.what;
    }
}

// Client size of an outer rectangle with a 16 x 39 frame.
constexpr int32_t borderW = 16, borderH = 39;
int32_t clientW(const EdgeRect& r) { return r.right - r.left - borderW; }
int32_t clientH(const EdgeRect& r) { return r.bottom - r.top - borderH; }

TEST(AspectWhileSizing, EveryEdgeKeepsTheRatioAndMovesOnlyItsSides)
{
    const double ratio = 4.0 / 3.0;
    struct Drag {
        int edge;
        EdgeRect proposed;          // the user's rectangle
        // A true flag means the side must stay where the user put it. A false flag leaves the side
        // unchecked, so it may or may not move.
        bool leftFixed, topFixed, rightFixed, bottomFixed;
    };
    const Drag drags[] = {
        {sizingRight, {100, 100, 900 + borderW, 580 + borderH}, true, true, false, false},
        {sizingLeft, {-100, 100, 740 + borderW, 580 + borderH}, false, true, true, false},
        {sizingBottom, {100, 100, 740 + borderW, 700 + borderH}, true, true, false, false},
        {sizingTop, {100, -20, 740 + borderW, 580 + borderH}, true, false, false, true},
        {sizingBottomRight, {100, 100, 1000 + borderW, 600 + borderH}, true, true, false, false},
        {sizingBottomRight, {100, 100, 700 + borderW, 900 + borderH}, true, true, false, false},
        {sizingTopLeft, {0, 0, 740 + borderW, 580 + borderH}, false, false, true, true},
        {sizingTopLeft, {90, -300, 740 + borderW, 580 + borderH}, false, false, true, true},
        {sizingTopRight, {100, 0, 1100 + borderW, 580 + borderH}, false, false, false, true},
        {sizingBottomLeft, {-300, 100, 740 + borderW, 700 + borderH}, false, true, true, false},
    };
    for (const Drag& d : drags) {
        EdgeRect r = d.proposed;
        keepAspectWhileSizing(r, d.edge, ratio, borderW, borderH);
        SCOPED_TRACE(::testing::Message() << "edge " << d.edge << " proposed " << d.proposed.left << ","
                                          << d.proposed.top << "," << d.proposed.right << "," << d.proposed.bottom);
        // The 0.01 tolerance allows for client sizes rounded to whole pixels.
        EXPECT_NEAR(double(clientW(r)) / clientH(r), ratio, 0.01);
        if (d.rightFixed) {
            EXPECT_EQ(r.right, d.proposed.right);
        }
        if (d.bottomFixed) {
            EXPECT_EQ(r.bottom, d.proposed.bottom);
        }
        if (d.leftFixed) {
            EXPECT_EQ(r.left, d.proposed.left);
        }
        if (d.topFixed) {
            EXPECT_EQ(r.top, d.proposed.top);
        }
    }
}

TEST(AspectWhileSizing, EdgeFromThePlacementChange)
{
    const EdgeRect before{10, 10, 110, 90};
    struct Case {
        EdgeRect after;
        int edge;
    };
    // The sides that moved between before and after name the edge: left alone gives sizingLeft,
    // and left with bottom gives sizingBottomLeft. When nothing moved the answer is
    // sizingBottomRight.
    const Case cases[] = {
        {{0, 10, 110, 90}, sizingLeft},         {{10, 10, 130, 90}, sizingRight},
        {{10, 0, 110, 90}, sizingTop},          {{10, 10, 110, 95}, sizingBottom},
        {{0, 0, 110, 90}, sizingTopLeft},       {{10, 0, 120, 90}, sizingTopRight},
        {{0, 10, 110, 99}, sizingBottomLeft},   {{10, 10, 120, 99}, sizingBottomRight},
        {{10, 10, 110, 90}, sizingBottomRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inferSizingEdge(before, c.after), c.edge);
}

TEST(TrackLimits, SmallestIsAQuarterLargestFitsTheMonitor)
{
    // For 800x600 the smallest client is a quarter of each side, 200x150. The largest keeps 4:3 at
    // the monitor's 1080 height, 1440x1080. The 16x39 frame is added to all four limits.
    TrackLimits t = trackSizeLimits(800, 600, 1920, 1080, 16, 39);
    EXPECT_EQ(t.minWidth, 16 + 200);
    EXPECT_EQ(t.minHeight, 39 + 150);
    EXPECT_EQ(t.maxWidth, 16 + 1440);
    EXPECT_EQ(t.maxHeight, 39 + 1080);
    // A monitor narrower than the picture's shape: the width limits.
    t = trackSizeLimits(1600, 600, 1280, 1024, 0, 0);
    EXPECT_EQ(t.maxHeight, 480);
    EXPECT_EQ(t.maxWidth, 1280);
}

TEST(ResizeAfterDrag, KeepsRatioAndStaysOnTheMonitor)
{
    struct Case {
        // cw and ch are the client size the drag left. w and h are the corrected size for an
        // 800x600 picture on a 1920x1080 monitor.
        int32_t cw, ch, w, h;
    };
    // 3000x2000 is first cut to 1920x1080. That is wider than 4:3, so the height 1080 stays and
    // the width becomes 1080 * 4 / 3 = 1440.
    const Case cases[] = {
        {1000, 600, 800, 600},    // wider than 4:3: the height stays
        {1000, 1000, 1000, 750},  // taller: the width stays
        {3000, 2000, 1440, 1080}, // clipped to the monitor first
        {800, 600, 800, 600},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        aspectClientSize(800, 600, c.cw, c.ch, 1920, 1080, w, h);
        EXPECT_EQ(w, c.w) << c.cw << "x" << c.ch;
        EXPECT_EQ(h, c.h) << c.cw << "x" << c.ch;
    }
}

TEST(FullScreenSize, SmallestModeOfTheMonitorShapeThatHoldsThePicture)
{
    // The third field is the colour depth, matched against the 32 passed below. 960x540 is the
    // only mode at 16.
    const std::vector<HostDisplayMode> modes = {
        {1920, 1080, 32, 60}, {1280, 720, 32, 60}, {1366, 768, 32, 60}, {1024, 768, 32, 60},
        {960, 540, 16, 60},   {1600, 900, 32, 60}, {640, 360, 32, 60},
    };
    struct Case {
        const char* what;
        int32_t pw, ph;
        bool change;
        FullScreenSize expected;
    };
    // For 800x600, 1024x768 holds the picture with less area than 1280x720 but is not 16:9 like
    // the monitor, so 1280x720 wins. 900x500 would fit in 960x540, but that mode's depth differs.
    const Case cases[] = {
        {"smallest 16:9 holding 800x600", 800, 600, true, {1280, 720}},
        {"a mode of another depth is skipped", 900, 500, true, {1280, 720}},
        {"exactly the picture", 640, 360, true, {640, 360}},
        {"no mode holds it: the monitor", 2000, 1200, true, {1920, 1080}},
        {"no change asked: the monitor", 640, 360, false, {1920, 1080}},
    };
    for (const Case& c : cases) {
        // The arguments are the monitor size 1920x1080, the picture size, the wanted depth 32,
        // whether a mode change is asked for, and the mode list.
        FullScreenSize s = chooseFullScreenSize(1920, 1080, c.pw, c.ph, 32, c.change, modes);
        EXPECT_EQ(s.width, c.expected.width) << c.what;
        EXPECT_EQ(s.height, c.expected.height) << c.what;
    }
}

}  // namespace
