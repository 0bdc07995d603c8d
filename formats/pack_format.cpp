/*
 * Reads and writes the pack header and the entry-table records, whose name bytes pass through a
 * PackNameCodec. readPackEntry and appendPackEntry use the same field order, so a table written
 * with a codec reads back with that same codec.
 */
#include "formats/pack_format.h"

#include <cstring>

#include "formats/bytes.h"
#include "formats/hash.h"

namespace {
constexpr uint8_t packMagic[4] = {'M', 'P', 'F', 0};
}  // namespace

// Hashes the bytes as given; lowering letters and using '\' separators is up to the caller.
uint32_t packKeyOf(const char* name, size_t length) { return murmurHash2(name, length, 0); }

bool packHasMagic(const uint8_t* bytes, size_t size) { return size >= 4 && std::memcmp(bytes, packMagic, 4) == 0; }

PackHeader readPackHeader(const uint8_t* bytes)
{
    // Needs at least 16 readable bytes; the magic is not checked here.
    PackHeader h;
    h.version = int32_t(readLe32(bytes + 4));
    h.entryCount = readLe32(bytes + 8);
    h.tableLength = readLe32(bytes + 12);
    return h;
}

void writePackHeader(uint8_t* out, const PackHeader& header)
{
    std::memset(out, 0, packHeaderSize);
    std::memcpy(out, packMagic, 4);
    writeLe32(out + 4, uint32_t(header.version));
    writeLe32(out + 8, header.entryCount);
    writeLe32(out + 12, header.tableLength);
}

int readPackEntry(std::span<const uint8_t> table, size_t& pos, const PackNameCodec& codec, PackEntry& entry)
{
    // Testing pos > size first keeps size - pos from wrapping below zero. On either failure,
    // neither pos nor entry is changed.
    if (pos > table.size() || table.size() - pos < packEntryFixedSize)
        return -1;
    const uint8_t* p = table.data() + pos;
    uint8_t length = decodePackNameLength(codec, p[4]);
    // The decoded length is checked against the bytes left after the fixed 27, so the name and the
    // fields behind it all lie inside table.
    if (table.size() - pos - packEntryFixedSize < length)
        return -1;
    entry.key = readLe32(p);
    entry.nameLength = length;
    for (size_t i = 0; i < length; ++i)
        entry.name[i] = decodePackNameByte(codec, p[5 + i]);
    entry.name[length] = 0;
    p += 5 + length;
    entry.type = p[0];
    entry.storage = p[1];
    entry.unpackedLength = readLe32(p + 2);
    entry.storedLength = readLe32(p + 6);
    entry.dataOffset = readLe64(p + 10);
    entry.checksum = readLe32(p + 18);
    // The key takes 4 bytes, so pos + 4 is the name-length byte; adding the header size gives its
    // place in the pack.
    entry.entryPosition = packHeaderSize + pos + 4;
    pos += packEntryFixedSize + length;
    return 0;
}

void appendPackEntry(std::vector<uint8_t>& table, const PackEntry& entry, const PackNameCodec& codec)
{
    appendLe32(table, entry.key);
    table.push_back(encodePackNameLength(codec, entry.nameLength));
    for (size_t i = 0; i < entry.nameLength; ++i)
        table.push_back(encodePackNameByte(codec, entry.name[i]));
    table.push_back(entry.type);
    table.push_back(entry.storage);
    appendLe32(table, entry.unpackedLength);
    appendLe32(table, entry.storedLength);
    appendLe64(table, entry.dataOffset);
    appendLe32(table, entry.checksum);
}
