// The mixer's voices and streams, and the render loop. Positions are 32.32 fixed
// point in source frames; a voice whose frequency equals the output rate is copied
// sample for sample, any other is stepped by frequency / 48000 with linear
// interpolation between neighbouring frames of the ring.
#include "sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "formats/bytes.h"
#include "sound/mixer_resample.h"

namespace {
// A voice owns a ring of ringFrames * blockAlign bytes that loops forever. Volume and pan are in
// centibels, and gainLeft/gainRight are derived from them by updateGains.
struct Voice {
    bool used = false;
    bool playing = false;
    MixerVoiceFormat format{};
    uint32_t blockAlign = 0;
    uint32_t ringFrames = 0;
    uint8_t* ring = nullptr;
    uint64_t position = 0;  // 32.32 frames
    uint64_t step = 0;      // 32.32 frames per output frame
    int32_t volume = 0;
    int32_t pan = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};

// A stream's pull fills frames of interleaved stereo 16-bit samples into streamBlock. Its gain is
// linear.
struct Stream {
    MixerStreamFn pull = nullptr;
    void* user = nullptr;
    float gain = 1.0f;
};

// renderBlock mixes at most this many frames, which sizes accumulator and streamBlock; mixerRender
// splits longer requests.
constexpr int blockFrames = 1024;
constexpr int streamLimit = 8;

std::mutex mixerLock;  // guards everything below; never held while waiting for the engine
std::vector<Voice> voices;
Stream streams[streamLimit];
// Interleaved left/right sums for one block, on the 16-bit scale.
float accumulator[blockFrames * 2];
int16_t streamBlock[blockFrames * 2];

// Source frames per output frame in 32.32. A rate equal to mixerRate gives exactly 1 << 32 and
// takes the copy path; half that rate gives 0x80000000, half a frame per output frame.
uint64_t stepFor(uint32_t hertz) { return (uint64_t(hertz) << 32) / mixerRate; }

// A positive pan lowers the left side by its magnitude, a negative one the right. For example,
// volume -600 with pan 600 gives about 0.25 left and 0.5 right.
void updateGains(Voice& v)
{
    float g = mixerGain(v.volume);
    v.gainLeft = g * (v.pan > 0 ? mixerGain(-v.pan) : 1.0f);
    v.gainRight = g * (v.pan < 0 ? mixerGain(v.pan) : 1.0f);
}

// Null for a negative, out-of-range or unused id, which lets every setter ignore a stale id.
Voice* voiceAt(int id) { return id >= 0 && size_t(id) < voices.size() && voices[size_t(id)].used ? &voices[size_t(id)] : nullptr; }

// One frame of the ring as two values on the 16-bit scale.
template <int Bits, int Channels>
inline void readFrame(const uint8_t* p, float& left, float& right)
{
    // 8-bit samples are unsigned around 128 and are scaled by 256, so 0 becomes -32768. 24-bit
    // samples are placed in the top bytes of a 32-bit value, sign-extended by the right shift,
    // then divided by 256. 32-bit samples are divided by 65536.
    auto one = [](const uint8_t* s) -> float {
        if constexpr (Bits == 8)
            return float((int(s[0]) - 128) * 256);
        else if constexpr (Bits == 16)
            return float(int16_t(readLe16(s)));
        else if constexpr (Bits == 24)
            return float(int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8) * (1.0f / 256.0f);
        else
            return float(int32_t(readLe32(s))) * (1.0f / 65536.0f);
    };
    left = one(p);
    right = Channels == 2 ? one(p + Bits / 8) : left;
}

template <int Bits, int Channels>
void mixVoice(Voice& v, float* acc, int frames)
{
    constexpr uint32_t align = uint32_t(Bits / 8 * Channels);
    const uint64_t ringEnd = uint64_t(v.ringFrames) << 32;
    const float gl = v.gainLeft, gr = v.gainRight;
    uint64_t pos = v.position;
    // At a step of exactly one frame with no fraction, frames are copied without interpolation and
    // the index wraps at the ring's end.
    if (v.step == (uint64_t(1) << 32) && (pos & 0xFFFFFFFFu) == 0) {
        uint32_t idx = uint32_t(pos >> 32);
        for (int i = 0; i < frames; ++i) {
            float l, r;
            readFrame<Bits, Channels>(v.ring + size_t(idx) * align, l, r);
            acc[2 * i] += l * gl;
            acc[2 * i + 1] += r * gr;
            if (++idx == v.ringFrames)
                idx = 0;
        }
        v.position = uint64_t(idx) << 32;
        return;
    }
    for (int i = 0; i < frames; ++i) {
        uint32_t idx = uint32_t(pos >> 32);
        // At the last frame, the next frame is the ring's first, so a looping ring interpolates
        // across its seam.
        uint32_t next = idx + 1 == v.ringFrames ? 0 : idx + 1;
        float t = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        float l0, r0, l1, r1;
        readFrame<Bits, Channels>(v.ring + size_t(idx) * align, l0, r0);
        readFrame<Bits, Channels>(v.ring + size_t(next) * align, l1, r1);
        acc[2 * i] += (l0 + (l1 - l0) * t) * gl;
        acc[2 * i + 1] += (r0 + (r1 - r0) * t) * gr;
        pos += v.step;
        // A loop rather than one subtraction, so a step larger than the whole ring still lands
        // inside it.
        while (pos >= ringEnd)
            pos -= ringEnd;
    }
    v.position = pos;
}

// 16-bit samples, the common case, in runs without a wrap so the loops vectorise. The
// ring holds little-endian samples, which is the host's order on every target.
using Sample16 = int16_t __attribute__((may_alias));

template <int Channels>
void mix16(Voice& v, float* __restrict acc, int frames)
{
    const Sample16* __restrict ring = reinterpret_cast<const Sample16*>(v.ring);
    const float gl = v.gainLeft, gr = v.gainRight;
    const uint32_t ringFrames = v.ringFrames;
    uint64_t pos = v.position;
    if (v.step == (uint64_t(1) << 32) && (pos & 0xFFFFFFFFu) == 0) {
        uint32_t idx = uint32_t(pos >> 32);
        while (frames > 0) {
            // Each run stops at the ring's end, so the inner loop never wraps.
            int n = int(std::min<uint32_t>(uint32_t(frames), ringFrames - idx));
            const Sample16* __restrict p = ring + size_t(idx) * Channels;
            for (int i = 0; i < n; ++i) {
                float l = float(p[i * Channels]);
                float r = Channels == 2 ? float(p[i * Channels + 1]) : l;
                acc[2 * i] += l * gl;
                acc[2 * i + 1] += r * gr;
            }
            acc += 2 * n;
            frames -= n;
            idx += uint32_t(n);
            if (idx == ringFrames)
                idx = 0;
        }
        v.position = uint64_t(idx) << 32;
        return;
    }
    const uint64_t ringEnd = uint64_t(ringFrames) << 32;
    const uint64_t last = uint64_t(ringFrames - 1) << 32;  // below it, frame idx + 1 needs no wrap
    const uint64_t step = v.step;
    while (frames > 0) {
        if (pos < last) {
            // The number of output frames whose position stays below last, rounded up. For
            // example, with 3.5 frames of room and a step of 1.0, four positions (+0 to +3) all
            // stay below it. A one-frame ring has last = 0 and always takes the slower branch.
            uint64_t room = (last - pos + step - 1) / step;
            int n = room < uint64_t(frames) ? int(room) : frames;
            pos = resampleRun16<Channels>(v.ring, acc, n, pos, step, gl, gr);
            acc += 2 * n;
            frames -= n;
        } else {
            // The last frame of the ring interpolates towards the first.
            size_t idx = size_t(pos >> 32) * Channels;
            float t = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
            float l0 = float(ring[idx]), l1 = float(ring[0]);
            float r0 = Channels == 2 ? float(ring[idx + 1]) : l0;
            float r1 = Channels == 2 ? float(ring[1]) : l1;
            acc[0] += (l0 + (l1 - l0) * t) * gl;
            acc[1] += (r0 + (r1 - r0) * t) * gr;
            pos += step;
            acc += 2;
            --frames;
        }
        while (pos >= ringEnd)
            pos -= ringEnd;
    }
    v.position = pos;
}

void mixAny(Voice& v, float* acc, int frames)
{
    // Bits other than 8, 16 and 24 take the 32-bit path; mixerCreateVoice admits no other size.
    bool stereo = v.format.channels == 2;
    switch (v.format.bits) {
    case 8: stereo ? mixVoice<8, 2>(v, acc, frames) : mixVoice<8, 1>(v, acc, frames); break;
    case 16: stereo ? mix16<2>(v, acc, frames) : mix16<1>(v, acc, frames); break;
    case 24: stereo ? mixVoice<24, 2>(v, acc, frames) : mixVoice<24, 1>(v, acc, frames); break;
    default: stereo ? mixVoice<32, 2>(v, acc, frames) : mixVoice<32, 1>(v, acc, frames); break;
    }
}

void renderBlock(int16_t* out, int frames)
{
    // Only the first frames * 2 sums are cleared, which is all this block uses.
    std::memset(accumulator, 0, sizeof(float) * size_t(frames) * 2);
    for (Voice& v : voices)
        if (v.used && v.playing)
            mixAny(v, accumulator, frames);
    // Each stream is pulled once per block and added after the voices, scaled by its gain.
    for (Stream& s : streams) {
        if (!s.pull)
            continue;
        s.pull(streamBlock, frames, s.user);
        for (int i = 0; i < frames * 2; ++i)
            accumulator[i] += float(streamBlock[i]) * s.gain;
    }
    // Clamp, then round to nearest (ties to even) by the float adder: adding and
    // removing 1.5 x 2^23 leaves the integer nearest to any |x| below 2^22.
    const float* __restrict a = accumulator;
    for (int i = 0; i < frames * 2; ++i) {
        float x = a[i];
        x = x < -32768.0f ? -32768.0f : x;
        x = x > 32767.0f ? 32767.0f : x;
        x = (x + 12582912.0f) - 12582912.0f;
        out[i] = int16_t(int32_t(x));
    }
}
}  // namespace

