// Frame pacing and the frame counters.
#include "present/frame_pacing.h"

#include "engine/engine_state.h"
#include "platform/clock.h"
#include "present/window_thread.h"

FramePacing framePacing;
std::atomic<uint8_t> pacingWaitFlag{0};
std::atomic<uint8_t> insideWindowProcedure{0};

namespace {
constexpr uint32_t lateLimit = 250;  // a frame this late restarts the schedule

// Waits ms milliseconds: sleeps under the real clock, moves the virtual clock.
void waitMillis(uint32_t ms)
{
    if (clockIsVirtual())
        clockAdvanceMicros(uint64_t(ms) * 1000u);
    else
        clockSleepMillis(ms);
}
}  // namespace

void resetFramePacing(uint32_t now)
{
    framePacing = FramePacing{};
    framePacing.scheduleBase = now;
    framePacing.frameTime = now;
    framePacing.secondStart = now;
}

int paceFrameAt(uint32_t now)
{
    FramePacing& p = framePacing;
    uint32_t rate = p.frameRate > 0 ? uint32_t(p.frameRate) : 1u;
    uint32_t interval = 65536000u / rate + (p.accumulator & 0xFFFFu);
    p.accumulator = interval;
    uint32_t ms = interval >> 16;

    p.frameTime = now;
    uint32_t elapsed = now - p.scheduleBase;
    p.lastElapsed = elapsed;
    int result = 0;
    pacingWaitFlag.store(1);
    if (elapsed < ms) {
        waitMillis(ms - elapsed);
        p.scheduleBase += ms;
        p.frameTime = clockMillis();
    } else {
        uint32_t late = elapsed - ms;
        if (late >= lateLimit)
            late = 0;
        result = late >= 3 * ms && p.frameSkip ? 1 : 0;
        p.frameTime = now + late;
        p.scheduleBase = p.frameTime;
    }
    // In script-thread mode the main thread may be holding this thread here.
    leavePacingWait();

    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (p.frameTime / 1000u != p.secondStart / 1000u) {
        p.previousPaced = p.pacedCount;
        p.previousPresented = p.presentedCount;
        p.presentedCount = 0;
        p.secondStart = p.frameTime;
        p.pacedCount = 1;
    } else {
        ++p.pacedCount;
    }
    return result;
}

int paceFrameNow() { return paceFrameAt(clockMillis()); }

void countPresentedFrame()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    ++framePacing.presentedCount;
}

void setFrameRate(bool hasRate, int64_t rate, bool hasSkip, int64_t skip)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    FramePacing& p = framePacing;
    if (hasRate) {
        // A rate of 0 or less would divide by zero in the interval.
        p.frameRate = rate < 1 ? 1 : rate > INT32_MAX ? INT32_MAX : int32_t(rate);
        p.previousPaced = p.pacedCount;
        p.previousPresented = p.presentedCount;
        p.pacedCount = 0;
        p.presentedCount = 0;
        p.secondStart = clockMillis();
    }
    if (hasSkip)
        p.frameSkip = skip != 0 ? 1 : 0;
}
