// The audio wrappers: choose a driver once, forward to it.
#include "platform/audio.h"

#include "platform/audio_driver.h"

namespace {
// The driver that opened last; null while closed, which makes audioStep return -1 and the name
// "none".
const AudioDriver* current = nullptr;
}  // namespace

int audioOpen(const AudioOutputRequest& request, AudioPullFn pull)
{
    // Any open driver and file are closed first, so only one stream runs at a time.
    audioClose();
    if (request.filePath && *request.filePath && waveSinkOpen(request.filePath) != 0)
        return audioFileFailure;
    if (request.device && !request.stepped) {
        int r = audioSdlDriver.open(request, pull);
        if (r == audioOpened) {
            current = &audioSdlDriver;
            return r;
        }
        // Without a file, a device failure is returned as is; with one, the clock driver takes
        // over so the file still receives sound.
        if (!waveSinkActive())
            return r;
    }
    int r = audioClockDriver.open(request, pull);
    if (r != audioOpened) {
        waveSinkClose();
        return r;
    }
    current = &audioClockDriver;
    return audioOpened;
}

int audioStep(int frames) { return current ? current->step(frames) : -1; }

void audioClose()
{
    if (current)
        current->close();
    current = nullptr;
    waveSinkClose();
}

bool audioIsOpen() { return current != nullptr; }
const char* audioDriverName() { return current ? current->name : "none"; }