// Centibels to linear amplitude, 10^(cb / 2000): -600 gives about 0.5, and -2000 gives 0.1. -10000
// or below is silence, and any positive value is held at 1.
float mixerGain(int32_t centibels)
{
    if (centibels <= -10000)
        return 0.0f;
    if (centibels >= 0)
        return 1.0f;
    return float(std::pow(10.0, double(centibels) / 2000.0));
}

int mixerCreateVoice(const MixerVoiceFormat& format, uint32_t ringFrames)
{
    // Rejects any layout the mix paths cannot read, a zero rate, a rate above 384000 Hz, and an
    // empty ring or one above 1,536,000 frames.
    if ((format.channels != 1 && format.channels != 2) ||
        (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) || format.rate == 0 ||
        format.rate > 384000 || ringFrames == 0 || ringFrames > 384000 * 4)
        return -1;
    uint32_t align = uint32_t(format.channels) * format.bits / 8;
    // The ring starts as silence: 128 for unsigned 8-bit samples, 0 for the others.
    uint8_t fill = format.bits == 8 ? 128 : 0;
    // The ring is allocated before the lock is taken.
    uint8_t* ring = static_cast<uint8_t*>(std::malloc(size_t(ringFrames) * align));
    if (!ring)
        return -1;
    std::memset(ring, fill, size_t(ringFrames) * align);
    std::lock_guard<std::mutex> hold(mixerLock);
    // The first unused slot is reused, so ids stay small. The vector only grows until mixerReset.
    size_t id = 0;
    while (id < voices.size() && voices[id].used)
        ++id;
    if (id == voices.size())
        voices.emplace_back();
    Voice& v = voices[id];
    v = Voice{};
    v.used = true;
    v.format = format;
    v.blockAlign = align;
    v.ringFrames = ringFrames;
    v.ring = ring;
    v.step = stepFor(format.rate);
    updateGains(v);
    return int(id);
}

