// The window commands.
#include "present/window_commands.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/pixel_buffer.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "platform/textconv.h"
#include "platform/window.h"
#include "present/display_geometry.h"
#include "present/frame_pacing.h"
#include "present/window_flash.h"
#include "present/main_window.h"
#include "present/menu_bar.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/screen_mode.h"
#include "present/window_record.h"
#include "present/window_shape.h"
#include "present/window_thread.h"

// While these are null, showLayerSet reports every name as not found, applyShape passes null to
// shapeMainWindow, and mainDragLayerHit always answers false.
LayerSetResolver layerSetResolver = nullptr;
LayerPictureResolver layerPictureResolver = nullptr;
// 261 bytes with the terminator; sjisCopyCut shortens longer names.
char mainDragLayerName[261] = {};

namespace {

// The window command's arguments, by the catalogue's names.
constexpr int
    argNumber = argOf(slotWindow, "window"),
    argCaption = argOf(slotWindow, "caption"),
    argOpacity = argOf(slotWindow, "opacity"),
    argVisible = argOf(slotWindow, "visible"),
    argX = argOf(slotWindow, "x"),
    argY = argOf(slotWindow, "y"),
    argStacking = argOf(slotWindow, "stacking"),
    argPictureWidth = argOf(slotWindow, "pictureWidth"),
    argPictureHeight = argOf(slotWindow, "pictureHeight"),
    argDisplayWidth = argOf(slotWindow, "displayWidth"),
    argDisplayHeight = argOf(slotWindow, "displayHeight"),
    argForeground = argOf(slotWindow, "foreground"),
    argMaximizeBox = argOf(slotWindow, "maximizeBox"),
    argFullScreen = argOf(slotWindow, "fullscreen"),
    argMinimize = argOf(slotWindow, "minimize"),
    argToggleMaximize = argOf(slotWindow, "maximize"),
    argMaximizeMode = argOf(slotWindow, "maximizeMode"),
    argMinimizeMode = argOf(slotWindow, "minimizeMode"),
    argCloseMode = argOf(slotWindow, "closeMode"),
    argFlashCount = argOf(slotWindow, "flashCount"),
    argFlashTimeout = argOf(slotWindow, "flashTimeout"),
    argLayerSet = argOf(slotWindow, "layerSet"),
    argMenu = argOf(slotWindow, "menu"),
    argShape = argOf(slotWindow, "shape"),
    argDragLayer = argOf(slotWindow, "dragLayer"),
    argResizable = argOf(slotWindow, "resizable");

constexpr int32_t defaultSubWindowSize = 128;

// Clamps to 1 .. pixelBufferMaxWidth for height as well as width, so 0 or a negative size becomes
// 1.
int32_t pictureSize(int64_t v) { return int32_t(std::clamp<int64_t>(v, 1, pixelBufferMaxWidth)); }

// A null or empty caption becomes one space; the record keeps CP932 and the host gets UTF-8.
void applyCaption(WindowRecord& w, const char* caption)
{
    setWindowTitle(w, caption && *caption ? caption : " ");
    hostWindowSetTitle(w.window, sjisToUtf8Lossy(w.title).c_str());
}

// Used for any window number that does not exist yet, window 0 included. The size is stored before
// the caption check, so a call without a caption (report 101320, -1) still leaves the new size in
// the record. For window 0 the display geometry takes the picture size before the host window is
// made. windowExists is set only after createHostWindow succeeds.
int createSubWindow(WindowRecord& w, const WindowCommandArgs& a)
{
    w.width = pictureSize(a.has(argPictureWidth) ? a.integer[argPictureWidth] : defaultSubWindowSize);
    w.height = pictureSize(a.has(argPictureHeight) ? a.integer[argPictureHeight] : defaultSubWindowSize);
    if (!a.has(argCaption)) {
        reportAtPlain(101320, 1);
        return -1;
    }
    setWindowTitle(w, a.text[argCaption] && *a.text[argCaption] ? a.text[argCaption] : " ");
    if (w.number == 0) {
        displayGeometry.displayWidth = w.width;
        displayGeometry.displayHeight = w.height;
    }
    if (createHostWindow(w) != 0)
        return -1;
    windowExists[w.number] = 1;
    if (w.number == 0)
        updateDrawSize();
    return 0;
}

// A new picture size for an existing window: the client area follows.
void resizePicture(WindowRecord& w, const WindowCommandArgs& a)
{
    // An unchanged size does nothing, and the main window ignores a new size while full screen or
    // maximized. Otherwise the whole picture is marked dirty, and for window 0 the track limits
    // change before the client size.
    const DisplayGeometry& g = displayGeometry;
    int32_t width = a.has(argPictureWidth) ? pictureSize(a.integer[argPictureWidth]) : w.width;
    int32_t height = a.has(argPictureHeight) ? pictureSize(a.integer[argPictureHeight]) : w.height;
    if (width == w.width && height == w.height)
        return;
    if (w.number == 0 && (g.fullScreen || g.maximized))
        return;  // windowed, not maximized only
    w.width = width;
    w.height = height;
    w.dirtyLeft = w.dirtyTop = 0;
    w.dirtyRight = width - 1;
    w.dirtyBottom = height - 1;
    if (w.number == 0) {
        displayGeometry.displayWidth = width;
        displayGeometry.displayHeight = height;
        updateDrawSize();
        applyMainTrackLimits();  // before the new size, which the old limits may refuse
    }
    hostWindowSetClientSize(w.window, width, height);
    prepareScreenImage(w);
    repaintWindow(w);
}

// Display width or height: the client takes that size (at most the monitor's) and the
// other side follows the picture's ratio.
void resizeDisplay(WindowRecord& w, bool byWidth, int64_t value)
{
    // Only the client size changes, never the picture size. With a 640 x 480 picture whose ratio
    // is 640/480, width 800 gives height int(800 / 1.333... + 0.5) = 600. The given side is
    // clamped to 1 .. the monitor's size; the derived side is at least 1.
    const DisplayGeometry& g = displayGeometry;
    double ratio = pictureAspect(w.width, w.height);
    int32_t width, height;
    if (byWidth) {
        width = int32_t(std::clamp<int64_t>(value, 1, std::max(1, g.monitor.w)));
        height = std::max(1, int32_t(width / ratio + 0.5));
    } else {
        height = int32_t(std::clamp<int64_t>(value, 1, std::max(1, g.monitor.h)));
        width = std::max(1, int32_t(height * ratio + 0.5));
    }
    hostWindowSetClientSize(w.window, width, height);
}

int showLayerSet(WindowRecord& w, const char* name)
{
    // An unknown name reports 101250 and fails with -1, leaving the old set shown.
    ShownPicture* set = layerSetResolver ? layerSetResolver(name ? name : "") : nullptr;
    if (!set) {
        reportAt(101250, 1, {name ? name : ""});
        return -1;
    }
    // The old set is unmarked before the size check, so a 0 x 0 set leaves the window showing
    // nothing, sets stopFlag and posts a close of the main window, yet returns 0 so the command
    // goes on.
    if (w.shownLayerSet)
        w.shownLayerSet->shown = 0;
    // A grouping set (either size 0) has no picture a window could show.
    if (set->width <= 0 || set->height <= 0) {
        showMessageBox("", "サイズが 0x0 のレイヤセットを表示対象に指定することは出来ません。");
        w.shownLayerSet = nullptr;
        w.boundLayer = nullptr;
        stopFlag.store(1);
        postMainWindowClose();
        return 0;
    }
    w.shownLayerSet = set;
    w.boundLayer = set;
    set->shown = 1;
    // Marking the whole set makes the newly shown picture be drawn in full.
    pictureMarkWhole(*set);
    return 0;
}

// The shape layer gives the main window its shape; a layer that is not there or a
// shape that is refused ends the command with a yield.
int applyShape(const char* name)
{
    // A nonzero result makes setWindow return 1.
    return shapeMainWindow(layerPictureResolver ? layerPictureResolver(name ? name : "") : nullptr);
}

void applyStacking(WindowRecord& w, int64_t stacking)
{
    // Always-on-top holds only for 1; any other value clears it. Value 3 is only reached by
    // sub-windows, since setWindow refuses it for window 0.
    hostWindowSetAlwaysOnTop(w.window, stacking == 1);
    if (stacking == 0)
        hostWindowStackOnTop(w.window);
    else if (stacking == 2)
        hostWindowLower(w.window);
    else if (stacking == 3 && w.number != 0)
        hostWindowStackBelow(w.window, windowRecords[0].window);
}

// 0 restores, and for window 0 also clears maximized and restorePending; redrawAll is set for any
// window. 2 minimizes and hides without changing w.visible. Other values do nothing.
void applyMinimize(WindowRecord& w, int64_t how)
{
    DisplayGeometry& g = displayGeometry;
    if (how == 0) {
        if (w.number == 0) {
            g.maximized = 0;
            g.restorePending = 0;
        }
        g.redrawAll = 1;
        hostWindowRestore(w.window);
        repaintWindow(w);
    } else if (how == 1) {
        hostWindowMinimize(w.window);
    } else if (how == 2) {
        hostWindowMinimize(w.window);
        hostWindowShow(w.window, false);
    }
}

// For window 0 an unchanged value does nothing, and in full screen only the setting is stored.
// Otherwise the current borders are noted and recentrePending is set before the host window's
// resizable state changes. Sub-windows always go to the host.
void applyResizable(WindowRecord& w, int64_t value, bool& endCommand)
{
    bool resizable = value != 0;
    if (w.number == 0) {
        if (resizable == (presentSettings.mainResizable != 0))
            return;
        presentSettings.mainResizable = resizable;
        if (displayGeometry.fullScreen) {
            endCommand = true;
            return;
        }
    }
    displayGeometry.notedBorders = hostWindowBorders(w.window);
    displayGeometry.recentrePending = 1;
    hostWindowSetResizable(w.window, resizable);
}

int setWindow(const WindowCommandArgs& a)
{
    // All checks (window number, stacking 3 on window 0, close mode outside 0..2 on window 0)
    // report 101310 before anything changes.
    int64_t number = a.has(argNumber) ? a.integer[argNumber] : 0;
    if (number < 0 || number >= windowCount) {
        reportAtPlain(101310, 1);
        return -1;
    }
    WindowRecord& w = windowRecords[number];
    bool isMain = number == 0;
    if (a.has(argStacking) && isMain && a.integer[argStacking] == 3) {
        reportAtPlain(101310, 1);
        return -1;
    }
    if (a.has(argCloseMode) && isMain && (a.integer[argCloseMode] < 0 || a.integer[argCloseMode] > 2)) {
        reportAtPlain(101310, 1);
        return -1;
    }
    if (windowExists[number] != 1) {
        if (createSubWindow(w, a) != 0)
            return -1;
    } else if (a.has(argPictureWidth) || a.has(argPictureHeight)) {
        resizePicture(w, a);
    }

    // From here the given arguments are applied in this fixed order. A failed layer set (-1) or
    // shape (1) returns at once, keeping what came before and skipping what follows.
    if (a.has(argCaption))
        applyCaption(w, a.text[argCaption]);
    if (a.has(argOpacity))
        w.alpha = int32_t(std::clamp<int64_t>(a.integer[argOpacity], INT32_MIN, INT32_MAX));
    if (a.has(argVisible)) {
        // Any value below 1 hides and any other shows; the host is called only on a change.
        int8_t visible = a.integer[argVisible] < 1 ? 0 : 1;
        if (visible != w.visible) {
            w.visible = visible;
            hostWindowShow(w.window, visible != 0);
        }
    }
    if (a.has(argX) || a.has(argY)) {
        // The host position is read first, so a lone X keeps the window's current Y. Given values
        // are clamped to -65536..65536 and stored in the record.
        int32_t x = 0, y = 0;
        hostWindowPosition(w.window, x, y);
        if (a.has(argX))
            x = w.x = int32_t(std::clamp<int64_t>(a.integer[argX], -65536, 65536));
        if (a.has(argY))
            y = w.y = int32_t(std::clamp<int64_t>(a.integer[argY], -65536, 65536));
        hostWindowSetPosition(w.window, x, y);
    }
    if (a.has(argStacking))
        applyStacking(w, a.integer[argStacking]);
    if (a.has(argDisplayWidth))
        resizeDisplay(w, true, a.integer[argDisplayWidth]);
    if (a.has(argDisplayHeight))
        resizeDisplay(w, false, a.integer[argDisplayHeight]);
    if (a.has(argMaximizeMode))
        w.maximizeMode = int8_t(a.integer[argMaximizeMode] != 0);
    if (a.has(argMinimizeMode))
        w.minimizeMode = int8_t(a.integer[argMinimizeMode] != 0);
    if (a.has(argCloseMode))
        w.closeMode = int8_t(std::clamp<int64_t>(a.integer[argCloseMode], 0, 3));
    // When only one of the two is given, the count defaults to 1 and the timeout to 0.
    if (a.has(argFlashCount) || a.has(argFlashTimeout))
        startWindowFlash(w, a.has(argFlashCount) ? a.integer[argFlashCount] : 1,
                         a.has(argFlashTimeout) ? a.integer[argFlashTimeout] : 0);
    if (a.has(argLayerSet) && showLayerSet(w, a.text[argLayerSet]) != 0)
        return -1;
    if (a.has(argMenu)) {
        // The name is stored for every window, but only window 0 attaches it.
        sjisCopyCut(w.menuName, sizeof w.menuName, a.text[argMenu]);
        // The engine draws the bar of window 0 only (present/menu_bar.h).
        if (isMain && attachWindowMenu(w.menuName) != 0)
            return -1;
    }
    if (a.has(argShape) && applyShape(a.text[argShape]) != 0)
        return 1;  // the shape could not be made: the task yields
    if (a.has(argDragLayer) && isMain) {
        // An empty name removes the drag test.
        sjisCopyCut(mainDragLayerName, sizeof mainDragLayerName, a.text[argDragLayer]);
        hostWindowSetDragTest(w.window, mainDragLayerName[0] ? mainDragLayerHit : nullptr);
    }
    // Ignored in full screen.
    if (a.has(argMaximizeBox) && !displayGeometry.fullScreen)
        hostWindowSetMaximizeBox(w.window, a.integer[argMaximizeBox] == 1);
    if (a.has(argForeground) && a.integer[argForeground] == 1)
        hostWindowRaise(w.window);
    if (a.has(argFullScreen) && isMain)
        setFullScreen(a.integer[argFullScreen] == 1);
    if (a.has(argMinimize))
        applyMinimize(w, a.integer[argMinimize]);
    if (a.has(argToggleMaximize)) {
        // Only a maximized window 0 restores; sub-windows always maximize.
        if (isMain && displayGeometry.maximized)
            hostWindowRestore(w.window);
        else
            hostWindowMaximize(w.window);
    }
    if (a.has(argResizable)) {
        bool endCommand = false;
        applyResizable(w, a.integer[argResizable], endCommand);
    }
    return 0;
}

int hideWindow(const WindowCommandArgs& a)
{
    constexpr int argWindow = argOf(slotWindowHide, "window");
    int64_t number = a.has(argWindow) ? a.integer[argWindow] : 0;
    if (number == 0) {
        reportAtPlain(101330, 1);
        return -1;
    }
    if (number < 0 || number >= windowCount) {
        reportAtPlain(101310, 1);
        return -1;
    }
    WindowRecord& w = windowRecords[number];
    if (windowExists[number] == 1) {
        w.visible = 0;
        hostWindowShow(w.window, false);
    }
    return 0;
}

int queryWindow(const WindowCommandArgs& a, ResultKind kind, WindowQueryResult& out)
{
    constexpr int argWindow = argOf(slotWindowGet, "window");
    // The first given selector, in argument-id order between these two, is the one used.
    constexpr int firstSelector = argOf(slotWindowGet, "exists"), lastSelector = argOf(slotWindowGet, "minimized");
    out = WindowQueryResult{};
    int64_t number = a.has(argWindow) ? a.integer[argWindow] : 0;
    bool exists = number >= 0 && number < windowCount && windowExists[number] == 1;
    int selector = 0;
    for (int k = firstSelector; k <= lastSelector && selector == 0; ++k)
        if (a.has(k))
            selector = k;
    // A missing window or an out-of-range number writes 0 or an empty text for any selector, even
    // one of the wrong type.
    if (!exists) {
        out.written = true;  // 0 or "" whatever the selector
        return 0;
    }
    // Argument id 7 is the only text selector; any other selector with a text variable, or 7 with
    // a numeric one, reports 101140.
    bool textSelector = selector == 7;
    if (selector != 0 && textSelector != (kind == ResultKind::text)) {
        reportAtPlain(101140, 1);
        return -1;
    }
    const WindowRecord& w = windowRecords[number];
    const DisplayGeometry& g = displayGeometry;
    HostWindowState state = hostWindowState(w.window);
    int32_t left = 0, top = 0, clientWidth = 0, clientHeight = 0;
    hostWindowPosition(w.window, left, top);
    hostWindowClientSize(w.window, clientWidth, clientHeight);
    HostBorders borders = hostWindowBorders(w.window);
    int64_t value = 0;
    switch (selector) {
    // Only existing windows get here, so this selector is always 1.
    case 3: value = 1; break;
    case 4: value = w.alpha; break;
    case 5: value = w.visible; break;
    case 6: value = number == 0 ? mainWindowIsActive() : w.active; break;  // as the pause sees it
    case 7:
        out.written = true;
        out.text = w.title;
        return 0;
    // The host position minus the left and top borders.
    case 8: value = left - borders.left; break;
    case 9: value = top - borders.top; break;
    case 11: value = w.width; break;
    case 12: value = w.height; break;
    case 13: value = clientWidth; break;
    case 14: value = clientHeight; break;
    case 15: value = g.monitorIndex; break;
    case 16: value = g.fullScreen; break;
    case 17: value = g.maximized; break;
    case 18: value = state.minimized ? 1 : 0; break;
    // Ids without a case, such as 10, write nothing: written stays false.
    default: return 0;  // no selector, or one that has no effect
    }
    out.written = true;
    out.integer = value;
    // Each numeric answer fills both the integer and the real field, so either kind of variable
    // can take it.
    out.real = double(value);
    return 0;
}

}  // namespace

