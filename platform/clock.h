// Time for the engine: monotonic milliseconds (the engine's tick source), sleeping,
// and a virtual clock for repeatable runs. Under the virtual clock time moves only
// when the frame loop advances it, so every reader sees the same values on any machine.
#pragma once
#include <cstdint>

// Milliseconds since the process started (wraps after 49 days, like the tick counter
// scripts know). Under the virtual clock: the virtual time.
uint32_t clockMillis();

// Microseconds since the process started, or the virtual time.
uint64_t clockMicros();

// Sleeps the calling thread. The virtual clock is not moved by sleeping.
void clockSleepMillis(uint32_t ms);

// Selects the virtual clock (starting at 0) or the real one.
void clockUseVirtual(bool on);
bool clockIsVirtual();

// Moves the virtual clock forward; ignored under the real clock.
void clockAdvanceMicros(uint64_t us);
