// The movie writer of mvtool: Theora pictures at 30 a second and an optional Vorbis
// sound track, in one Ogg file (libtheoraenc, libvorbisenc). Tests call it with
// frames made in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MovieEncodeOptions {
    int32_t width = 0, height = 0;  // the picture (the displayed region)
    int32_t offsetX = 0, offsetY = 0;  // where the region lies in the coded frame
    int chroma = 420;                  // 420, 422 or 444
    int quality = 48;                  // 0-63
    uint32_t fpsNumerator = 30, fpsDenominator = 1;
};

struct MovieSound {
    uint32_t rate = 48000;
    int channels = 2;
    std::vector<int16_t> samples;  // interleaved
};

// frames: width x height BGRA pixels each (bytes blue, green, red, alpha; top row
// first). 0 with out filled, or -1 with a one-line reason in error.
int encodeMovie(const MovieEncodeOptions& options, const std::vector<std::vector<uint32_t>>& frames,
                const MovieSound* sound, std::vector<uint8_t>& out, std::string& error);
