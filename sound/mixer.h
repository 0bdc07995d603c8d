// The mixer: the engine's sound buffers, mixed into the 48 kHz stereo 16-bit output.
//
// A voice stands in for one hardware sound buffer: a ring of PCM in its own format
// (8, 16, 24 or 32-bit integer samples, mono or stereo, any rate), a play cursor that
// loops through the ring while the voice plays, a volume and a pan in hundredths of a
// decibel (0 loudest, -10000 silent) and a playback frequency. The writer (the sound
// thread) fills the part of the ring the cursor is not in, as with a hardware buffer.
//
// A stream is a pulled source already at 48 kHz stereo (a movie's audio track).
//
// mixerRender is the output's pull: it takes only the mixer's own lock, never the
// engine lock, and allocates nothing. Gains set between two blocks apply from the
// next block. Every other function may be called from any thread.
#pragma once
#include <cstdint>

constexpr int mixerRate = 48000;

struct MixerVoiceFormat {
    uint16_t channels;  // 1 or 2
    uint16_t bits;      // 8 (unsigned, centred on 128), 16, 24, 32 (signed)
    uint32_t rate;      // the samples' own rate, 1 - 384000
};

// A voice with a ring of ringFrames frames, silent, stopped, at its own rate, volume
// 0, pan 0. Its id (>= 0), or -1 for an unusable format or without memory.
int mixerCreateVoice(const MixerVoiceFormat& format, uint32_t ringFrames);
void mixerDestroyVoice(int voice);
// Copies bytes into the ring at byte offset (wrapping at the ring's end).
void mixerWriteVoice(int voice, uint32_t offset, const uint8_t* bytes, uint32_t count);
// Plays looping from the cursor, or stops (the cursor stays).
void mixerPlayVoice(int voice, bool play);
void mixerSetVoiceCursor(int voice, uint32_t byteOffset);
// The play cursor as a byte offset into the ring.
uint32_t mixerVoiceCursor(int voice);
void mixerSetVoiceVolume(int voice, int32_t centibels);
// Negative: the right side is turned down by |pan|; positive: the left by pan.
void mixerSetVoicePan(int voice, int32_t centibels);
void mixerSetVoiceFrequency(int voice, uint32_t hertz);
// Copies count bytes of the ring at the play cursor (wrapping). 0, or -1 without a voice.
int mixerPeekVoice(int voice, uint8_t* out, uint32_t count);

// Fills frames of 48 kHz interleaved stereo, called with (out, frames, user).
using MixerStreamFn = void (*)(int16_t* out, int frames, void* user);
// Adds a stream to the mix; its id, or -1 when the table of streams is full.
int mixerAddStream(MixerStreamFn pull, void* user);
void mixerRemoveStream(int stream);
void mixerSetStreamVolume(int stream, int32_t centibels);

// Mixes frames into out (interleaved stereo): every playing voice resampled to 48 kHz
// and every stream, scaled, summed in float, rounded to nearest, clamped to 16 bits.
void mixerRender(int16_t* out, int frames);

// The amplitude of a level in hundredths of a decibel: 10^(v / 2000); 0 at -10000.
float mixerGain(int32_t centibels);

// Destroys every voice and stream (tests, shutdown).
void mixerReset();