void mixerDestroyVoice(int voice)
{
    // The voice is cleared under the lock and its ring freed after it is released, so the render
    // loop never reads a freed ring.
    uint8_t* ring = nullptr;
    {
        std::lock_guard<std::mutex> hold(mixerLock);
        Voice* v = voiceAt(voice);
        if (!v)
            return;
        ring = v->ring;
        *v = Voice{};
    }
    std::free(ring);
}

void mixerWriteVoice(int voice, uint32_t offset, const uint8_t* bytes, uint32_t count)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    Voice* v = voiceAt(voice);
    if (!v)
        return;
    uint32_t ringBytes = v->ringFrames * v->blockAlign;
    // Offsets wrap around the ring, and a write that crosses the end continues at byte 0. For
    // example, with a 4096-byte ring, offset 4000 and 200 bytes, 96 bytes go at the end and 104 at
    // the start.
    offset %= ringBytes;
    while (count > 0) {
        uint32_t n = ringBytes - offset < count ? ringBytes - offset : count;
        std::memcpy(v->ring + offset, bytes, n);
        bytes += n;
        count -= n;
        offset = 0;
    }
}

void mixerPlayVoice(int voice, bool play)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    if (Voice* v = voiceAt(voice))
        v->playing = play;
}

void mixerSetVoiceCursor(int voice, uint32_t byteOffset)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    if (Voice* v = voiceAt(voice))
        v->position = uint64_t((byteOffset / v->blockAlign) % v->ringFrames) << 32;
}

