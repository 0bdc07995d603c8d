/*
 * Turns user variables into compressed save payloads and back. Building encodes a variable or one
 * element into a buffer sized in one pass, then compresses it into a kind 0 block. A group block
 * is a zeroed header followed by one kind 0 item per matching variable, and the header is filled
 * in last. Restoring runs in a fixed order: lengths are checked before any allocation, the payload
 * is unpacked and decoded against itself, the target variable is checked for type and shape, and
 * only then are values written. The compression scratch buffer is kept between calls.
 */
#include "persist/save_variables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "formats/bytes.h"
#include "resource/block_compression.h"
#include "script/variables.h"

namespace {
// Texts longer than this are cut to 4095 bytes when saved and refused when loaded.
constexpr uint32_t maxStoredText = 4095;
// The block compressor (Snappy) never expands more than about 22:1; a larger claim
// is refused before anything is allocated.
constexpr uint64_t blockBestRatio = 32;

// A payload checked against itself: shape, byte count and every text inside it.
struct StoredVariable {
    uint32_t valueType = 0;
    uint32_t dimensionCount = 0;
    uint32_t dimensions[maxDimensions] = {};
    // Starts at 1 so a payload without dimensions counts as one element.
    uint64_t elementCount = 1;
    // Points into the caller's unpacked buffer, which must outlive it.
    std::span<const uint8_t> values;
};

int decodePayload(std::span<const uint8_t> raw, StoredVariable& s)
{
    if (raw.size() < 8)
        return restoreCorrupt;
    s.valueType = readLe32(raw.data());
    s.dimensionCount = readLe32(raw.data() + 4);
    if (s.valueType < valueTypeInteger || s.valueType > valueTypeText)
        return restoreCorrupt;
    if (s.dimensionCount > maxDimensions)
        return restoreDimensionCount;
    size_t p = 8;
    // There must be room for every dimension size and for the byte count B; two dimensions need at
    // least 8 + 8 + 4 = 20 bytes.
    if (raw.size() < p + 4 * size_t(s.dimensionCount) + 4)
        return restoreCorrupt;
    s.elementCount = 1;
    for (uint32_t d = 0; d < s.dimensionCount; ++d) {
        s.dimensions[d] = readLe32(raw.data() + p);
        p += 4;
        s.elementCount *= s.dimensions[d];
        // Checked after each factor, so a zero size or a product above the element limit stops the
        // loop before the next multiplication; dimensions 10 and 0 are refused at the second.
        if (s.dimensions[d] == 0 || s.elementCount > uint64_t(maxVariableElements))
            return restoreCorrupt;
    }
    uint32_t bytes = readLe32(raw.data() + p);
    p += 4;
    if (bytes > saveMaxRawLength)
        return restoreTooLarge;
    // B must cover exactly the rest of the payload, with no bytes left over or missing.
    if (bytes != raw.size() - p)
        return restoreCorrupt;
    s.values = raw.subspan(p);
    if (s.valueType != valueTypeText)
        return s.values.size() == 8 * s.elementCount ? restoreOk : restoreCorrupt;
    size_t q = 0;
    for (uint64_t i = 0; i < s.elementCount; ++i) {
        // Each text needs its 4-byte length before the end of the values.
        if (s.values.size() - q < 4)
            return restoreCorrupt;
        uint32_t length = readLe32(s.values.data() + q);
        q += 4;
        if (length > maxStoredText || length > s.values.size() - q)
            return restoreCorrupt;
        q += length;
    }
    // Bytes left after the last text make the payload corrupt.
    return q == s.values.size() ? restoreOk : restoreCorrupt;
}

// The shape of a variable or payload with a scalar written as one dimension of 1.
bool sameShape(const StoredVariable& s, const VariableRecord& v, int& failure)
{
    // A scalar counts as one dimension of 1, so a stored scalar matches a variable declared with
    // one dimension of size 1. Stored [2, 3] against [6] fails on count, and [2] against [3] fails
    // on size.
    uint32_t storedCount = s.dimensionCount ? s.dimensionCount : 1;
    uint32_t ownCount = v.dimensionCount ? v.dimensionCount : 1;
    if (storedCount != ownCount) {
        failure = restoreDimensionCount;
        return false;
    }
    for (uint32_t d = 0; d < storedCount; ++d) {
        uint32_t stored = s.dimensionCount ? s.dimensions[d] : 1;
        uint32_t own = v.dimensionCount ? v.dimensions[d] : 1;
        if (stored != own) {
            failure = restoreDimensionSize;
            return false;
        }
    }
    return true;
}

int checkTarget(const StoredVariable& s, uint32_t n, int64_t element, bool whole)
{
    VariableRecord* v = findUserVariable(n);
    if (!v)
        return restoreNoVariable;
    if (s.valueType != v->valueType)
        return restoreWrongType;
    if (whole) {
        int failure = restoreOk;
        return sameShape(s, *v, failure) ? restoreOk : failure;
    }
    // One element must be stored without dimensions and must land inside the variable's elements.
    if (s.dimensionCount != 0)
        return restoreDimensionCount;
    return element >= 0 && element < v->elementCount ? restoreOk : restoreOutside;
}

// Writes a checked payload: every element from first on.
int writeValues(const StoredVariable& s, uint32_t n, int64_t first)
{
    // Expects s to have passed decodePayload and checkTarget for n, which bound every read from
    // values and every index written.
    VariableRecord* v = findUserVariable(n);
    const uint8_t* p = s.values.data();
    for (uint64_t i = 0; i < s.elementCount; ++i) {
        int64_t e = first + int64_t(i);
        switch (s.valueType) {
        case valueTypeInteger:
            v->integers[e] = readLeI64(p);
            p += 8;
            break;
        case valueTypeReal:
            v->reals[e] = readLeDouble(p);
            p += 8;
            break;
        default: {
            uint32_t length = readLe32(p);
            // Texts go through the variables module; a refusal there stops the write with
            // restoreReported.
            if (setStringElementBytes(n, e, reinterpret_cast<const char*>(p + 4), length) != 0)
                return restoreReported;
            p += 4 + length;
        }
        }
    }
    return restoreOk;
}

// The bytes element e takes in a payload.
size_t valueSize(const VariableRecord& v, int64_t e)
{
    // Mirrors putValue: a number takes 8 bytes, a text takes 4 plus its length capped at 4095, and
    // a null text takes 4; a 5000-byte text takes 4099.
    if (v.valueType != valueTypeText)
        return 8;
    size_t length = v.texts[e] ? std::strlen(v.texts[e]) : 0;
    return 4 + (length > maxStoredText ? maxStoredText : length);
}

uint8_t* putValue(uint8_t* p, const VariableRecord& v, int64_t e)
{
    switch (v.valueType) {
    case valueTypeInteger: writeLe64(p, uint64_t(v.integers[e])); return p + 8;
    case valueTypeReal: writeLeDouble(p, v.reals[e]); return p + 8;
    default: {
        const char* t = v.texts[e] ? v.texts[e] : "";
        size_t length = std::strlen(t);
        if (length > maxStoredText)
            length = maxStoredText;
        writeLe32(p, uint32_t(length));
        std::memcpy(p + 4, t, length);
        return p + 4 + length;
    }
    }
}

// The payload bytes of a whole variable.
size_t payloadSize(const VariableRecord& v)
{
    size_t values = v.valueType == valueTypeText ? 0 : size_t(v.elementCount) * 8;
    if (v.valueType == valueTypeText)
        for (int64_t e = 0; e < v.elementCount; ++e)
            values += valueSize(v, e);
    // 12 bytes for type, dimension count and B, 4 per dimension, then the values; a 2 by 3 integer
    // array takes 12 + 8 + 48 = 68.
    return 12 + 4 * size_t(v.dimensionCount) + values;
}

// The payload of a variable (whole) or of one element, written into a buffer sized once.
void encodePayload(const VariableRecord& v, int64_t element, bool whole, std::vector<uint8_t>& out)
{
    // One element is written as a scalar: no dimensions, count 1, starting at element.
    const int64_t first = whole ? 0 : element, count = whole ? v.elementCount : 1;
    const uint32_t dimensions = whole ? v.dimensionCount : 0;
    size_t values = v.valueType == valueTypeText ? 0 : size_t(count) * 8;
    if (v.valueType == valueTypeText)
        for (int64_t e = first; e < first + count; ++e)
            values += valueSize(v, e);
    // Sized exactly from valueSize, which matches what putValue writes, so the writes below stay
    // within out.
    out.resize(12 + 4 * size_t(dimensions) + values);
    uint8_t* p = out.data();
    writeLe32(p, v.valueType);
    writeLe32(p + 4, dimensions);
    p += 8;
    for (uint32_t d = 0; d < dimensions; ++d, p += 4)
        writeLe32(p, v.dimensions[d]);
    // B counts the value bytes only, not the type, count and dimension fields before them.
    writeLe32(p, uint32_t(values));
    p += 4;
    for (int64_t e = first; e < first + count; ++e)
        p = putValue(p, v, e);
}

// Appends a kind 0 block of a payload to block (the header, then the packed bytes).
// The compressor writes into a scratch buffer that is kept and only grows, so a group
// of many small variables costs no allocation per item.
int appendPacked(uint16_t id, const std::vector<uint8_t>& raw, SaveBlock& block)
{
    static thread_local std::vector<uint8_t> scratch;
    // The compressor's worst-case output for this input length.
    uint32_t capacity = blockCompressedLength(uint32_t(raw.size()));
    if (scratch.size() < capacity)
        scratch.resize(capacity);
    uint32_t stored = capacity;
    // stored goes in as the room available and comes back as the bytes written; an empty result
    // also counts as failure.
    if (blockCompress(raw.data(), uint32_t(raw.size()), scratch.data(), &stored) != 0 || stored == 0)
        return -1;
    uint8_t header[saveBlockHeaderSize];
    writeBlockHeader(header, {blockVariable, id, stored, uint32_t(raw.size())});
    block.insert(block.end(), header, header + saveBlockHeaderSize);
    block.insert(block.end(), scratch.data(), scratch.data() + stored);
    return 0;
}

// Checks a kind 0 block or group item's lengths before anything is allocated.
int checkItemLengths(std::span<const uint8_t> item)
{
    SaveBlockHeader h = readBlockHeader(item.data());
    if (h.raw > saveMaxRawLength)
        return restoreTooLarge;
    // A raw claim beyond 32 times the stored bytes plus 64 is refused, so 100 stored bytes allow
    // at most 3264 raw. The stored count must also match the item's length exactly.
    if (uint64_t(h.raw) > uint64_t(h.stored) * blockBestRatio + 64 || h.stored != item.size() - saveBlockHeaderSize)
        return restoreCorrupt;
    return restoreOk;
}

// Unpacks a checked item into raw (exactly its raw length) and decodes it.
int unpackItem(std::span<const uint8_t> item, std::span<uint8_t> raw, StoredVariable& s)
{
    SaveBlockHeader h = readBlockHeader(item.data());
    uint32_t produced = h.raw;
    // The output must fill raw exactly, or decoding would see bytes that were never written.
    if (blockUncompress(item.data() + saveBlockHeaderSize, h.stored, raw.data(), &produced) != 0 || produced != h.raw)
        return restoreCorrupt;
    return decodePayload(raw, s);
}
}  // namespace

