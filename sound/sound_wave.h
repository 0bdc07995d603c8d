// WAVE files: the chunk walker and the PCM the mixer plays. Plain PCM (tag 1, mono or
// stereo, 8/16/24/32 bits) plays in place; any other format the converter knows (IEEE
// float, A-law, mu-law, MS and IMA ADPCM, extensible, or PCM with more than two
// channels) is converted to 16-bit PCM of at most two channels.
#pragma once
#include <cstddef>
#include <cstdint>

struct WaveChunks {
    const uint8_t* fmt = nullptr;   // the format chunk's body
    uint32_t fmtBytes = 0;
    const uint8_t* data = nullptr;  // the samples (cut at the file's end)
    uint32_t dataBytes = 0;
};

// Walks RIFF/WAVE chunks (odd sizes padded). 0, or -10040 not RIFF, -10050 not
// WAVE, -10060 no complete "fmt " chunk of at least 14 bytes, -10080 no "data".
int findWaveChunks(const uint8_t* file, size_t size, WaveChunks& out);

struct WavePcm {
    const uint8_t* data = nullptr;  // inside the file, or converted (then owned)
    uint8_t* converted = nullptr;   // malloc'd when the format was converted
    int64_t bytes = 0;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    uint8_t decodedAs = 0;          // 0 in place, 2 converted
};

// The PCM of a WAVE file. 0, or a chunk code above, -10090 no samples, -10200 a
// format that cannot be played or converted, -10210 out of memory.
int waveToPcm(const uint8_t* file, size_t size, WavePcm& out);

// The built-in sound of the "ROOT" channel: half a second of 8 kHz 8-bit mono silence.
const uint8_t* silentWave(size_t& size);
