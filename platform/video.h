// The display side of the host: starting the video system, the monitors with their
// bounds, work areas and display modes. A headless run starts no video system: it
// sees one virtual monitor (1920 x 1080, 32 bits, a fixed list of modes), so sizes,
// modes and frames are the same on every machine. Tests may replace that monitor.
// Each kind of host is a driver behind these functions (platform/video_driver.h).
#pragma once
#include <cstdint>
#include <span>

struct HostRect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

struct HostDisplayMode {
    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0;  // 32 for 8-bit channels, whatever the host's packing
    int32_t refreshRate = 0;   // 0 when unknown
};

// Whether the host has a display to open windows on (an X11 or Wayland session).
// Without one a run is headless.
bool videoHostHasDisplay();

// Starts the video system: SDL video with a display, or the virtual monitor when
// headless. Installs the window layer's event dispatcher. 0, or -1 (videoLastError).
int videoStart(bool headless);
// Stops it (windows must be destroyed first).
void videoStop();
// Whether windows made from now on ask the desktop to switch its compositor off while
// they are shown (the engine configuration's choice; off by default).
void videoRequestCompositorBypass(bool bypass);
bool videoRunning();
bool videoIsHeadless();
// The host's text for the last failure (UTF-8), or "".
const char* videoLastError();

int videoDisplayCount();
// Bounds of the monitor in desktop coordinates. -1 for an unknown index.
int videoDisplayBounds(int index, HostRect& bounds);
// The monitor's work area (without panels and task bars). -1 when it cannot be read.
int videoDisplayWorkArea(int index, HostRect& area);
// The monitor's name (its device name), UTF-8; "" when unknown.
const char* videoDisplayName(int index);
// The desktop's own mode on that monitor.
int videoDisplayDesktopMode(int index, HostDisplayMode& mode);
// The monitor's modes, numbered from 0; -1 past the last.
int videoDisplayModeCount(int index);
int videoDisplayMode(int index, int modeNumber, HostDisplayMode& mode);
// The monitor holding the point, or the nearest one.
int videoDisplayAt(int32_t x, int32_t y);

// The virtual monitor of headless runs: bounds, work area and modes (the first mode
// is the desktop mode). For tests; the default is restored by videoResetVirtualDisplay.
void videoSetVirtualDisplay(const HostRect& bounds, const HostRect& workArea, std::span<const HostDisplayMode> modes);
void videoResetVirtualDisplay();
