// Streaming of one channel: the decoder over the sound in memory, the ring of about
// one second in the mixer, refilled half by half, seeking, and the loop bookkeeping.
//
// Positions are bytes of decoded samples: for WAVE the offset into the PCM, for Ogg
// the sample frame times the frame size. The loop end of the full length is the end
// of the samples themselves, so a sound that is not cut plays to its last sample.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/object_tree.h"
#include "sound/mixer.h"
#include "sound/sound_channel.h"
#include "sound/sound_wave.h"

// calloc leaves pointers null and counters zero. The volume fields, pan and pitch start at 256,
// and voice starts at -1, which the checks elsewhere treat as having no mixer voice.
SoundChannel* newSoundChannel()
{
    SoundChannel* c = static_cast<SoundChannel*>(std::calloc(1, sizeof(SoundChannel)));
    if (!c)
        return nullptr;
    c->volume = c->fadeTo = c->volumeRef = 256;
    c->pan = c->pitch = 256;
    c->audible = 1;
    c->voice = -1;
    return c;
}

SoundChannel* channelOf(const ObjectNode* node) { return node ? static_cast<SoundChannel*>(node->record) : nullptr; }

// Only the mixer voice and the staging buffer go; the decoder and file bytes stay, so
// createChannelVoice can give the channel a new voice.
void releaseChannelBuffers(SoundChannel& c)
{
    if (c.voice >= 0)
        mixerDestroyVoice(c.voice);
    c.voice = -1;
    std::free(c.staging);
    c.staging = nullptr;
    c.carryLength = 0;
    c.startMs = 0;
    c.loopStartMs = 0;
}

// pcmData is only cleared. The buffers freed here are convertedPcm and fileBytes, after the
// decoder is closed.
void unloadChannel(SoundChannel& c)
{
    releaseChannelBuffers(c);
    oggClose(c.ogg);
    std::free(c.convertedPcm);
    std::free(c.fileBytes);
    c.convertedPcm = nullptr;
    c.fileBytes = nullptr;
    c.fileLength = 0;
    c.pcmData = nullptr;
    c.pcmLength = 0;
    c.name[0] = 0;
    c.state = soundIdle;
    c.suspended = 0;
}

void freeSoundChannel(SoundChannel* channel)
{
    if (!channel)
        return;
    unloadChannel(*channel);
    std::free(channel);
}

// The old decoder and converted PCM are dropped first, so a reload keeps neither. For Ogg the bits
// are fixed at 16, so totalBytes is frames × 2 × channels.
int prepareDecoder(SoundChannel& c)
{
    oggClose(c.ogg);
    std::free(c.convertedPcm);
    c.convertedPcm = nullptr;
    if (c.format == soundFormatOgg) {
        if (int r = oggOpen(c.fileBytes, size_t(c.fileLength), c.ogg); r != 0)
            return r;
        c.channels = oggChannels(c.ogg);
        c.bits = 16;
        c.rate = oggRate(c.ogg);
        c.decodedAs = decodedOgg;
        c.totalBytes = oggTotalFrames(c.ogg) * 2 * c.channels;
    } else {
        WavePcm pcm;
        if (int r = waveToPcm(c.fileBytes, size_t(c.fileLength), pcm); r != 0)
            return r;
        c.pcmData = pcm.data;
        c.pcmLength = pcm.bytes;
        c.convertedPcm = pcm.converted;
        c.channels = pcm.channels;
        c.bits = pcm.bits;
        c.rate = pcm.rate;
        c.decodedAs = pcm.decodedAs;
        c.totalBytes = pcm.bytes;
    }
    c.blockAlign = uint16_t(c.channels * c.bits / 8);
    c.bytesPerSecond = int64_t(c.rate) * c.blockAlign;
    // Example: 44100 Hz stereo 16-bit gives blockAlign 4 and 176400 bytes per second; 352800 total
    // bytes give 2000 ms.
    c.lengthMs = c.totalBytes * 1000 / c.bytesPerSecond;
    c.loopEndMs = int32_t(std::min<int64_t>(c.lengthMs, INT32_MAX));
    c.decoderPosition = 0;
    // Clearing the low bit makes the frame count even, so the ring splits into two equal halves of
    // whole frames. 44100 Hz gives 44100 frames and 176400 bytes, about one second; 22051 Hz gives
    // 22050 frames.
    uint32_t ringFrames = std::max<uint32_t>(2, c.rate & ~1u);
    c.bufferBytes = int32_t(ringFrames * c.blockAlign);
    return 0;
}

int createChannelVoice(SoundChannel& c)
{
    // A channel that already has a voice or staging buffer is refused with -1060.
    if (c.voice >= 0 || c.staging)
        return -1060;
    c.voice = mixerCreateVoice({c.channels, c.bits, c.rate}, uint32_t(c.bufferBytes / c.blockAlign));
    if (c.voice < 0)
        return -1120;
    // A chunk begun just below the half mark can run past it, so staging holds a half plus
    // soundCarryBytes; the excess goes to carry.
    c.staging = static_cast<uint8_t*>(std::malloc(size_t(c.bufferBytes / 2 + soundCarryBytes)));
    if (!c.staging) {
        releaseChannelBuffers(c);
        return -1070;
    }
    c.carryLength = 0;
    c.finished = 0;
    c.fillOffset = 0;
    c.nextHalf = 1;
    c.lastCursor = 0;
    return 0;
}

// The result is rounded down to whole frames: 7 ms at 176400 bytes per second is 1234 bytes, cut
// to 1232.
int64_t alignedBytesOfMs(const SoundChannel& c, int64_t ms)
{
    int64_t b = ms * c.bytesPerSecond / 1000;
    return b - b % c.blockAlign;
}

