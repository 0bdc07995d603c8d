/*
 * Builds a pack archive in memory and writes it to a host file. buildPackImage canonicalises and
 * checks every member name, sorts the members by canonical name and rejects duplicates, then sizes
 * the entry table from the names so that each member's data offset is known as it is appended.
 * Each member's stored form, raw or zlib as chosen by storedForm, goes into the image followed by
 * its repair record, while its entry goes into a separate table buffer. That buffer is copied into
 * the zeroed space behind the header at the end. writePack builds the image and writes it through
 * a temporary file that is renamed over the target.
 */
#include "resource/pack_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/hash.h"
#include "formats/pack_repair.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "resource/file_request.h"
#include "resource/pack_index.h"

namespace {

// The input pointer refers into the caller's members vector, so it stays valid only for the length
// of one buildPackImage call.
struct PreparedMember {
    std::string name;  // canonical
    const PackInput* input;
};

std::string shownName(const std::string& sjis) { return sjisToUtf8Lossy(sjis); }

// The stored form of a member: its bytes as they are, or a zlib stream.
int storedForm(const PackInput& input, PackCompression rule, uint8_t& storage, std::vector<uint8_t>& stored)
{
    // A negative storage defers to the rule: never gives stored, while automatic and always both
    // try zlib first; automatic may go back to stored below.
    int wanted = input.storage;
    if (wanted < 0)
        wanted = rule == PackCompression::never ? packStored : packZlib;
    if (wanted == packStored) {
        storage = packStored;
        stored = input.bytes;
        return 0;
    }
    // compressBound is zlib's worst-case output size, so compress2 cannot run out of room; it
    // rewrites length to the real compressed size.
    uLongf length = compressBound(uLong(input.bytes.size()));
    stored.resize(length);
    if (compress2(stored.data(), &length, input.bytes.data(), uLong(input.bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        return -1;
    stored.resize(length);
    // The automatic rule keeps zlib only when it saves at least 1/16.
    if (input.storage < 0 && rule == PackCompression::automatic && stored.size() > input.bytes.size() - input.bytes.size() / 16) {
        storage = packStored;
        stored = input.bytes;
        return 0;
    }
    storage = packZlib;
    return 0;
}

}  // namespace

int buildPackImage(const std::vector<PackInput>& members, const PackWriteOptions& options, std::vector<uint8_t>& image,
                   std::string& error)
{
    // The limit itself is rejected, so a pack holds at most packMemberLimit - 1 members.
    if (members.size() >= packMemberLimit) {
        error = "too many members for one pack (at most " + std::to_string(packMemberLimit - 1) + ")";
        return -1;
    }
    std::vector<PreparedMember> prepared;
    prepared.reserve(members.size());
    for (const PackInput& m : members) {
        char canonical[1024];
        // Names as long as the buffer are refused before canonicalName runs, and an empty
        // canonical result is refused too.
        if (m.name.size() >= sizeof canonical || canonicalName(m.name.c_str(), canonical, sizeof canonical) != 0 ||
            canonical[0] == 0) {
            error = "member name '" + shownName(m.name) + "' is empty or too long";
            return -1;
        }
        // The length is checked after canonicalisation because that is the form written into the
        // entry.
        if (std::strlen(canonical) > packNameMax) {
            error = "member name '" + shownName(m.name) + "' is longer than 255 bytes";
            return -1;
        }
        // Entry lengths are 32-bit, so larger contents could not be recorded.
        if (m.bytes.size() > UINT32_MAX) {
            error = "member '" + shownName(m.name) + "' is larger than 4 GiB";
            return -1;
        }
        // Any negative storage or type passes here; such values mean the options' rule or the type
        // from the name.
        if (m.storage > int(packZlib) || m.type > 255) {
            error = "member '" + shownName(m.name) + "' has an unknown storage or type";
            return -1;
        }
        prepared.push_back({canonical, &m});
    }
    // After sorting, equal canonical names sit next to each other, so one pass over neighbours
    // finds every duplicate.
    std::sort(prepared.begin(), prepared.end(), [](const PreparedMember& a, const PreparedMember& b) { return a.name < b.name; });
    for (size_t i = 1; i < prepared.size(); ++i) {
        if (prepared[i].name == prepared[i - 1].name) {
            error = "member name '" + shownName(prepared[i].name) + "' is given twice";
            return -1;
        }
    }

    // The table's size is known from the names, so data offsets can be given as the
    // members are laid out behind it.
    uint64_t tableLength = 0;
    // Each entry takes packEntryFixedSize bytes plus its canonical name.
    for (const PreparedMember& p : prepared)
        tableLength += packEntryFixedSize + p.name.size();
    if (tableLength > UINT32_MAX) {
        error = "the entry table is larger than 4 GiB";
        return -1;
    }
    // Members go straight into the image behind the space kept for the table.
    std::vector<uint8_t> table, stored;
    table.reserve(size_t(tableLength));
    // The header and table space start zeroed, so the first member's data offset is packHeaderSize
    // + tableLength.
    image.assign(packHeaderSize + size_t(tableLength), 0);
    for (const PreparedMember& p : prepared) {
        PackEntry e;
        e.key = packKeyOf(p.name.data(), p.name.size());
        e.nameLength = uint8_t(p.name.size());
        std::memcpy(e.name, p.name.data(), p.name.size());
        e.type = p.input->type >= 0 ? uint8_t(p.input->type) : fileTypeOfName(p.name.c_str());
        if (storedForm(*p.input, options.compression, e.storage, stored) != 0) {
            error = "cannot compress member '" + shownName(p.name) + "'";
            return -1;
        }
        e.unpackedLength = uint32_t(p.input->bytes.size());
        e.storedLength = uint32_t(stored.size());
        // The offset is the image's current end, which lies behind the previous member's repair
        // record.
        e.dataOffset = image.size();
        // The checksum covers the stored bytes, which for a zlib member are the compressed stream,
        // not the unpacked contents.
        e.checksum = murmurHash2(stored.data(), stored.size());
        appendPackEntry(table, e, options.names);
        image.insert(image.end(), stored.begin(), stored.end());
        // The repair record follows the stored bytes directly, where a reader looks for it.
        appendPackRepairRecord(stored.data(), e.storedLength, options.repairRecords, image);
    }
    PackHeader header;
    header.version = options.version;
    header.entryCount = uint32_t(prepared.size());
    header.tableLength = uint32_t(tableLength);
    // The header and the finished table fill the reserved space only after every member has been
    // laid out.
    writePackHeader(image.data(), header);
    std::copy(table.begin(), table.end(), image.begin() + packHeaderSize);
    return 0;
}

int writePack(const std::vector<PackInput>& members, const std::string& outPath, const PackWriteOptions& options,
              std::string& error)
{
    std::vector<uint8_t> image;
    if (buildPackImage(members, options, image, error) != 0)
        return -1;
    // The existing outPath is not touched until the rename succeeds.
    std::string temporary = outPath + ".partial";
    // A failed write removes whatever part of the temporary was written.
    if (hostWriteFile(temporary, image.data(), image.size()) != hostOk) {
        hostDeleteFile(temporary);
        error = "cannot write " + temporary;
        return -1;
    }
    if (std::rename(temporary.c_str(), outPath.c_str()) != 0) {
        hostDeleteFile(temporary);
        error = "cannot replace " + outPath;
        return -1;
    }
    return 0;
}
