// Conversion of WAVE data in a format other than plain PCM (IEEE float, A-law,
// mu-law, MS and IMA ADPCM, extensible) to 16-bit signed little-endian PCM with at
// most two channels, by SDL's WAVE reader and converter, from memory.
#pragma once
#include <cstddef>
#include <cstdint>

struct ConvertedPcm {
    uint8_t* data = nullptr;  // malloc'd; the caller frees it
    uint32_t bytes = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
};

// file: a whole RIFF WAVE image (the caller builds it from checked chunks).
// 0; -1 when the format cannot be read or converted; -2 out of memory.
int convertWaveToPcm16(const uint8_t* file, size_t size, ConvertedPcm& out);
