// The main window under a real X server (run by xvfb-run): it opens at the configured
// size and caption, shows the picture, keeps the aspect when resized, goes full screen
// and back, and a sub window opens and closes. What the X server shows is read with
// xwd and compared with the engine's screen image pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/engine_state.h"
#include "engine/options.h"
#include "engine/report.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/window_events.h"
#include "present/display_geometry.h"
#include "present/main_window.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/screen_mode.h"
#include "present/window_commands.h"
#include "present/window_record.h"
#include "present/window_shape.h"
#include "x11_fixture.h"

namespace {

// An X window dump (xwd's format): the header fields used here and the pixels as
// 0xRRGGBB.
struct XDump {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

uint32_t bigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int shiftOf(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Runs xwd with the arguments; false when it fails (no such window).
bool xwd(const std::string& arguments, XDump& dump)
{
    std::string command = "xwd -silent " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    if (pclose(pipe) != 0 || data.size() < 100)
        return false;
    auto field = [&](int i) { return bigEndian(&data[size_t(i) * 4]); };
    uint32_t headerSize = field(0), byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    dump.width = int32_t(field(20));   // window width
    dump.height = int32_t(field(21));  // window height
    size_t offset = headerSize + size_t(colours) * 12;
    // A root dump taken while windows of another visual are shown packs 24-bit pixels
    // in 3 bytes (rows still padded to bytesPerLine).
    size_t bytesPerPixel = bitsPerPixel / 8;
    if (bitsPerPixel < 24 || bytesPerPixel < 3 || bytesPerPixel > 4 ||
        data.size() < offset + size_t(bytesPerLine) * size_t(dump.height))
        return false;
    dump.pixels.resize(size_t(dump.width) * size_t(dump.height));
    for (int32_t y = 0; y < dump.height; ++y)
        for (int32_t x = 0; x < dump.width; ++x) {
            const uint8_t* p = &data[offset + size_t(y) * bytesPerLine + size_t(x) * bytesPerPixel];
            uint32_t v = 0;
            for (size_t i = 0; i < bytesPerPixel; ++i)
                v |= uint32_t(p[i]) << (8 * (byteOrder == 0 ? i : bytesPerPixel - 1 - i));
            uint32_t r = (v & redMask) >> shiftOf(redMask), g = (v & greenMask) >> shiftOf(greenMask),
                     b = (v & blueMask) >> shiftOf(blueMask);
            dump.pixels[size_t(y) * size_t(dump.width) + size_t(x)] = r << 16 | g << 8 | b;
        }
    return true;
}

// Compares the window's screen image with what the X server shows of the window
// with that caption.
std::string screenMatchesServer(const char* caption, const WindowRecord& w)
{
    XDump shown;
    if (!xwd(std::string("-name '") + caption + "'", shown))
        return std::string("no window has the caption ") + caption;
    const PixelBuffer& s = w.screen;
    if (shown.width != s.width || shown.height != s.height)
        return "the window is " + std::to_string(shown.width) + "x" + std::to_string(shown.height) + ", the engine drew " +
               std::to_string(s.width) + "x" + std::to_string(s.height);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            uint32_t expected = s.row(y)[x] & 0xFFFFFFu, seen = shown.at(x, y);
            if (seen != expected) {
                char text[160];
                std::snprintf(text, sizeof text, "client pixel %d,%d shows %06x, the engine drew %06x", x, y, seen, expected);
                return text;
            }
        }
    return "";
}

void fillPattern(PixelBuffer& p)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.row(y)[x] = 0xFF000000u | uint32_t(x * 255 / p.width) << 16 | uint32_t(y * 255 / p.height) << 8 |
                          uint32_t(((x / 16) ^ (y / 16)) & 1 ? 0xC0 : 0x30);
}

// Pumps events and draws frames for a while, until done() holds (or time runs out).
template <class Done>
bool settle(Done done, int millis = 8000)
{
    uint32_t start = clockMillis();
    while (clockMillis() - start < uint32_t(millis)) {
        while (eventPumpTake() != pumpNothing) {
        }
        composeAllWindows();
        presentAllWindows();
        finishPresentedFrame();
        if (done())
            break;
        clockSleepMillis(20);
    }
    // A little more for the server to draw what was sent.
    for (int i = 0; i < 5; ++i) {
        while (eventPumpTake() != pumpNothing) {
        }
        clockSleepMillis(20);
    }
    return done();
}

// The output of a command (stdout), or "" when it fails.
std::string commandOutput(const std::string& command)
{
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return "";
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

// The X id of the window with that caption (0 when there is none).
unsigned long xWindowId(const char* caption)
{
    std::string info = commandOutput(std::string("xwininfo -name '") + caption + "'");
    size_t at = info.find("Window id: ");
    return at == std::string::npos ? 0 : std::strtoul(info.c_str() + at + 11, nullptr, 16);
}

// The window manager's stacking order of its clients, bottom first.
std::vector<unsigned long> clientStacking()
{
    std::string list = commandOutput("xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> ids;
    for (size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2))
        ids.push_back(std::strtoul(list.c_str() + at, nullptr, 16));
    return ids;
}

// The position of each id in the stacking order (-1 when absent), as "a<b<c" text.
std::string stackingOf(std::initializer_list<std::pair<const char*, unsigned long>> windows)
{
    std::vector<unsigned long> order = clientStacking();
    std::vector<std::pair<size_t, const char*>> found;
    for (const auto& [name, id] : windows)
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == id)
                found.push_back({i, name});
    std::sort(found.begin(), found.end());
    std::string text;
    for (const auto& [position, name] : found)
    {
        if (!text.empty())
            text += '<';
        text += name;
    }
    return text;
}

// The Motif window-manager hints of a window, as xprop shows them.
struct MotifHints {
    bool read = false;
    unsigned long flags = 0, functions = 0, decorations = 0;
};
constexpr unsigned long motifResize = 2, motifMaximize = 16;
MotifHints motifHintsOf(unsigned long id)
{
    char command[96];
    std::snprintf(command, sizeof command, "xprop -id 0x%lx _MOTIF_WM_HINTS", id);
    std::string text = commandOutput(command);
    MotifHints h;
    size_t at = text.find("= ");
    if (at != std::string::npos)
        h.read = std::sscanf(text.c_str() + at + 2, "%lx, %lx, %lx", &h.flags, &h.functions, &h.decorations) == 3;
    return h;
}

ShownPicture* subPicture = nullptr;
ShownPicture* resolve(const char* name) { return std::strcmp(name, "SUB") == 0 ? subPicture : nullptr; }

TEST(X11Window, OpensShowsResizesGoesFullScreenAndHasSubWindows)
{
    prepareX11MainWindow(320, 240, "MOVANE x11 test");
    if (HasFatalFailure())
        return;
    presentSettings.mainResizable = 1;
    presentSettings.changeDisplayMode = 0;
    ASSERT_EQ(openMainWindow(), 0);
    WindowRecord& main = windowRecords[0];

    PixelBuffer picture{};
    ASSERT_EQ(pixelBufferAllocate(picture, 320, 240), 0);
    fillPattern(picture);
    ShownPicture set;
    set.width = 320;
    set.height = 240;
    set.pixels = &picture;
    main.shownLayerSet = &set;
    pictureMarkWhole(set);
    showMainWindowAtFirstFrame();

    // Opens at the configured size and caption, and shows the picture.
    EXPECT_TRUE(settle([&] { return hostWindowState(main.window).shown; }));
    XDump named;
    ASSERT_TRUE(xwd("-name 'MOVANE x11 test'", named)) << "no window has the caption";
    EXPECT_EQ(named.width, 320);
    EXPECT_EQ(named.height, 240);
    EXPECT_EQ(screenMatchesServer("MOVANE x11 test", main), "");

    // A drag of the right edge to 480: the height follows to 360, the picture scales.
    hostWindowSetClientSize(main.window, 480, 240);
    EXPECT_TRUE(settle([&] {
        int32_t w = 0, h = 0;
        hostWindowClientSize(main.window, w, h);
        return w == 480 && h == 360;
    }));
    EXPECT_EQ(displayGeometry.drawWidth, 480);
    EXPECT_EQ(displayGeometry.drawHeight, 360);
    ASSERT_TRUE(xwd("-name 'MOVANE x11 test'", named));
    EXPECT_EQ(named.width, 480);
    EXPECT_EQ(named.height, 360);
    EXPECT_EQ(screenMatchesServer("MOVANE x11 test", main), "");

    // Full screen on the desktop's mode, and back.
    HostRect monitor;
    ASSERT_EQ(videoDisplayBounds(0, monitor), 0);
    ASSERT_EQ(setFullScreen(true), 1);
    EXPECT_TRUE(settle([&] {
        int32_t w = 0, h = 0;
        hostWindowClientSize(main.window, w, h);
        return w == monitor.w && h == monitor.h;
    }));
    EXPECT_EQ(displayGeometry.displayWidth, monitor.w);
    EXPECT_EQ(screenMatchesServer("MOVANE x11 test", main), "");
    ASSERT_EQ(setFullScreen(false), 1);
    EXPECT_TRUE(settle([&] {
        int32_t w = 0, h = 0;
        hostWindowClientSize(main.window, w, h);
        return w == 480 && h == 360 && !hostWindowState(main.window).fullScreen;
    }));
    EXPECT_EQ(screenMatchesServer("MOVANE x11 test", main), "");

    // A sub window opens with its caption and picture, and its close box closes it.
    PixelBuffer small{};
    ASSERT_EQ(pixelBufferAllocate(small, 100, 80), 0);
    fillPattern(small);
    ShownPicture sub;
    sub.width = 100;
    sub.height = 80;
    sub.pixels = &small;
    subPicture = &sub;
    layerSetResolver = resolve;
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 1).setText(2, "MOVANE sub").set(8, 100).set(9, 80)
                                   .set(5, 600).set(6, 40).set(19, 3).setText(22, "SUB")),
              0);
    EXPECT_TRUE(settle([&] { return hostWindowState(windowRecords[1].window).shown; }));
    ASSERT_TRUE(xwd("-name 'MOVANE sub'", named)) << "the sub window has no caption";
    EXPECT_EQ(named.width, 100);
    EXPECT_EQ(named.height, 80);
    EXPECT_EQ(screenMatchesServer("MOVANE sub", windowRecords[1]), "");
    hostPostWindowEvent(HostEventKind::close, hostWindowId(windowRecords[1].window));
    settle([] { return windowExists[1] == -1; });
    EXPECT_EQ(windowExists[1], -1);
    EXPECT_EQ(windowExists[0], 1);
    EXPECT_FALSE(xwd("-name 'MOVANE sub'", named)) << "the sub window is still there";

    layerSetResolver = nullptr;
    shutdownWindows();
    pixelBufferFree(picture);
    pixelBufferFree(small);
}

