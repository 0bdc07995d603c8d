// Entering and leaving full screen.
#include "present/screen_mode.h"

#include <vector>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/options.h"
#include "engine/report.h"
#include "platform/window.h"
#include "present/display_geometry.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/window_record.h"

namespace {

// Collects the monitor's display modes, skipping any the video layer fails to report; at most
// 10,000 are read.
std::vector<HostDisplayMode> monitorModes(int index)
{
    std::vector<HostDisplayMode> modes;
    // Mode numbers 0 to 9,999, as many as the monitor has.
    for (int i = 0, n = videoDisplayModeCount(index); i < n && i < 10000; ++i) {
        HostDisplayMode m;
        if (videoDisplayMode(index, i, m) == 0)
            modes.push_back(m);
    }
    return modes;
}

int32_t currentDepth(int index)
{
    HostDisplayMode desktop;
    // When the desktop mode cannot be read, 32 bits per pixel is assumed.
    return videoDisplayDesktopMode(index, desktop) == 0 ? desktop.bitsPerPixel : 32;
}

void centrePointer()
{
    const DisplayGeometry& g = displayGeometry;
    int32_t wx = 0, wy = 0;
    hostWindowPosition(windowRecords[0].window, wx, wy);
    // The warp takes window-relative coordinates, so the window's position is subtracted from the
    // monitor's centre.
    hostWindowWarpPointer(windowRecords[0].window, g.monitor.x + g.monitor.w / 2 - wx, g.monitor.y + g.monitor.h / 2 - wy);
}

void applyWindowedStyle()
{
    HostWindow* window = windowRecords[0].window;
    hostWindowSetBordered(window, presentSettings.mainFramed != 0);
    hostWindowSetResizable(window, presentSettings.mainResizable != 0);
}

// Back to the window: sizes, mode and style restored (the style stays when quitting).
void leaveFullScreen(bool quitting)
{
    DisplayGeometry& g = displayGeometry;
    WindowRecord& main = windowRecords[0];
    // Restores the sizes saved by enterFullScreen, then switches the host window back to windowed
    // mode.
    g.fullScreen = 0;
    g.displayWidth = g.savedDisplayWidth;
    g.displayHeight = g.savedDisplayHeight;
    g.drawWidth = g.savedDrawWidth;
    g.drawHeight = g.savedDrawHeight;
    hostWindowSetScreenMode(main.window, HostScreenMode::windowed, nullptr);
    // Cleared after the switch back, once the desktop mode is in effect again.
    g.displayModeChanged = 0;
    // When quitting, the style, placement, redraw and repaint are skipped.
    if (quitting)
        return;
    applyWindowedStyle();
    // A maximized window is centred in the monitor's work area and then restored. Otherwise its
    // client area is set to the saved display size.
    if (g.maximized) {
        HostRect area;
        if (videoDisplayWorkArea(g.monitorIndex, area) == 0)
            hostWindowSetPosition(main.window, area.x + (area.w - g.displayWidth) / 2, area.y + (area.h - g.displayHeight) / 2);
        hostWindowRestore(main.window);
    } else {
        hostWindowSetClientSize(main.window, g.displayWidth, g.displayHeight);
    }
    // With GPU drawing, everything is redrawn on the next frame.
    if (presentSettings.gpuDrawing)
        g.redrawAll = 1;
    g.drawWidth = 0;  // forces the scaled frame buffer to be made again
    updateDrawSize();
    updateMonitor();
    centrePointer();
    repaintWindow(main);
}

int enterFullScreen()
{
    DisplayGeometry& g = displayGeometry;
    WindowRecord& main = windowRecords[0];
    // updateMonitor gives the monitor index used for the depth and mode list. The current sizes
    // are saved so leaveFullScreen can restore them.
    int monitor = updateMonitor();
    g.savedDisplayWidth = g.displayWidth;
    g.savedDisplayHeight = g.displayHeight;
    g.savedDrawWidth = g.drawWidth;
    g.savedDrawHeight = g.drawHeight;

    int32_t depth = currentDepth(monitor);
    std::vector<HostDisplayMode> modes = monitorModes(monitor);
    bool changeMode = presentSettings.changeDisplayMode != 0;
    // The main window's width and height serve as the picture size the chosen mode must hold.
    FullScreenSize size = chooseFullScreenSize(g.monitor.w, g.monitor.h, main.width, main.height, depth, changeMode, modes);
    g.fullScreen = 1;
    g.displayWidth = size.width;
    g.displayHeight = size.height;
    // The display size is set before the switch, so the draw size is computed for full screen.
    updateDrawSize();

    int switched;
    if (changeMode) {
        const HostDisplayMode* exact = nullptr;
        // Takes the first mode that matches the chosen size and the desktop depth exactly.
        for (const HostDisplayMode& m : modes)
            if (m.width == size.width && m.height == size.height && m.bitsPerPixel == depth && !exact)
                exact = &m;
        // With no such mode, a message box names the size and the window goes back to windowed
        // mode. The 0 tells the caller nothing changed.
        if (!exact) {
            showMessageBox("", "PC環境が %d x %d 解像度でのフルスクリーンに対応していません。", {size.width, size.height});
            leaveFullScreen(false);
            return 0;
        }
        switched = hostWindowSetScreenMode(main.window, HostScreenMode::modeFullScreen, exact);
        // The mode counts as changed only when the switch succeeded.
        g.displayModeChanged = switched == 0;
    } else {
        switched = hostWindowSetScreenMode(main.window, HostScreenMode::desktopFullScreen, nullptr);
    }
    // A refused switch is reported and undone, and 0 is returned.
    if (switched != 0) {
        reportPlain(105210, 0);
        leaveFullScreen(false);
        return 0;
    }
    centrePointer();
    // Remakes the screen image at the new display size, then draws the whole picture into it.
    prepareScreenImage(main);
    repaintWindow(main);
    return 1;
}

}  // namespace

