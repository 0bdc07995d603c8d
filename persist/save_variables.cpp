#include "persist/save_variables.h"

#include <cstring>

#include "formats/bytes.h"
#include "resource/block_compression.h"
#include "script/variables.h"

namespace {
constexpr uint32_t maxStoredText = 4095;
// The block compressor (Snappy) never expands more than about 22:1; a larger claim
// is refused before anything is allocated.
constexpr uint64_t blockBestRatio = 32;

// A payload checked against itself: shape, byte count and every text inside it.
struct StoredVariable {
    uint32_t valueType = 0;
    uint32_t dimensionCount = 0;
    uint32_t dimensions[maxDimensions] = {};
    uint64_t elementCount = 1;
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
    if (raw.size() < p + 4 * size_t(s.dimensionCount) + 4)
        return restoreCorrupt;
    s.elementCount = 1;
    for (uint32_t d = 0; d < s.dimensionCount; ++d) {
        s.dimensions[d] = readLe32(raw.data() + p);
        p += 4;
        s.elementCount *= s.dimensions[d];
        if (s.dimensions[d] == 0 || s.elementCount > uint64_t(maxVariableElements))
            return restoreCorrupt;
    }
    uint32_t bytes = readLe32(raw.data() + p);
    p += 4;
    if (bytes > saveMaxRawLength)
        return restoreTooLarge;
    if (bytes != raw.size() - p)
        return restoreCorrupt;
    s.values = raw.subspan(p);
    if (s.valueType != valueTypeText)
        return s.values.size() == 8 * s.elementCount ? restoreOk : restoreCorrupt;
    size_t q = 0;
    for (uint64_t i = 0; i < s.elementCount; ++i) {
        if (s.values.size() - q < 4)
            return restoreCorrupt;
        uint32_t length = readLe32(s.values.data() + q);
        q += 4;
        if (length > maxStoredText || length > s.values.size() - q)
            return restoreCorrupt;
        q += length;
    }
    return q == s.values.size() ? restoreOk : restoreCorrupt;
}

// The shape of a variable or payload with a scalar written as one dimension of 1.
bool sameShape(const StoredVariable& s, const VariableRecord& v, int& failure)
{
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
    if (s.dimensionCount != 0)
        return restoreDimensionCount;
    return element >= 0 && element < v->elementCount ? restoreOk : restoreOutside;
}

// Writes a checked payload: every element from first on.
int writeValues(const StoredVariable& s, uint32_t n, int64_t first)
{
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
            if (setStringElementBytes(n, e, reinterpret_cast<const char*>(p + 4), length) != 0)
                return restoreReported;
            p += 4 + length;
        }
        }
    }
    return restoreOk;
}

void appendValue(std::vector<uint8_t>& out, const VariableRecord& v, int64_t e)
{
    switch (v.valueType) {
    case valueTypeInteger: appendLe64(out, uint64_t(v.integers[e])); break;
    case valueTypeReal: appendLeDouble(out, v.reals[e]); break;
    default: {
        const char* t = v.texts[e] ? v.texts[e] : "";
        size_t length = std::strlen(t);
        if (length > maxStoredText)
            length = maxStoredText;
        appendLe32(out, uint32_t(length));
        out.insert(out.end(), t, t + length);
    }
    }
}

// The payload of a variable (whole) or of one element.
void encodePayload(const VariableRecord& v, int64_t element, bool whole, std::vector<uint8_t>& out)
{
    out.clear();
    appendLe32(out, v.valueType);
    appendLe32(out, whole ? v.dimensionCount : 0);
    if (whole)
        for (uint32_t d = 0; d < v.dimensionCount; ++d)
            appendLe32(out, v.dimensions[d]);
    size_t countAt = out.size();
    appendLe32(out, 0);
    if (whole)
        for (int64_t e = 0; e < v.elementCount; ++e)
            appendValue(out, v, e);
    else
        appendValue(out, v, element);
    writeLe32(out.data() + countAt, uint32_t(out.size() - countAt - 4));
}

