/*
 * Finds the format and data chunks of a RIFF/WAVE image and turns them into PCM the mixer can
 * play. waveToPcm runs findWaveChunks first. Plain PCM of one or two channels at 8, 16, 24 or 32
 * bits is then pointed at inside the file. Any other format goes through convertChunks, which
 * rebuilds a minimal image for convertWaveToPcm and keeps its malloc'd 16-bit result in
 * out.converted. silentWave builds a fixed silent file once in static storage.
 */
#include "sound/sound_wave.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/bytes.h"
#include "platform/wave_convert.h"

int findWaveChunks(const uint8_t* file, size_t size, WaveChunks& out)
{
    // Clears the result first, so a failed walk leaves no pointers from an earlier call.
    out = WaveChunks{};
    if (size < 12 || std::memcmp(file, "RIFF", 4) != 0)
        return -10040;
    if (std::memcmp(file + 8, "WAVE", 4) != 0)
        return -10050;
    // The walk ends at the smaller of the file size and the RIFF size plus its 8-byte header. A
    // RIFF size of 100 in a 200-byte file limits it to 108 bytes. The uint64_t sum keeps sizes
    // near 0xFFFFFFFF from wrapping.
    size_t end = size;
    uint32_t riffSize = readLe32(file + 4);
    if (uint64_t(riffSize) + 8 < end)
        end = size_t(riffSize) + 8;
    size_t at = 12;
    // A tail shorter than a chunk's 8-byte id and length is ignored.
    while (at + 8 <= end) {
        const uint8_t* id = file + at;
        uint32_t length = readLe32(file + at + 4);
        size_t body = at + 8;
        size_t available = end - body;
        // Only the first "fmt " and the first "data" are taken; later ones are skipped like any
        // other chunk.
        if (std::memcmp(id, "fmt ", 4) == 0 && !out.fmt) {
            // The format chunk must lie whole inside the walk and reach at least the block-align
            // field at offset 12.
            if (length < 14 || length > available)
                return -10060;
            out.fmt = file + body;
            out.fmtBytes = length;
        } else if (std::memcmp(id, "data", 4) == 0 && !out.data) {
            out.data = file + body;
            out.dataBytes = uint32_t(length < available ? length : available);  // a cut file plays what it has
        }
        // A chunk that reaches or passes the end stops the walk, which also keeps body + length
        // from running past end.
        if (length >= available)
            break;
        // Odd lengths carry one pad byte. A 5-byte chunk at 12 puts the next one at 12 + 8 + 5 + 1
        // = 26.
        at = body + length + (length & 1u);
    }
    if (!out.fmt)
        return -10060;
    if (!out.data)
        return -10080;
    return 0;
}

