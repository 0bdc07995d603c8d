// The video layer's public face: thin wrappers over the running driver
// (platform/video_driver.h). While video is stopped the display queries answer from
// the headless driver's virtual monitor, so sizes read before start-up are defined.
#include "platform/video.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/main_thread_calls.h"
#include "platform/video_driver.h"
#include "platform/window_events.h"

namespace {

// The driver that started video, or null; it is set only after the driver's start succeeded and
// cleared by videoStop.
const HostVideoDriver* running = nullptr;
// Kept here so the pointer videoLastError returns stays valid until the next videoSetLastError.
std::string lastError;

const HostVideoDriver& displays() { return running ? *running : headlessVideoDriver; }

// The index is checked against the count of the same driver that displays() then calls, so a
// driver entry never sees an index outside 0 to count - 1.
bool validIndex(int index) { return index >= 0 && index < videoDisplayCount(); }

}  // namespace

bool videoHostHasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

int videoStartDriver(const HostVideoDriver* driver)
{
    // A second start while running succeeds without doing anything, even with another driver; the
    // first driver stays.
    if (running)
        return 0;
    if (!driver || driver->start() != 0)
        return -1;
    running = driver;
    hostWindowEventsInstall();
    // The thread that starts video owns the windows from now on.
    mainThreadMark();
    return 0;
}

int videoStart(bool headless) { return videoStartDriver(headless ? &headlessVideoDriver : &sdlVideoDriver); }

void videoStop()
{
    if (running)
        running->stop();
    // Cleared after stop, so later queries fall back to the virtual monitor.
    running = nullptr;
}

const HostVideoDriver* videoDriver() { return running; }
bool videoRunning() { return running != nullptr; }
bool videoIsHeadless() { return running && running->headless; }
const char* videoLastError() { return lastError.c_str(); }
void videoSetLastError(const char* text) { lastError = text ? text : ""; }

int videoDisplayCount() { return displays().displayCount(); }

int videoDisplayBounds(int index, HostRect& bounds)
{
    return validIndex(index) ? displays().displayBounds(index, bounds) : -1;
}

int videoDisplayWorkArea(int index, HostRect& area)
{
    return validIndex(index) ? displays().displayWorkArea(index, area) : -1;
}

const char* videoDisplayName(int index)
{
    if (!validIndex(index))
        return "";
    const char* name = displays().displayName(index);
    // A null name from the driver becomes "", so callers never receive null.
    return name ? name : "";
}

int videoDisplayDesktopMode(int index, HostDisplayMode& mode)
{
    return validIndex(index) ? displays().displayDesktopMode(index, mode) : -1;
}

int videoDisplayModeCount(int index) { return validIndex(index) ? displays().displayModeCount(index) : 0; }

int videoDisplayMode(int index, int modeNumber, HostDisplayMode& mode)
{
    // The mode count is 0 for a bad monitor index, so this one test also refuses an unknown
    // monitor.
    if (modeNumber < 0 || modeNumber >= videoDisplayModeCount(index))
        return -1;
    return displays().displayMode(index, modeNumber, mode);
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
        // The gap from the point to the monitor's nearest pixel, 0 inside it, in 64 bits so far
        // points cannot overflow. Example: a monitor at x 0 to 1919 and x = 2000 gives dx = 2000 -
        // 1919 = 81.
        int64_t dx = x < b.x ? int64_t(b.x) - x : x >= b.x + b.w ? int64_t(x) - (b.x + b.w - 1) : 0;
        int64_t dy = y < b.y ? int64_t(b.y) - y : y >= b.y + b.h ? int64_t(y) - (b.y + b.h - 1) : 0;
        int64_t distance = dx * dx + dy * dy;
        // The strict comparison lets the lowest index win a tie; with no readable monitor, 0 is
        // returned.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
