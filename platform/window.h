// Host windows: a top-level window with a canvas, the picture of its client area.
// With a display the window is an SDL window whose canvas is a streaming texture; the
// engine uploads changed rectangles into it and shows it. Headless, a window is a
// record that behaves like one under a window manager that grants every request: the
// requests change its state at once and post the same events (moved, resized,
// minimized, ...) that a real window would, so the engine's handling of them runs
// and can be tested without a display. Headless windows have no canvas: the engine
// keeps the presented picture itself.
//
// Sizes are client sizes in pixels unless a name says otherwise. Only the thread that
// started video (the main thread) calls these, except hostWindowSetCanvasSize; other
// threads hand their window work to the main thread (platform/main_thread_calls.h).
#pragma once
#include <cstdint>
#include <span>

#include "platform/video.h"

struct HostWindow;

struct HostWindowStyle {
    bool bordered = true;      // caption and frame
    bool resizable = false;    // sizing frame
    bool alwaysOnTop = false;
    bool utility = false;      // no task-bar entry
};

struct HostWindowDesc {
    const char* titleUtf8 = "";
    int32_t x = 0, y = 0;          // top-left of the client area, desktop coordinates
    int32_t clientWidth = 1, clientHeight = 1;
    bool hidden = false;
    HostWindowStyle style;
};

// The frame around the client area (zero without a window manager or a border).
struct HostBorders {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return left + right; }
    int32_t height() const { return top + bottom; }
};

struct HostWindowState {
    bool shown = false;
    bool minimized = false;
    bool maximized = false;
    bool fullScreen = false;
    bool focused = false;
};

enum class HostScreenMode { windowed, desktopFullScreen, modeFullScreen };

// Null when the window cannot be made (videoLastError says why).
HostWindow* hostWindowCreate(const HostWindowDesc& desc);
void hostWindowDestroy(HostWindow* window);
// The id that events carry.
uint32_t hostWindowId(const HostWindow* window);

void hostWindowSetTitle(HostWindow* window, const char* titleUtf8);
void hostWindowShow(HostWindow* window, bool shown);
void hostWindowRaise(HostWindow* window);  // to the front, with the focus
void hostWindowMinimize(HostWindow* window);
void hostWindowMaximize(HostWindow* window);
void hostWindowRestore(HostWindow* window);

void hostWindowSetPosition(HostWindow* window, int32_t x, int32_t y);
void hostWindowPosition(const HostWindow* window, int32_t& x, int32_t& y);
void hostWindowSetClientSize(HostWindow* window, int32_t width, int32_t height);
void hostWindowClientSize(const HostWindow* window, int32_t& width, int32_t& height);
HostBorders hostWindowBorders(const HostWindow* window);
// Limits for the user's resizing, as client sizes (0 = no limit).
void hostWindowSetSizeLimits(HostWindow* window, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);

void hostWindowSetResizable(HostWindow* window, bool resizable);
void hostWindowSetBordered(HostWindow* window, bool bordered);
void hostWindowSetAlwaysOnTop(HostWindow* window, bool onTop);

HostWindowState hostWindowState(const HostWindow* window);
// The monitor holding the window's centre.
int hostWindowDisplayIndex(const HostWindow* window);

// Windowed, full screen on the desktop's mode, or full screen in the given mode of the
// window's monitor. 0, or -1 when the host refuses (the window stays as it was).
int hostWindowSetScreenMode(HostWindow* window, HostScreenMode screenMode, const HostDisplayMode* mode);

// The window's shape: only the given rectangles of the client area (client
// coordinates) are shown, the desktop shows through the rest; an empty list leaves
// nothing shown. Under X11 through the shape extension; other video drivers have no
// window shapes, and there the call is a no-op that returns 1. 0, 1, or -1.
int hostWindowSetShape(HostWindow* window, std::span<const HostRect> rectangles);
// Gives the window its whole area back.
void hostWindowClearShape(HostWindow* window);
// The number of rectangles of the shape in force; -1 while the window is unshaped.
int hostWindowShapeRectangleCount(const HostWindow* window);

// Stacking beyond raising and always-on-top: to the bottom of the desktop's windows,
// or directly behind another window. Under X11 a request to the window manager;
// other video drivers cannot restack: a no-op that returns 1. 0, 1, or -1.
int hostWindowLower(HostWindow* window);
// To the top of the stack without taking the focus (elsewhere: hostWindowRaise).
int hostWindowStackOnTop(HostWindow* window);
int hostWindowStackBelow(HostWindow* window, const HostWindow* above);
// Whether the window manager offers to maximize the window (its maximize box),
// independent of the sizing frame. Under X11 the window-manager hints; other
// drivers: a no-op that returns 1. Re-applied when the border changes.
int hostWindowSetMaximizeBox(HostWindow* window, bool allowed);

// Points of the client area that move the window when dragged, as the caption does:
// the test says whether a client point is one (it runs on the main thread, inside the
// event pump). Null: none. Headless windows have no pointer: the test is kept only.
using HostDragTest = bool (*)(int32_t x, int32_t y);
void hostWindowSetDragTest(HostWindow* window, HostDragTest test);

// Draws attention to the window (task-bar flash). -1 when the host cannot.
int hostWindowFlash(HostWindow* window, bool untilFocused);
// Puts the pointer at a client position.
void hostWindowWarpPointer(HostWindow* window, int32_t x, int32_t y);
// Shows or hides the pointer (over all windows).
void hostShowPointer(bool shown);

// The canvas: (re)made at this size and cleared to black. 0, or -1. From a thread
// other than the main thread only the size is noted: the main thread makes the canvas
// when it next uploads or shows it.
int hostWindowSetCanvasSize(HostWindow* window, int32_t width, int32_t height);
// Copies a rectangle of 32-bit pixels (bytes blue, green, red, unused) into the canvas
// at the same place; pixels points at the rectangle's first pixel. 0, or -1.
int hostWindowUploadCanvas(HostWindow* window, const void* pixels, int32_t pitchBytes, const HostRect& rect);
// Puts the canvas on the screen at the client area's top-left; the rest is black.
int hostWindowShowCanvas(HostWindow* window);
// Reads the shown client area back (32-bit pixels as above, width x height). Tests.
int hostWindowReadBack(HostWindow* window, void* pixels, int32_t width, int32_t height);

// How many calls of this layer came from a thread other than the main thread. Each
// one is a fault (the window system belongs to the main thread); counted so that the
// trace and the tests can tell.
uint64_t hostWindowForeignThreadCalls();