namespace {
// A RIFF image with the checked chunks only: the format chunk padded with zeros to
// at least 18 bytes and its extra-size field limited to the bytes that follow it, so
// the converter never reads format bytes the file lacks.
int convertChunks(const WaveChunks& chunks, WavePcm& out)
{
    // Format chunks under 18 bytes are widened to 18; the bytes the file lacks stay zero from the
    // resize.
    uint32_t fmtBytes = chunks.fmtBytes < 18 ? 18 : chunks.fmtBytes;
    uint32_t fmtPadded = fmtBytes + (fmtBytes & 1u);
    // 12 for "RIFF", size and "WAVE", 8 for the fmt header, the padded fmt body, 8 for the data
    // header, then the samples.
    size_t total = 12 + 8 + size_t(fmtPadded) + 8 + chunks.dataBytes;
    std::vector<uint8_t> image;
    image.resize(total, 0);
    uint8_t* p = image.data();
    std::memcpy(p, "RIFF", 4);
    writeLe32(p + 4, uint32_t(total - 8));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    writeLe32(p + 16, fmtBytes);
    std::memcpy(p + 20, chunks.fmt, chunks.fmtBytes);
    // The extra-size field sits at body offset 16. With fmtBytes 18 and a stored 22 it becomes 0;
    // with fmtBytes 50 it is capped at 32.
    uint16_t extra = readLe16(p + 20 + 16);
    if (extra > fmtBytes - 18)
        writeLe16(p + 20 + 16, uint16_t(fmtBytes - 18));
    uint8_t* d = p + 20 + fmtPadded;
    std::memcpy(d, "data", 4);
    writeLe32(d + 4, chunks.dataBytes);
    std::memcpy(d + 8, chunks.data, chunks.dataBytes);
    ConvertedPcm pcm;
    int r = convertWaveToPcm16(image.data(), image.size(), pcm);
    // The converter's -2 becomes -10210, the code the header gives for running out of memory.
    if (r == -2)
        return -10210;
    if (r != 0 || pcm.channels < 1 || pcm.channels > 2 || pcm.rate < 1 || pcm.rate > 384000) {
        std::free(pcm.data);
        return -10200;
    }
    out.converted = pcm.data;
    out.data = pcm.data;
    // Trims to whole 16-bit frames: 4003 stereo bytes become 4000.
    out.bytes = pcm.bytes - pcm.bytes % (2u * pcm.channels);
    out.channels = pcm.channels;
    out.bits = 16;
    out.blockAlign = uint16_t(2 * pcm.channels);
    out.rate = pcm.rate;
    out.decodedAs = 2;
    return out.bytes > 0 ? 0 : -10090;
}
}  // namespace

int waveToPcm(const uint8_t* file, size_t size, WavePcm& out)
{
    out = WavePcm{};
    WaveChunks chunks;
    if (int r = findWaveChunks(file, size, chunks); r != 0)
        return r;
    uint16_t tag = readLe16(chunks.fmt);
    uint16_t channels = readLe16(chunks.fmt + 2);
    uint32_t rate = readLe32(chunks.fmt + 4);
    uint16_t align = readLe16(chunks.fmt + 12);
    // A 14- or 15-byte format chunk has no bits field, so bits is 0 and the file always goes to
    // conversion.
    uint16_t bits = chunks.fmtBytes >= 16 ? readLe16(chunks.fmt + 14) : 0;
    if (channels == 0 || rate == 0 || rate > 384000 || align == 0)
        return -10200;
    // The in-place path needs the block align to match the other fields, e.g. stereo 16-bit gives
    // 2 * 16 / 8 = 4.
    if (tag == 1 && channels <= 2 && (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
        align == channels * bits / 8) {
        out.data = chunks.data;
        // Drops a trailing partial block, so the mixer only sees whole frames.
        out.bytes = chunks.dataBytes - chunks.dataBytes % align;
        out.channels = channels;
        out.bits = bits;
        out.blockAlign = align;
        out.rate = rate;
        out.decodedAs = 0;
        return out.bytes > 0 ? 0 : -10090;
    }
    return convertChunks(chunks, out);
}

const uint8_t* silentWave(size_t& size)
{
    // A 44-byte header followed by 4000 sample bytes.
    static uint8_t wave[44 + 4000];
    static bool made = false;
    if (!made) {
        std::memcpy(wave, "RIFF", 4);
        writeLe32(wave + 4, 36 + 4000);
        std::memcpy(wave + 8, "WAVEfmt ", 8);
        writeLe32(wave + 16, 16);
        writeLe16(wave + 20, 1);
        writeLe16(wave + 22, 1);
        // Mono 8-bit at 8000 Hz gives a byte rate of 8000 and a block align of 1, so 4000 bytes
        // last half a second.
        writeLe32(wave + 24, 8000);
        writeLe32(wave + 28, 8000);
        writeLe16(wave + 32, 1);
        writeLe16(wave + 34, 8);
        std::memcpy(wave + 36, "data", 4);
        writeLe32(wave + 40, 4000);
        // 8-bit PCM is unsigned, with 128 as the zero level.
        std::memset(wave + 44, 128, 4000);
        made = true;
    }
    size = sizeof wave;
    return wave;
}
