// The audio output: one 48 kHz stereo 16-bit stream that pulls its samples from the
// engine's mixer. A driver table stands behind the wrappers: the host's sound device
// (SDL), a clock driver without a device (headless runs: the stream is pulled in real
// time, or stepped by the frame loop under the virtual clock) and none (no device:
// sound stays off). The clock driver and the device both append to the WAVE file of
// --audio-out when one is named.
#pragma once
#include <cstdint>

constexpr int audioOutputRate = 48000;
constexpr int audioOutputChannels = 2;

// Fills frames interleaved stereo frames. Called on the driver's thread (or by
// audioStep); it must not wait for the engine lock.
using AudioPullFn = void (*)(int16_t* out, int frames);

// Open results; the device kinds pick the start-up message.
enum AudioOpenResult : int {
    audioOpened = 0,
    audioNoDriver = -1,      // no driver or no device
    audioDeviceBusy = -2,    // the device is held by another program
    audioOutOfMemory = -3,
    audioOtherFailure = -4,  // silent
    audioFileFailure = -5,   // the --audio-out file cannot be written
};

struct AudioOutputRequest {
    bool device = true;              // try the host's sound device (false: headless)
    bool stepped = false;            // the frame loop renders with audioStep (virtual clock)
    const char* filePath = nullptr;  // --audio-out, or null
};

// Opens the output. With a file, a device that cannot open falls back to the clock
// driver and the run keeps its sound (the result is then audioOpened).
int audioOpen(const AudioOutputRequest& request, AudioPullFn pull);
// Stepped output: pulls frames now and writes them to the file. 0, or -1 when not stepped.
int audioStep(int frames);
// Stops pulling, completes the file's header and closes it.
void audioClose();
bool audioIsOpen();
// "sdl", "clock" or "none".
const char* audioDriverName();
