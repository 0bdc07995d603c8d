// The --audio-out file: a canonical 44-byte WAVE header (PCM, 2 channels, 48 kHz,
// 16 bits) followed by the samples. The two size fields are rewritten after every
// second of sound and when the file is closed, so a run that is killed still leaves
// a readable file.
#include <cstdio>
#include <cstring>

#include "formats/bytes.h"
#include "platform/audio_driver.h"

namespace {
FILE* sinkFile = nullptr;
uint32_t sinkDataBytes = 0;
uint32_t sinkSinceHeader = 0;  // frames since the sizes were last written
constexpr uint32_t sinkDataLimit = 0xFFFFFFFFu - 44u - 4u;

void writeHeader()
{
    uint8_t h[44];
    const uint32_t blockAlign = audioOutputChannels * 2;
    std::memcpy(h, "RIFF", 4);
    writeLe32(h + 4, 36 + sinkDataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    writeLe32(h + 16, 16);
    writeLe16(h + 20, 1);
    writeLe16(h + 22, audioOutputChannels);
    writeLe32(h + 24, audioOutputRate);
    writeLe32(h + 28, audioOutputRate * blockAlign);
    writeLe16(h + 32, uint16_t(blockAlign));
    writeLe16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    writeLe32(h + 40, sinkDataBytes);
    long end = std::ftell(sinkFile);
    std::fseek(sinkFile, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, sinkFile);
    if (end > 44)
        std::fseek(sinkFile, end, SEEK_SET);
    std::fflush(sinkFile);
}
}  // namespace

int waveSinkOpen(const char* path)
{
    waveSinkClose();
    sinkFile = std::fopen(path, "wb");
    if (!sinkFile)
        return -1;
    sinkDataBytes = 0;
    sinkSinceHeader = 0;
    writeHeader();
    return 0;
}

void waveSinkWrite(const int16_t* frames, int count)
{
    if (!sinkFile || count <= 0)
        return;
    uint32_t bytes = uint32_t(count) * audioOutputChannels * 2;
    if (bytes > sinkDataLimit - sinkDataBytes)
        return;  // a WAVE file ends at 4 GB
    // Samples are little-endian in the file whatever the host order.
    uint8_t block[4096];
    for (int i = 0; i < count * audioOutputChannels;) {
        int n = 0;
        for (; n < int(sizeof block) / 2 && i < count * audioOutputChannels; ++n, ++i)
            writeLe16(block + 2 * n, uint16_t(frames[i]));
        std::fwrite(block, 1, size_t(n) * 2, sinkFile);
    }
    sinkDataBytes += bytes;
    sinkSinceHeader += uint32_t(count);
    if (sinkSinceHeader >= uint32_t(audioOutputRate)) {
        sinkSinceHeader = 0;
        writeHeader();
    }
}

void waveSinkClose()
{
    if (!sinkFile)
        return;
    writeHeader();
    std::fclose(sinkFile);
    sinkFile = nullptr;
}

bool waveSinkActive() { return sinkFile != nullptr; }