// In script-thread mode these run on the script thread: their window work is handed
// to the main thread, which owns the windows, and they wait for its result.
int windowSetCommand(const WindowCommandArgs& a)
{
    auto work = [&] { return setWindow(a); };
    return onWindowThread(work, 1);
}

int windowHideCommand(const WindowCommandArgs& a)
{
    auto work = [&] { return hideWindow(a); };
    return onWindowThread(work, 1);
}

int windowGetCommand(const WindowCommandArgs& a, ResultKind kind, WindowQueryResult& out)
{
    // The result is cleared here and again in queryWindow.
    out = WindowQueryResult{};
    auto work = [&] { return queryWindow(a, kind, out); };
    return onWindowThread(work, 1);
}

bool mainDragLayerHit(int32_t x, int32_t y)
{
    // In script-thread mode the layers belong to the script thread: they are read only
    // while it is held in its pacing wait (the pump step ends the hold).
    if (!mainDragLayerName[0] || !layerSetResolver || !holdScriptThreadInPacing())
        return false;
    const ShownPicture* set = layerSetResolver(mainDragLayerName);
    const DisplayGeometry& g = displayGeometry;
    const WindowRecord& main = windowRecords[0];
    if (!set || !set->pixels || !set->pixels->bytes || g.drawWidth <= 0 || g.drawHeight <= 0)
        return false;
    // Maps the client point to the picture and then into the layer. With pictureOffsetX 0,
    // drawWidth 1280 and main.width 640, x = 300 gives 150, and a set at x 100 gives px = 50.
    int64_t px = (int64_t(x) - g.pictureOffsetX) * main.width / g.drawWidth - set->x;
    int64_t py = (int64_t(y) - g.pictureOffsetY) * main.height / g.drawHeight - set->y;
    const PixelBuffer& p = *set->pixels;
    // The offset check is needed because the division truncates toward zero: a point one pixel
    // left of the offset at scale 2 maps to 0, not -1, and would otherwise hit column 0.
    if (x < g.pictureOffsetX || y < g.pictureOffsetY || px < 0 || py < 0 || px >= p.width || py >= p.height)
        return false;
    // Only the low 24 bits count, so a black pixel is never a hit, whatever its alpha.
    return (p.row(int32_t(py))[px] & 0x00FFFFFFu) != 0;
}

int frameRateCommand(const WindowCommandArgs& a)
{
    constexpr int argFps = argOf(slotFrameRate, "fps"), argFrameSkip = argOf(slotFrameRate, "frameSkip");
    // The integers are passed even when not given (they are 0 then); the two flags tell
    // setFrameRate which to use.
    setFrameRate(a.has(argFps), a.integer[argFps], a.has(argFrameSkip), a.integer[argFrameSkip]);
    return 0;
}
