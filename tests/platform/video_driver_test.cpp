// The video driver table: a test driver plugs in through videoStartDriver. Two
// monitors side by side (a desk the headless monitor cannot stand for) check the
// choice of monitor for points and windows, and the wrappers' refusals.
#include <gtest/gtest.h>

#include "platform/video_driver.h"

namespace {

struct Monitor {
    HostRect bounds, workArea;
};
// A 1920 x 1080 monitor with a panel at the bottom, and a 1280 x 1024 one on its right.
constexpr Monitor monitors[] = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
    {{1920, 0, 1280, 1024}, {1920, 30, 1280, 994}},
};

bool startFails = false;

HostVideoDriver twoMonitorDriver()
{
    HostVideoDriver d = headlessVideoDriver;  // headless windows, our monitors
    d.name = "two monitors";
    d.start = [] {
        if (startFails) {
            videoSetLastError("no such desk");
            return -1;
        }
        return headlessVideoDriver.start();
    };
    d.displayCount = [] { return 2; };
    d.displayBounds = [](int i, HostRect& r) {
        r = monitors[i].bounds;
        return 0;
    };
    d.displayWorkArea = [](int i, HostRect& r) {
        r = monitors[i].workArea;
        return 0;
    };
    return d;
}
const HostVideoDriver twoMonitors = twoMonitorDriver();

struct VideoDriverTest : ::testing::Test {
    void SetUp() override
    {
        videoStop();
        startFails = false;
        ASSERT_EQ(videoStartDriver(&twoMonitors), 0);
    }
    void TearDown() override { videoStop(); }
};

TEST_F(VideoDriverTest, APointBelongsToTheMonitorHoldingItOrTheNearest)
{
    struct Case {
        int32_t x, y;
        int monitor;
    };
    const Case cases[] = {
        {100, 100, 0},    {1919, 1079, 0}, {1920, 0, 1},    {3199, 1023, 1},
        {-500, 500, 0},   {9000, 10, 1},   {2500, 1050, 1},  // below the right one, nearer to it
        {1900, 1200, 0},  // below both: the left one's bottom edge is nearer
        {2000, 1100, 1},  // below both, under the right one
    };
    for (const Case& c : cases)
        EXPECT_EQ(videoDisplayAt(c.x, c.y), c.monitor) << c.x << "," << c.y;
}

TEST_F(VideoDriverTest, AWindowMaximizesAndFillsTheScreenOnItsOwnMonitor)
{
    HostWindowDesc desc;
    desc.x = 2000;
    desc.y = 100;
    desc.clientWidth = 640;
    desc.clientHeight = 480;
    HostWindow* w = hostWindowCreate(desc);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(hostWindowDisplayIndex(w), 1);
    int32_t x, y, width, height;

    hostWindowMaximize(w);
    hostWindowPosition(w, x, y);
    hostWindowClientSize(w, width, height);
    EXPECT_EQ(x, 1920);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 994);
    hostWindowRestore(w);

    ASSERT_EQ(hostWindowSetScreenMode(w, HostScreenMode::desktopFullScreen, nullptr), 0);
    hostWindowPosition(w, x, y);
    hostWindowClientSize(w, width, height);
    EXPECT_EQ(x, 1920);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    ASSERT_EQ(hostWindowSetScreenMode(w, HostScreenMode::windowed, nullptr), 0);
    hostWindowPosition(w, x, y);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 100);

    // Moved onto the left monitor, it maximizes there.
    hostWindowSetPosition(w, 200, 200);
    EXPECT_EQ(hostWindowDisplayIndex(w), 0);
    hostWindowMaximize(w);
    hostWindowClientSize(w, width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1040);
    hostWindowDestroy(w);
}

TEST_F(VideoDriverTest, TheWrappersRefuseWhatNoDriverCouldAnswer)
{
    HostRect r;
    HostDisplayMode m;
    EXPECT_EQ(videoDisplayCount(), 2);
    EXPECT_EQ(videoDisplayBounds(2, r), -1);
    EXPECT_EQ(videoDisplayWorkArea(-1, r), -1);
    EXPECT_STREQ(videoDisplayName(5), "");
    EXPECT_EQ(videoDisplayModeCount(2), 0);
    EXPECT_EQ(videoDisplayMode(0, -1, m), -1);
    EXPECT_EQ(videoDisplayMode(0, videoDisplayModeCount(0), m), -1);

    // A window is not stacked against itself or against nothing.
    HostWindow* a = hostWindowCreate(HostWindowDesc{});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(hostWindowStackBelow(a, a), -1);
    EXPECT_EQ(hostWindowStackBelow(a, nullptr), -1);
    hostWindowDestroy(a);

    // Stopped: no driver makes windows; a driver that cannot start leaves video stopped.
    videoStop();
    EXPECT_EQ(hostWindowCreate(HostWindowDesc{}), nullptr);
    EXPECT_STRNE(videoLastError(), "");
    startFails = true;
    EXPECT_EQ(videoStartDriver(&twoMonitors), -1);
    EXPECT_FALSE(videoRunning());
    EXPECT_STREQ(videoLastError(), "no such desk");
    // The queries answer from the virtual monitor meanwhile.
    EXPECT_EQ(videoDisplayCount(), 1);
}

}  // namespace
