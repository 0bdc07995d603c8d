// The mixer: bit-exact pass-through, gains, pan, sample formats, resampling, summing
// and clamping, and a pulled stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/mixer.h"

namespace {
// Resets the mixer before and after each test so that voices and streams from one test never reach
// another.
struct MixerTest : ::testing::Test {
    void SetUp() override { mixerReset(); }
    void TearDown() override { mixerReset(); }
    // Renders interleaved stereo: frames * 2 samples, with left at even indices and right at odd
    // ones.
    std::vector<int16_t> render(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        mixerRender(out.data(), frames);
        return out;
    }
    // Creates a voice holding exactly the frames in bytes (bytes / (channels * bits / 8)), writes
    // them from offset 0 and starts playback with the flag the loop test relies on to wrap.
    int voiceOf(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<uint8_t>& bytes)
    {
        int v = mixerCreateVoice({channels, bits, rate}, uint32_t(bytes.size() / (channels * bits / 8)));
        EXPECT_GE(v, 0);
        mixerWriteVoice(v, 0, bytes.data(), uint32_t(bytes.size()));
        mixerPlayVoice(v, true);
        return v;
    }
};

// Copies the 16-bit samples into bytes in host order.
std::vector<uint8_t> bytesOf(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> b(s.size() * 2);
    std::memcpy(b.data(), s.data(), b.size());
    return b;
}

TEST_F(MixerTest, EqualRateAtFullVolumePassesBitExactlyAndLoops)
{
    std::vector<int16_t> s;
    // 4800 stereo frames of scattered values across the whole 16-bit range.
    for (int i = 0; i < 4800 * 2; ++i)
        s.push_back(int16_t((i * 7919) % 65536 - 32768));
    voiceOf(2, 16, 48000, bytesOf(s));
    // Rendering 100 frames past the end shows the voice wrapping to its first frame. At equal rate
    // and full volume, every sample must come out unchanged.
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
    // A negative pan keeps the left at full level and scales the right by 10^(pan/2000). For -1204
    // that is about 0.25, giving about 4100.
    mixerSetVoicePan(v8, -1204);
    out = render(4);
    EXPECT_EQ(out[0], 64 * 256);
    EXPECT_EQ(out[1], int16_t(std::nearbyint(64 * 256 * std::pow(10.0, -1204 / 2000.0))));
    // A positive pan turns the left side down, and at 10000 the left is silent.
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
    // Little-endian 24-bit 0x123400 keeps its top 16 bits, 0x1234.
    std::vector<uint8_t> s24 = {0x00, 0x34, 0x12, 0x00, 0x34, 0x12};
    voiceOf(1, 24, 48000, s24);
    EXPECT_EQ(render(1)[0], 0x1234);
    mixerReset();
    // 32-bit 0x80000000 keeps its top 16 bits and becomes -32768.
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
    // At 96 kHz each output advances two inputs, so output frame 1 (index 2) is input 2, 3000.
    mixerSetVoiceFrequency(v, 96000);
    out = render(2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 3000);
}

// Every resampled sample equals the interpolation formula computed one frame at a time
// in float: mono and stereo, rates below and above the output's, gains on both sides,
// runs of every length (blocks of 1 to 7 frames) and the ring's wrap.
TEST_F(MixerTest, ResampledSamplesEqualTheFormulaBitForBit)
{
    struct Case {
        uint16_t channels;
        uint32_t rate;
        int32_t volume, pan;
    };
    const Case cases[] = {
        {2, 44100, 0, 0}, {1, 44100, -600, 0}, {2, 22050, -1204, -700}, {1, 37003, -1, 900}, {2, 95999, -300, 2000},
        {1, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        mixerReset();
        // A ring of 997 frames, so the position wraps back to frame 0 during the 600 blocks at the
        // higher rates.
        const uint32_t ringFrames = 997;
        std::vector<int16_t> s(ringFrames * c.channels);
        // A linear congruential generator seeded with the rate fills the ring with repeatable
        // pseudo-random samples.
        uint32_t seed = c.rate;
        for (int16_t& x : s) {
            seed = seed * 1664525u + 1013904223u;
            x = int16_t(seed >> 16);
        }
        int v = voiceOf(c.channels, 16, c.rate, bytesOf(s));
        mixerSetVoiceVolume(v, c.volume);
        mixerSetVoicePan(v, c.pan);
        // Volume scales both sides. A positive pan also scales the left by mixerGain(-pan), and a
        // negative pan scales the right by mixerGain(pan).
        float gl = mixerGain(c.volume) * (c.pan > 0 ? mixerGain(-c.pan) : 1.0f);
        float gr = mixerGain(c.volume) * (c.pan < 0 ? mixerGain(c.pan) : 1.0f);
        // Positions are 32.32 fixed point. step is rate / 48000 frames per output frame, e.g.
        // about 0.919 for 44100, and ringEnd is where the position wraps.
        const uint64_t step = (uint64_t(c.rate) << 32) / 48000, ringEnd = uint64_t(ringFrames) << 32;
        uint64_t pos = 0;
        for (int block = 0; block < 600; ++block) {
            int frames = 1 + block % 7;
            std::vector<int16_t> out = render(frames);
            for (int i = 0; i < frames; ++i) {
                // The high 32 bits pick the frame, and its neighbour wraps to 0 after the last
                // frame. The low 32 bits become t in [0, 1).
                size_t idx = size_t(pos >> 32), next = idx + 1 == ringFrames ? 0 : idx + 1;
                float t = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
                for (int side = 0; side < 2; ++side) {
                    int ch = c.channels == 2 ? side : 0;
                    float a = float(s[idx * c.channels + size_t(ch)]), b = float(s[next * c.channels + size_t(ch)]);
                    float x = (a + (b - a) * t) * (side ? gr : gl);
                    // The value is clamped to the 16-bit range in float, then rounded to nearest.
                    int16_t want = int16_t(std::nearbyint(std::fmax(-32768.0f, std::fmin(32767.0f, x))));
                    ASSERT_EQ(out[size_t(i) * 2 + size_t(side)], want) << "block " << block << " frame " << i;
                }
                pos += step;
                while (pos >= ringEnd)
                    pos -= ringEnd;
            }
        }
    }
    // Long blocks: the same formula over many whole runs of four.
    mixerReset();
    // 4000 samples are 2000 stereo frames, so the ring wraps at 2000. Only the left side is
    // checked.
    std::vector<int16_t> s(4000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t((i * 7919) % 65536 - 32768);
    voiceOf(2, 16, 44100, bytesOf(s));
    // One 5000-frame block advances about 4594 input frames, more than two laps of the ring.
    std::vector<int16_t> out = render(5000);
    uint64_t pos = 0;
    const uint64_t step = (uint64_t(44100) << 32) / 48000;
    for (size_t i = 0; i < 5000; ++i, pos += step) {
        pos %= uint64_t(2000) << 32;
        size_t idx = size_t(pos >> 32), next = (idx + 1) % 2000;
        float t = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        float a = float(s[idx * 2]), b = float(s[next * 2]);
        ASSERT_EQ(out[i * 2], int16_t(std::nearbyint(a + (b - a) * t))) << i;
    }
}

TEST_F(MixerTest, StreamsAreAddedWithTheirGain)
{
    // Static so that the lambda, which captures nothing and so converts to a plain function
    // pointer, can still count its calls.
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
    // The stream's 1000 is added to the voice's 500.
    EXPECT_EQ(render(4)[0], 1500);
    mixerSetStreamVolume(id, -10000);
    // At -10000 the stream adds nothing but is still pulled, so two renders make two calls.
    EXPECT_EQ(render(4)[0], 500);
    mixerRemoveStream(id);
    EXPECT_EQ(calls, 2);
}
}  // namespace
