// Frame pacing under the real clock: 600 frames at 60 per second of a still scene (a
// headless main window whose picture does not change). Reports the median frame
// period (it should be within 1 ms of 16.67 ms) and the processor time the process
// used, as a share of one core (it should stay well below 20 %). Reported, not
// asserted: the numbers depend on the machine's load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "engine/engine_state.h"
#include "engine/options.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window_events.h"
#include "present/frame_pacing.h"
#include "present/main_window.h"
#include "present/presenter.h"
#include "present/window_record.h"

namespace {

double processSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_PacingStillScene(benchmark::State& state)
{
    constexpr int frames = 600;
    clockUseVirtual(false);
    engineOptions = EngineOptions{};
    engineOptions.headless = true;
    messageBoxSetHeadless(true);
    makeWindowRecords();
    screenWidth = clientWidth = 800;
    screenHeight = clientHeight = 600;
    if (openMainWindow() != 0) {
        state.SkipWithError("the main window cannot be made");
        return;
    }
    PixelBuffer picture{};
    pixelBufferAllocate(picture, 800, 600);
    ShownPicture set;
    set.width = 800;
    set.height = 600;
    set.pixels = &picture;
    windowRecords[0].shownLayerSet = &set;
    pictureMarkWhole(set);
    showMainWindowAtFirstFrame();

    std::vector<double> periods;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        periods.clear();
        resetFramePacing(clockMillis());
        double cpuStart = processSeconds();
        uint64_t wallStart = clockMicros(), last = wallStart;
        for (int i = 0; i < frames; ++i) {
            hostDispatchWindowEvents();
            composeAllWindows();
            paceFrameNow();
            presentAllWindows();
            finishPresentedFrame();
            uint64_t now = clockMicros();
            if (i > 0)
                periods.push_back(double(now - last) / 1000.0);
            last = now;
        }
        cpu = processSeconds() - cpuStart;
        wall = double(clockMicros() - wallStart) / 1e6;
    }
    std::sort(periods.begin(), periods.end());
    double mean = 0;
    for (double p : periods)
        mean += p;
    state.counters["median_period_ms"] = periods[periods.size() / 2];
    state.counters["mean_period_ms"] = mean / double(periods.size());
    state.counters["cpu_percent_of_one_core"] = wall > 0 ? 100.0 * cpu / wall : 0;
    shutdownWindows();
    pixelBufferFree(picture);
}

}  // namespace

BENCHMARK(BM_PacingStillScene)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
