// Window events of the engine's windows.
#include "present/window_procedure.h"

#include "engine/engine_state.h"
#include "platform/message_box.h"
#include "platform/textconv.h"
#include "platform/window.h"
#include "present/display_geometry.h"
#include "present/edit_box.h"
#include "present/frame_pacing.h"
#include "present/main_window.h"
#include "present/menu_popup_run.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/window_record.h"

std::atomic<uint8_t> closeConfirmationShowing{0};
CloseConfirmation closeConfirmation = askCloseConfirmation;
void (*showPointerForDialog)() = nullptr;
std::atomic<int> scriptDialogsOpen{0};

// The count stays raised for this scope's whole lifetime, and the pointer is shown on each entry.
// The destructor only lowers the count.
ScriptDialogScope::ScriptDialogScope()
{
    scriptDialogsOpen.fetch_add(1);
    if (showPointerForDialog)
        showPointerForDialog();
}

ScriptDialogScope::~ScriptDialogScope() { scriptDialogsOpen.fetch_sub(1); }

namespace {

// The main window's client placement as last handled, to tell which edge a resize
// moved.
HostRect lastMainPlacement;

// Widens a client rectangle by the frame borders into outer edges, with right and bottom one past
// the frame. For example, client x 100 and w 640 with 8-pixel borders gives left 92 and right 748.
EdgeRect outerRect(const HostRect& client, const HostBorders& b)
{
    return {client.x - b.left, client.y - b.top, client.x + client.w + b.right, client.y + client.h + b.bottom};
}

// Saves the borders before the resizable flag changes and marks the next main-window resize as a
// recentre, which onResized answers by restoring the display size instead of applying the aspect
// rule.
void noteBordersForRecentre(WindowRecord& w)
{
    displayGeometry.notedBorders = hostWindowBorders(w.window);
    displayGeometry.recentrePending = 1;
}

// After the display size changed: new draw size and screen image, drawn again.
void displaySizeChanged(WindowRecord& main, int32_t width, int32_t height)
{
    DisplayGeometry& g = displayGeometry;
    g.displayWidth = width;
    g.displayHeight = height;
    updateDrawSize();
    prepareScreenImage(main);
    // The inclusive dirty rectangle spans the whole window, so repaintWindow redraws every pixel
    // of the new screen image.
    main.dirtyLeft = main.dirtyTop = 0;
    main.dirtyRight = main.width - 1;
    main.dirtyBottom = main.height - 1;
    repaintWindow(main);
}

// The size rule of the main window while it is a plain window: the dragged edge keeps
// the aspect ratio, the client stays within the monitor, and the display size follows.
void resizeMainKeepingAspect(WindowRecord& main, int32_t width, int32_t height)
{
    const DisplayGeometry& g = displayGeometry;
    HostBorders borders = hostWindowBorders(main.window);
    HostRect now;
    hostWindowPosition(main.window, now.x, now.y);
    now.w = width;
    now.h = height;
    // inferSizingEdge compares the outer rectangle at the last remembered placement with the one
    // after this resize to find the dragged edge. This is why rememberMainPlacement runs after
    // each placement change.
    EdgeRect before = outerRect(lastMainPlacement, borders);
    EdgeRect proposed = outerRect(now, borders);
    double ratio = pictureAspect(main.width, main.height);
    keepAspectWhileSizing(proposed, inferSizingEdge(before, proposed), ratio, borders.width(), borders.height());
    int32_t fittedWidth = 0, fittedHeight = 0;
    // The aspect-adjusted outer rectangle is turned back into a client size and fitted to the
    // picture's ratio and the monitor's size.
    aspectClientSize(main.width, main.height, proposed.right - proposed.left - borders.width(),
                     proposed.bottom - proposed.top - borders.height(), g.monitor.w, g.monitor.h, fittedWidth,
                     fittedHeight);
    // The client origin follows the adjusted outer left and top edges, so dragging the left or top
    // edge moves the window as well as sizing it.
    int32_t x = proposed.left + borders.left, y = proposed.top + borders.top;
    if (x != now.x || y != now.y)
        hostWindowSetPosition(main.window, x, y);
    if (fittedWidth != width || fittedHeight != height)
        hostWindowSetClientSize(main.window, fittedWidth, fittedHeight);
    displaySizeChanged(main, fittedWidth, fittedHeight);
}

// For the main window the branch depends on state: full screen only repaints; maximized or
// restore-pending is left to recoverDisplayMode, which handleWindowEvent calls next; a pending
// recentre puts back the display size; anything else gets the aspect rule. Every main-window path
// then remembers the placement.
void onResized(WindowRecord& w, int32_t width, int32_t height)
{
    DisplayGeometry& g = displayGeometry;
    if (w.number != 0) {
        // A sub window keeps its picture size.
        if (width != w.width || height != w.height)
            hostWindowSetClientSize(w.window, w.width, w.height);
        repaintWindow(w);
        return;
    }
    if (g.fullScreen) {
        repaintWindow(w);
    } else if (g.maximized || g.restorePending) {
        // Handled by the recovery below.
    } else if (g.recentrePending) {
        // The frame was added or removed; SDL places the client area, so it stays put.
        g.recentrePending = 0;
        if (width != g.displayWidth || height != g.displayHeight)
            hostWindowSetClientSize(w.window, g.displayWidth, g.displayHeight);
        repaintWindow(w);
    } else {
        resizeMainKeepingAspect(w, width, height);
    }
    rememberMainPlacement();
}

// After the main window's placement changed: a restore brings the saved sizes back;
// a maximized window takes its client size as the display size.
void recoverDisplayMode(WindowRecord& main)
{
    DisplayGeometry& g = displayGeometry;
    // A pending restore comes first: it ends the maximized state and brings back the saved display
    // size. The client is then set to that size so the host window matches it again.
    if (g.restorePending) {
        g.restorePending = 0;
        g.maximized = 0;
        g.drawWidth = 0;  // the scaled frame buffer is made again
        displaySizeChanged(main, g.savedDisplayWidth, g.savedDisplayHeight);
        hostWindowSetClientSize(main.window, g.displayWidth, g.displayHeight);
        return;
    }
    // While maximized, the display follows the client size only when the two differ, so repeated
    // events do not rebuild the screen image.
    if (g.maximized && !g.fullScreen) {
        int32_t width = 0, height = 0;
        hostWindowClientSize(main.window, width, height);
        if (width != g.displayWidth || height != g.displayHeight)
            displaySizeChanged(main, width, height);
    }
}

void onMaximized(WindowRecord& w)
{
    DisplayGeometry& g = displayGeometry;
    // The request is reported for every window, as number + 1, before any mode check.
    windowScriptValues.maximizeRequest = w.number + 1;
    if (w.maximizeMode == 0) {
        hostWindowRestore(w.window);  // the maximize box only reports
        return;
    }
    // Only the main window saves sizes, and only on its first maximize out of a plain window. A
    // second maximize event would otherwise overwrite the saved sizes with maximized ones.
    if (w.number != 0 || g.fullScreen || g.maximized)
        return;
    // A window that the settings keep non-resizable is made resizable while maximized. Its borders
    // are noted first, because this change can alter the frame.
    if (!presentSettings.mainResizable) {
        noteBordersForRecentre(w);
        hostWindowSetResizable(w.window, true);
    }
    g.maximized = 1;
    g.savedDisplayWidth = g.displayWidth;
    g.savedDisplayHeight = g.displayHeight;
    g.savedDrawWidth = g.drawWidth;
    g.savedDrawHeight = g.drawHeight;
    if (presentSettings.gpuDrawing)
        g.redrawAll = 1;
    recoverDisplayMode(w);
}

void onRestored(WindowRecord& w)
{
    DisplayGeometry& g = displayGeometry;
    // Only a restore out of the engine's maximized state is handled, and not while the window is
    // still minimized. Every restore repaints.
    if (w.number == 0 && g.maximized && !g.fullScreen && !hostWindowState(w.window).minimized) {
        if (!presentSettings.mainResizable) {
            noteBordersForRecentre(w);
            hostWindowSetResizable(w.window, false);
        }
        g.restorePending = 1;
        recoverDisplayMode(w);
        rememberMainPlacement();
    }
    repaintWindow(w);
}

void onClose(WindowRecord& w)
{
    switch (w.closeMode) {
    case closeReportOnly:
        windowScriptValues.closeRequest = 1;
        return;
    case closeAskThenQuit: {
        // The flag stays set for as long as closeConfirmation blocks this thread and is cleared
        // whatever the answer.
        closeConfirmationShowing.store(1);
        if (showPointerForDialog)
            showPointerForDialog();
        else
            hostShowPointer(true);
        // The caption is always the main window's title converted from CP932, whichever window's
        // close box was pressed.
        std::string caption = sjisToUtf8Lossy(windowRecords[0].title);
        int answer = closeConfirmation(caption.c_str());
        closeConfirmationShowing.store(0);
        // Any answer other than the first button leaves the window open and the engine running.
        if (answer != messageBoxFirst)
            return;
        stopFlag.store(1);
        break;
    }
    case closeQuit: stopFlag.store(1); break;
    default: break;  // closes only this window
    }
    // Only closeAskThenQuit (when confirmed), closeQuit and the default case reach this call. The
    // two quit modes set stopFlag before closing.
    closeWindowNow(w);
}

}  // namespace

