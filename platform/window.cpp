// Host windows: thin wrappers over the window methods of the video driver
// (platform/video_driver.h). Here are the argument checks, the settings every host
// keeps in the common record (style, limits, shape, canvas size) and the count of
// calls from the wrong thread; the drivers do what their host does.
#include "platform/window.h"

#include <algorithm>
#include <atomic>

#include "platform/main_thread_calls.h"
#include "platform/video_driver.h"

namespace {

// Atomic because every call it counts comes from a thread other than the main one, possibly
// several at once; hostWindowForeignThreadCalls reads it.
std::atomic<uint64_t> foreignThreadCalls{0};

// Only counts: the call still goes on to the driver, so a call from the wrong thread is recorded,
// not refused.
void noteCaller()
{
    if (!onMainThread())
        foreignThreadCalls.fetch_add(1);
}

// Each window carries the driver table that created it (stamped in hostWindowCreate), so later
// calls go through that table and never look up videoDriver() again.
const HostWindowDriver& methods(const HostWindow* w) { return *w->driver; }

}  // namespace

HostWindow* hostWindowCreate(const HostWindowDesc& desc)
{
    noteCaller();
    const HostVideoDriver* video = videoDriver();
    if (!video) {
        videoSetLastError("video is not started");
        return nullptr;
    }
    // A null from the driver's create is passed through unchanged; only a made window is stamped
    // with the table that methods() relies on.
    HostWindow* w = video->windows->create(desc);
    if (w)
        w->driver = video->windows;
    return w;
}

// The record is handed to the driver's destroy (the headless one deletes it), so the pointer must
// not be used afterwards.
void hostWindowDestroy(HostWindow* w)
{
    noteCaller();
    if (w)
        methods(w).destroy(w);
}

// Not counted: it reads the common record's id and calls no driver.
uint32_t hostWindowId(const HostWindow* w) { return w ? w->id : 0; }

void hostWindowSetTitle(HostWindow* w, const char* title)
{
    noteCaller();
    // A null title becomes the empty string, so drivers never receive null.
    if (w)
        methods(w).setTitle(w, title ? title : "");
}

void hostWindowShow(HostWindow* w, bool shown)
{
    noteCaller();
    if (w)
        methods(w).show(w, shown);
}

void hostWindowRaise(HostWindow* w)
{
    noteCaller();
    if (w)
        methods(w).raise(w);
}

void hostWindowMinimize(HostWindow* w)
{
    noteCaller();
    if (w)
        methods(w).minimize(w);
}

void hostWindowMaximize(HostWindow* w)
{
    noteCaller();
    if (w)
        methods(w).maximize(w);
}

void hostWindowRestore(HostWindow* w)
{
    noteCaller();
    if (w)
        methods(w).restore(w);
}

void hostWindowSetPosition(HostWindow* w, int32_t x, int32_t y)
{
    noteCaller();
    if (w)
        methods(w).setPosition(w, x, y);
}

void hostWindowPosition(const HostWindow* w, int32_t& x, int32_t& y)
{
    noteCaller();
    // The outputs are zeroed first, so a null window, or a driver that writes nothing, yields 0,
    // 0.
    x = y = 0;
    if (w)
        methods(w).position(w, x, y);
}

void hostWindowSetClientSize(HostWindow* w, int32_t width, int32_t height)
{
    noteCaller();
    if (w)
        methods(w).setClientSize(w, width, height);
}

void hostWindowClientSize(const HostWindow* w, int32_t& width, int32_t& height)
{
    noteCaller();
    width = height = 0;
    if (w)
        methods(w).clientSize(w, width, height);
}

HostBorders hostWindowBorders(const HostWindow* w)
{
    noteCaller();
    return w ? methods(w).borders(w) : HostBorders{};
}

void hostWindowSetSizeLimits(HostWindow* w, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight)
{
    noteCaller();
    if (!w)
        return;
    // Negative limits become 0, which means no limit; for example -5 stores 0. The limits are
    // written to the common record before the driver call because setSizeLimits takes only the
    // window and reads them from there.
    w->minWidth = std::max(0, minWidth);
    w->minHeight = std::max(0, minHeight);
    w->maxWidth = std::max(0, maxWidth);
    w->maxHeight = std::max(0, maxHeight);
    methods(w).setSizeLimits(w);
}

void hostWindowSetResizable(HostWindow* w, bool resizable)
{
    noteCaller();
    if (!w)
        return;
    // The style flag is stored first; the driver's setter takes only the window and must read the
    // new value from the record.
    w->style.resizable = resizable;
    methods(w).setResizable(w);
}

void hostWindowSetBordered(HostWindow* w, bool bordered)
{
    noteCaller();
    if (!w)
        return;
    w->style.bordered = bordered;
    methods(w).setBordered(w);
}

