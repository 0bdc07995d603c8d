/*
 * Builds, checks and merges save images, and packs the zlib payloads inside their blocks.
 * parseSaveImage checks an image once and fills a SaveImageIndex, which findSaveBlock and
 * mergeSaveImage then use without checking again. buildSaveImage writes a fresh image from pending
 * blocks. mergeSaveImage either appends to an existing image or rewrites it record by record. The
 * snapshot helpers pack each memory slot separately into one block.
 */
#include "persist/save_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "formats/bytes.h"

namespace {
constexpr uint8_t magic[4] = {'M', 'V', 'S', 'D'};
// zlib never packs better than 1032:1; a larger claim is a lie.
constexpr uint64_t zlibBestRatio = 1032;

void writeHeader(std::vector<uint8_t>& out, uint32_t count)
{
    // assign zeroes the whole header, so every directory entry without a record reads 0 (none).
    out.assign(saveImageHeaderSize, 0);
    std::memcpy(out.data(), magic, 4);
    writeLe32(out.data() + 4, saveImageVersion);
    writeLe32(out.data() + 8, count);
    writeLe32(out.data() + 12, saveDirectoryEntries);
}

// Appends record n (its number, then the block) and points the directory at it.
void appendRecord(std::vector<uint8_t>& out, uint32_t n, const SaveBlock& block)
{
    // The record starts at the current end of out. Data number n has its directory entry at byte
    // 16 + 4(n-1), so n = 3 writes byte 24. n must be 1-1024, and the header must already be
    // written.
    writeLe32(out.data() + 16 + 4 * (n - 1), uint32_t(out.size()));
    appendLe32(out, n);
    out.insert(out.end(), block.begin(), block.end());
}
}  // namespace

void writeBlockHeader(uint8_t* p, const SaveBlockHeader& h)
{
    p[0] = h.kind;
    p[1] = 1;
    writeLe16(p + 2, h.variableId);
    writeLe32(p + 4, h.stored);
    writeLe32(p + 8, h.raw);
}

