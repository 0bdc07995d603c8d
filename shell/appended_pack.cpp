#include "shell/appended_pack.h"

#include <cstring>

#include "platform/hostfs.h"

namespace {
uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t readU64(const uint8_t* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }
void writeU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void writeU64(uint8_t* p, uint64_t v)
{
    writeU32(p, uint32_t(v));
    writeU32(p + 4, uint32_t(v >> 32));
}
}  // namespace

int detectAppendedPack(const std::string& hostPath, AppendedPack& pack)
{
    pack = AppendedPack{};
    HostFile file;
    if (file.open(hostPath) != hostOk)
        return appendedNone;
    int64_t size = file.size();
    if (size < int64_t(appendedTrailerSize))
        return appendedNone;
    uint8_t trailer[appendedTrailerSize];
    uint64_t trailerAt = uint64_t(size) - appendedTrailerSize;
    if (file.readAt(trailerAt, trailer, sizeof trailer) != hostOk
        || std::memcmp(trailer + 8, appendedTrailerMagic, sizeof appendedTrailerMagic) != 0)
        return appendedNone;

    // From here the file says it carries a pack: anything inconsistent is damage.
    uint64_t headerAt = readU64(trailer);
    uint8_t header[appendedHeaderSize];
    if (headerAt == 0 || headerAt > trailerAt || trailerAt - headerAt < appendedHeaderSize
        || file.readAt(headerAt, header, sizeof header) != hostOk
        || std::memcmp(header, appendedHeaderMagic, sizeof appendedHeaderMagic) != 0)
        return appendedDamaged;
    uint64_t packAt = headerAt + readU32(header + 4);
    if (packAt < headerAt + appendedHeaderSize || packAt >= trailerAt)
        return appendedDamaged;
    pack.packOffset = packAt;
    pack.packSize = trailerAt - packAt;
    pack.screenSaver = readU32(header + 8) != 0;
    return appendedFound;
}

void writeAppendedHeader(uint8_t out[appendedHeaderSize], uint64_t runtimeSize, uint64_t packOffset, bool screenSaver)
{
    std::memcpy(out, appendedHeaderMagic, sizeof appendedHeaderMagic);
    writeU32(out + 4, uint32_t(packOffset - runtimeSize));
    writeU32(out + 8, screenSaver ? 1u : 0u);
}

void writeAppendedTrailer(uint8_t out[appendedTrailerSize], uint64_t runtimeSize)
{
    writeU64(out, runtimeSize);
    std::memcpy(out + 8, appendedTrailerMagic, sizeof appendedTrailerMagic);
}
