// The bytes of save data, with no engine state: a save image (a .sd file, or a memory
// slot holding the same bytes) is "MVSD", version 480, the record count, the directory
// size 1024, then 1024 u32 record offsets (entry k-1 for data number k, 0 = none) and
// the records from offset 4112. A record is its u32 data number and a block: a 12-byte
// header (kind, 1, u16 variable id, u32 stored length S, u32 raw length R) and S bytes.
// All integers little-endian. Every image read from outside goes through
// parseSaveImage, which checks every offset and length once, so the code after it may
// trust the index it returns.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/bytes.h"

constexpr uint32_t saveImageVersion = 480;
constexpr uint32_t saveDirectoryEntries = 1024;
constexpr size_t saveImageHeaderSize = 16 + 4 * saveDirectoryEntries;  // 4112
constexpr size_t saveBlockHeaderSize = 12;
constexpr uint32_t saveDataNumberLimit = 1024;
constexpr uint32_t snapshotDataNumber = 1024;   // the memory-slot snapshot
constexpr uint32_t saveMaxRawLength = 40000000;  // the largest variable payload
constexpr uint32_t pictureHeaderSize = 1680;     // the layer header of a picture payload

enum SaveBlockKind : uint8_t { blockVariable = 0, blockPicture = 1, blockGroup = 2 };

struct SaveBlockHeader {
    uint8_t kind;
    uint16_t variableId;
    uint32_t stored;  // S
    uint32_t raw;     // R
};

// A block as it is built: the header and the stored bytes together.
using SaveBlock = std::vector<uint8_t>;

// One record of a checked image.
struct SaveRecord {
    uint32_t dataNumber;
    uint32_t offset;  // of the record (its data number)
    uint32_t length;  // 4 + 12 + S
};

struct SaveImageIndex {
    uint32_t count = 0;
    std::array<uint32_t, saveDirectoryEntries> offsets{};
    std::vector<SaveRecord> records;  // in file order
};

enum SaveImageCheck : int {
    saveImageOk = 0,
    saveImageForeign = -1,    // too short, another magic, or offsets and lengths that do not hold
    saveImageOtherVersion = -2,  // another version
    saveImageBadNumber = -3,  // a record names a data number above 1024 (badNumber says which)
};

// Checks an image and indexes its records: every directory entry points inside the
// image at a record of that data number whose block ends inside the image, records do
// not overlap, and the count is the number of records.
int parseSaveImage(std::span<const uint8_t> image, SaveImageIndex& index, uint32_t* badNumber = nullptr);

// The block header at p (12 bytes).
inline SaveBlockHeader readBlockHeader(const uint8_t* p)
{
    return {p[0], readLe16(p + 2), readLe32(p + 4), readLe32(p + 8)};
}
void writeBlockHeader(uint8_t* p, const SaveBlockHeader& h);

// The block of data number n in a checked image (header and stored bytes), or an
// empty span when there is none.
std::span<const uint8_t> findSaveBlock(std::span<const uint8_t> image, const SaveImageIndex& index, uint32_t n);

// A pending block per data number 1-1024 (empty = none).
using PendingBlocks = std::array<SaveBlock, saveDataNumberLimit + 1>;  // index = data number

// A new image of the pending blocks with numbers first..last, in data-number order.
std::vector<uint8_t> buildSaveImage(const PendingBlocks& pending, uint32_t first = 1, uint32_t last = saveDataNumberLimit);

// The image that saving the pending blocks into an existing checked image gives:
// when one of them replaces a record the image is rewritten (records in file order,
// each replaced by its pending block, the rest appended in data-number order);
// otherwise the pending blocks are appended after the existing bytes.
std::vector<uint8_t> mergeSaveImage(std::span<const uint8_t> image, const SaveImageIndex& index,
                                    const PendingBlocks& pending);

// ---- Payloads ----
// Zlib with the stated level into a buffer of capacity R x 12 / 10 (at least 64
// bytes). 0, or -1 when zlib fails (out == empty).
int zlibPack(std::span<const uint8_t> raw, int level, std::vector<uint8_t>& out);
// Unpacks exactly rawLength bytes; -1 when the stored bytes cannot give them (a ratio
// beyond zlib's 1032:1 is refused before any allocation).
int zlibUnpack(std::span<const uint8_t> stored, uint32_t rawLength, std::vector<uint8_t>& out);

// Memory-slot snapshot block (data number 1024): per slot u32 raw length, u32 stored
// length and the slot's bytes packed with zlib level 1 (empty slots: both 0).
// 0, or -1 when zlib fails.
int buildSnapshotBlock(std::span<const std::vector<uint8_t>> slots, SaveBlock& block);
// Unpacks every entry of a snapshot block into slots (slotCount entries); -1 when any
// entry runs past the block or does not unpack (slots then hold nothing useful).
int unpackSnapshotBlock(std::span<const uint8_t> block, std::vector<std::vector<uint8_t>>& slots, size_t slotCount);