int64_t loopEndBytes(const SoundChannel& c, int32_t ms)
{
    // A loop end of zero or less also means the full length.
    if (ms <= 0 || ms >= c.lengthMs)
        return c.totalBytes;
    return alignedBytesOfMs(c, ms);
}

// Negative positions become leading silence, rounded down to whole frames, and decoding starts at
// 0. For WAVE, a position at or past the end is pulled back to the last frame: pcmLength 1000 with
// blockAlign 4 gives 996.
int seekChannelBytes(SoundChannel& c, int64_t bytes)
{
    if (bytes < 0) {
        c.silenceLeft += -bytes - (-bytes) % c.blockAlign;
        bytes = 0;
    }
    bytes -= bytes % c.blockAlign;
    if (c.format == soundFormatOgg) {
        int64_t frame = bytes / c.blockAlign;
        if (oggTellFrame(c.ogg) != frame && oggSeekFrame(c.ogg, frame) != 0)
            return -3020;
    } else if (bytes >= c.pcmLength) {
        bytes = c.pcmLength > c.blockAlign ? c.pcmLength - c.blockAlign : 0;
    }
    c.decoderPosition = bytes;
    return 0;
}

int seekChannelMs(SoundChannel& c, int64_t ms)
{
    // A time at or past the length is pulled back 10 ms: length 2000 with ms 2500 gives 1990, and
    // a length of 10 or less gives 0.
    if (ms >= c.lengthMs)
        ms = c.lengthMs - 10 > 0 ? c.lengthMs - 10 : 0;
    if (ms < 0) {
        c.silenceLeft += alignedBytesOfMs(c, -ms);
        ms = 0;
    }
    if (c.format == soundFormatOgg) {
        // A stream already at the place is not moved, so a sound played from its
        // start decodes exactly as a fresh reader does.
        int64_t frame = ms * c.rate / 1000;
        if (oggTellFrame(c.ogg) != frame && oggSeekSeconds(c.ogg, double(ms) / 1000.0) != 0)
            return -3020;
        // The position comes from the frame the decoder actually reached, since a seek in seconds
        // need not land on the computed frame.
        c.decoderPosition = oggTellFrame(c.ogg) * c.blockAlign;
        return 0;
    }
    return seekChannelBytes(c, alignedBytesOfMs(c, ms));
}

namespace {
// Up to want bytes of samples from the decoder (0 at the end).
int32_t produce(SoundChannel& c, uint8_t* out, int32_t want)
{
    if (c.format == soundFormatOgg) {
        // Fewer than 32 wanted bytes yield 0, which refillHalf takes as reaching the loop end.
        if (want < 32)
            return 0;
        int32_t got = oggRead(c.ogg, out, want);
        if (got > 0)
            c.decoderPosition += got;
        return got;
    }
    int64_t left = c.pcmLength - c.decoderPosition;
    // The copy is clamped to what is left, and is 0 when the position is at or past the end.
    int32_t n = int32_t(std::min<int64_t>(want, std::max<int64_t>(left, 0)));
    std::memcpy(out, c.pcmData + c.decoderPosition, size_t(n));
    c.decoderPosition += n;
    return n;
}
}  // namespace

// One half of the ring is filled in this order: carry from the last refill, any silence owed, then
// decoded chunks up to the loop end, wrapping to the loop start. The half is then written to the
// voice at fillOffset.
int refillHalf(SoundChannel& c)
{
    const int32_t half = c.bufferBytes / 2;
    const uint8_t silence = c.bits == 8 ? 128 : 0;
    uint8_t* s = c.staging;
    if (!s || c.voice < 0)
        return -1010;
    int32_t filled = c.carryLength;
    std::memcpy(s, c.carry, size_t(filled));
    c.carryLength = 0;
    int emptyWraps = 0;  // a loop region that yields nothing must not spin
    while (filled < half) {
        if (c.finished) {
            std::memset(s + filled, silence, size_t(half - filled));
            filled = half;
            break;
        }
        if (c.silenceLeft > 0) {
            int32_t n = int32_t(std::min<int64_t>(c.silenceLeft, half - filled));
            std::memset(s + filled, silence, size_t(n));
            filled += n;
            c.silenceLeft -= n;
            continue;
        }
        int64_t end = loopEndBytes(c, c.loopEndMs);
        int64_t remaining = end - c.decoderPosition;
        int32_t chunk = soundChunkBytes;
        if (remaining < chunk)
            chunk = int32_t(std::max<int64_t>(remaining, 0) - std::max<int64_t>(remaining, 0) % c.blockAlign);
        int32_t got = chunk > 0 ? produce(c, s + filled, chunk) : 0;
        if (got < 0)
            return got;
        if (got > 0) {
            filled += got;
            emptyWraps = 0;
            continue;
        }
        // The loop end: the last pass ends in silence, any other goes round again.
        if (c.loopsLeft == 1 || ++emptyWraps > 2) {
            c.finished = 1;
            continue;
        }
        if (c.loopsLeft > 1)
            --c.loopsLeft;
        c.activeLoopStartMs = c.loopStartMs;
        c.activeLoopEndMs = c.loopEndMs;
        // The loop start is used only when it lies before the loop end, with a negative start
        // clamped to 0; otherwise the wrap goes to the beginning.
        int64_t startBytes = c.loopStartMs < c.loopEndMs ? alignedBytesOfMs(c, std::max(c.loopStartMs, 0)) : 0;
        if (int r = seekChannelBytes(c, startBytes); r != 0)
            return r;
    }
    // Bytes past the half are kept in carry and lead the next refill.
    if (filled > half) {
        c.carryLength = filled - half;
        std::memcpy(c.carry, s + half, size_t(c.carryLength));
    }
    mixerWriteVoice(c.voice, uint32_t(c.fillOffset), s, uint32_t(half));
    return 0;
}