int buildVariableBlock(uint32_t n, int64_t element, bool whole, SaveBlock& block)
{
    const VariableRecord* v = findUserVariable(n);
    // Cleared first, so a refused request leaves an empty block.
    block.clear();
    if (!v || (!whole && (element < 0 || element >= v->elementCount)))
        return -1;
    std::vector<uint8_t> raw;
    encodePayload(*v, element, whole, raw);
    return appendPacked(uint16_t(n), raw, block);
}

int buildGroupBlock(uint8_t kindByte, uint8_t valueType, SaveBlock& block)
{
    // Variable ids are 16 bits wide, so no title has a variable above 65535.
    uint32_t last = variableCount < 65536 ? variableCount : 65536;
    // Room for the largest the block can become, so it is laid out without moving.
    size_t room = saveBlockHeaderSize;
    // First pass: adds the worst-case size of every matching variable, so one reserve covers all
    // the appends below.
    for (uint32_t n = 1000; n < last; ++n) {
        const VariableRecord* v = findUserVariable(n);
        if (v && v->kind == kindByte && v->valueType == valueType)
            room += saveBlockHeaderSize + blockCompressedLength(uint32_t(payloadSize(*v)));
    }
    block.reserve(room);
    // A zeroed header placeholder, filled in once the totals are known.
    block.assign(saveBlockHeaderSize, 0);
    uint64_t raw = 0;
    std::vector<uint8_t> payload;
    for (uint32_t n = 1000; n < last; ++n) {
        const VariableRecord* v = findUserVariable(n);
        if (!v || v->kind != kindByte || v->valueType != valueType)
            continue;
        encodePayload(*v, 0, true, payload);
        if (appendPacked(uint16_t(n), payload, block) != 0)
            return -1;
        raw += payload.size();
    }
    // The group header records the total stored bytes of all items and the summed raw payload
    // sizes, with id 0.
    writeBlockHeader(block.data(), {blockGroup, 0, uint32_t(block.size() - saveBlockHeaderSize), uint32_t(raw)});
    return 0;
}

