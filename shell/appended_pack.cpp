/*
 * Reads and writes the layout of a pack appended to a host file. A fixed trailer at the very end
 * holds the header's offset and a magic. The header holds its own magic, the pack's distance from
 * the header and a screen-saver flag, and the pack runs from there up to the trailer.
 * detectAppendedPack reads the trailer and then the header, telling a file with no pack apart from
 * a damaged one. The two writers produce the bytes it expects.
 */
#include "shell/appended_pack.h"

#include <cstring>

#include "formats/bytes.h"
#include "platform/hostfs.h"

int detectAppendedPack(const std::string& hostPath, AppendedPack& pack)
{
    pack = AppendedPack{};
    HostFile file;
    if (file.open(hostPath) != hostOk)
        return appendedNone;
    int64_t size = file.size();
    // A file shorter than the trailer cannot carry one, so it counts as having no pack, not as
    // damaged.
    if (size < int64_t(appendedTrailerSize))
        return appendedNone;
    uint8_t trailer[appendedTrailerSize];
    uint64_t trailerAt = uint64_t(size) - appendedTrailerSize;
    if (file.readAt(trailerAt, trailer, sizeof trailer) != hostOk
        || std::memcmp(trailer + 8, appendedTrailerMagic, sizeof appendedTrailerMagic) != 0)
        return appendedNone;

    // From here the file says it carries a pack: anything inconsistent is damage.
    uint64_t headerAt = readLe64(trailer);
    uint8_t header[appendedHeaderSize];
    // headerAt must be nonzero and leave room for a whole header before the trailer. The
    // subtraction comes after the headerAt > trailerAt test, so it cannot wrap.
    if (headerAt == 0 || headerAt > trailerAt || trailerAt - headerAt < appendedHeaderSize
        || file.readAt(headerAt, header, sizeof header) != hostOk
        || std::memcmp(header, appendedHeaderMagic, sizeof appendedHeaderMagic) != 0)
        return appendedDamaged;
    uint64_t packAt = headerAt + readLe32(header + 4);
    // The pack must begin past the header and before the trailer, so packSize is at least 1.
    if (packAt < headerAt + appendedHeaderSize || packAt >= trailerAt)
        return appendedDamaged;
    pack.packOffset = packAt;
    pack.packSize = trailerAt - packAt;
    pack.screenSaver = readLe32(header + 8) != 0;
    return appendedFound;
}

void writeAppendedHeader(uint8_t out[appendedHeaderSize], uint64_t runtimeSize, uint64_t packOffset, bool screenSaver)
{
    std::memcpy(out, appendedHeaderMagic, sizeof appendedHeaderMagic);
    // writeAppendedTrailer records runtimeSize as the header's offset, so the distance stored here
    // is measured from the header; detection adds it back to headerAt.
    writeLe32(out + 4, uint32_t(packOffset - runtimeSize));
    writeLe32(out + 8, screenSaver ? 1u : 0u);
}

void writeAppendedTrailer(uint8_t out[appendedTrailerSize], uint64_t runtimeSize)
{
    writeLe64(out, runtimeSize);
    std::memcpy(out + 8, appendedTrailerMagic, sizeof appendedTrailerMagic);
}
