// Packets of one logical stream of an Ogg file held in memory. Each reader keeps its
// own read position and libogg state, so two readers of the same bytes (the picture
// on the frame thread, the sound on the mixer's thread) share nothing but the bytes,
// which nobody writes while they read. Pages with a bad checksum are skipped by
// libogg's sync; a gap in a stream skips the packets it broke.
#pragma once
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>

enum class OggCodec { theora, vorbis };

// The serial number of the first stream of that codec (its first page marks the
// start of a stream and its first packet is the codec's identification header), or
// -1 when the bytes hold none. Reads every page at most once.
int64_t oggFindStream(const uint8_t* data, size_t size, OggCodec codec);

struct OggPacketReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;  // bytes handed to the sync layer so far
    int serial = 0;
    ogg_sync_state sync;
    ogg_stream_state stream;
    bool open = false;
};

// Starts reading the stream of that serial from the first byte. 0 or -1.
int oggReaderOpen(OggPacketReader& r, const uint8_t* data, size_t size, int serial);
// The next packet of the stream: 1, or 0 when the bytes are used up. The packet's
// bytes stay valid until the next call.
int oggReaderNext(OggPacketReader& r, ogg_packet& packet);
void oggReaderClose(OggPacketReader& r);