int restoreVariableBlock(std::span<const uint8_t> block, uint32_t n, int64_t element, bool whole)
{
    // Each step must pass before the next: lengths, unpack and decode, target check, then the
    // write. The variable is untouched until writeValues.
    if (int r = checkItemLengths(block); r != restoreOk)
        return r;
    const uint32_t rawLength = readBlockHeader(block.data()).raw;
    // nothrow, so a failed allocation becomes restoreNoMemory rather than an exception.
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[size_t(rawLength) + 1]);
    if (!raw)
        return restoreNoMemory;
    StoredVariable s;
    if (int r = unpackItem(block, std::span<uint8_t>(raw.get(), rawLength), s); r != restoreOk)
        return r;
    if (int r = checkTarget(s, n, element, whole); r != restoreOk)
        return r;
    return writeValues(s, n, whole ? 0 : element);
}

int restoreGroupBlock(std::span<const uint8_t> block)
{
    // Every item's lengths are checked first, then every item unpacks into one buffer
    // and is checked against its variable before the first write: a bad item changes
    // nothing.
    struct Item {
        uint32_t id;
        std::span<const uint8_t> bytes;
        size_t rawAt;
        StoredVariable stored;
    };
    size_t count = 0;
    uint64_t rawTotal = 0;
    // First pass: walks the item headers, each of which must be kind 0 and fit the remaining
    // bytes, counting items and summing raw lengths.
    for (size_t p = saveBlockHeaderSize; p < block.size(); ++count) {
        if (block.size() - p < saveBlockHeaderSize)
            return restoreCorrupt;
        SaveBlockHeader h = readBlockHeader(block.data() + p);
        if (h.kind != blockVariable || h.stored > block.size() - p - saveBlockHeaderSize)
            return restoreCorrupt;
        std::span<const uint8_t> bytes = block.subspan(p, saveBlockHeaderSize + h.stored);
        if (int r = checkItemLengths(bytes); r != restoreOk)
            return r;
        rawTotal += h.raw;
        p += bytes.size();
    }
    // The unpacked bytes are written before they are read: no need to clear them.
    std::unique_ptr<Item[]> items(new (std::nothrow) Item[count]);
    // The total is compared with SIZE_MAX first, so a sum too large for this platform's size_t
    // reports no memory.
    std::unique_ptr<uint8_t[]> raw(rawTotal <= SIZE_MAX ? new (std::nothrow) uint8_t[size_t(rawTotal) + 1] : nullptr);
    if (!items || !raw)
        return restoreNoMemory;
    size_t p = saveBlockHeaderSize, rawAt = 0;
    // Second pass: the headers were checked above, so each item takes its own slice of raw,
    // unpacks into it and is checked against its variable.
    for (size_t i = 0; i < count; ++i) {
        SaveBlockHeader h = readBlockHeader(block.data() + p);
        Item& item = items[i];
        item.id = h.variableId;
        item.bytes = block.subspan(p, saveBlockHeaderSize + h.stored);
        item.rawAt = rawAt;
        rawAt += h.raw;
        p += item.bytes.size();
        std::span<uint8_t> own(raw.get() + item.rawAt, h.raw);
        if (int r = unpackItem(item.bytes, own, item.stored); r != restoreOk)
            return r;
        if (int r = checkTarget(item.stored, item.id, 0, true); r != restoreOk)
            return r == restoreOutside ? restoreCorrupt : r;
    }
    // Writes run in block order, so when two items name one variable the later one's values
    // remain.
    for (size_t i = 0; i < count; ++i)
        if (writeValues(items[i].stored, items[i].id, 0) != restoreOk)
            return restoreReported;
    return restoreOk;
}