// Appends a kind 0 block of a payload to block (the header, then the packed bytes).
int appendPacked(uint16_t id, const std::vector<uint8_t>& raw, SaveBlock& block)
{
    uint32_t capacity = blockCompressedLength(uint32_t(raw.size()));
    size_t at = block.size();
    block.resize(at + saveBlockHeaderSize + capacity);
    uint32_t stored = capacity;
    if (blockCompress(raw.data(), uint32_t(raw.size()), block.data() + at + saveBlockHeaderSize, &stored) != 0 ||
        stored == 0) {
        block.resize(at);
        return -1;
    }
    block.resize(at + saveBlockHeaderSize + stored);
    writeBlockHeader(block.data() + at, {blockVariable, id, stored, uint32_t(raw.size())});
    return 0;
}

// Unpacks a kind 0 block or group item (header and stored bytes) and decodes it.
int unpackItem(std::span<const uint8_t> item, std::vector<uint8_t>& raw, StoredVariable& s)
{
    SaveBlockHeader h = readBlockHeader(item.data());
    if (h.raw > saveMaxRawLength)
        return restoreTooLarge;
    if (uint64_t(h.raw) > uint64_t(h.stored) * blockBestRatio + 64 || h.stored != item.size() - saveBlockHeaderSize)
        return restoreCorrupt;
    raw.resize(h.raw);
    uint32_t produced = h.raw;
    if (blockUncompress(item.data() + saveBlockHeaderSize, h.stored, raw.data(), &produced) != 0 || produced != h.raw)
        return restoreCorrupt;
    return decodePayload(raw, s);
}
}  // namespace

int buildVariableBlock(uint32_t n, int64_t element, bool whole, SaveBlock& block)
{
    const VariableRecord* v = findUserVariable(n);
    block.clear();
    if (!v || (!whole && (element < 0 || element >= v->elementCount)))
        return -1;
    std::vector<uint8_t> raw;
    encodePayload(*v, element, whole, raw);
    return appendPacked(uint16_t(n), raw, block);
}

int buildGroupBlock(uint8_t kindByte, uint8_t valueType, SaveBlock& block)
{
    block.assign(saveBlockHeaderSize, 0);
    uint64_t raw = 0;
    std::vector<uint8_t> payload;
    // Variable ids are 16 bits wide, so no title has a variable above 65535.
    uint32_t last = variableCount < 65536 ? variableCount : 65536;
    for (uint32_t n = 1000; n < last; ++n) {
        const VariableRecord* v = findUserVariable(n);
        if (!v || v->kind != kindByte || v->valueType != valueType)
            continue;
        encodePayload(*v, 0, true, payload);
        if (appendPacked(uint16_t(n), payload, block) != 0)
            return -1;
        raw += payload.size();
    }
    writeBlockHeader(block.data(), {blockGroup, 0, uint32_t(block.size() - saveBlockHeaderSize), uint32_t(raw)});
    return 0;
}

int restoreVariableBlock(std::span<const uint8_t> block, uint32_t n, int64_t element, bool whole)
{
    std::vector<uint8_t> raw;
    StoredVariable s;
    if (int r = unpackItem(block, raw, s); r != restoreOk)
        return r;
    if (int r = checkTarget(s, n, element, whole); r != restoreOk)
        return r;
    return writeValues(s, n, whole ? 0 : element);
}

int restoreGroupBlock(std::span<const uint8_t> block)
{
    // Every item is unpacked and checked first, so a bad item changes nothing.
    struct Item {
        uint32_t id;
        std::vector<uint8_t> raw;
        StoredVariable stored;
    };
    std::vector<Item> items;
    size_t p = saveBlockHeaderSize;
    while (p < block.size()) {
        if (block.size() - p < saveBlockHeaderSize)
            return restoreCorrupt;
        SaveBlockHeader h = readBlockHeader(block.data() + p);
        if (h.kind != blockVariable || h.stored > block.size() - p - saveBlockHeaderSize)
            return restoreCorrupt;
        Item& item = items.emplace_back();
        item.id = h.variableId;
        std::span<const uint8_t> bytes = block.subspan(p, saveBlockHeaderSize + h.stored);
        if (int r = unpackItem(bytes, item.raw, item.stored); r != restoreOk)
            return r;
        // The values now point into item.raw, which stays in place from here on.
        if (int r = checkTarget(item.stored, item.id, 0, true); r != restoreOk)
            return r == restoreOutside ? restoreCorrupt : r;
        p += bytes.size();
    }
    for (const Item& item : items)
        if (writeValues(item.stored, item.id, 0) != restoreOk)
            return restoreReported;
    return restoreOk;
}
