// The movie decoder: Theora pictures and Vorbis sound from an Ogg file held in memory
// (libtheora, libvorbis, libogg, built in). The picture and the sound are two
// decoders over the same bytes, each with its own read position, so the frame thread
// and the sound thread share nothing. The bytes stay the caller's and must outlive
// both decoders.
//
// Pictures come out upright (top row first), as the displayed region of the frame
// only (not the padded frame), in BGRA, for 4:2:0, 4:2:2 and 4:4:4 and any offset.
#pragma once
#include <cstddef>
#include <cstdint>

// Where pictures go. sizeChange is called when the region's size is known (before
// any row is asked for); it returns 0, or a negative value to refuse the movie. row
// gives the address of row y (0 at the top) of a buffer of the announced size.
struct MovieFrameSink {
    void* context;
    int (*sizeChange)(void* context, int32_t width, int32_t height);
    uint32_t* (*row)(void* context, int32_t y);
};

constexpr int32_t movieMaxSide = 8192;

struct TheoraVideo;

TheoraVideo* theoraVideoCreate();
// 0 loaded (the frame count may be 0: no usable Theora stream), or -1 when the sink
// refused the size. The total comes from a scan of the stream's packets.
int theoraVideoLoad(TheoraVideo* v, const uint8_t* data, size_t size, const MovieFrameSink& sink);
int64_t theoraVideoTotalFrames(const TheoraVideo* v);
// The stream's own frame rate as a fraction (0/0 when not loaded).
void theoraVideoRate(const TheoraVideo* v, uint32_t& numerator, uint32_t& denominator);
// Decodes forward to frame k and converts only k into the sink: 1 written; 0 when k is
// at or behind the last frame written, beyond the end, or its packet is missing.
int theoraVideoDecodeFrame(TheoraVideo* v, int64_t k);
void theoraVideoFree(TheoraVideo* v);

struct TheoraAudio;

TheoraAudio* theoraAudioCreate();
// 0 with a usable Vorbis stream, -1 without one (the movie is then silent).
int theoraAudioLoad(TheoraAudio* a, const uint8_t* data, size_t size);
uint32_t theoraAudioRate(const TheoraAudio* a);
// Up to frames interleaved stereo frames at the stream's own rate (mono is doubled,
// channels past the second are left out). The count written; 0 at the end of the
// stream or after a decoding error, which ends the sound only.
int theoraAudioRead(TheoraAudio* a, int16_t* out, int frames);
// Frames delivered so far.
int64_t theoraAudioCurrentSample(const TheoraAudio* a);
void theoraAudioFree(TheoraAudio* a);
