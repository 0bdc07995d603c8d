// The video layer's porting boundary, private to platform/. A video driver is a
// table of functions: the display queries and the window methods of one kind of
// host. videoStart picks one driver (SDL with a display, headless without) and every
// public function of platform/video.h and platform/window.h is a thin wrapper that
// checks its arguments, does the bookkeeping common to all hosts and calls the
// driver. Each window remembers the driver that made it, so a window never meets the
// methods of another host.
//
// Tests plug their own driver in with videoStartDriver, usually a copy of the
// headless table with a few entries replaced (two monitors, a failing query, ...).
#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/video.h"
#include "platform/window.h"

struct HostWindowDriver;

// What every window has, whatever the host. A driver allocates its own record that
// begins with this one (struct SdlWindow : HostWindow) and frees it in destroy.
struct HostWindow {
    const HostWindowDriver* driver = nullptr;
    uint32_t id = 0;  // the id that events carry
    HostWindowStyle style;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // 0 = no limit
    int8_t maximizeBox = -1;  // -1: as the window manager decides
    HostDragTest dragTest = nullptr;
    std::vector<HostRect> shape;  // the shape in force
    bool shaped = false;
    // The canvas size asked for; another thread's request waits here for the main thread.
    std::atomic<int32_t> wantedCanvasWidth{0}, wantedCanvasHeight{0};
};

// The window methods of one host. The wrappers call them only with a window of this
// driver (never null) and on behalf of the main thread. Entries that change a setting
// (setSizeLimits ... setDragTest) are called after the wrapper has stored the new
// value in the common record, so they read it from there.
struct HostWindowDriver {
    // Makes the window (the common record filled from desc); null on failure, with
    // videoLastError set when the host says why.
    HostWindow* (*create)(const HostWindowDesc& desc);
    void (*destroy)(HostWindow* window);

    void (*setTitle)(HostWindow* window, const char* titleUtf8);
    void (*show)(HostWindow* window, bool shown);
    void (*raise)(HostWindow* window);
    void (*minimize)(HostWindow* window);
    void (*maximize)(HostWindow* window);
    void (*restore)(HostWindow* window);

    void (*setPosition)(HostWindow* window, int32_t x, int32_t y);
    void (*position)(const HostWindow* window, int32_t& x, int32_t& y);
    void (*setClientSize)(HostWindow* window, int32_t width, int32_t height);
    void (*clientSize)(const HostWindow* window, int32_t& width, int32_t& height);
    HostBorders (*borders)(const HostWindow* window);
    void (*setSizeLimits)(HostWindow* window);
    void (*setResizable)(HostWindow* window);
    void (*setBordered)(HostWindow* window);
    void (*setAlwaysOnTop)(HostWindow* window);

    HostWindowState (*state)(const HostWindow* window);
    int (*displayIndex)(const HostWindow* window);
    int (*setScreenMode)(HostWindow* window, HostScreenMode screenMode, const HostDisplayMode* mode);

    // 0, 1 when the host has no such thing (the request is only recorded), or -1.
    int (*setShape)(HostWindow* window, std::span<const HostRect> rectangles);
    void (*clearShape)(HostWindow* window);
    int (*lower)(HostWindow* window);
    int (*stackOnTop)(HostWindow* window);
    // above belongs to the same driver.
    int (*stackBelow)(HostWindow* window, const HostWindow* above);
    int (*setMaximizeBox)(HostWindow* window);
    void (*setDragTest)(HostWindow* window);

    int (*flash)(HostWindow* window, bool untilFocused);
    void (*warpPointer)(HostWindow* window, int32_t x, int32_t y);

    // The canvas: made at the wanted size (main thread), filled, shown, read back.
    int (*makeCanvas)(HostWindow* window);
    int (*uploadCanvas)(HostWindow* window, const void* pixels, int32_t pitchBytes, const HostRect& rect);
    int (*showCanvas)(HostWindow* window);
    int (*readBack)(HostWindow* window, void* pixels, int32_t width, int32_t height);
};

// One kind of host: starting and stopping it, its monitors and its windows. The
// display entries get a valid monitor index (and mode number) from the wrappers.
struct HostVideoDriver {
    const char* name;
    // Nothing is shown to anyone: no canvas, no real focus, no pointer.
    bool headless;
    int (*start)();  // 0, or -1 with videoLastError set
    void (*stop)();
    void (*showPointer)(bool shown);

    int (*displayCount)();
    int (*displayBounds)(int index, HostRect& bounds);
    int (*displayWorkArea)(int index, HostRect& area);
    const char* (*displayName)(int index);
    int (*displayDesktopMode)(int index, HostDisplayMode& mode);
    int (*displayModeCount)(int index);
    int (*displayMode)(int index, int modeNumber, HostDisplayMode& mode);

    const HostWindowDriver* windows;
};

extern const HostVideoDriver sdlVideoDriver;
extern const HostVideoDriver headlessVideoDriver;
extern const HostWindowDriver sdlWindowDriver;
extern const HostWindowDriver headlessWindowDriver;

// Starts video with the given driver (tests; videoStart passes one of the two above).
// The driver must outlive the run. 0, or -1 (videoLastError).
int videoStartDriver(const HostVideoDriver* driver);
// The running driver; null while video is stopped.
const HostVideoDriver* videoDriver();
// Notes the host's text for a failure (drivers).
void videoSetLastError(const char* text);
// SDL's settings for our windows, set before SDL video or its event queue starts.
void sdlSetVideoHints();