int parseSaveImage(std::span<const uint8_t> image, SaveImageIndex& index, uint32_t* badNumber)
{
    index = SaveImageIndex{};
    if (image.size() < saveImageHeaderSize || std::memcmp(image.data(), magic, 4) != 0)
        return saveImageForeign;
    if (readLe32(image.data() + 4) != saveImageVersion)
        return saveImageOtherVersion;
    if (readLe32(image.data() + 12) != saveDirectoryEntries || image.size() > UINT32_MAX)
        return saveImageForeign;
    index.count = readLe32(image.data() + 8);
    const uint64_t size = image.size();
    for (uint32_t k = 0; k < saveDirectoryEntries; ++k) {
        uint32_t offset = readLe32(image.data() + 16 + 4 * k);
        index.offsets[k] = offset;
        if (offset == 0)
            continue;
        // The record needs room for its data number and the 12-byte block header: a record at
        // offset 4112 needs an image of at least 4128 bytes.
        if (offset < saveImageHeaderSize || uint64_t(offset) + 4 + saveBlockHeaderSize > size)
            return saveImageForeign;
        uint32_t number = readLe32(image.data() + offset);
        // A number above 1024 is reported apart from other damage, before the k+1 check would call
        // the image foreign.
        if (number > saveDataNumberLimit) {
            if (badNumber)
                *badNumber = number;
            return saveImageBadNumber;
        }
        if (number != k + 1)
            return saveImageForeign;
        // S sits at offset + 8, after the 4-byte number and 4 header bytes. An S of 100 gives a
        // record length of 116.
        uint64_t length = 4 + saveBlockHeaderSize + uint64_t(readLe32(image.data() + offset + 8));
        if (offset + length > size)
            return saveImageForeign;
        index.records.push_back({number, offset, uint32_t(length)});
    }
    if (index.records.size() != index.count)
        return saveImageForeign;
    // Records were pushed in directory order. Sorting by offset gives file order, and each record
    // must end at or before the next one starts.
    std::sort(index.records.begin(), index.records.end(),
              [](const SaveRecord& a, const SaveRecord& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < index.records.size(); ++i)
        if (uint64_t(index.records[i - 1].offset) + index.records[i - 1].length > index.records[i].offset)
            return saveImageForeign;
    return saveImageOk;
}

std::span<const uint8_t> findSaveBlock(std::span<const uint8_t> image, const SaveImageIndex& index, uint32_t n)
{
    if (n < 1 || n > saveDirectoryEntries || index.offsets[n - 1] == 0)
        return {};
    for (const SaveRecord& r : index.records)
        if (r.dataNumber == n)
            return image.subspan(r.offset + 4, r.length - 4);
    return {};
}

std::vector<uint8_t> buildSaveImage(const PendingBlocks& pending, uint32_t first, uint32_t last)
{
    size_t total = saveImageHeaderSize;
    uint32_t count = 0;
    // A first pass sums the sizes, so that reserve allocates once, and counts the records for the
    // header.
    for (uint32_t n = first; n <= last; ++n)
        if (!pending[n].empty()) {
            total += 4 + pending[n].size();
            ++count;
        }
    std::vector<uint8_t> out;
    out.reserve(total);
    writeHeader(out, count);
    for (uint32_t n = first; n <= last; ++n)
        if (!pending[n].empty())
            appendRecord(out, n, pending[n]);
    return out;
}

std::vector<uint8_t> mergeSaveImage(std::span<const uint8_t> image, const SaveImageIndex& index,
                                    const PendingBlocks& pending)
{
    bool replaces = false;
    uint32_t appended = 0;
    // Any pending number that already has a record forces a rewrite; the others are only counted.
    for (uint32_t n = 1; n <= saveDataNumberLimit; ++n) {
        if (pending[n].empty())
            continue;
        if (index.offsets[n - 1] != 0)
            replaces = true;
        else
            ++appended;
    }
    std::vector<uint8_t> out;
    if (!replaces) {
        // Append: the existing bytes stay as they are, the new records follow.
        out.assign(image.begin(), image.end());
        // Only the count changes in the copied header; appendRecord fills the directory entries of
        // the new numbers.
        writeLe32(out.data() + 8, index.count + appended);
        for (uint32_t n = 1; n <= saveDataNumberLimit; ++n)
            if (!pending[n].empty())
                appendRecord(out, n, pending[n]);
        return out;
    }
    // Rewrite: the records in file order, each replaced by its pending block.
    writeHeader(out, index.count + appended);
    for (const SaveRecord& r : index.records) {
        if (!pending[r.dataNumber].empty()) {
            appendRecord(out, r.dataNumber, pending[r.dataNumber]);
            continue;
        }
        // A kept record is copied unchanged to its new offset. Example: with records 1 and 2 and
        // pending blocks 2 and 5, record 1 is copied, 2 is replaced in place, 5 is appended, and
        // the count becomes 3.
        writeLe32(out.data() + 16 + 4 * (r.dataNumber - 1), uint32_t(out.size()));
        out.insert(out.end(), image.begin() + r.offset, image.begin() + r.offset + r.length);
    }
    for (uint32_t n = 1; n <= saveDataNumberLimit; ++n)
        if (!pending[n].empty() && index.offsets[n - 1] == 0)
            appendRecord(out, n, pending[n]);
    return out;
}

int zlibPack(std::span<const uint8_t> raw, int level, std::vector<uint8_t>& out)
{
    // The buffer is 1.2 times the input, at least 64 bytes, and compress2 lowers capacity to the
    // bytes it wrote.
    uLongf capacity = uLongf(uint64_t(raw.size()) * 12 / 10);
    if (capacity < 64)
        capacity = 64;
    out.resize(capacity);
    if (compress2(out.data(), &capacity, raw.data(), uLong(raw.size()), level) != Z_OK) {
        out.clear();
        return -1;
    }
    out.resize(capacity);
    return 0;
}

int zlibUnpack(std::span<const uint8_t> stored, uint32_t rawLength, std::vector<uint8_t>& out)
{
    out.clear();
    // Example: 10 stored bytes allow at most 10 x 1032 + 64 = 10384 raw bytes. A larger claim
    // fails before out is sized.
    if (uint64_t(rawLength) > uint64_t(stored.size()) * zlibBestRatio + 64)
        return -1;
    out.resize(rawLength);
    uLongf produced = rawLength;
    // A stream that ends short of rawLength also counts as failure.
    if (uncompress(out.data(), &produced, stored.data(), uLong(stored.size())) != Z_OK || produced != rawLength) {
        out.clear();
        return -1;
    }
    return 0;
}

int buildSnapshotBlock(std::span<const std::vector<uint8_t>> slots, SaveBlock& block)
{
    // The header is a placeholder until the slots are packed and S and R are known.
    block.assign(saveBlockHeaderSize, 0);
    uint64_t raw = 0;
    std::vector<uint8_t> packed;
    for (const std::vector<uint8_t>& slot : slots) {
        uint8_t lengths[8] = {};
        if (slot.empty()) {
            // An empty slot is stored as 8 zero bytes with no data after them.
            block.insert(block.end(), lengths, lengths + 8);
            continue;
        }
        if (zlibPack(slot, 1, packed) != 0)
            return -1;
        writeLe32(lengths, uint32_t(slot.size()));
        writeLe32(lengths + 4, uint32_t(packed.size()));
        block.insert(block.end(), lengths, lengths + 8);
        block.insert(block.end(), packed.begin(), packed.end());
        raw += slot.size();
    }
    // S counts everything after the header, the length pairs included. R is the sum of the slots'
    // raw sizes.
    writeBlockHeader(block.data(), {blockVariable, 0, uint32_t(block.size() - saveBlockHeaderSize), uint32_t(raw)});
    return 0;
}

int unpackSnapshotBlock(std::span<const uint8_t> block, std::vector<std::vector<uint8_t>>& slots, size_t slotCount)
{
    slots.assign(slotCount, {});
    if (block.size() < saveBlockHeaderSize)
        return -1;
    size_t p = saveBlockHeaderSize;
    for (size_t i = 0; i < slotCount; ++i) {
        if (block.size() - p < 8)
            return -1;
        uint32_t raw = readLe32(block.data() + p), stored = readLe32(block.data() + p + 4);
        p += 8;
        if (stored > block.size() - p)
            return -1;
        // A raw length of 0 leaves the slot empty and skips whatever stored bytes the entry
        // claims.
        if (raw == 0) {
            p += stored;
            continue;
        }
        if (zlibUnpack(block.subspan(p, stored), raw, slots[i]) != 0)
            return -1;
        p += stored;
    }
    return 0;
}
