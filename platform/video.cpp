// SDL video and the virtual monitor of headless runs.
#include "platform/video.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/main_thread_calls.h"
#include "platform/window_events.h"

namespace {

enum class VideoState { stopped, sdl, headless };
VideoState state = VideoState::stopped;
std::string lastError;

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

bool headless() { return state == VideoState::headless; }

int32_t bitsOf(uint32_t format)
{
    // 24-bit packings still carry 8-bit channels in 32-bit pixels; the engine counts 32.
    int32_t bits = int32_t(SDL_BITSPERPIXEL(format));
    return bits == 24 ? 32 : bits;
}

HostDisplayMode modeOf(const SDL_DisplayMode& m) { return {m.w, m.h, bitsOf(m.format), m.refresh_rate}; }

bool validIndex(int index) { return index >= 0 && index < videoDisplayCount(); }

}  // namespace

int videoStart(bool headlessRun)
{
    if (state != VideoState::stopped)
        return 0;
    // Windows keep their state when the focus moves elsewhere (full screen included),
    // the close box only asks (the engine decides), and pictures are copied 1:1.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (headlessRun) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            lastError = SDL_GetError();
            return -1;
        }
        state = VideoState::headless;
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            lastError = SDL_GetError();
            return -1;
        }
        SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
        SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
        SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
        state = VideoState::sdl;
    }
    hostWindowEventsInstall();
    // The thread that starts video owns the windows from now on.
    mainThreadMark();
    return 0;
}

void videoStop()
{
    if (state == VideoState::sdl)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    else if (state == VideoState::headless)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    state = VideoState::stopped;
}

bool videoRunning() { return state != VideoState::stopped; }
bool videoIsHeadless() { return headless(); }
const char* videoLastError() { return lastError.c_str(); }

int videoDisplayCount()
{
    if (state == VideoState::sdl)
        return std::max(0, SDL_GetNumVideoDisplays());
    return 1;
}

int videoDisplayBounds(int index, HostRect& bounds)
{
    if (!validIndex(index))
        return -1;
    if (state != VideoState::sdl) {
        bounds = virtualDisplay.bounds;
        return 0;
    }
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) != 0)
        return -1;
    bounds = {r.x, r.y, r.w, r.h};
    return 0;
}

int videoDisplayWorkArea(int index, HostRect& area)
{
    if (!validIndex(index))
        return -1;
    if (state != VideoState::sdl) {
        area = virtualDisplay.workArea;
        return 0;
    }
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(index, &r) != 0)
        return -1;
    area = {r.x, r.y, r.w, r.h};
    return 0;
}

const char* videoDisplayName(int index)
{
    if (!validIndex(index))
        return "";
    if (state != VideoState::sdl)
        return "DISPLAY";
    const char* name = SDL_GetDisplayName(index);
    return name ? name : "";
}

int videoDisplayDesktopMode(int index, HostDisplayMode& mode)
{
    if (!validIndex(index))
        return -1;
    if (state != VideoState::sdl) {
        if (virtualDisplay.modes.empty())
            return -1;
        mode = virtualDisplay.modes.front();
        return 0;
    }
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(index, &m) != 0)
        return -1;
    mode = modeOf(m);
    return 0;
}

int videoDisplayModeCount(int index)
{
    if (!validIndex(index))
        return 0;
    if (state != VideoState::sdl)
        return int(virtualDisplay.modes.size());
    return std::max(0, SDL_GetNumDisplayModes(index));
}

int videoDisplayMode(int index, int modeNumber, HostDisplayMode& mode)
{
    if (modeNumber < 0 || modeNumber >= videoDisplayModeCount(index))
        return -1;
    if (state != VideoState::sdl) {
        mode = virtualDisplay.modes[size_t(modeNumber)];
        return 0;
    }
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(index, modeNumber, &m) != 0)
        return -1;
    mode = modeOf(m);
    return 0;
}

int videoDisplayAt(int32_t x, int32_t y)
{
    int count = videoDisplayCount();
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < count; ++i) {
        HostRect b;
        if (videoDisplayBounds(i, b) != 0)
            continue;
        int64_t dx = x < b.x ? int64_t(b.x) - x : x >= b.x + b.w ? int64_t(x) - (b.x + b.w - 1) : 0;
        int64_t dy = y < b.y ? int64_t(b.y) - y : y >= b.y + b.h ? int64_t(y) - (b.y + b.h - 1) : 0;
        int64_t distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void videoSetVirtualDisplay(const HostRect& bounds, const HostRect& workArea, std::span<const HostDisplayMode> modes)
{
    virtualDisplay.bounds = bounds;
    virtualDisplay.workArea = workArea;
    virtualDisplay.modes.assign(modes.begin(), modes.end());
}

void videoResetVirtualDisplay() { virtualDisplay = VirtualDisplay{}; }
