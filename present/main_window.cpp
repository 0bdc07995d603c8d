// The windows' life: start-up, creation, the first show, closing, shutdown.
#include "present/main_window.h"

#include <cstdio>

#include "engine/engine_state.h"
#include "engine/options.h"
#include "engine/trace.h"
#include "platform/event_pump.h"
#include "platform/textconv.h"
#include "platform/window.h"
#include "platform/window_events.h"
#include "present/window_flash.h"
#include "present/display_geometry.h"
#include "present/frame_pacing.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/screen_mode.h"
#include "present/screenshot.h"
#include "present/tray_icon.h"
#include "present/window_procedure.h"
#include "present/window_thread.h"
#include "script/compiled_config.h"
#include "platform/clock.h"

namespace {
// Set by postMainWindowClose and consumed once by runPostedWindowClose, so the close runs where
// runPostedWindowClose is called.
std::atomic<uint8_t> mainClosePosted{0};
}

int startPresentationVideo()
{
    // A second call after a successful start does nothing.
    if (videoRunning())
        return 0;
    if (videoStart(engineOptions.headless) != 0) {
        // On failure the host's reason goes to stderr and -1 is returned.
        std::fprintf(stderr, "movane: the display cannot be used: %s\n", videoLastError());
        std::fflush(stderr);
        return -1;
    }
    // From here on, host window events go to handleWindowEvent.
    hostSetWindowEventHandler(handleWindowEvent);
    return 0;
}

int readDisplayFacts(int& width, int& height, int& bitsPerPixel, int& refreshRate)
{
    if (startPresentationVideo() != 0)
        return -1;
    HostDisplayMode mode;
    // Reads display 0's desktop mode; outputs are left untouched on failure.
    if (videoDisplayDesktopMode(0, mode) != 0)
        return -1;
    width = mode.width;
    height = mode.height;
    bitsPerPixel = mode.bitsPerPixel;
    refreshRate = mode.refreshRate;
    return 0;
}

int makeWindowRecords()
{
    // Host windows are destroyed before the records are reset, so no open window is left without a
    // record.
    for (WindowRecord& w : windowRecords)
        if (w.window) {
            hostWindowDestroy(w.window);
            w.window = nullptr;
        }
    resetWindowRecords();
    resetWindowScriptValues();
    resetDisplayGeometry();
    resetFramePacing(clockMillis());
    return 0;
}

int createHostWindow(WindowRecord& w)
{
    bool isMain = w.number == 0;
    HostWindowDesc desc;
    // An empty title becomes a single space; the CP932 title is converted to UTF-8.
    std::string title = sjisToUtf8Lossy(w.title[0] ? w.title : " ");
    desc.titleUtf8 = title.c_str();
    if (isMain) {
        desc.clientWidth = displayGeometry.displayWidth;
        desc.clientHeight = displayGeometry.displayHeight;
        // The main window gets a frame only when configured framed and not starting in full
        // screen; an unframed one takes the utility style.
        bool framed = presentSettings.mainFramed && !presentSettings.startFullScreen;
        desc.style.bordered = framed;
        desc.style.resizable = framed && presentSettings.mainResizable;
        desc.style.utility = !presentSettings.mainFramed;
        desc.style.alwaysOnTop = framed && screenSaverBuild;
        desc.hidden = true;  // shown by the first frame
        // Centred in the primary monitor's work area; at 0,0 when it cannot be read.
        HostRect area;
        if (videoDisplayWorkArea(0, area) == 0) {
            // Example: work area x 0, width 1920, client width 640 gives x = 640.
            desc.x = area.x + (area.w - desc.clientWidth) / 2;
            desc.y = area.y + (area.h - desc.clientHeight) / 2;
        }
    } else {
        desc.clientWidth = w.width;
        desc.clientHeight = w.height;
        desc.x = w.x;
        desc.y = w.y;
        desc.hidden = false;
    }
    w.window = hostWindowCreate(desc);
    if (!w.window)
        return -1;
    w.active = 0;
    // The whole screen is marked dirty (inclusive bounds) so the first present covers all of it.
    w.dirtyLeft = w.dirtyTop = 0;
    w.dirtyRight = w.width - 1;
    w.dirtyBottom = w.height - 1;
    prepareScreenImage(w);
    return 0;
}

void applyMainTrackLimits()
{
    const WindowRecord& main = windowRecords[0];
    const DisplayGeometry& g = displayGeometry;
    TrackLimits t = trackSizeLimits(main.width, main.height, g.monitor.w, g.monitor.h, 0, 0);
    hostWindowSetSizeLimits(main.window, t.minWidth, t.minHeight, t.maxWidth, t.maxHeight);
}

