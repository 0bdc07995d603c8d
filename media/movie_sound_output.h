// Where a movie's sound track goes: one pulled stream of the engine's sound output
// (48 kHz interleaved stereo). The slot is filled by the shell with the mixer's stream
// functions; empty, or when open answers -1 (the title's sound is off), the movie is
// silent and its sample count follows the movie clock instead.
#pragma once
#include <cstdint>

constexpr int movieSoundRate = 48000;

using MovieSoundPull = void (*)(int16_t* out, int frames, void* context);

struct MovieSoundOutput {
    // Starts pulling; the stream's id, or -1 when there is no sound output.
    int (*open)(MovieSoundPull pull, void* context) = nullptr;
    // Stops pulling: when it returns, pull is not running and will not run again.
    void (*close)(int stream) = nullptr;
};

extern MovieSoundOutput movieSoundOutput;
