// The sound thread's operations on a channel in each state, run directly on a small
// tree (no thread, no output): the state each leaves, the fields each sets, and which
// wait for the next pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/object_tree.h"
#include "sound/mixer.h"
#include "sound/sound_channel.h"
#include "sound/sound_levels.h"
#include "sound/sound_pass.h"
#include "sound/sound_queue.h"
#include "sound_synth.h"

namespace {
struct SoundOperationsTest : ::testing::Test {
    ObjectNode* root = nullptr;
    ObjectNode* group = nullptr;
    ObjectNode* node = nullptr;
    uint32_t now = 1000;
    // What opLoad loads: one second of 8 kHz 16-bit mono unless a test changes it.
    std::vector<int32_t> loadSamples = std::vector<int32_t>(8000, 1000);
    uint32_t loadRate = 8000;

    void SetUp() override
    {
        resetSoundPass();
        mixerReset();
        root = createRootNode("");
        root->record = newSoundChannel();
        group = createNode(root, "g", objectGroup, 0);
        group->record = newSoundChannel();
        node = createNode(root, "g/a", objectLeaf, 0);
        node->record = newSoundChannel();
        soundRoot = root;
    }
    void TearDown() override
    {
        std::function<void(ObjectNode*)> release = [&](ObjectNode* n) {
            for (ObjectNode* c = n->firstChild; c; c = c->next)
                release(c);
            freeSoundChannel(channelOf(n));
            n->record = nullptr;
        };
        release(root);
        deleteGroup(root);
        soundRoot = nullptr;
        mixerReset();
    }
    SoundChannel& channel() { return *channelOf(node); }
    int run(uint8_t op, int64_t value = 0, ObjectNode* on = nullptr)
    {
        SoundQueueEntry e{};
        e.node = on ? on : node;
        e.op = op;
        e.value = value;
        if (op == opLoad) {
            std::vector<uint8_t> wave = pcmWave(1, 16, loadRate, loadSamples);
            e.bytes = static_cast<uint8_t*>(std::malloc(wave.size()));
            std::memcpy(e.bytes, wave.data(), wave.size());
            e.byteCount = int64_t(wave.size());
            std::snprintf(e.text, sizeof e.text, "a.wav");
            channel().format = soundFormatWave;
        }
        int r = executeSoundOperation(e, now);
        std::free(e.bytes);
        return r;
    }
    // Brings the channel into a state: 0 nothing loaded, 1 loaded, 2 fading in,
    // 3 playing, 4 fading out.
    void enter(int state)
    {
        if (state == 0)
            return;
        ASSERT_EQ(run(opLoad), 1);
        if (state == 1)
            return;
        ASSERT_EQ(run(opPlay, state == 2 ? 1000 : 0), 1);
        ASSERT_EQ(runSoundPass(now), 0);
        if (state == 4) {
            ASSERT_EQ(run(opStop, 1000), 1);
        }
        ASSERT_EQ(channel().state, state);
    }
};

TEST_F(SoundOperationsTest, EveryOperationInEveryState)
{
    struct Row {
        uint8_t op;
        int64_t value;
        int results[5];  // per starting state: 1 done, 0 retried on the next pass
        int states[5];   // state afterwards
        std::function<void(const SoundChannel&, int)> check;
    };
    const Row rows[] = {
        {opLoad, 0, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, nullptr},
        {opPlay, 0, {1, 1, 1, 1, 0}, {0, 2, 2, 2, 0}, nullptr},
        {opPause, 1, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) {
             EXPECT_EQ(c.paused, 1);
             EXPECT_EQ(c.suspended, s >= 2 ? 1 : 0);
             EXPECT_EQ(c.voice, -1);
         }},
        {opStop, 0, {1, 1, 1, 1, 1}, {0, 1, 4, 4, 4},
         [](const SoundChannel& c, int s) {
             if (s >= 2) {
                 EXPECT_EQ(c.fadeTo, 0);
             }
         }},
        {opVolume, 100, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int) {
             EXPECT_EQ(c.volume, 100);
             EXPECT_EQ(c.volumeRef, 100);
         }},
        {opFadeTarget, 50, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) {
             EXPECT_EQ(c.fadeTo, 50);
             EXPECT_EQ(c.volumeRef, s == 4 ? 0 : 256);
         }},
        {opLoopCount, 3, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) { EXPECT_EQ(c.loopsLeft, s == 0 ? 0 : 3); }},
        {opLoopEnd, 500, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) { EXPECT_EQ(c.loopEndMs, s == 0 ? 0 : 500); }},
        {opStart, 400, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) { EXPECT_EQ(c.startMs, s == 0 ? 0 : 400); }},
        {opLoopStart, 300, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) { EXPECT_EQ(c.loopStartMs, s == 0 ? 0 : 300); }},
        {opPan, 100, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) { EXPECT_EQ(c.pan, s == 0 ? 256 : 100); }},
        {opPitch, 400, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4},
         [](const SoundChannel& c, int s) { EXPECT_EQ(c.pitch, s == 0 ? 256 : 400); }},
        {opNothing, 0, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}, nullptr},
        {opUnload, 0, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0},
         [](const SoundChannel& c, int) {
             EXPECT_EQ(c.name[0], 0);
             EXPECT_EQ(c.fileBytes, nullptr);
             EXPECT_EQ(c.voice, -1);
         }},
    };
    for (const Row& row : rows) {
        for (int state = 0; state <= 4; ++state) {
            SCOPED_TRACE("op " + std::to_string(row.op) + " in state " + std::to_string(state));
            TearDown();
            SetUp();
            enter(state);
            EXPECT_EQ(run(row.op, row.value), row.results[state]);
            EXPECT_EQ(channel().state, row.states[state]);
            if (row.check)
                row.check(channel(), state);
        }
    }
}

