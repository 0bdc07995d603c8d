// Windows headless: the window commands and their errors, close, maximize and minimize
// modes, the aspect kept on resizing, full screen there and back, dropped files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/video_driver.h"
#include "present/present_steps.h"
#include "present/window_flash.h"
#include "platform/window.h"
#include "present/frame_pacing.h"
#include "present/screen_mode.h"
#include "present/window_commands.h"
#include "present/window_procedure.h"
#include "present_fixture.h"

namespace {

// These replace the close confirmation prompt. messageBoxFirst counts as yes and messageBoxSecond
// as no, as the case labels below use them.
int answerYes(const char*) { return messageBoxFirst; }
int answerNo(const char*) { return messageBoxSecond; }

TEST_F(HeadlessWindows, CommandErrors)
{
    open(800, 600);
    struct Case {
        const char* what;
        WindowCommandArgs args;
        int (*command)(const WindowCommandArgs&);
        int message;
    };
    const Case cases[] = {
        {"stacking 3 on the main window", WindowCommandArgs{}.set(1, 0).set(7, 3), windowSetCommand, 101310},
        {"close mode 3 on the main window", WindowCommandArgs{}.set(1, 0).set(19, 3), windowSetCommand, 101310},
        {"window number out of range", WindowCommandArgs{}.set(1, 4).setText(2, "x"), windowSetCommand, 101310},
        {"a sub window without caption", WindowCommandArgs{}.set(1, 1), windowSetCommand, 101320},
        {"a layer set that does not exist", WindowCommandArgs{}.set(1, 0).setText(22, "NONE"), windowSetCommand, 101250},
        {"hiding the main window", WindowCommandArgs{}.set(1, 0), windowHideCommand, 101330},
    };
    for (const Case& c : cases) {
        // Reports are cleared for each case so that firstReportNumber reads this case's message.
        resetReports();
        EXPECT_NE(c.command(c.args), 0) << c.what;
        EXPECT_EQ(firstReportNumber(), c.message) << c.what;
    }
    // None of the failing commands created window 1, not even the sub window without a caption.
    EXPECT_EQ(windowExists[1], -1);
}

TEST_F(HeadlessWindows, SubWindowLifeAndQueries)
{
    open(800, 600);
    WindowQueryResult r;
    // Never created: 0 or "" whatever the selector.
    EXPECT_EQ(windowGetCommand(WindowCommandArgs{}.set(1, 3).set(11, 1), ResultKind::integer, r), 0);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.integer, 0);
    EXPECT_EQ(windowGetCommand(WindowCommandArgs{}.set(1, 3).set(7, 1), ResultKind::text, r), 0);
    EXPECT_EQ(r.text, "");

    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 1).setText(2, "サブ").set(5, 30).set(6, 40)), 0);
    pump();
    EXPECT_EQ(windowExists[1], 1);
    struct Query {
        int selector;
        ResultKind kind;
        int64_t value;
    };
    // A position set through arguments 5 and 6 reads back through selectors 8 and 9 (30 and 40).
    const Query queries[] = {
        {3, ResultKind::integer, 1}, {4, ResultKind::integer, 256}, {5, ResultKind::integer, 1},
        {8, ResultKind::integer, 30}, {9, ResultKind::integer, 40}, {11, ResultKind::integer, 128},
        {12, ResultKind::integer, 128}, {13, ResultKind::integer, 128}, {18, ResultKind::integer, 0},
    };
    for (const Query& q : queries) {
        ASSERT_EQ(windowGetCommand(WindowCommandArgs{}.set(1, 1).set(q.selector, 1), q.kind, r), 0) << q.selector;
        EXPECT_EQ(r.integer, q.value) << "selector " << q.selector;
    }
    // The same selector asked for as a real converts the integer 1 to 1.0.
    ASSERT_EQ(windowGetCommand(WindowCommandArgs{}.set(1, 1).set(3, 1), ResultKind::real, r), 0);
    EXPECT_EQ(r.real, 1.0);
    ASSERT_EQ(windowGetCommand(WindowCommandArgs{}.set(1, 1).set(7, 1), ResultKind::text, r), 0);
    EXPECT_EQ(r.text, "サブ");
    resetReports();
    // The caption selector asked for as an integer fails with a report.
    EXPECT_NE(windowGetCommand(WindowCommandArgs{}.set(1, 1).set(7, 1), ResultKind::integer, r), 0);
    EXPECT_EQ(firstReportNumber(), 101140);
    // stopFlag is cleared after the error so that the final check sees only what the close does.
    stopFlag.store(0);

    // An empty caption becomes a space; the picture size resizes the client.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 1).setText(2, "").set(8, 200).set(9, 100)), 0);
    pump();
    EXPECT_STREQ(windowRecords[1].title, " ");
    int32_t w = 0, h = 0;
    hostWindowClientSize(windowRecords[1].window, w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);

    // The close box of a sub window with close mode 3 closes only it.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 1).set(19, 3)), 0);
    hostPostWindowEvent(HostEventKind::close, hostWindowId(windowRecords[1].window));
    pump();
    EXPECT_EQ(windowExists[1], -1);
    EXPECT_EQ(windowExists[0], 1);
    // Closing a sub window neither stops the run nor leaves a quit for the pump.
    EXPECT_EQ(stopFlag.load(), 0);
    EXPECT_FALSE(eventPumpTakeQuit());
}

