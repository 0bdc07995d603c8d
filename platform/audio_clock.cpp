// The clock driver: no device. Stepped (virtual clock), the frame loop renders each
// frame's samples with audioStep; otherwise a thread pulls the stream in real time,
// so play positions move as they would on a card. Either way the samples go to the
// --audio-out file, or nowhere.
#include <atomic>
#include <thread>

#include "platform/audio_driver.h"
#include "platform/clock.h"

namespace {
constexpr int blockFrames = 1024;
AudioPullFn clockPull = nullptr;
bool clockStepped = false;
std::thread pacer;
std::atomic<bool> pacerRun{false};
int16_t stepBlock[blockFrames * audioOutputChannels];

void render(int frames, int16_t* block)
{
    while (frames > 0) {
        int n = frames < blockFrames ? frames : blockFrames;
        clockPull(block, n);
        waveSinkWrite(block, n);
        frames -= n;
    }
}

void pace()
{
    static int16_t block[blockFrames * audioOutputChannels];
    uint64_t start = clockMicros();
    int64_t done = 0;
    while (pacerRun.load()) {
        clockSleepMillis(5);
        int64_t due = int64_t(clockMicros() - start) * audioOutputRate / 1000000;
        if (due > done) {
            render(int(due - done), block);
            done = due;
        }
    }
}

int clockOpen(const AudioOutputRequest& request, AudioPullFn pull)
{
    clockPull = pull;
    clockStepped = request.stepped;
    if (!clockStepped) {
        pacerRun = true;
        pacer = std::thread(pace);
    }
    return audioOpened;
}

void clockClose()
{
    pacerRun = false;
    if (pacer.joinable())
        pacer.join();
}

int clockStep(int frames)
{
    if (!clockStepped)
        return -1;
    render(frames, stepBlock);
    return 0;
}
}  // namespace

const AudioDriver audioClockDriver = {"clock", clockOpen, clockClose, clockStep};