uint32_t mixerVoiceCursor(int voice)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    Voice* v = voiceAt(voice);
    // The byte offset of the current whole frame. An unknown voice also reads 0.
    return v ? uint32_t(v->position >> 32) * v->blockAlign : 0;
}

void mixerSetVoiceVolume(int voice, int32_t centibels)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    if (Voice* v = voiceAt(voice)) {
        v->volume = centibels;
        updateGains(*v);
    }
}

void mixerSetVoicePan(int voice, int32_t centibels)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    if (Voice* v = voiceAt(voice)) {
        v->pan = centibels;
        updateGains(*v);
    }
}

void mixerSetVoiceFrequency(int voice, uint32_t hertz)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    if (Voice* v = voiceAt(voice))
        v->step = stepFor(hertz == 0 ? 1 : hertz);
}

int mixerPeekVoice(int voice, uint8_t* out, uint32_t count)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    Voice* v = voiceAt(voice);
    if (!v)
        return -1;
    uint32_t ringBytes = v->ringFrames * v->blockAlign;
    // Copies count bytes from the cursor's frame onward, wrapping at the ring's end.
    uint32_t at = uint32_t(v->position >> 32) * v->blockAlign;
    for (uint32_t i = 0; i < count; ++i)
        out[i] = v->ring[(at + i) % ringBytes];
    return 0;
}

int mixerAddStream(MixerStreamFn pull, void* user)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    // The first free slot gets the stream at unity gain; -1 when all slots are taken.
    for (int i = 0; i < streamLimit; ++i) {
        if (!streams[i].pull) {
            streams[i] = Stream{pull, user, 1.0f};
            return i;
        }
    }
    return -1;
}

void mixerRemoveStream(int stream)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    if (stream >= 0 && stream < streamLimit)
        streams[stream] = Stream{};
}

void mixerSetStreamVolume(int stream, int32_t centibels)
{
    std::lock_guard<std::mutex> hold(mixerLock);
    if (stream >= 0 && stream < streamLimit)
        streams[stream].gain = mixerGain(centibels);
}

void mixerRender(int16_t* out, int frames)
{
    // The lock is held across the whole render, so no voice or stream changes between blocks. out
    // takes frames * 2 interleaved samples.
    std::lock_guard<std::mutex> hold(mixerLock);
    while (frames > 0) {
        int n = frames < blockFrames ? frames : blockFrames;
        renderBlock(out, n);
        out += n * 2;
        frames -= n;
    }
}

void mixerReset()
{
    std::lock_guard<std::mutex> hold(mixerLock);
    // Every ring is freed and the voice list emptied, so voice ids restart at 0 and old ids no
    // longer resolve.
    for (Voice& v : voices)
        std::free(v.ring);
    voices.clear();
    for (Stream& s : streams)
        s = Stream{};
}
