// Member loading. Lengths come from the index, which checked them against the pack
// when it was built; the file may have changed since, so they are checked again
// against the pack as it is now.
#include "formats/bytes.h"
#include "resource/pack_member.h"

#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "engine/report.h"
#include "engine/trace.h"
#include "formats/hash.h"
#include "formats/pack_format.h"
#include "formats/pack_repair.h"
#include "resource/pack_index.h"

namespace {

constexpr int msgPackNotOpened = 901040;
constexpr int msgOutOfMemory = 104030;
constexpr int msgDamagedMember = 104100;
constexpr int msgInflateFailed = 106010;
constexpr int msgInflateBuffer = 900040;

// Inflates at most twice. After a failure, repairMember is tried once: -1 means damaged, 1 means
// repaired and inflated again, and 0 (the checksum already matched) falls through to the mapping
// of zlib's result. The repair record starts right after the stored bytes, at dataOffset +
// storedLength.
PackMemberError inflateStored(const PackFile& pack, const PackMemberLayout& m, uint8_t* stored, uint8_t* out,
                              const char* name, bool& repaired)
{
    bool repairTried = false;
    while (true) {
        uLongf produced = m.unpackedLength;
        int z = uncompress(out, &produced, stored, m.storedLength);
        if (z == Z_OK && produced == m.unpackedLength)
            return PackMemberError::none;
        // Whatever went wrong, damaged stored bytes (their checksum tells) are
        // mended first and inflated once more.
        if (!repairTried) {
            repairTried = true;
            int r = repairMember(pack, m.dataOffset + m.storedLength, stored, m.storedLength, m.checksum, name);
            if (r < 0)
                return PackMemberError::damaged;
            if (r == 1) {
                repaired = true;
                continue;
            }
        }
        if (z == Z_BUF_ERROR)
            return PackMemberError::inflateBuffer;
        // Z_OK here means the stream ended short of the stated length.
        if (z == Z_OK || z == Z_DATA_ERROR)
            return PackMemberError::damaged;
        return PackMemberError::inflateFailed;
    }
}

}  // namespace

// Returns a buffer from malloc in out only on success; the caller owns it and frees it with free.
// Every plausibility and bounds check runs before any allocation, so the size of an allocation
// never comes from unchecked lengths.
PackMemberError readPackMember(const PackFile& pack, const PackMemberLayout& m, const char* name, uint8_t*& out,
                               bool& repaired)
{
    out = nullptr;
    repaired = false;
    if (m.storage != packStored && m.storage != packZlib)
        return PackMemberError::unknownStorage;
    // A stored member is its own unpacked form; a zlib member cannot expand beyond
    // deflate's limit; the stored bytes must be inside the pack.
    bool plausible = m.storage == packStored ? m.unpackedLength == m.storedLength
                                             : m.unpackedLength <= packZlibMaxUnpacked(m.storedLength);
    if (!plausible || !packSpanInside(m.dataOffset, m.storedLength, pack.size))
        return PackMemberError::damaged;
    // A zero length becomes 1 so that malloc(0), which may return null, is not mistaken for
    // running out of memory.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(m.unpackedLength ? m.unpackedLength : 1));
    if (!buffer)
        return PackMemberError::outOfMemory;
    PackMemberError error = PackMemberError::none;
    if (m.storage == packStored) {
        // r stays -1 when the read fails, which is reported as damaged. r = 0 means the checksum
        // matched, and r = 1 means the bytes were mended in place.
        int r = -1;
        if (pack.readAt(m.dataOffset, buffer, m.storedLength) == 0)
            r = repairMember(pack, m.dataOffset + m.storedLength, buffer, m.storedLength, m.checksum, name);
        repaired = r == 1;
        if (r < 0)
            error = PackMemberError::damaged;
    } else {
        uint8_t* stored = static_cast<uint8_t*>(std::malloc(m.storedLength ? m.storedLength : 1));
        if (!stored)
            error = PackMemberError::outOfMemory;
        else if (pack.readAt(m.dataOffset, stored, m.storedLength) != 0)
            error = PackMemberError::damaged;
        else
            error = inflateStored(pack, m, stored, buffer, name, repaired);
        // The stored buffer is freed on every path; free(nullptr) does nothing.
        std::free(stored);
    }
    if (error != PackMemberError::none) {
        std::free(buffer);
        return error;
    }
    out = buffer;
    return PackMemberError::none;
}

// Returns 0 when the checksum already matches, -1 when no usable repair record can be read, and
// otherwise the result of repairPackBlocks on data in place.
int repairMember(const PackFile& pack, uint64_t recordPosition, uint8_t* data, uint32_t length, uint32_t checksum,
                 const char* name)
{
    if (murmurHash2(data, length) == checksum)
        return 0;
    uint8_t head[packRepairHeadSize];
    if (pack.readAt(recordPosition, head, sizeof head) != 0)
        return -1;
    uint32_t parityLength = readLe32(head), blockCount = readLe32(head + 4);
    // Only a record that fits this member is used: one 1024-byte parity block and
    // one check per block of the data.
    if (parityLength != packRepairBlockSize || blockCount != packRepairBlockCount(length))
        return -1;
    // The record holds two bytes for each block's check, followed by the 1024-byte parity block
    // that the last argument points at.
    std::vector<uint8_t> record(2 * size_t(blockCount) + packRepairBlockSize);
    if (pack.readAt(recordPosition + sizeof head, record.data(), record.size()) != 0)
        return -1;
    trace("[%s] ファイルに破損が見つかりました。修復を試みます。", {name});
    int r = repairPackBlocks(data, length, checksum, record.data(), blockCount, record.data() + 2 * size_t(blockCount));
    if (r == 1)
        trace("[%s] ファイルの修復に成功しました。", {name});
    return r;
}

// request.indexPosition is expected to come from findPackMember. The pack is opened again for each
// load and closed when file goes out of scope. Results: 0 on success, -2 for damaged or failed
// inflation, -3 for open, index or memory failures and unknown storage.
int loadPackMember(FileRequest& request, const char* name)
{
    const PackIndex& index = packIndex;
    if (request.indexPosition < 0 || size_t(request.indexPosition) >= index.entries.size()) {
        report(msgPackNotOpened, 1, {name});
        return -3;
    }
    const PackIndexEntry& e = index.entries[size_t(request.indexPosition)];
    const PackSource& pack = index.packs[e.packNumber];
    PackFile file;
    if (file.open(pack.hostPath, pack.baseOffset) != 0) {
        report(msgPackNotOpened, 1, {pack.displayPath.c_str()});
        return -3;
    }
    uint8_t* data = nullptr;
    bool repaired = false;
    switch (readPackMember(file, packMemberLayoutOf(e), name, data, repaired)) {
    case PackMemberError::none:
        request.data = data;
        request.size = e.unpackedLength;
        return 0;
    case PackMemberError::damaged:
        report(msgDamagedMember, 1, {pack.displayPath.c_str(), name});
        return -2;
    case PackMemberError::outOfMemory:
        report(msgOutOfMemory, 1, {name});
        return -3;
    case PackMemberError::inflateBuffer:
        report(msgInflateBuffer, 1, {name});
        return -2;
    case PackMemberError::inflateFailed:
        report(msgInflateFailed, 1, {name});
        return -2;
    // Falls through to the not-opened message after the switch.
    case PackMemberError::unknownStorage:
        break;
    }
    report(msgPackNotOpened, 1, {pack.displayPath.c_str()});
    return -3;
}
