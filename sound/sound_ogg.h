// Ogg Vorbis from memory through vorbisfile: the stream must be seekable and hold one
// logical stream; samples come out as 16-bit signed little-endian, at most two
// channels (more are mixed down to two).
#pragma once
#include <cstddef>
#include <cstdint>

struct OggReader;

// Opens the bytes (kept by the caller while the reader lives). 0 with reader set, or
// -1030 not Ogg Vorbis, -1040 not seekable, -1045 chained, -1050 no stream
// information, -1070 out of memory.
int oggOpen(const uint8_t* bytes, size_t size, OggReader*& reader);
void oggClose(OggReader*& reader);
uint16_t oggChannels(const OggReader* r);  // 1 or 2 after mixing down
uint32_t oggRate(const OggReader* r);
int64_t oggTotalFrames(const OggReader* r);
// Up to bytes (a multiple of the frame size) into out: the count, 0 at the end,
// -90001 a hole, -90002 a bad link, -3010 other decoder failures.
int32_t oggRead(OggReader* r, uint8_t* out, int32_t bytes);
// By time (seconds) or to an exact frame. 0 or -3020.
int oggSeekSeconds(OggReader* r, double seconds);
int oggSeekFrame(OggReader* r, int64_t frame);
int64_t oggTellFrame(OggReader* r);
