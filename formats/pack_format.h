// The pack archive (.mpf) byte layout, shared by the runtime's reader and mvtool.
// All numbers are little-endian; offsets count from the start of the pack (which is
// not the start of the file when the pack is appended to the runtime).
//
//   header, 32 bytes:  "MPF\0" | version (signed 32) | entry count | table length | 16 reserved
//   entry table at 32, entries back to back:
//       key (4) | name length (1, scrambled) | name (n, scrambled) | type (1) |
//       storage (1) | unpacked length (4) | stored length (4) | offset (8) | checksum (4)
//   at each member's offset: its stored bytes, then its repair record (pack_repair.h).
//
// The key is MurmurHash2 (seed 0) of the canonical member name (ASCII letters lowered,
// '\' between folders); the checksum is MurmurHash2 of the stored bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/pack_names.h"

constexpr size_t packHeaderSize = 32;
constexpr int32_t packVersionCurrent = 554;
constexpr int32_t packVersionOldest = 234;  // older versions are refused
constexpr size_t packEntryFixedSize = 27;   // an entry without its name bytes
constexpr size_t packNameMax = 255;

enum PackStorage : uint8_t { packStored = 0, packZlib = 1 };

struct PackHeader {
    int32_t version = packVersionCurrent;
    uint32_t entryCount = 0;
    uint32_t tableLength = 0;
};

// A decoded entry. entryPosition is the position (from the pack's start) of the
// entry's name-length byte; the storage byte follows the name and the type byte.
struct PackEntry {
    uint32_t key = 0;
    uint8_t nameLength = 0;
    char name[packNameMax + 1] = {};  // decoded, NUL-terminated
    uint8_t type = 0;
    uint8_t storage = packStored;
    uint32_t unpackedLength = 0;
    uint32_t storedLength = 0;
    uint64_t dataOffset = 0;
    uint32_t checksum = 0;
    uint64_t entryPosition = 0;
};

inline uint64_t packStorageBytePosition(const PackEntry& e) { return e.entryPosition + 1 + e.nameLength + 1; }

// The key of a member name (canonical form, no terminator).
uint32_t packKeyOf(const char* name, size_t length);

// True when the first four of size bytes are the magic "MPF\0".
bool packHasMagic(const uint8_t* bytes, size_t size);
// Reads the fields of a 32-byte header (the magic is checked separately).
PackHeader readPackHeader(const uint8_t* bytes);
// Writes a 32-byte header with the magic and zeroed reserved bytes.
void writePackHeader(uint8_t* out, const PackHeader& header);

// Decodes the entry at table[pos] and moves pos behind it. The table starts at pack
// position packHeaderSize. 0, or -1 when the entry runs past the end of the table.
int readPackEntry(std::span<const uint8_t> table, size_t& pos, const PackNameCodec& codec, PackEntry& entry);
// Appends the encoded entry (key, name and fields as given; entryPosition unused).
void appendPackEntry(std::vector<uint8_t>& table, const PackEntry& entry, const PackNameCodec& codec);

// True when length bytes at offset lie inside size bytes (no overflow).
constexpr bool packSpanInside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && size - offset >= length; }
// True when the member's stored bytes lie inside a pack of packSize bytes.
inline bool packEntryInside(const PackEntry& entry, uint64_t packSize) { return packSpanInside(entry.dataOffset, entry.storedLength, packSize); }

// The largest unpacked length a zlib stream of storedLength bytes can honestly
// declare (deflate expands at most about 1032 to 1); a larger one is damage.
constexpr uint64_t packZlibMaxUnpacked(uint32_t storedLength) { return uint64_t(storedLength) * 1040 + 1024; }

