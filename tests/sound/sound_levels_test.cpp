// The level arithmetic: volume, pan and pitch laws, fades; and the sound queue's
// behaviour when it fills.
#include <gtest/gtest.h>

#include "engine/report.h"
#include "platform/clock.h"
#include "sound/sound_levels.h"
#include "sound/sound_queue.h"
#include "sound/sound_thread.h"

namespace {
TEST(SoundLevels, VolumeLaw)
{
    struct Row {
        double effective;
        int32_t centibels;
    };
    const Row rows[] = {
        {256, 0}, {300, 0}, {128, -1204}, {64, -2408}, {1, -9632}, {0.5, -10000}, {0, -10000}, {-5, -10000},
    };
    for (const Row& r : rows)
        EXPECT_EQ(volumeCentibels(r.effective), r.centibels) << r.effective;
}

TEST(SoundLevels, PanLaw)
{
    struct Row {
        int32_t pan;
        int32_t centibels;
    };
    const Row rows[] = {
        {256, 0}, {128, -1204}, {0, -10000}, {384, 1204}, {512, 10000}, {1, -9632}, {-1, 0}, {513, 0}, {-100000, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(panCentibels(r.pan), r.centibels) << r.pan;
}

TEST(SoundLevels, PitchLaw)
{
    struct Row {
        uint32_t rate;
        int32_t pitch;
        uint32_t hertz;
    };
    const Row rows[] = {
        {44100, 256, 44100}, {44100, 0, 22050}, {44100, 512, 66150}, {44100, -1, 44100}, {44100, 513, 44100},
        {22050, 384, 22050 + 128 * 11025 / 256}, {48000, 128, 36000}, {1, 0, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(pitchFrequency(r.rate, r.pitch), r.hertz) << r.rate << " " << r.pitch;
}

TEST(SoundLevels, Fades)
{
    EXPECT_EQ(fadeSlopeOf(256, 1000), 262);
    EXPECT_EQ(fadeSlopeOf(-128, 500), -262);
    struct Row {
        int32_t from, to, ms;
        uint32_t elapsed;
        int32_t volume;
        bool done;
    };
    const Row rows[] = {
        {0, 256, 1000, 0, 0, false},
        {0, 256, 1000, 500, 127, false},    // 500 x 262 / 1024, truncated
        {0, 256, 1000, 999, 255, false},
        {0, 256, 1000, 1000, 255, false},   // 1000 x 262 / 1024 = 255: the slope's rounding
        {0, 256, 1000, 5000, 256, true},
        {256, 0, 1000, 500, 129, false},    // 256 - 131000 / 1024, truncated toward zero
        {256, 0, 1000, 2000, 0, true},
        {0, 256, 0, 0, 256, true},          // no duration: done at once
        {200, 0, -50, 0, 0, true},          // a negative duration too
        {100, 101, 5000, 4000, 100, false}, // a slope of 0 waits for the duration
        {100, 101, 5000, 5000, 101, true},
    };
    for (const Row& r : rows) {
        bool done = false;
        int32_t slope = fadeSlopeOf(r.to - r.from, r.ms);
        int32_t v = fadeVolumeAt(r.from, r.to, slope, r.ms, r.elapsed, done);
        EXPECT_EQ(v, r.volume) << r.from << "->" << r.to << " at " << r.elapsed;
        EXPECT_EQ(done, r.done) << r.from << "->" << r.to << " at " << r.elapsed;
    }
}

// A full queue reports 110200 once, waits for the sound thread to free an entry and
// loses nothing; it never reads as empty.
TEST(SoundQueue, FullQueueWaitsAndLosesNothing)
{
    clockUseVirtual(true);
    resetReports();
    ASSERT_EQ(startSoundMachinery(), 0);
    for (int i = 0; i < soundQueueSize - 1; ++i)
        ASSERT_EQ(queueOperation(nullptr, opNothing, i), i);
    EXPECT_EQ(reportCount(), 0);
    EXPECT_TRUE(soundQueuePending());
    int64_t last = queueOperation(nullptr, opNothing, 0);
    EXPECT_EQ(last, soundQueueSize - 1);
    EXPECT_EQ(reportCount(), 1);
    EXPECT_EQ(firstReportNumber(), 110200);
    EXPECT_EQ(soundQueue.completed, uint64_t(soundQueueSize - 1));
    EXPECT_EQ(waitForOperation(last), 0);
    EXPECT_FALSE(soundQueuePending());
    stopSoundMachinery();
    resetReports();
    clockUseVirtual(false);
}
}  // namespace