FullScreenSize chooseFullScreenSize(int32_t monitorWidth, int32_t monitorHeight, int32_t pictureWidth,
                                    int32_t pictureHeight, int32_t bitsPerPixel, bool changeMode,
                                    std::span<const HostDisplayMode> modes)
{
    // Defaults to the monitor size, which is also the result when no mode qualifies or the monitor
    // height is not positive.
    FullScreenSize best{monitorWidth, monitorHeight};
    if (!changeMode || monitorHeight <= 0)
        return best;
    // Integer aspect in thousandths: 1920 x 1080 gives 1777, so 1280 x 720 (1777) matches and 1024
    // x 768 (1333) does not.
    int64_t shape = int64_t(monitorWidth) * 1000 / monitorHeight;
    bool found = false;
    for (const HostDisplayMode& m : modes) {
        if (m.height <= 0 || int64_t(m.width) * 1000 / m.height != shape || m.bitsPerPixel != bitsPerPixel ||
            m.width < pictureWidth || m.height < pictureHeight)
            continue;
        // Among the matching modes the smallest area wins; on a tie the first one stays.
        if (!found || int64_t(m.width) * m.height < int64_t(best.width) * best.height) {
            best = {m.width, m.height};
            found = true;
        }
    }
    return best;
}

int setFullScreen(bool on)
{
    WindowRecord& main = windowRecords[0];
    // Without an existing main host window there is nothing to switch.
    if (windowExists[0] != 1 || !main.window)
        return 0;
    // Asking for the current mode changes nothing and returns 0.
    if (on == (displayGeometry.fullScreen != 0))
        return 0;
    if (!on) {
        // A pending stop counts as quitting, so the window's restore and repaint are skipped.
        leaveFullScreen(stopFlag.load() != 0);
        return 1;
    }
    return enterFullScreen();
}

bool enterFullScreenAtStart()
{
    // A screen-saver build ignores the start-full-screen setting, but the --fullscreen option
    // still applies.
    if (screenSaverBuild)
        presentSettings.startFullScreen = 0;
    if (!presentSettings.startFullScreen && !engineOptions.fullscreen)
        return false;
    if (setFullScreen(true) != 1)
        return false;
    // The window is shown only after the switch succeeded.
    hostWindowShow(windowRecords[0].window, true);
    return true;
}
