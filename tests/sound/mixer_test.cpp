// The mixer: bit-exact pass-through, gains, pan, sample formats, resampling, summing
// and clamping, and a pulled stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/mixer.h"

namespace {
struct MixerTest : ::testing::Test {
    void SetUp() override { mixerReset(); }
    void TearDown() override { mixerReset(); }
    std::vector<int16_t> render(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        mixerRender(out.data(), frames);
        return out;
    }
    int voiceOf(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<uint8_t>& bytes)
    {
        int v = mixerCreateVoice({channels, bits, rate}, uint32_t(bytes.size() / (channels * bits / 8)));
        EXPECT_GE(v, 0);
        mixerWriteVoice(v, 0, bytes.data(), uint32_t(bytes.size()));
        mixerPlayVoice(v, true);
        return v;
    }
};

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

TEST_F(MixerTest, EqualRateAtFullVolumePassesBitExactlyAndLoops)
{
    std::vector<int16_t> s;
    for (int i = 0; i < 4800 * 2; ++i)
        s.push_back(int16_t((i * 7919) % 65536 - 32768));
    voiceOf(2, 16, 48000, bytesOf(s));
    std::vector<int16_t> out = render(4800 + 100);
    for (size_t i = 0; i < 9600; ++i)
        ASSERT_EQ(out[i], s[i]) << i;
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(out[9600 + i], s[i]) << "after the wrap " << i;
}

TEST_F(MixerTest, GainsPanFormatsAndClamp)
{
    // 8-bit centres on 128 and mono feeds both sides.
    int v8 = voiceOf(1, 8, 48000, std::vector<uint8_t>(480, 128 + 64));
    std::vector<int16_t> out = render(10);
    EXPECT_EQ(out[0], 64 * 256);
    EXPECT_EQ(out[1], 64 * 256);
    // -10000 is exactly silent; a pan turns one side down only.
    mixerSetVoiceVolume(v8, -10000);
    EXPECT_EQ(render(4)[0], 0);
    mixerSetVoiceVolume(v8, 0);
    mixerSetVoicePan(v8, -1204);
    out = render(4);
    EXPECT_EQ(out[0], 64 * 256);
    EXPECT_EQ(out[1], int16_t(std::nearbyint(64 * 256 * std::pow(10.0, -1204 / 2000.0))));
    mixerSetVoicePan(v8, 10000);
    out = render(4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 64 * 256);
    mixerDestroyVoice(v8);
    // Two loud voices sum past the range and clamp.
    voiceOf(1, 16, 48000, bytesOf(std::vector<int16_t>(100, 30000)));
    voiceOf(1, 16, 48000, bytesOf(std::vector<int16_t>(100, 30000)));
    out = render(4);
    EXPECT_EQ(out[0], 32767);
    // 24 and 32-bit samples keep their top 16 bits.
    mixerReset();
    std::vector<uint8_t> s24 = {0x00, 0x34, 0x12, 0x00, 0x34, 0x12};
    voiceOf(1, 24, 48000, s24);
    EXPECT_EQ(render(1)[0], 0x1234);
    mixerReset();
    std::vector<uint8_t> s32 = {0, 0, 0x00, 0x80, 0, 0, 0x00, 0x80};
    voiceOf(1, 32, 48000, s32);
    EXPECT_EQ(render(1)[0], -32768);
}

TEST_F(MixerTest, ResamplesLinearlyByTheFrequency)
{
    // 24 kHz: every second output sample lies halfway between two input samples.
    std::vector<int16_t> s = {0, 1000, 3000, -1000};
    voiceOf(1, 16, 24000, bytesOf(s));
    std::vector<int16_t> out = render(8);
    const int16_t want[] = {0, 500, 1000, 2000, 3000, 1000, -1000, -500};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[size_t(i) * 2], want[i]) << i;
    // A new frequency applies from the next block.
    mixerReset();
    int v = voiceOf(1, 16, 48000, bytesOf(s));
    mixerSetVoiceFrequency(v, 96000);
    out = render(2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 3000);
}

TEST_F(MixerTest, StreamsAreAddedWithTheirGain)
{
    static int calls = 0;
    int id = mixerAddStream(
        [](int16_t* out, int frames, void*) {
            ++calls;
            for (int i = 0; i < frames * 2; ++i)
                out[i] = 1000;
        },
        nullptr);
    ASSERT_GE(id, 0);
    voiceOf(1, 16, 48000, bytesOf(std::vector<int16_t>(10, 500)));
    EXPECT_EQ(render(4)[0], 1500);
    mixerSetStreamVolume(id, -10000);
    EXPECT_EQ(render(4)[0], 500);
    mixerRemoveStream(id);
    EXPECT_EQ(calls, 2);
}
}  // namespace