void rememberMainPlacement()
{
    HostWindow* window = windowRecords[0].window;
    hostWindowPosition(window, lastMainPlacement.x, lastMainPlacement.y);
    hostWindowClientSize(window, lastMainPlacement.w, lastMainPlacement.h);
}

int askCloseConfirmation(const char* caption)
{
    const char* text = reinterpret_cast<const char*>(u8"終了します。よろしいですか？");
    return showPlatformMessageBox(caption, text, MessageBoxButtons::yesNo, messageBoxFirst);
}

void handleWindowCommand(int number, uint32_t parameter)
{
    // Commands for an out-of-range number or a window that does not exist are dropped.
    if (number < 0 || number >= windowCount || windowExists[number] != 1)
        return;
    // While this flag is set, a script thread leaving its pacing wait spins in leaveHold.
    insideWindowProcedure.store(1);
    // Only the low 16 bits identify the item. For example, parameter 0x00017531 gives id 0x7531,
    // which is 30001, the size reset.
    uint32_t id = parameter & 0xFFFF;
    if (id == windowSizeResetCommand && presentSettings.gpuDrawing)
        displayGeometry.redrawAll = 1;
    windowScriptValues.lastMenuCommand = int32_t(id);
    insideWindowProcedure.store(0);
}

void handleWindowEvent(const HostEvent& e)
{
    // A posted close message is handled before any window record is looked up.
    if (e.kind == HostEventKind::closeMessage) {
        runPostedWindowClose();
        return;
    }
    WindowRecord* record = windowRecordOfHost(e.windowId);
    // Events from host windows that have no engine record are ignored.
    if (!record)
        return;
    WindowRecord& w = *record;
    insideWindowProcedure.store(1);
    switch (e.kind) {
    case HostEventKind::close: onClose(w); break;
    case HostEventKind::moved:
        if (w.number == 0) {
            int before = displayGeometry.monitorIndex;
            // When the main window moves to another monitor, the size limits follow the new
            // monitor; a full redraw is asked for only when the window is plain.
            if (updateMonitor() != before) {
                applyMainTrackLimits();  // the new monitor bounds the size
                if (presentSettings.gpuDrawing && !displayGeometry.fullScreen && !displayGeometry.maximized)
                    displayGeometry.redrawAll = 1;
            }
            recoverDisplayMode(w);
            rememberMainPlacement();
        }
        break;
    case HostEventKind::resized: {
        // Events may be stale by the time they are handled: the size is read afresh.
        int32_t width = e.a, height = e.b;
        hostWindowClientSize(w.window, width, height);
        onResized(w, width, height);
        // The maximized and restore-pending cases that onResized left alone are settled here.
        if (w.number == 0)
            recoverDisplayMode(w);
        break;
    }
    case HostEventKind::minimized:
        windowScriptValues.minimizeRequest = w.number + 1;
        if (w.minimizeMode == 0)
            hostWindowRestore(w.window);  // the minimize box only reports
        break;
    case HostEventKind::maximized: onMaximized(w); break;
    case HostEventKind::restored: onRestored(w); break;
    case HostEventKind::shown:
    case HostEventKind::exposed: repaintWindow(w); break;
    case HostEventKind::focusGained:
    case HostEventKind::focusLost:
        w.active = e.kind == HostEventKind::focusGained ? 1 : 0;
        repaintWindow(w);
        break;
    case HostEventKind::dropBegin: droppedFilesBegin(); break;
    case HostEventKind::dropFile: droppedFilesAdd(e.text); break;
    case HostEventKind::dropComplete: droppedFilesEnd(); break;
    case HostEventKind::keyDown:
        // Alt+Home on the main window stands for its system menu's window-size reset,
        // which no host desktop offers; as a system key it does not reach the scripts.
        if (w.number == 0 && e.a == windowSizeResetKey && (e.b & (hostKeyAlt | hostKeyControl)) == hostKeyAlt) {
            handleWindowCommand(0, windowSizeResetCommand);
            // handleWindowCommand clears the flag when it returns, so it is raised again for the
            // rest of this event and cleared by the final store.
            insideWindowProcedure.store(1);
        } else {
            windowScriptValues.lastKeyCode = e.a;
            if (w.number == 0)
                editBoxKey(e.a, (e.b & hostKeyControl) != 0);
        }
        break;
    case HostEventKind::textInput:
        if (w.number == 0)
            editBoxTyped(e.text);
        break;
    case HostEventKind::pointerDown:
        if (w.number == 0 && editBoxIsOpen()) {
            int32_t x = e.a, y = e.b;
            // The pointer position is converted from client to picture coordinates before the edit
            // box sees it.
            windowClientToPicture(w, x, y);
            editBoxPointerDown(x, y);
        }
        break;
    case HostEventKind::titleDoubleClick:
        // The maximized flag applies to the whole display, so while the main window is maximized,
        // double-clicks on sub windows are not reported either.
        if (presentSettings.titleBarDoubleClick && !displayGeometry.maximized)
            windowScriptValues.doubleClickRequest = w.number + 1;
        break;
    default: break;
    }
    insideWindowProcedure.store(0);
}
