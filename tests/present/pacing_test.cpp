// Frame pacing on the virtual clock: the fixed-point intervals, late frames, skipping,
// the per-second counts and the frame-rate command.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_state.h"
#include "platform/clock.h"
#include "present/frame_pacing.h"
#include "present/window_commands.h"

namespace {

class Pacing : public ::testing::Test {
protected:
    void SetUp() override
    {
        clockUseVirtual(true);
        resetFramePacing(0);
    }
    void TearDown() override { clockUseVirtual(false); }

    // The clock steps of n paced frames when every frame takes no time at all.
    static std::vector<uint32_t> steps(int n)
    {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; ++i) {
            uint32_t before = clockMillis();
            EXPECT_EQ(paceFrameNow(), 0);
            out.push_back(clockMillis() - before);
        }
        return out;
    }
};

TEST_F(Pacing, SixtyPerSecondCarriesTheFraction)
{
    std::vector<uint32_t> s = steps(60);
    const std::vector<uint32_t> first = {16, 17, 16, 17, 17, 16, 17, 17, 16};
    EXPECT_EQ(std::vector<uint32_t>(s.begin(), s.begin() + 9), first);
    uint32_t total = 0;
    for (uint32_t v : s)
        total += v;
    EXPECT_EQ(total, 999u);
    EXPECT_EQ(framePacing.frameTime, 999u);
}

TEST_F(Pacing, ThirtyPerSecond)
{
    setFrameRate(true, 30, false, 0);
    resetFramePacing(0);
    framePacing.frameRate = 30;
    EXPECT_EQ(steps(6), (std::vector<uint32_t>{33, 33, 33, 34, 33, 33}));
}

TEST_F(Pacing, LateFramesSkipOnlyWhenThreeIntervalsLateAndSkipIsOn)
{
    struct Case {
        const char* what;
        uint32_t elapsed;  // since the frame's due time
        uint8_t skip;
        int result;
        bool restartsAtNow;
    };
    // The first interval at 60 per second is 16 ms.
    const Case cases[] = {
        {"on time", 16, 1, 0, false},
        {"two intervals late", 16 + 32, 1, 0, false},
        {"just under three intervals late", 16 + 47, 1, 0, false},
        {"three intervals late", 16 + 48, 1, 1, false},
        {"three intervals late, skip off", 16 + 48, 0, 0, false},
        {"250 ms late: the schedule restarts now, no skip", 16 + 250, 1, 0, true},
    };
    for (const Case& c : cases) {
        resetFramePacing(1000);
        framePacing.frameSkip = c.skip;
        uint32_t now = 1000 + c.elapsed;
        EXPECT_EQ(paceFrameAt(now), c.result) << c.what;
        uint32_t late = c.elapsed - 16;
        EXPECT_EQ(framePacing.scheduleBase, c.restartsAtNow ? now : now + late) << c.what;
        EXPECT_EQ(framePacing.frameTime, framePacing.scheduleBase) << c.what;
    }
}

TEST_F(Pacing, CountsMoveToThePreviousSecond)
{
    for (int i = 0; i < 120; ++i) {
        paceFrameNow();
        countPresentedFrame();
    }
    // The second frame of the second second started a new count.
    EXPECT_EQ(framePacing.previousPaced, 60u);
    EXPECT_EQ(framePacing.previousPresented, 60u);
}

TEST_F(Pacing, FrameRateCommand)
{
    WindowCommandArgs args;
    args.set(1, 0).set(2, 0);
    EXPECT_EQ(frameRateCommand(args), 0);
    EXPECT_EQ(framePacing.frameRate, 1);  // a rate of 0 would divide by zero
    EXPECT_EQ(framePacing.frameSkip, 0);
    EXPECT_EQ(steps(1), std::vector<uint32_t>{1000});
    args = WindowCommandArgs{};
    args.set(1, 120);
    frameRateCommand(args);
    EXPECT_EQ(framePacing.frameRate, 120);
    EXPECT_EQ(framePacing.frameSkip, 0);  // not given: unchanged
    EXPECT_EQ(framePacing.pacedCount, 0u);
}

}  // namespace
