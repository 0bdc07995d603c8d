// The record on every node of the sound tree. A channel (a leaf) holds one sound: the
// file in memory, its decoder, and while it plays a mixer voice with a one-second
// ring refilled half by half. A group (and the root and "S0") uses only audible,
// volume and paused: its volume scales every channel below it, its pause holds them.
//
// The records are read and written under the engine lock only; the mixer's voice is
// the one piece the output thread sees.
#pragma once
#include <cstdint>

#include "sound/sound_ogg.h"

struct ObjectNode;

enum SoundState : uint8_t {
    soundIdle = 0,
    soundLoaded = 1,
    soundFadingIn = 2,  // playing, volume moving towards fadeTo
    soundPlaying = 3,
    soundFadingOut = 4,  // playing, volume moving to 0, then idle
};

enum SoundFormat : uint8_t { soundFormatNone = 0, soundFormatOgg = 1, soundFormatWave = 2 };

// decodedAs: how the samples are produced.
enum SoundDecoding : uint8_t { decodedWavePcm = 0, decodedOgg = 1, decodedWaveConverted = 2 };

constexpr int32_t soundCarryBytes = 4096;
constexpr int32_t soundChunkBytes = 4096;
constexpr int64_t rootChannelKey = 999999999;

struct SoundChannel {
    char name[261];
    uint8_t format;
    uint8_t audible;
    uint8_t decodedAs;
    uint8_t state;
    uint8_t paused;      // set by the script (pause op) on this node
    uint8_t suspended;   // the voice is released while a pause holds the channel
    uint8_t finished;    // the decoder produced its last pass; refills give silence
    int32_t plays;       // passes after which the tracker stops the channel (0 endless)
    int32_t playCount;   // completed passes through the loop region
    int32_t loopsLeft;   // passes the decoder still produces (0 endless, 1 last)
    int64_t playedBytes; // position of the play cursor in the sound, in bytes
    int64_t lengthMs;
    int32_t startMs;
    int32_t loopStartMs, loopEndMs;
    int32_t activeLoopStartMs, activeLoopEndMs;  // the region in force after a wrap (0: none)
    uint32_t pausedAt;
    int32_t pan, pitch, volume;
    int32_t fadeFrom, fadeTo, volumeRef, fadeMs, fadeSlope;
    uint32_t fadeStartTime, fadeDoneTime;
    // The sound in memory: the whole file, and for WAVE its PCM samples (inside the
    // file, or the converted copy).
    uint8_t* fileBytes;
    int64_t fileLength;
    const uint8_t* pcmData;
    int64_t pcmLength;
    uint8_t* convertedPcm;
    OggReader* ogg;      // open while the channel holds an Ogg sound
    // Streaming.
    uint8_t* staging;    // half a ring plus soundCarryBytes
    uint8_t carry[soundCarryBytes];
    int32_t carryLength;
    int32_t fillOffset;
    uint8_t nextHalf;
    int32_t lastCursor;
    int64_t decoderPosition;  // byte position in the decoded samples
    int64_t totalBytes;       // decoded length in bytes
    int64_t silenceLeft;
    int64_t bytesPerSecond;
    int32_t bufferBytes;      // the ring: about one second, two equal halves
    int voice;                // mixer voice, -1 without
    uint16_t channels, bits, blockAlign;
    uint32_t rate;
};

// A new record with the defaults (volume, fade target, reference 256, pan and pitch
// 256, audible). Null without memory.
SoundChannel* newSoundChannel();
// Frees the record with everything it holds.
void freeSoundChannel(SoundChannel* channel);
SoundChannel* channelOf(const ObjectNode* node);

// The voice, the decoder buffers and the staging buffer go; the file stays.
void releaseChannelBuffers(SoundChannel& c);
// Releases the buffers and the file, and clears the name and format.
void unloadChannel(SoundChannel& c);

// Streaming (sound_stream.cpp). Each returns 0 or a negative sound error code.
// Prepares the decoder over the channel's bytes: lengths, format, loop end.
int prepareDecoder(SoundChannel& c);
// Creates the voice and the staging buffer for the decoded format.
int createChannelVoice(SoundChannel& c);
// Puts the decoder at a time (ms): at or past the length -> length - 10; negative ->
// that much silence first, then 0.
int seekChannelMs(SoundChannel& c, int64_t ms);
// Puts the decoder at a byte position (block aligned; negative -> silence first).
int seekChannelBytes(SoundChannel& c, int64_t bytes);
// Fills half a ring at fillOffset from the carry, pending silence and the decoder.
int refillHalf(SoundChannel& c);
// The loop region in bytes of decoded samples.
int64_t loopEndBytes(const SoundChannel& c, int32_t ms);
int64_t alignedBytesOfMs(const SoundChannel& c, int64_t ms);
