// The SDL video driver: SDL's video subsystem, its monitors and their modes.
#include <SDL.h>

#include <algorithm>

#include "platform/video_driver.h"

namespace {

int32_t bitsOf(uint32_t format)
{
    // 24-bit packings still carry 8-bit channels in 32-bit pixels; the engine counts 32.
    int32_t bits = int32_t(SDL_BITSPERPIXEL(format));
    return bits == 24 ? 32 : bits;
}

HostDisplayMode modeOf(const SDL_DisplayMode& m) { return {m.w, m.h, bitsOf(m.format), m.refresh_rate}; }

HostRect rectOf(const SDL_Rect& r) { return {r.x, r.y, r.w, r.h}; }

int start()
{
    sdlSetVideoHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        videoSetLastError(SDL_GetError());
        return -1;
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    return 0;
}

void stop() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

void showPointer(bool shown)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

int displayCount() { return std::max(0, SDL_GetNumVideoDisplays()); }

int displayBounds(int index, HostRect& bounds)
{
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) != 0)
        return -1;
    bounds = rectOf(r);
    return 0;
}

int displayWorkArea(int index, HostRect& area)
{
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(index, &r) != 0)
        return -1;
    area = rectOf(r);
    return 0;
}

const char* displayName(int index) { return SDL_GetDisplayName(index); }

int displayDesktopMode(int index, HostDisplayMode& mode)
{
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(index, &m) != 0)
        return -1;
    mode = modeOf(m);
    return 0;
}

int displayModeCount(int index) { return std::max(0, SDL_GetNumDisplayModes(index)); }

int displayMode(int index, int modeNumber, HostDisplayMode& mode)
{
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(index, modeNumber, &m) != 0)
        return -1;
    mode = modeOf(m);
    return 0;
}

}  // namespace

void sdlSetVideoHints()
{
    // Windows keep their state when the focus moves elsewhere (full screen included),
    // the close box only asks (the engine decides), and pictures are copied 1:1.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

void videoRequestCompositorBypass(bool bypass)
{
    // Only the request is passed on; without it SDL keeps its own default.
    if (bypass)
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "1");
}

const HostVideoDriver sdlVideoDriver = {
    .name = "sdl",
    .headless = false,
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
    .windows = &sdlWindowDriver,
};
