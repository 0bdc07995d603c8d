// The mixer against references measured in the same run: SDL_MixAudioFormat over the
// same buffers (goal: at most half its time), a plain int32 summing loop with clamp,
// the memory bound (goal: at most 1.5 times), 44.1 kHz sources resampled (at most 3
// times the plain loop), and a 60 s Ogg decoded through the refill path against a
// bare read loop on the same bytes (at most 1.1 times).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/ratio_report.h"
#include "sound/mixer.h"
#include "sound/sound_channel.h"
#include "sound/sound_ogg.h"
#include "sound_synth.h"

namespace {
// There are 32 voices, each render call covers 1024 frames, and each voice ring holds 48000
// frames.
constexpr int streams = 32;
constexpr int block = 1024;
constexpr uint32_t ringFrames = 48000;

std::vector<int16_t> source(int k)
{
    // The samples are interleaved stereo, so there are ringFrames*2 = 96000 of them. The sine's
    // step grows with k, so every stream differs. The amplitude of 3000 lets 32 streams add up
    // past the int16 range.
    std::vector<int16_t> s(ringFrames * 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lround(3000.0 * std::sin(0.001 * double(i) * (k + 1))));
    return s;
}

void setUpVoices(uint32_t rate)
{
    // The mixer is reset first, so voices left by an earlier benchmark do not add to the load.
    mixerReset();
    for (int k = 0; k < streams; ++k) {
        std::vector<int16_t> s = source(k);
        int v = mixerCreateVoice({2, 16, rate}, ringFrames);
        // The byte count is the sample count times 2: 96000 samples give 192000 bytes.
        mixerWriteVoice(v, 0, reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size() * 2));
        mixerSetVoiceVolume(v, -600);
        mixerPlayVoice(v, true);
    }
}