TEST_F(HeadlessWindows, CloseModesOfTheMainWindow)
{
    struct Case {
        const char* what;
        int8_t mode;
        CloseConfirmation answer;
        bool closes;
        int closeRequest;
    };
    // Mode 0 never closes and only raises closeRequest. Mode 1 closes only on a yes from the
    // confirmation. Mode 2 closes without asking, so its "no" answer is never consulted.
    const Case cases[] = {
        {"0 only reports", closeReportOnly, answerYes, false, 1},
        {"1 answered no", closeAskThenQuit, answerNo, false, 0},
        {"1 answered yes", closeAskThenQuit, answerYes, true, 0},
        {"2 quits at once", closeQuit, answerNo, true, 0},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh main window and tears it down at the end, because the closing
        // cases destroy the window.
        open(320, 240);
        closeConfirmation = c.answer;
        windowRecords[0].closeMode = c.mode;
        hostPostWindowEvent(HostEventKind::close, hostWindowId(windowRecords[0].window));
        pump();
        EXPECT_EQ(windowExists[0] == -1, c.closes) << c.what;
        EXPECT_EQ(stopFlag.load() != 0, c.closes) << c.what;
        EXPECT_EQ(eventPumpTakeQuit(), c.closes) << c.what;
        EXPECT_EQ(windowScriptValues.closeRequest.load(), c.closeRequest) << c.what;
        EXPECT_EQ(closeConfirmationShowing.load(), 0) << c.what;
        // The default confirmation is restored so that the next case and later tests ask normally.
        closeConfirmation = askCloseConfirmation;
        TearDown();
    }
}

TEST_F(HeadlessWindows, PostedCloseEndsTheRun)
{
    open(320, 240);
    // This returns true while a main window exists to receive the close. After the close it
    // returns false.
    EXPECT_TRUE(postMainWindowClose());
    pump();
    EXPECT_EQ(windowExists[0], -1);
    EXPECT_TRUE(eventPumpTakeQuit());
    EXPECT_FALSE(postMainWindowClose());
}

