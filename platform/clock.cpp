// Monotonic clock from clock_gettime, and the virtual clock (an atomic counter).
#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<bool> virtualClock{false};
std::atomic<uint64_t> virtualMicros{0};

uint64_t monotonicMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// The real clock counts from the first reading so that millisecond values start small.
const uint64_t realStart = monotonicMicros();
}  // namespace

uint64_t clockMicros()
{
    if (virtualClock.load(std::memory_order_relaxed))
        return virtualMicros.load(std::memory_order_relaxed);
    return monotonicMicros() - realStart;
}

uint32_t clockMillis() { return uint32_t(clockMicros() / 1000u); }

void clockSleepMillis(uint32_t ms)
{
    timespec ts{time_t(ms / 1000u), long(ms % 1000u) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void clockUseVirtual(bool on)
{
    virtualMicros.store(0);
    virtualClock.store(on);
}

bool clockIsVirtual() { return virtualClock.load(std::memory_order_relaxed); }

void clockAdvanceMicros(uint64_t us)
{
    if (virtualClock.load(std::memory_order_relaxed))
        virtualMicros.fetch_add(us, std::memory_order_relaxed);
}