// Values outside their ranges: start and loop points past the length, a loop end of 0,
// negative counts.
TEST_F(SoundOperationsTest, OutOfRangeValues)
{
    enter(1);
    run(opStart, 5000);
    EXPECT_EQ(channel().startMs, 0);
    run(opLoopStart, -20);
    EXPECT_EQ(channel().loopStartMs, 0);
    run(opLoopEnd, 99999);
    EXPECT_EQ(channel().loopEndMs, 1000);
    run(opLoopEnd, 0);
    EXPECT_EQ(channel().loopEndMs, 1000);
    run(opLoopCount, -4);
    EXPECT_EQ(channel().loopsLeft, 0);
    run(opVolume, int64_t(1) << 40);
    EXPECT_EQ(channel().volume, 1 << 24);
}

// A play's first half, then refills as the cursor moves: with one pass the rest of
// the last half is silence and the tracker ends the channel at the loop end.
TEST_F(SoundOperationsTest, RefillAndLoopBookkeeping)
{
    enter(1);
    run(opLoopCount, 2);
    run(opLoopStart, 250);
    run(opLoopEnd, 750);
    channelOf(node)->plays = 2;
    ASSERT_EQ(run(opPlay, 0), 1);
    ASSERT_EQ(runSoundPass(now), 0);  // the pass that ran the play sets its volume
    SoundChannel& c = channel();
    EXPECT_EQ(c.bufferBytes, 16000);
    EXPECT_EQ(c.nextHalf, 2);  // the pass refilled the second half at once
    // Two halves of 8000 bytes in 4096-byte chunks: 0-8192 (192 carried), then the
    // exact 3808 bytes up to the loop end (12000), the wrap to the loop start (4000)
    // and one more chunk, to 8096 (96 carried).
    EXPECT_EQ(c.decoderPosition, 8096);
    EXPECT_EQ(c.carryLength, 96);
    EXPECT_EQ(c.loopsLeft, 1);
    EXPECT_EQ(c.activeLoopEndMs, 750);
    // Mixing moves the cursor; each pass tracks it and refills the half it left.
    int16_t out[2 * 480];
    int heard = 0;
    for (int pass = 0; pass < 400 && c.state != soundIdle; ++pass) {
        mixerRender(out, 480);  // 10 ms at 48 kHz
        for (int i = 0; i < 480; ++i)
            heard += out[2 * i] != 0;
        now += 10;
        ASSERT_EQ(runSoundPass(now), 0);
    }
    EXPECT_EQ(c.state, soundIdle);
    EXPECT_EQ(c.playCount, 0);  // cleared when the tracker stopped it
    EXPECT_EQ(c.voice, -1);
    // The decoder produced 0-750 ms, then 250-750 ms, then silence: 1250 ms of sound
    // (the last interpolated sample fades into the silence).
    EXPECT_NEAR(heard, 1250 * 48, 6);
}

TEST_F(SoundOperationsTest, GroupPauseHoldsItsChannels)
{
    enter(3);
    ASSERT_EQ(run(opPause, 1, group), 1);
    EXPECT_EQ(channel().suspended, 1);
    // A channel whose group is still paused does not resume.
    ASSERT_EQ(run(opPause, 0), 1);
    EXPECT_EQ(channel().suspended, 1);
    EXPECT_EQ(channel().voice, -1);
    ASSERT_EQ(run(opPause, 0, group), 1);
    EXPECT_EQ(channel().suspended, 0);
    EXPECT_GE(channel().voice, 0);
    EXPECT_EQ(channel().state, soundPlaying);
}

// At engine stop every channel is turned down to volume 2, scaled by its groups (a
// muted group keeps it silent), and idled; its voice plays on quietly until released.
TEST_F(SoundOperationsTest, StopTurnsChannelsDownToVolumeTwo)
{
    loadSamples = std::vector<int32_t>(48000, 32000);
    loadRate = 48000;
    struct Row {
        int32_t groupVolume;
        uint8_t groupAudible;
    };
    for (Row row : {Row{256, 1}, Row{128, 1}, Row{256, 0}}) {
        SCOPED_TRACE(testing::Message() << "group volume " << row.groupVolume << ", audible " << int(row.groupAudible));
        enter(3);
        ASSERT_EQ(run(opVolume, row.groupVolume, group), 1);
        channelOf(group)->audible = row.groupAudible;
        quietEveryChannel();
        EXPECT_EQ(channel().state, soundIdle);
        ASSERT_GE(channel().voice, 0);
        double effective = row.groupAudible ? 2.0 * row.groupVolume / 256.0 : 0.0;
        int16_t want = int16_t(std::nearbyint(32000.0f * mixerGain(volumeCentibels(effective))));
        int16_t out[2 * 64];
        mixerRender(out, 64);
        EXPECT_EQ(out[126], want);
        EXPECT_EQ(out[127], want);
        releaseEveryChannel();
        EXPECT_EQ(channel().voice, -1);
        channelOf(group)->audible = 1;
    }
}
}  // namespace
