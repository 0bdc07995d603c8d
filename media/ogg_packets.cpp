/*
 * Pulls Ogg pages from an in-memory buffer in chunks of up to 8192 bytes and splits them into
 * packets with libogg. oggFindStream scans beginning-of-stream pages with a sync state of its own
 * and reports the serial of the first stream whose first packet is the requested codec's
 * identification header. A reader opened on that serial gives packets through oggReaderNext, which
 * pages in more bytes only when the stream has none queued; close releases both libogg states.
 */
#include "media/ogg_packets.h"

#include <cstring>

namespace {
constexpr size_t feedChunk = 8192;

// Hands the next chunk of bytes to the sync layer; false when none is left.
bool feed(ogg_sync_state& sync, const uint8_t* data, size_t size, size_t& position)
{
    if (position >= size)
        return false;
    size_t n = size - position < feedChunk ? size - position : feedChunk;
    char* buffer = ogg_sync_buffer(&sync, long(n));
    if (!buffer)
        return false;
    std::memcpy(buffer, data + position, n);
    ogg_sync_wrote(&sync, long(n));
    position += n;
    return true;
}

bool isIdentification(const ogg_packet& p, OggCodec codec)
{
    if (codec == OggCodec::theora)
        return p.bytes >= 7 && std::memcmp(p.packet, "\x80theora", 7) == 0;
    return p.bytes >= 7 && std::memcmp(p.packet, "\x01vorbis", 7) == 0;
}
}  // namespace

int64_t oggFindStream(const uint8_t* data, size_t size, OggCodec codec)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    size_t position = 0;
    int64_t found = -1;
    ogg_page page;
    while (found < 0) {
        int got = ogg_sync_pageout(&sync, &page);
        // A result of 0 means libogg needs more bytes; once the buffer is used up, the scan ends
        // with found still -1.
        if (got == 0 && !feed(sync, data, size, position))
            break;
        // A negative result means bytes were skipped to resync; those pages and pages that do not
        // start a stream are passed over.
        if (got <= 0 || !ogg_page_bos(&page))
            continue;
        // The first packet of a stream starts and ends on its first page.
        ogg_stream_state s;
        if (ogg_stream_init(&s, ogg_page_serialno(&page)) != 0)
            continue;
        ogg_packet p;
        if (ogg_stream_pagein(&s, &page) == 0 && ogg_stream_packetout(&s, &p) == 1 && isIdentification(p, codec))
            found = ogg_page_serialno(&page);
        ogg_stream_clear(&s);
    }
    ogg_sync_clear(&sync);
    return found;
}

int oggReaderOpen(OggPacketReader& r, const uint8_t* data, size_t size, int serial)
{
    // Closing first lets a reader be reopened without leaking its earlier libogg state.
    oggReaderClose(r);
    r.data = data;
    r.size = size;
    r.position = 0;
    r.serial = serial;
    ogg_sync_init(&r.sync);
    if (ogg_stream_init(&r.stream, serial) != 0) {
        ogg_sync_clear(&r.sync);
        return -1;
    }
    r.open = true;
    return 0;
}

int oggReaderNext(OggPacketReader& r, ogg_packet& packet)
{
    if (!r.open)
        return 0;
    for (;;) {
        int got = ogg_stream_packetout(&r.stream, &packet);
        if (got == 1)
            return 1;
        if (got < 0)
            continue;  // a gap: the broken packet is dropped, go on
        ogg_page page;
        int paged = ogg_sync_pageout(&r.sync, &page);
        if (paged == 0) {
            if (!feed(r.sync, r.data, r.size, r.position))
                return 0;
            continue;
        }
        // Pages of the file's other streams are dropped here, so only this serial reaches the
        // stream state.
        if (paged < 0 || ogg_page_serialno(&page) != r.serial)
            continue;
        ogg_stream_pagein(&r.stream, &page);
    }
}

void oggReaderClose(OggPacketReader& r)
{
    if (!r.open)
        return;
    ogg_stream_clear(&r.stream);
    ogg_sync_clear(&r.sync);
    r.open = false;
}
