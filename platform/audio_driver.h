// The driver table behind platform/audio.h (private to platform/).
#pragma once
#include "platform/audio.h"

struct AudioDriver {
    const char* name;
    // Starts pulling; 0 or an AudioOpenResult.
    int (*open)(const AudioOutputRequest& request, AudioPullFn pull);
    void (*close)();
    // Renders frames at once (the clock driver when stepped); -1 when not supported.
    int (*step)(int frames);
};

extern const AudioDriver audioSdlDriver;
extern const AudioDriver audioClockDriver;

// The --audio-out writer shared by the drivers: a 48 kHz stereo 16-bit WAVE whose
// header sizes are rewritten every second and at the end.
int waveSinkOpen(const char* path);
void waveSinkWrite(const int16_t* frames, int count);
void waveSinkClose();
bool waveSinkActive();
