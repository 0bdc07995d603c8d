// vorbisfile over an in-memory file: read, seek and tell callbacks on a cursor into
// the caller's bytes; no close (the channel owns the bytes).
#include "sound/sound_ogg.h"

#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Capacity of the mix-down scratch: frames of up to eight 16-bit channels.
constexpr int scratchFrames = 1024;
}  // namespace

struct OggReader {
    OggVorbis_File file;
    const uint8_t* bytes;
    size_t size;
    size_t cursor;
    int sourceChannels;
    int16_t scratch[scratchFrames * 8];  // interleaved source frames when mixing down
};

namespace {
size_t memoryRead(void* out, size_t size, size_t count, void* source)
{
    OggReader* r = static_cast<OggReader*>(source);
    // Returning 0 reports the end of the bytes to vorbisfile; only whole items are ever copied.
    if (size == 0 || r->cursor >= r->size)
        return 0;
    // With 10 bytes left and size 4, two items (8 bytes) are copied and the last 2 bytes stay
    // unread.
    size_t items = (r->size - r->cursor) / size;
    if (items > count)
        items = count;
    std::memcpy(out, r->bytes + r->cursor, items * size);
    r->cursor += items * size;
    return items;
}

int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    OggReader* r = static_cast<OggReader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->cursor) : ogg_int64_t(r->size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    ogg_int64_t to = base + offset;
    // A target equal to the size is allowed (cursor at end, next read returns 0); anything before
    // 0 or past the end is refused.
    if (to < 0 || to > ogg_int64_t(r->size))
        return -1;
    r->cursor = size_t(to);
    return 0;
}

long memoryTell(void* source) { return long(static_cast<OggReader*>(source)->cursor); }

const ov_callbacks memoryCallbacks = {memoryRead, memorySeek, nullptr, memoryTell};

int32_t errorOf(long r) { return r == OV_HOLE ? -90001 : r == OV_EBADLINK ? -90002 : -3010; }
}  // namespace

int oggOpen(const uint8_t* bytes, size_t size, OggReader*& reader)
{
    reader = nullptr;
    OggReader* r = new (std::nothrow) OggReader;
    if (!r)
        return -1070;
    r->bytes = bytes;
    r->size = size;
    r->cursor = 0;
    if (ov_open_callbacks(r, &r->file, nullptr, 0, memoryCallbacks) != 0) {
        delete r;
        return -1030;
    }
    int result = 0;
    vorbis_info* info = nullptr;
    // Checks run in order, and the first failure decides the code: seekable, a single logical
    // stream, then 1-8 channels, a rate of 1-384000 and a known total length.
    if (!ov_seekable(&r->file))
        result = -1040;
    else if (ov_streams(&r->file) != 1)
        result = -1045;
    else if (!(info = ov_info(&r->file, -1)) || info->channels < 1 || info->channels > 8 || info->rate < 1 ||
             info->rate > 384000 || ov_pcm_total(&r->file, -1) < 0)
        result = -1050;
    if (result != 0) {
        ov_clear(&r->file);
        delete r;
        return result;
    }
    // Kept for oggRead, which mixes down when there are more than two.
    r->sourceChannels = info->channels;
    reader = r;
    return 0;
}

void oggClose(OggReader*& reader)
{
    if (!reader)
        return;
    ov_clear(&reader->file);
    delete reader;
    reader = nullptr;
}

uint16_t oggChannels(const OggReader* r) { return uint16_t(r->sourceChannels > 2 ? 2 : r->sourceChannels); }
uint32_t oggRate(const OggReader* r) { return uint32_t(ov_info(const_cast<OggVorbis_File*>(&r->file), -1)->rate); }
int64_t oggTotalFrames(const OggReader* r) { return ov_pcm_total(const_cast<OggVorbis_File*>(&r->file), -1); }

int32_t oggRead(OggReader* r, uint8_t* out, int32_t bytes)
{
    int bitstream = 0;
    if (r->sourceChannels <= 2) {
        // Arguments ask for little-endian (0), 16-bit samples (2), signed (1); one- and
        // two-channel data goes straight into out.
        long got = ov_read(&r->file, reinterpret_cast<char*>(out), bytes, 0, 2, 1, &bitstream);
        return got < 0 ? errorOf(got) : int32_t(got);
    }
    // More than two channels: even channels to the left, odd ones to the right.
    int n = r->sourceChannels;
    // Out frames are 4 bytes (stereo 16-bit); capping at scratchFrames keeps frames × n × 2 within
    // scratch for n up to 8.
    int frames = bytes / 4;
    if (frames > scratchFrames)
        frames = scratchFrames;
    long got = ov_read(&r->file, reinterpret_cast<char*>(r->scratch), frames * n * 2, 0, 2, 1, &bitstream);
    if (got < 0)
        return errorOf(got);
    // Only whole source frames are mixed: n = 6 and 1200 bytes decoded give 100 frames.
    int made = int(got) / (n * 2);
    for (int f = 0; f < made; ++f) {
        int32_t sum[2] = {0, 0}, count[2] = {0, 0};
        for (int ch = 0; ch < n; ++ch) {
            // With six channels left averages 0, 2, 4 and right 1, 3, 5; with three, left averages
            // 0 and 2 while right is channel 1 alone. Both counts are nonzero since n is at least
            // 3.
            sum[ch & 1] += r->scratch[f * n + ch];
            ++count[ch & 1];
        }
        // An average of int16 values stays in int16 range; the division truncates toward zero.
        int16_t left = int16_t(sum[0] / count[0]), right = int16_t(sum[1] / count[1]);
        std::memcpy(out + f * 4, &left, 2);  // the host is little-endian, like ov_read's output
        std::memcpy(out + f * 4 + 2, &right, 2);
    }
    // Four output bytes for each mixed frame; 0 when the decoder is at the end.
    return made * 4;
}

// Both seeks map any vorbisfile failure to -3020.
int oggSeekSeconds(OggReader* r, double seconds) { return ov_time_seek(&r->file, seconds) == 0 ? 0 : -3020; }
int oggSeekFrame(OggReader* r, int64_t frame) { return ov_pcm_seek(&r->file, frame) == 0 ? 0 : -3020; }
int64_t oggTellFrame(OggReader* r) { return ov_pcm_tell(&r->file); }