int openMainWindow()
{
    if (startPresentationVideo() != 0)
        return -1;
    WindowRecord& main = windowRecords[0];
    DisplayGeometry& g = displayGeometry;
    // The size falls back to the screen size, and after the monitor is read to the monitor's size
    // if still zero.
    if (main.width <= 0 || main.height <= 0) {
        main.width = screenWidth;
        main.height = screenHeight;
    }
    if (!main.title[0])
        setWindowTitle(main, compiledConfiguration.title);  // the title's name from mvcfg.mbn
    updateMonitor();
    if (main.width <= 0 || main.height <= 0) {  // a 0 x 0 screen: the monitor's size
        main.width = g.monitor.w;
        main.height = g.monitor.h;
    }
    // A configured client size overrides the window size for the display.
    g.displayWidth = clientWidth > 0 ? clientWidth : main.width;
    g.displayHeight = clientHeight > 0 ? clientHeight : main.height;
    if (createHostWindow(main) != 0)
        return -1;
    // The window counts as existing only once the host window was created.
    windowExists[0] = 1;
    // The monitor is read again now that the window exists.
    updateMonitor();
    applyMainTrackLimits();
    rememberMainPlacement();
    // A draw size that cannot be held has been reported (fatal); the frame loop ends.
    updateDrawSize();
    return 0;
}

void showMainWindowAtFirstFrame()
{
    // The first frame may run on the script thread: the main thread shows the window.
    auto work = [] {
        WindowRecord& main = windowRecords[0];
        // Existence and visibility are checked when the work runs on the window thread, not when
        // it is queued.
        if (windowExists[0] != 1 || !main.visible)
            return 0;
        hostWindowShow(main.window, true);
        hostWindowRaise(main.window);
        return 0;
    };
    onWindowThread(work, 0);
}

void closeWindowNow(WindowRecord& w)
{
    if (windowExists[w.number] != 1)
        return;
    // Decided before any state changes: closing window 0 ends the event pump unless its close mode
    // closes only this window.
    bool quit = w.number == 0 && w.closeMode != closeThisWindow;
    // -1 marks the window closed, so a repeated call returns early.
    windowExists[w.number] = -1;
    if (w.number == 0 && displayGeometry.fullScreen)
        setFullScreen(false);
    if (w.number == 0)
        removeTrayIcon();
    hostWindowDestroy(w.window);
    w.window = nullptr;
    w.active = 0;
    // Any upload still pending for the destroyed window is dropped.
    w.pendingUpload = HostRect{};
    if (quit)
        eventPumpPostQuit();
}

bool postMainWindowClose()
{
    if (windowExists[0] != 1)
        return false;
    // The flag is set before the event is posted, so runPostedWindowClose finds it set.
    mainClosePosted.store(1);
    hostPostWindowEvent(HostEventKind::closeMessage, hostWindowId(windowRecords[0].window));
    return true;
}

void runPostedWindowClose()
{
    // exchange clears the flag, so each posting closes the window once even when this runs
    // repeatedly.
    if (mainClosePosted.exchange(0))
        closeWindowNow(windowRecords[0]);
}

void bringMainWindowToFront()
{
    WindowRecord& main = windowRecords[0];
    if (windowExists[0] != 1)
        return;
    if (hostWindowState(main.window).minimized)
        hostWindowRestore(main.window);
    hostWindowShow(main.window, true);
    hostWindowRaise(main.window);
}

uint8_t mainWindowIsActive()
{
    // Without a window nothing can take the focus away: the engine counts as active.
    if (windowExists[0] != 1 || videoIsHeadless())
        return 1;
    return uint8_t(windowRecords[0].active != 0);
}

void shutdownWindows()
{
    resetWindowFlashes();
    // Every window call belongs on the main thread; one from elsewhere is a fault.
    if (uint64_t foreign = hostWindowForeignThreadCalls())
        trace("windows: %d calls came from a thread other than the main thread", {int64_t(foreign)});
    // Full screen is left while window 0 still exists, and due screenshots are written before the
    // screens are freed; videoStop comes last.
    if (displayGeometry.fullScreen && windowExists[0] == 1)
        setFullScreen(false);
    writeDueScreenshots();
    for (WindowRecord& w : windowRecords) {
        hostWindowDestroy(w.window);
        w.window = nullptr;
        windowExists[w.number] = -1;
        pixelBufferFree(w.screen);
    }
    resetDisplayGeometry();
    videoStop();
}
