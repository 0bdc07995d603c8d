// The headless window driver: a window is a record that behaves as under a window
// manager that grants every request. A request changes the record at once and posts
// the events a real window would send (moved, resized, minimized, ...), so the
// engine's handling of them runs without a display. Placement is checked against
// the monitors of platform/video.h. There is no canvas: the engine keeps the picture.
#include <algorithm>

#include "platform/video_driver.h"
#include "platform/window_events.h"

namespace {

// The static_casts in recordOf hold only for windows made by this driver's create. The size fields
// are the client size; restoreRect is used by both restore and the windowed screen mode.
struct HeadlessWindow : HostWindow {
    int32_t x = 0, y = 0, width = 1, height = 1;
    HostWindowState state;
    HostRect restoreRect;  // windowed placement before maximizing or full screen
};

// Incremented on each create and never reused.
uint32_t nextId = 0x10000;  // far from SDL's own ids
// Cleared in destroy, so it never points at a deleted record.
HeadlessWindow* focused = nullptr;

HeadlessWindow* recordOf(HostWindow* w) { return static_cast<HeadlessWindow*>(w); }
const HeadlessWindow* recordOf(const HostWindow* w) { return static_cast<const HeadlessWindow*>(w); }

void post(HeadlessWindow* w, HostEventKind kind, int32_t a = 0, int32_t b = 0)
{
    hostPostWindowEvent(kind, w->id, a, b);
}

// Applies a new placement and posts what changed.
void place(HeadlessWindow* w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Sizes below 1 become 1. Events are posted only for what changed, moved before resized; a
    // setPosition to the current spot posts nothing.
    width = std::max(1, width);
    height = std::max(1, height);
    if (x != w->x || y != w->y) {
        w->x = x;
        w->y = y;
        post(w, HostEventKind::moved, x, y);
    }
    if (width != w->width || height != w->height) {
        w->width = width;
        w->height = height;
        post(w, HostEventKind::resized, width, height);
    }
}

void placeAt(HeadlessWindow* w, const HostRect& r) { place(w, r.x, r.y, r.w, r.h); }

void focus(HeadlessWindow* w)
{
    // Losing focus is posted before gaining it; null only takes the focus away.
    if (focused == w)
        return;
    if (focused) {
        focused->state.focused = false;
        post(focused, HostEventKind::focusLost);
    }
    focused = w;
    if (w) {
        w->state.focused = true;
        post(w, HostEventKind::focusGained);
    }
}

// Zero limits are skipped. Max is applied after min, so when min exceeds max the max wins: min
// 800, max 600, width 100 gives 800 and then 600.
void clampToLimits(const HostWindow* w, int32_t& width, int32_t& height)
{
    if (w->minWidth > 0)
        width = std::max(width, w->minWidth);
    if (w->minHeight > 0)
        height = std::max(height, w->minHeight);
    if (w->maxWidth > 0)
        width = std::min(width, w->maxWidth);
    if (w->maxHeight > 0)
        height = std::min(height, w->maxHeight);
}

int displayIndex(const HostWindow* window)
{
    const HeadlessWindow* w = recordOf(window);
    // Integer centre: x 10, width 5 gives 12.
    return videoDisplayAt(w->x + w->width / 2, w->y + w->height / 2);
}

void show(HostWindow* window, bool shown)
{
    HeadlessWindow* w = recordOf(window);
    // Repeating the current state posts nothing. Showing posts shown, then exposed, then the focus
    // events.
    if (w->state.shown == shown)
        return;
    w->state.shown = shown;
    post(w, shown ? HostEventKind::shown : HostEventKind::hidden);
    if (shown) {
        post(w, HostEventKind::exposed);
        focus(w);
    } else if (focused == w) {
        focus(nullptr);
    }
}

HostWindow* create(const HostWindowDesc& desc)
{
    auto* w = new HeadlessWindow;
    w->style = desc.style;
    w->id = nextId++;
    w->x = desc.x;
    w->y = desc.y;
    w->width = std::max(1, desc.clientWidth);
    w->height = std::max(1, desc.clientHeight);
    // The initial placement is the restore placement until maximizing or full screen replaces it.
    w->restoreRect = {w->x, w->y, w->width, w->height};
    // Events posted here carry the new id before hostWindowCreate stamps the driver; post needs
    // only the id.
    if (!desc.hidden)
        show(w, true);
    return w;
}

void destroy(HostWindow* w)
{
    // No focusLost is posted for a destroyed window.
    if (focused == w)
        focused = nullptr;
    delete recordOf(w);
}

void raiseWindow(HostWindow* w) { focus(recordOf(w)); }

void minimize(HostWindow* window)
{
    HeadlessWindow* w = recordOf(window);
    if (w->state.minimized)
        return;
    w->state.minimized = true;
    post(w, HostEventKind::minimized);
    // The placement stays unchanged; only the focus is dropped.
    if (focused == w)
        focus(nullptr);
}

void maximize(HostWindow* window)
{
    HeadlessWindow* w = recordOf(window);
    if (w->state.maximized || w->state.fullScreen)
        return;
    HostRect area;
    // With no work area for the monitor, the call does nothing and posts nothing.
    if (videoDisplayWorkArea(displayIndex(w), area) != 0)
        return;
    w->restoreRect = {w->x, w->y, w->width, w->height};
    w->state.maximized = true;
    w->state.minimized = false;
    post(w, HostEventKind::maximized);
    placeAt(w, area);
}

void restore(HostWindow* window)
{
    HeadlessWindow* w = recordOf(window);
    // A minimized window is only un-minimized; if it was also maximized, a second restore then
    // returns it to restoreRect.
    if (w->state.minimized) {
        w->state.minimized = false;
        post(w, HostEventKind::restored);
        post(w, HostEventKind::exposed);
        return;
    }
    if (w->state.maximized) {
        w->state.maximized = false;
        post(w, HostEventKind::restored);
        placeAt(w, w->restoreRect);
    }
}

void setPosition(HostWindow* window, int32_t x, int32_t y)
{
    HeadlessWindow* w = recordOf(window);
    place(w, x, y, w->width, w->height);
}

void position(const HostWindow* window, int32_t& x, int32_t& y)
{
    x = recordOf(window)->x;
    y = recordOf(window)->y;
}

void setClientSize(HostWindow* window, int32_t width, int32_t height)
{
    HeadlessWindow* w = recordOf(window);
    // Only size requests are clamped; setPosition places freely.
    clampToLimits(w, width, height);
    place(w, w->x, w->y, width, height);
}

void clientSize(const HostWindow* window, int32_t& width, int32_t& height)
{
    width = recordOf(window)->width;
    height = recordOf(window)->height;
}

HostWindowState state(const HostWindow* w) { return recordOf(w)->state; }

// The mode must be one of the monitor's; full screen covers the monitor from its
// top-left corner at the mode's size.
int setScreenMode(HostWindow* window, HostScreenMode screenMode, const HostDisplayMode* mode)
{
    HeadlessWindow* w = recordOf(window);
    if (screenMode == HostScreenMode::windowed) {
        if (!w->state.fullScreen)
            return 0;
        w->state.fullScreen = false;
        placeAt(w, w->restoreRect);
        return 0;
    }
    int display = displayIndex(w);
    HostRect bounds;
    // On failure the window is left as it was.
    if (videoDisplayBounds(display, bounds) != 0)
        return -1;
    int32_t width = bounds.w, height = bounds.h;
    if (screenMode == HostScreenMode::modeFullScreen) {
        bool found = false;
        // Stops at the first mode matching width, height and bitsPerPixel; a null mode never
        // matches and gives -1.
        for (int i = 0, n = videoDisplayModeCount(display); mode && i < n && !found; ++i) {
            HostDisplayMode m;
            found = videoDisplayMode(display, i, m) == 0 && m.width == mode->width && m.height == mode->height &&
                    m.bitsPerPixel == mode->bitsPerPixel;
        }
        if (!found)
            return -1;
        width = mode->width;
        height = mode->height;
    }
    // Saved only from a plain windowed state, so maximized, then full screen, then windowed
    // returns to the placement from before maximizing.
    if (!w->state.fullScreen && !w->state.maximized)
        w->restoreRect = {w->x, w->y, w->width, w->height};
    w->state.fullScreen = true;
    place(w, bounds.x, bounds.y, width, height);
    return 0;
}

int stackOnTop(HostWindow* w)
{
    // Raises and focuses, as raiseWindow does.
    focus(recordOf(w));
    return 0;
}

// What only a real host does; the settings stay in the common record.
void setTitle(HostWindow*, const char*) {}
HostBorders borders(const HostWindow*) { return {}; }
void keepSetting(HostWindow*) {}
int grant(HostWindow*) { return 0; }
int grantShape(HostWindow*, std::span<const HostRect>) { return 0; }
int grantStackBelow(HostWindow*, const HostWindow*) { return 0; }
int flash(HostWindow*, bool) { return 0; }
void warpPointer(HostWindow*, int32_t, int32_t) {}
int uploadCanvas(HostWindow*, const void*, int32_t, const HostRect&) { return 0; }
// Headless windows have no canvas to read, so read-back always fails.
int readBack(HostWindow*, void*, int32_t, int32_t) { return -1; }

}  // namespace

// keepSetting serves the setters whose values the common record already holds; grant accepts the
// requests with 0.
const HostWindowDriver headlessWindowDriver = {
    .create = create,
    .destroy = destroy,
    .setTitle = setTitle,
    .show = show,
    .raise = raiseWindow,
    .minimize = minimize,
    .maximize = maximize,
    .restore = restore,
    .setPosition = setPosition,
    .position = position,
    .setClientSize = setClientSize,
    .clientSize = clientSize,
    .borders = borders,
    .setSizeLimits = keepSetting,
    .setResizable = keepSetting,
    .setBordered = keepSetting,
    .setAlwaysOnTop = keepSetting,
    .state = state,
    .displayIndex = displayIndex,
    .setScreenMode = setScreenMode,
    .setShape = grantShape,
    .clearShape = keepSetting,
    .lower = grant,
    .stackOnTop = stackOnTop,
    .stackBelow = grantStackBelow,
    .setMaximizeBox = grant,
    .setDragTest = keepSetting,
    .flash = flash,
    .warpPointer = warpPointer,
    .makeCanvas = grant,
    .uploadCanvas = uploadCanvas,
    .showCanvas = grant,
    .readBack = readBack,
};
