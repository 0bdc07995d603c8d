// The headless video driver: no video system, one virtual monitor. SDL's event
// queue still runs, because headless windows post their events through it and the
// pump handles them as it handles a real window's.
#include <SDL.h>

#include <iterator>
#include <vector>

#include "platform/video_driver.h"

namespace {

// The virtual monitor: a common desktop with the usual modes, all 32-bit.
constexpr HostDisplayMode defaultVirtualModes[] = {
    {1920, 1080, 32, 60}, {1600, 900, 32, 60}, {1280, 1024, 32, 60}, {1280, 720, 32, 60},
    {1024, 768, 32, 60},  {800, 600, 32, 60},  {640, 480, 32, 60},
};

struct VirtualDisplay {
    HostRect bounds{0, 0, 1920, 1080};
    HostRect workArea{0, 0, 1920, 1080};
    std::vector<HostDisplayMode> modes{std::begin(defaultVirtualModes), std::end(defaultVirtualModes)};
};
VirtualDisplay virtualDisplay;

int start()
{
    sdlSetVideoHints();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        videoSetLastError(SDL_GetError());
        return -1;
    }
    return 0;
}

void stop() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

void showPointer(bool) {}

int displayCount() { return 1; }

int displayBounds(int, HostRect& bounds)
{
    bounds = virtualDisplay.bounds;
    return 0;
}

int displayWorkArea(int, HostRect& area)
{
    area = virtualDisplay.workArea;
    return 0;
}

const char* displayName(int) { return "DISPLAY"; }

int displayDesktopMode(int, HostDisplayMode& mode)
{
    if (virtualDisplay.modes.empty())
        return -1;
    mode = virtualDisplay.modes.front();
    return 0;
}

int displayModeCount(int) { return int(virtualDisplay.modes.size()); }

int displayMode(int, int modeNumber, HostDisplayMode& mode)
{
    mode = virtualDisplay.modes[size_t(modeNumber)];
    return 0;
}

}  // namespace

const HostVideoDriver headlessVideoDriver = {
    .name = "headless",
    .headless = true,
    .start = start,
    .stop = stop,
    .showPointer = showPointer,
    .displayCount = displayCount,
    .displayBounds = displayBounds,
    .displayWorkArea = displayWorkArea,
    .displayName = displayName,
    .displayDesktopMode = displayDesktopMode,
    .displayModeCount = displayModeCount,
    .displayMode = displayMode,
    .windows = &headlessWindowDriver,
};

void videoSetVirtualDisplay(const HostRect& bounds, const HostRect& workArea, std::span<const HostDisplayMode> modes)
{
    virtualDisplay.bounds = bounds;
    virtualDisplay.workArea = workArea;
    virtualDisplay.modes.assign(modes.begin(), modes.end());
}

void videoResetVirtualDisplay() { virtualDisplay = VirtualDisplay{}; }