const PixelBuffer* shapePicture = nullptr;
const PixelBuffer* resolveShape(const char* name) { return std::strcmp(name, "SHAPE") == 0 ? shapePicture : nullptr; }

void fillColour(PixelBuffer& p, uint32_t colour)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.row(y)[x] = colour;
}

TEST(X11Window, ShapeStackingAndMaximizeBox)
{
    prepareX11MainWindow(200, 100, "MOVANE shaped");
    if (HasFatalFailure())
        return;
    presentSettings.mainResizable = 1;
    XDump rootBefore;
    ASSERT_TRUE(xwd("-root", rootBefore));
    ASSERT_EQ(openMainWindow(), 0);
    WindowRecord& main = windowRecords[0];
    constexpr uint32_t windowColour = 0x30C060;
    PixelBuffer picture{};
    ASSERT_EQ(pixelBufferAllocate(picture, 200, 100), 0);
    fillColour(picture, 0xFF000000u | windowColour);
    ShownPicture set;
    set.width = 200;
    set.height = 100;
    set.pixels = &picture;
    main.shownLayerSet = &set;
    pictureMarkWhole(set);
    showMainWindowAtFirstFrame();
    ASSERT_TRUE(settle([&] { return hostWindowState(main.window).shown; }));
    EXPECT_EQ(screenMatchesServer("MOVANE shaped", main), "");

    // The shape: the left half lit, the right half black.
    PixelBuffer shape{};
    ASSERT_EQ(pixelBufferAllocate(shape, 200, 100), 0);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            shape.row(y)[x] = 0xFFFFFFFFu;
    shapePicture = &shape;
    layerPictureResolver = resolveShape;
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).setText(24, "SHAPE")), 0);
    EXPECT_EQ(hostWindowShapeRectangleCount(main.window), 100);
    settle([] { return false; }, 300);
    int32_t cx = 0, cy = 0;
    hostWindowPosition(main.window, cx, cy);
    XDump root;
    ASSERT_TRUE(xwd("-root", root));
    ASSERT_EQ(root.width, rootBefore.width);
    int through = 0, shown = 0;
    for (int32_t y = cy + 5; y < cy + 95; y += 10)
        for (int32_t x = cx + 5; x < cx + 195; x += 10) {
            if (x - cx < 100) {
                EXPECT_EQ(root.at(x, y), windowColour) << "the lit half at " << x - cx << "," << y - cy;
                ++shown;
            } else {
                EXPECT_EQ(root.at(x, y), rootBefore.at(x, y)) << "the desktop through the black half at " << x - cx
                                                               << "," << y - cy;
                through += root.at(x, y) != windowColour;
            }
        }
    EXPECT_GT(shown, 0);
    EXPECT_GT(through, 0);

    // Stacking: 2 puts a window at the bottom, 3 directly behind the main window, 0 on top.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 1).setText(2, "MOVANE one").set(5, 500).set(6, 300)), 0);
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 2).setText(2, "MOVANE two").set(5, 600).set(6, 400)), 0);
    settle([&] { return hostWindowState(windowRecords[2].window).shown; });
    unsigned long mainId = xWindowId("MOVANE shaped"), oneId = xWindowId("MOVANE one"), twoId = xWindowId("MOVANE two");
    ASSERT_NE(mainId, 0u);
    ASSERT_NE(oneId, 0u);
    ASSERT_NE(twoId, 0u);
    auto order = [&] { return stackingOf({{"main", mainId}, {"one", oneId}, {"two", twoId}}); };
    auto bottom = [&](const char* name) { return order().rfind(name, 0) == 0; };
    auto top = [&](const char* name) {
        std::string o = order(), tail = std::string("<") + name;
        return o.size() > tail.size() && o.compare(o.size() - tail.size(), tail.size(), tail) == 0;
    };
    auto below = [&](const char* lower, const char* upper) {
        std::string o = order();
        size_t l = o.find(lower), u = o.find(upper);
        return l != std::string::npos && u != std::string::npos && l < u;
    };
    ASSERT_TRUE(settle([&] { return order().size() == std::string("main<one<two").size(); }, 3000)) << order();
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 1).set(7, 0)), 0);
    EXPECT_TRUE(settle([&] { return top("one"); }, 3000)) << order();
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 1).set(7, 2)), 0);
    EXPECT_TRUE(settle([&] { return bottom("one"); }, 3000)) << order();
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 2).set(7, 0)), 0);
    EXPECT_TRUE(settle([&] { return top("two"); }, 3000)) << order();
    // Directly behind the main window: the request names the main window as the
    // sibling; a window manager that ignores siblings (openbox) lowers it instead.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 2).set(7, 3)), 0);
    EXPECT_TRUE(settle([&] { return below("two", "main"); }, 3000)) << order();

    // The maximize box goes and comes back: the window-manager functions the window
    // asks for lose and regain "maximize"; the decorations stay. (Openbox keeps its
    // maximize button whatever the hints say; other window managers follow them.)
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(26, 1)), 0);
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(13, 0)), 0);
    MotifHints hints = motifHintsOf(mainId);
    EXPECT_TRUE(hints.read);
    EXPECT_EQ(hints.functions & motifMaximize, 0u);
    EXPECT_NE(hints.functions & motifResize, 0u);
    EXPECT_EQ(hints.decorations, 1u) << "the frame stays";
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(13, 1)), 0);
    EXPECT_NE(motifHintsOf(mainId).functions & motifMaximize, 0u);

    layerPictureResolver = nullptr;
    shutdownWindows();
    pixelBufferFree(picture);
    pixelBufferFree(shape);
}

}  // namespace