void BM_Mixer48k(benchmark::State& state)
{
    // This is the same setup as the 44.1 kHz run. Only the rate passed to setUpVoices differs, so
    // the two times differ only in rate handling.
    setUpVoices(48000);
    std::vector<int16_t> out(block * 2);
    for (auto _ : state) {
        mixerRender(out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    // The mixer is reset after timing, so these voices do not remain for the next benchmark.
    mixerReset();
}
BENCHMARK(BM_Mixer48k);

void BM_Mixer44kResampled(benchmark::State& state)
{
    setUpVoices(44100);
    std::vector<int16_t> out(block * 2);
    for (auto _ : state) {
        mixerRender(out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    mixerReset();
}
BENCHMARK(BM_Mixer44kResampled);

void BM_SdlMixAudioFormat(benchmark::State& state)
{
    std::vector<std::vector<int16_t>> s;
    for (int k = 0; k < streams; ++k)
        s.push_back(source(k));
    std::vector<int16_t> out(block * 2);
    size_t at = 0;
    for (auto _ : state) {
        // SDL_MixAudioFormat adds into the destination, so the output is cleared each iteration.
        // The length block*4 is in bytes: 1024 frames, 2 channels, 2 bytes each.
        std::memset(out.data(), 0, out.size() * 2);
        for (int k = 0; k < streams; ++k)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(s[size_t(k)].data() + at),
                               AUDIO_S16LSB, block * 4, 100);
        // The read position moves one block (2048 samples) and wraps modulo 96000-2048 = 93952.
        // The largest start is 93951, and 93951+2048 = 95999 stays inside the stream.
        at = (at + block * 2) % (ringFrames * 2 - block * 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SdlMixAudioFormat);

void BM_PlainInt32Sum(benchmark::State& state)
{
    std::vector<std::vector<int16_t>> s;
    for (int k = 0; k < streams; ++k)
        s.push_back(source(k));
    // The sums are int32, so 32 streams of int16 cannot overflow before the clamp.
    std::vector<int32_t> sum(block * 2);
    std::vector<int16_t> out(block * 2);
    size_t at = 0;
    for (auto _ : state) {
        std::memset(sum.data(), 0, sum.size() * 4);
        for (int k = 0; k < streams; ++k) {
            const int16_t* p = s[size_t(k)].data() + at;
            for (int i = 0; i < block * 2; ++i)
                sum[size_t(i)] += p[i];
        }
        for (int i = 0; i < block * 2; ++i)
            out[size_t(i)] = int16_t(std::clamp(sum[size_t(i)], -32768, 32767));
        at = (at + block * 2) % (ringFrames * 2 - block * 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainInt32Sum);

const std::vector<uint8_t>& sixtySeconds()
{
    // The file is encoded once per process and shared by both Ogg benchmarks.
    static std::vector<uint8_t> ogg = [] {
        // This is 60 s of interleaved stereo at 44100 Hz, 5292000 floats. The first term uses i/2,
        // so both channels share it per frame. The second term differs between left and right.
        std::vector<float> s(size_t(44100) * 60 * 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = float(0.3 * std::sin(0.02 * double(i / 2)) + 0.1 * std::sin(0.11 * double(i)));
        return oggVorbis(2, 44100, s, 0.4f);
    }();
    return ogg;
}

void BM_OggThroughRefill(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = sixtySeconds();
    for (auto _ : state) {
        SoundChannel* c = newSoundChannel();
        c->format = soundFormatOgg;
        // Each iteration builds a fresh channel with its own malloc'd copy of the file.
        c->fileBytes = static_cast<uint8_t*>(std::malloc(ogg.size()));
        std::memcpy(c->fileBytes, ogg.data(), ogg.size());
        c->fileLength = int32_t(ogg.size());
        c->loopsLeft = 1;
        if (prepareDecoder(*c) != 0 || createChannelVoice(*c) != 0) {
            state.SkipWithError("cannot open");
            break;
        }
        while (!c->finished) {
            // Before each refill the fill offset alternates between 0 and half the buffer, so the
            // two halves are refilled in turn. The loop ends when the channel reports finished or
            // a refill returns nonzero.
            c->fillOffset = c->fillOffset ? 0 : c->bufferBytes / 2;
            if (refillHalf(*c) != 0)
                break;
        }
        freeSoundChannel(c);
    }
}
BENCHMARK(BM_OggThroughRefill)->Unit(benchmark::kMillisecond);

void BM_OggBareRead(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = sixtySeconds();
    std::vector<uint8_t> buffer(4096);
    for (auto _ : state) {
        OggReader* r = nullptr;
        if (oggOpen(ogg.data(), ogg.size(), r) != 0) {
            state.SkipWithError("cannot open");
            break;
        }
        // The bare loop reads 4096-byte chunks until oggRead returns zero or less.
        while (oggRead(r, buffer.data(), 4096) > 0)
            benchmark::DoNotOptimize(buffer.data());
        oggClose(r);
    }
}
BENCHMARK(BM_OggBareRead)->Unit(benchmark::kMillisecond);

void printRatios(const BenchTimes& t)
{
    // CPU times are used for every ratio. The three mixer ratios are printed only when both the
    // SDL and plain-loop times are above zero. The resampled case is divided by the plain loop.
    double mix = t.cpuOf("BM_Mixer48k"), sdl = t.cpuOf("BM_SdlMixAudioFormat"), plain = t.cpuOf("BM_PlainInt32Sum");
    double resampled = t.cpuOf("BM_Mixer44kResampled");
    double refill = t.cpuOf("BM_OggThroughRefill"), bare = t.cpuOf("BM_OggBareRead");
    if (sdl > 0 && plain > 0) {
        std::printf("ratio: mixer/SDL_MixAudioFormat       = %.2f (goal <= 0.5)\n", mix / sdl);
        std::printf("ratio: mixer/plain int32 sum          = %.2f (goal <= 1.5)\n", mix / plain);
        std::printf("ratio: 44.1 kHz resampled/plain sum   = %.2f (goal <= 3)\n", resampled / plain);
    }
    if (bare > 0)
        std::printf("ratio: Ogg through refill/bare reads  = %.2f (goal <= 1.1)\n", refill / bare);
}
}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithRatios(argc, argv, printRatios); }
