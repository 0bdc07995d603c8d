// An open pack: the host file, where the pack starts in it (0, or the offset of a
// pack appended to the runtime) and the pack's length. Every position is relative
// to the pack's start; reads never go past the pack's end. The file closes with
// the object, so no descriptor outlives a lookup or a load.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pack_format.h"
#include "platform/hostfs.h"

struct PackFile {
    HostFile file;
    uint64_t base = 0;
    uint64_t size = 0;

    // 0, or -1 when the file cannot be opened or is shorter than base.
    int open(const std::string& hostPath, uint64_t baseOffset);
    // Exactly length bytes at position; -1 when they are not all inside the pack.
    int readAt(uint64_t position, void* buffer, size_t length) const;
};

// Why a pack's header or table was refused.
enum class PackTableStatus {
    ok,
    notAPack,   // no magic: the file is skipped
    tooOld,     // version below the oldest accepted
    damaged,    // header or table inconsistent with the file
    readError,
};

// Reads and checks the 32-byte header: magic, version, and that the entry table
// fits inside the pack and can hold the stated number of entries.
PackTableStatus readPackFileHeader(const PackFile& pack, PackHeader& header);

// Reads the header (checked as above) and the whole entry table.
PackTableStatus readPackTable(const PackFile& pack, PackHeader& header, std::vector<uint8_t>& table);

// Reads the table and decodes every entry in table order, checking that none runs
// past the table and that every member's stored bytes lie inside the pack; each
// entry goes to onEntry, whose nonzero result stops the walk and is returned.
// Returns 0, the callback's result, or -1 with status saying why.
template <typename OnEntry>
int forEachPackEntry(const PackFile& pack, const PackNameCodec& codec, PackTableStatus& status, OnEntry&& onEntry)
{
    PackHeader header;
    std::vector<uint8_t> table;
    status = readPackTable(pack, header, table);
    if (status != PackTableStatus::ok)
        return -1;
    PackEntry entry;
    size_t pos = 0;
    for (uint32_t i = 0; i < header.entryCount; ++i) {
        if (readPackEntry(table, pos, codec, entry) != 0 || !packEntryInside(entry, pack.size)) {
            status = PackTableStatus::damaged;
            return -1;
        }
        if (int r = onEntry(entry))
            return r;
    }
    return 0;
}
