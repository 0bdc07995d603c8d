/*
 * Plays out a number of flashes of a window's task-bar entry, one slot per window number.
 * startWindowFlash empties the slot of the window's number and then either asks the host to flash
 * until the window is focused (count 0 or below) or flashes once now and stores the remaining
 * count, interval and due tick. serviceWindowFlashes, given the current millisecond tick, flashes
 * each slot that is due and schedules the next one. resetWindowFlashes empties every slot.
 */
#include "present/window_flash.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/window.h"

WindowFlash windowFlashes[windowCount];

int startWindowFlash(const WindowRecord& w, int64_t count, int64_t timeoutMillis)
{
    if (w.number < 0 || w.number >= windowCount)
        return -1;
    WindowFlash& f = windowFlashes[w.number];
    f = WindowFlash{};
    if (count <= 0)
        return hostWindowFlash(w.window, true);
    f.remaining = count - 1;
    // A timeout above INT32_MAX is cut to it, so the interval stays below half the tick range and
    // the signed-distance test in serviceWindowFlashes stays valid.
    f.intervalMillis = timeoutMillis > 0 ? uint32_t(std::min<int64_t>(timeoutMillis, INT32_MAX))
                                         : defaultFlashIntervalMillis;
    f.nextAt = clockMillis() + f.intervalMillis;
    return hostWindowFlash(w.window, false);
}

void serviceWindowFlashes(uint32_t now)
{
    for (int i = 0; i < windowCount; ++i) {
        WindowFlash& f = windowFlashes[i];
        if (f.remaining <= 0)
            continue;
        // A slot whose window has closed is emptied, so a later window with the same number does
        // not take over its flashes.
        if (windowExists[i] != 1 || !windowRecords[i].window) {
            f = WindowFlash{};
            continue;
        }
        // The tick counter wraps: compare by the signed distance.
        if (int32_t(now - f.nextAt) < 0)
            continue;
        --f.remaining;
        f.nextAt = now + f.intervalMillis;
        hostWindowFlash(windowRecords[i].window, false);
    }
}

void resetWindowFlashes()
{
    for (WindowFlash& f : windowFlashes)
        f = WindowFlash{};
}
