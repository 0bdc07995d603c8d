// Loading one pack member: its stored bytes, inflated when they are a zlib stream,
// and mended from the member's repair record when its checksum says they are damaged.
#pragma once
#include <cstdint>

#include "resource/file_request.h"
#include "resource/pack_file.h"

// Where a member lies and how it is stored (from its entry).
struct PackMemberLayout {
    uint8_t storage = packStored;
    uint32_t unpackedLength = 0;
    uint32_t storedLength = 0;
    uint64_t dataOffset = 0;
    uint32_t checksum = 0;
};

// The layout fields of an entry: a PackEntry read from a table, or a PackIndexEntry
// of the running title's index (both name the fields alike).
template <class Entry>
constexpr PackMemberLayout packMemberLayoutOf(const Entry& e)
{
    return {e.storage, e.unpackedLength, e.storedLength, e.dataOffset, e.checksum};
}

enum class PackMemberError {
    none,
    damaged,         // unreadable, inconsistent, or failing its checksum beyond repair
    outOfMemory,
    inflateBuffer,   // the stream holds more than the stated unpacked length
    inflateFailed,   // zlib failed for another reason
    unknownStorage,
};

// Reads, checks and unpacks a member without reporting. On none, out is a malloc'd
// buffer of layout.unpackedLength bytes (the caller frees it) and repaired says
// whether the stored bytes had to be mended. Every read is bounded by the pack's
// size now, and a zlib member's unpacked length by what deflate can produce from
// its stored length, before anything is allocated.
PackMemberError readPackMember(const PackFile& pack, const PackMemberLayout& layout, const char* name, uint8_t*& out,
                               bool& repaired);

// Loads the member that findPackMember put in the request. 0 with data (malloc'd,
// the caller frees it) and size set; -2 damaged or undecodable; -3 pack not
// openable or out of memory. A message has been reported on every failure.
int loadPackMember(FileRequest& request, const char* name);

// Checks data against checksum and, when it differs, rebuilds it from the repair
// record at recordPosition (just behind the stored bytes). 0 checksum correct,
// 1 repaired, -1 damaged beyond repair (or no repair data). The pack file is never
// rewritten; the repaired bytes live only in data.
int repairMember(const PackFile& pack, uint64_t recordPosition, uint8_t* data, uint32_t length, uint32_t checksum,
                 const char* name);