TEST_F(HeadlessWindows, MinimizeAndMaximizeFollowTheirModes)
{
    open(800, 600);
    HostWindow* main = windowRecords[0].window;
    // With mode 0 a minimize is only recorded as a request for the scripts; the window itself
    // stays as it was.
    windowRecords[0].minimizeMode = 0;
    hostWindowMinimize(main);
    pump();
    EXPECT_EQ(windowScriptValues.minimizeRequest.load(), 1);
    EXPECT_FALSE(hostWindowState(main).minimized);

    windowRecords[0].maximizeMode = 0;
    hostWindowMaximize(main);
    pump();
    EXPECT_EQ(windowScriptValues.maximizeRequest.load(), 1);
    EXPECT_FALSE(hostWindowState(main).maximized);
    EXPECT_EQ(displayGeometry.maximized, 0);
    EXPECT_EQ(displayGeometry.displayWidth, 800);

    // With mode 1 the window maximizes onto the 1920x1080 monitor. The picture keeps 4:3 at full
    // height, 1080 * 4 / 3 = 1440, centred at (1920 - 1440) / 2 = 240. That offset is only checked
    // after a frame has been drawn.
    windowRecords[0].maximizeMode = 1;
    hostWindowMaximize(main);
    pump();
    EXPECT_EQ(displayGeometry.maximized, 1);
    EXPECT_EQ(displayGeometry.displayWidth, 1920);
    EXPECT_EQ(displayGeometry.displayHeight, 1080);
    EXPECT_EQ(displayGeometry.drawWidth, 1440);
    EXPECT_EQ(displayGeometry.drawHeight, 1080);
    pictureMarkWhole(set);
    frame();
    EXPECT_EQ(displayGeometry.pictureOffsetX, 240);
    EXPECT_EQ(windowRecords[0].screen.width, 1920);

    hostWindowRestore(main);
    pump();
    EXPECT_EQ(displayGeometry.maximized, 0);
    EXPECT_EQ(displayGeometry.displayWidth, 800);
    EXPECT_EQ(displayGeometry.drawWidth, 800);
    int32_t w = 0, h = 0;
    hostWindowClientSize(main, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(HeadlessWindows, ResizingKeepsTheAspectAndTheMonitor)
{
    open(800, 600);
    HostWindow* main = windowRecords[0].window;
    struct Case {
        int32_t w, h, expectedW, expectedH;
    };
    // The cases run in sequence, so the edge that moved is judged against the previous size.
    // 1000x600 keeps the new width, and the height becomes 1000 * 3 / 4 = 750. 1000x900 keeps the
    // new height, and the width becomes 900 * 4 / 3 = 1200. 3000x2000 is clamped to 1440x1080, the
    // largest 4:3 size that fits 1080 rows.
    const Case cases[] = {
        {1000, 600, 1000, 750},  // the right edge dragged: the height follows
        {1000, 900, 1200, 900},  // the bottom edge: the width follows
        {3000, 2000, 1440, 1080},  // never beyond the monitor
        {400, 300, 400, 300},
    };
    for (const Case& c : cases) {
        hostWindowSetClientSize(main, c.w, c.h);
        pump();
        int32_t w = 0, h = 0;
        hostWindowClientSize(main, w, h);
        EXPECT_EQ(w, c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expectedH) << c.w << "x" << c.h;
        // The display width, draw width and screen width all follow the client width.
        EXPECT_EQ(displayGeometry.displayWidth, w);
        EXPECT_EQ(displayGeometry.drawWidth, w);
        EXPECT_EQ(windowRecords[0].screen.width, w);
    }
}

// A new picture shape moves the resizing limits with it: a 3.2:1 picture may be dragged
// wider than the 4:3 picture's largest width.
TEST_F(HeadlessWindows, ResizingLimitsFollowANewPictureSize)
{
    open(320, 240);
    HostWindow* main = windowRecords[0].window;
    // The picture becomes 640x200, a 3.2:1 shape.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(8, 640).set(9, 200)), 0);
    pump();
    hostWindowSetClientSize(main, 1900, 600);
    pump();
    int32_t w = 0, h = 0;
    hostWindowClientSize(main, w, h);
    // The height 600 is kept and the width follows: 600 * 3.2 = 1920, which equals the monitor
    // width.
    EXPECT_EQ(w, 1920);  // the 4:3 limits stopped at 1440
    EXPECT_EQ(h, 600);
}

TEST_F(HeadlessWindows, FullScreenAndBack)
{
    open(800, 600);
    HostWindow* main = windowRecords[0].window;
    // setFullScreen returns 1 when it switches and 0 when nothing changes, as in the repeated call
    // after the pump.
    ASSERT_EQ(setFullScreen(true), 1);
    pump();
    EXPECT_EQ(setFullScreen(true), 0);
    // The display mode changes to the smallest 16:9 mode holding 800 x 600.
    EXPECT_TRUE(hostWindowState(main).fullScreen);
    // 720 * 4 / 3 = 960 for the drawn width, and (1280 - 960) / 2 = 160 for the offset checked
    // after the frame.
    EXPECT_EQ(displayGeometry.displayWidth, 1280);
    EXPECT_EQ(displayGeometry.displayHeight, 720);
    EXPECT_EQ(displayGeometry.drawWidth, 960);
    pictureMarkWhole(set);
    frame();
    EXPECT_EQ(displayGeometry.pictureOffsetX, 160);
    WindowQueryResult r;
    windowGetCommand(WindowCommandArgs{}.set(1, 0).set(16, 1), ResultKind::integer, r);
    EXPECT_EQ(r.integer, 1);

    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(14, 0)), 0);
    pump();
    EXPECT_FALSE(hostWindowState(main).fullScreen);
    EXPECT_EQ(displayGeometry.displayWidth, 800);
    int32_t w = 0, h = 0;
    hostWindowClientSize(main, w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(HeadlessWindows, FullScreenWithoutTheWantedModeStaysWindowed)
{
    // Only 4:3 modes are offered here, so no 16:9 mode can hold the picture. The switch is
    // declined quietly: it returns 0 and raises no report.
    const HostDisplayMode modes[] = {{1024, 768, 32, 60}, {800, 600, 32, 60}};
    videoSetVirtualDisplay({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, modes);
    open(800, 600);
    EXPECT_EQ(setFullScreen(true), 0);
    pump();
    EXPECT_EQ(displayGeometry.fullScreen, 0);
    EXPECT_FALSE(hostWindowState(windowRecords[0].window).fullScreen);
    EXPECT_EQ(displayGeometry.displayWidth, 800);
    EXPECT_EQ(reportCount(), 0);
}

TEST_F(HeadlessWindows, DroppedFilesKeysAndActivation)
{
    open(320, 240);
    namespace fs = std::filesystem;
    // The folder name carries the process id, so runs in parallel do not share a folder.
    fs::path dir = fs::path(::testing::TempDir()) / ("present_drop_" + std::to_string(getpid()));
    fs::create_directories(dir / reinterpret_cast<const char*>(u8"表"));
    uint32_t id = hostWindowId(windowRecords[0].window);
    std::string file = (dir / "a.txt").string(), folder = (dir / reinterpret_cast<const char*>(u8"表")).string();
    // The drop, the key and the focus loss are all queued first and then handled by a single pump.
    hostPostWindowEvent(HostEventKind::dropBegin, id);
    hostPostWindowEvent(HostEventKind::dropFile, id, 0, 0, file.c_str());
    hostPostWindowEvent(HostEventKind::dropFile, id, 0, 0, folder.c_str());
    hostPostWindowEvent(HostEventKind::dropComplete, id);
    hostPostWindowEvent(HostEventKind::keyDown, id, 0x41);
    hostPostWindowEvent(HostEventKind::focusLost, id);
    pump();
    ASSERT_EQ(droppedFileCount(), 2);
    // Dropped paths are given with backslash separators. The file gets no trailing separator,
    // while the folder does.
    std::string expectedFile = file;
    for (char& ch : expectedFile)
        if (ch == '/')
            ch = '\\';
    // 表 is 0x95 0x5C in CP932: its second byte is no separator, so the folder still
    // gets its trailing one.
    std::string dirSjis = dir.string();
    for (char& ch : dirSjis)
        if (ch == '/')
            ch = '\\';
    EXPECT_EQ(droppedFile(0), expectedFile);
    EXPECT_EQ(droppedFile(1), dirSjis + "\\表\\");
    EXPECT_EQ(windowScriptValues.lastKeyCode.load(), 0x41);
    // Alt+Home is the window-size reset (menu command 30001), not a key for the scripts;
    // Home alone or with Control stays a key.
    windowScriptValues.lastMenuCommand = 0;
    hostPostWindowEvent(HostEventKind::keyDown, id, 0x24, hostKeyAlt);
    pump();
    EXPECT_EQ(windowScriptValues.lastMenuCommand.load(), 30001);
    // The key code still holds the earlier 0x41, so Alt+Home did not reach the scripts as a key.
    EXPECT_EQ(windowScriptValues.lastKeyCode.load(), 0x41);
    windowScriptValues.lastMenuCommand = 0;
    hostPostWindowEvent(HostEventKind::keyDown, id, 0x24, hostKeyAlt | hostKeyControl);
    pump();
    EXPECT_EQ(windowScriptValues.lastMenuCommand.load(), 0);
    EXPECT_EQ(windowScriptValues.lastKeyCode.load(), 0x24);
    // The focus loss queued before the first pump left the window inactive.
    EXPECT_EQ(windowRecords[0].active, 0);
    hostPostWindowEvent(HostEventKind::focusGained, id);
    pump();
    EXPECT_EQ(windowRecords[0].active, 1);
    fs::remove_all(dir);
}

// A count of flashes: the host flashes once, briefly, per flash, each a timeout after
// the one before, on the main thread's pump; a count of 0 flashes until focused.
int briefFlashes = 0, focusFlashes = 0;
// This replaces the host's flash and counts brief flashes and until-focused flashes separately.
int countFlash(HostWindow*, bool untilFocused)
{
    ++(untilFocused ? focusFlashes : briefFlashes);
    return 0;
}

TEST_F(HeadlessWindows, AFlashCountIsPlayedOutATimeoutApart)
{
    // Copies of the headless drivers with only flash replaced. They are static, so they still
    // exist after the test function returns.
    static HostWindowDriver windows = headlessWindowDriver;
    windows.flash = countFlash;
    static HostVideoDriver video = headlessVideoDriver;
    video.windows = &windows;
    // The running video driver is stopped so that the one with the counting flash can start.
    videoStop();
    ASSERT_EQ(videoStartDriver(&video), 0);
    // The virtual clock makes every advance exact, so each flash lands on a known millisecond.
    clockUseVirtual(true);
    open(320, 240);
    briefFlashes = focusFlashes = 0;
    // A count of 3 with a 100 ms timeout: the first flash plays as soon as the command is given.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(20, 3).set(21, 100)), 0);
    EXPECT_EQ(briefFlashes, 1);
    struct Step {
        uint32_t advanceMillis;
        int flashes;
    } steps[] = {{99, 1}, {1, 2}, {50, 2}, {50, 3}, {1000, 3}};
    for (const Step& s : steps) {
        clockAdvanceMicros(uint64_t(s.advanceMillis) * 1000);
        serviceWindowsOnMainThread();
        EXPECT_EQ(briefFlashes, s.flashes) << "after " << clockMillis() << " ms";
    }
    // No timeout: the default interval; a count of 0: until focused, nothing after.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(20, 2)), 0);
    clockAdvanceMicros(uint64_t(defaultFlashIntervalMillis) * 1000);
    serviceWindowsOnMainThread();
    EXPECT_EQ(briefFlashes, 5);
    // A count of 0 gives a single until-focused flash, and 10 s more brings no brief flashes.
    ASSERT_EQ(windowSetCommand(WindowCommandArgs{}.set(1, 0).set(20, 0)), 0);
    clockAdvanceMicros(10'000'000);
    serviceWindowsOnMainThread();
    EXPECT_EQ(focusFlashes, 1);
    EXPECT_EQ(briefFlashes, 5);
    clockUseVirtual(false);
}

}  // namespace
