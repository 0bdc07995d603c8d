// Flashing a window's task-bar entry a number of times. The host flashes a window
// either once, briefly, or until it is focused; a count of flashes, each a timeout
// after the one before, is kept here and played out by the main thread's pump.
#pragma once
#include <cstdint>

#include "present/window_record.h"

// The pause between flashes when the window command gives none: the usual blink rate
// of the text cursor.
constexpr uint32_t defaultFlashIntervalMillis = 530;

struct WindowFlash {
    int64_t remaining = 0;         // flashes still to come
    uint32_t intervalMillis = 0;
    uint32_t nextAt = 0;           // clockMillis() of the next one
};
extern WindowFlash windowFlashes[windowCount];

// Main thread: a count of 0 or below flashes window w until it is focused; a positive
// count flashes it now and count - 1 more times, timeoutMillis apart (0 or below: the
// default interval). Replaces a flash still going on. 0, or -1 when the host cannot.
int startWindowFlash(const WindowRecord& w, int64_t count, int64_t timeoutMillis);
// Main thread, every pump: the flashes that are due (a window gone ends its own).
void serviceWindowFlashes(uint32_t now);
void resetWindowFlashes();