void hostWindowSetAlwaysOnTop(HostWindow* w, bool onTop)
{
    noteCaller();
    if (!w)
        return;
    w->style.alwaysOnTop = onTop;
    methods(w).setAlwaysOnTop(w);
}

HostWindowState hostWindowState(const HostWindow* w)
{
    noteCaller();
    return w ? methods(w).state(w) : HostWindowState{};
}

int hostWindowDisplayIndex(const HostWindow* w)
{
    noteCaller();
    return w ? methods(w).displayIndex(w) : 0;
}

int hostWindowSetScreenMode(HostWindow* w, HostScreenMode screenMode, const HostDisplayMode* mode)
{
    noteCaller();
    return w ? methods(w).setScreenMode(w, screenMode, mode) : -1;
}

int hostWindowFlash(HostWindow* w, bool untilFocused)
{
    noteCaller();
    return w ? methods(w).flash(w, untilFocused) : -1;
}

void hostWindowWarpPointer(HostWindow* w, int32_t x, int32_t y)
{
    noteCaller();
    if (w)
        methods(w).warpPointer(w, x, y);
}

void hostShowPointer(bool shown)
{
    noteCaller();
    if (const HostVideoDriver* video = videoDriver())
        video->showPointer(shown);
}

// Not counted: this is the one call allowed from any thread, which is why the wanted size goes
// into atomics. Bad sizes return -1 before anything is stored; off the main thread the call
// returns 0 once the size is noted.
int hostWindowSetCanvasSize(HostWindow* w, int32_t width, int32_t height)
{
    if (!w || width < 1 || height < 1)
        return -1;
    w->wantedCanvasWidth.store(width);
    w->wantedCanvasHeight.store(height);
    if (!onMainThread())
        return 0;  // made by the main thread's next upload or show
    return methods(w).makeCanvas(w);
}

int hostWindowUploadCanvas(HostWindow* w, const void* pixels, int32_t pitchBytes, const HostRect& rect)
{
    noteCaller();
    // A null window gives 0 here and in hostWindowShowCanvas, unlike readBack's -1.
    return w ? methods(w).uploadCanvas(w, pixels, pitchBytes, rect) : 0;
}

int hostWindowShowCanvas(HostWindow* w)
{
    noteCaller();
    return w ? methods(w).showCanvas(w) : 0;
}

int hostWindowReadBack(HostWindow* w, void* pixels, int32_t width, int32_t height)
{
    noteCaller();
    if (!w || !pixels || width < 1 || height < 1)
        return -1;
    return methods(w).readBack(w, pixels, width, height);
}

int hostWindowSetShape(HostWindow* w, std::span<const HostRect> rectangles)
{
    noteCaller();
    if (!w)
        return -1;
    // The record is updated only when the driver accepts (result 0 or 1), so after a failure the
    // previous shape and count stay. An empty list still marks the window shaped with count 0,
    // which differs from -1 for unshaped.
    int result = methods(w).setShape(w, rectangles);
    if (result < 0)
        return -1;
    w->shape.assign(rectangles.begin(), rectangles.end());
    w->shaped = true;
    return result;
}

void hostWindowClearShape(HostWindow* w)
{
    noteCaller();
    // An unshaped window never reaches the driver's clearShape.
    if (!w || !w->shaped)
        return;
    methods(w).clearShape(w);
    w->shape.clear();
    w->shaped = false;
}

int hostWindowShapeRectangleCount(const HostWindow* w)
{
    noteCaller();
    return w && w->shaped ? int(w->shape.size()) : -1;
}

int hostWindowLower(HostWindow* w)
{
    noteCaller();
    return w ? methods(w).lower(w) : -1;
}

int hostWindowStackOnTop(HostWindow* w)
{
    noteCaller();
    return w ? methods(w).stackOnTop(w) : -1;
}

int hostWindowStackBelow(HostWindow* w, const HostWindow* above)
{
    noteCaller();
    // Rejects null, stacking a window below itself, and windows served by different driver tables.
    if (!w || !above || w == above || above->driver != w->driver)
        return -1;
    return methods(w).stackBelow(w, above);
}

int hostWindowSetMaximizeBox(HostWindow* w, bool allowed)
{
    noteCaller();
    if (!w)
        return -1;
    // Stored as 1 or 0 in the record, where the driver's setMaximizeBox reads it.
    w->maximizeBox = allowed ? 1 : 0;
    return methods(w).setMaximizeBox(w);
}

void hostWindowSetDragTest(HostWindow* w, HostDragTest test)
{
    noteCaller();
    if (!w)
        return;
    w->dragTest = test;
    methods(w).setDragTest(w);
}

uint64_t hostWindowForeignThreadCalls() { return foreignThreadCalls.load(); }
