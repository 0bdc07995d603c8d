// Save images and blocks: round trips of every kind and value type, files appended to
// and rewritten, the memory-slot snapshot, and hostile images and payloads, which must
// be refused before any variable changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "persist/save_image.h"
#include "persist/save_variables.h"
#include "resource/block_compression.h"
#include "script/variables.h"

namespace {

// Each test gets a fresh table of 1100 variable records and the built-in block compression.
struct SaveImageTest : ::testing::Test {
    void SetUp() override
    {
        blockCompressionBind(blockCompressionBuiltin());
        ASSERT_EQ(createVariableTable(1100), 0);
    }
    void TearDown() override { freeVariableTable(); }

    // Sets kind and dimensions on the record before any createXVariable call, which is given the
    // shape through the record.
    static void shape(uint32_t n, uint8_t kind, std::initializer_list<uint32_t> dims)
    {
        VariableRecord& r = variableTable[n];
        r.kind = kind;
        r.dimensionCount = uint8_t(dims.size());
        int d = 0;
        for (uint32_t size : dims)
            r.dimensions[d++] = size;
    }
    static void makeInt(uint32_t n, std::initializer_list<uint32_t> dims, uint8_t kind = 1)
    {
        shape(n, kind, dims);
        ASSERT_EQ(createIntegerVariable(n, 0), 0);
    }
    static void makeReal(uint32_t n, std::initializer_list<uint32_t> dims, uint8_t kind = 1)
    {
        shape(n, kind, dims);
        ASSERT_EQ(createRealVariable(n, 0), 0);
    }
    static void makeText(uint32_t n, std::initializer_list<uint32_t> dims, uint8_t kind = 1)
    {
        shape(n, kind, dims);
        ASSERT_EQ(createStringVariable(n, ""), 0);
    }
    static VariableRecord& var(uint32_t n) { return variableTable[n]; }

    // Fills variable n with values derived from seed.
    static void fill(uint32_t n, int seed)
    {
        VariableRecord& v = var(n);
        for (int64_t e = 0; e < v.elementCount; ++e) {
            if (v.valueType == valueTypeInteger)
                v.integers[e] = (e + 1) * seed - 1000000000000LL;
            else if (v.valueType == valueTypeReal)
                v.reals[e] = double(e) / 3.0 + seed;
            else
                ASSERT_EQ(setStringElement(n, e, (std::string("\x91\xbe\x98\x59\\") + std::to_string(e * seed)).c_str()), 0);
        }
    }
    // Compares element by element using x's type and count, so both variables must share a shape.
    static bool same(uint32_t a, uint32_t b)
    {
        const VariableRecord &x = var(a), &y = var(b);
        for (int64_t e = 0; e < x.elementCount; ++e) {
            if (x.valueType == valueTypeInteger && x.integers[e] != y.integers[e])
                return false;
            if (x.valueType == valueTypeReal && x.reals[e] != y.reals[e])
                return false;
            if (x.valueType == valueTypeText && std::strcmp(x.texts[e], y.texts[e]) != 0)
                return false;
        }
        return true;
    }
};

TEST_F(SaveImageTest, WholeVariablesAndElementsRoundTrip)
{
    struct Case {
        const char* what;
        void (*make)(uint32_t, std::initializer_list<uint32_t>, uint8_t);
        std::initializer_list<uint32_t> dims;
    };
    const Case cases[] = {
        {"integer scalar", makeInt, {}},
        {"integer 8 dimensions", makeInt, {2, 3, 2, 2, 1, 2, 2, 3}},
        {"real 2 dimensions", makeReal, {4, 5}},
        {"double-byte texts", makeText, {7}},
        {"text scalar", makeText, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables get the same shape but different seeds, so a restore that did nothing
        // would fail same().
        c.make(1000, c.dims, 1);
        c.make(1001, c.dims, 1);
        fill(1000, 7);
        fill(1001, 3);
        SaveBlock block;
        // A block starts with its kind byte, and bytes 2-3 hold the variable number little-endian.
        ASSERT_EQ(buildVariableBlock(1000, 0, true, block), 0);
        EXPECT_EQ(block[0], blockVariable);
        EXPECT_EQ(readLe16(block.data() + 2), 1000);
        ASSERT_EQ(restoreVariableBlock(block, 1001, 0, true), restoreOk);
        EXPECT_TRUE(same(1000, 1001));

        // One element, into another element.
        const int64_t last = var(1000).elementCount - 1;
        fill(1001, 5);
        ASSERT_EQ(buildVariableBlock(1000, last, false, block), 0);
        ASSERT_EQ(restoreVariableBlock(block, 1001, 0, false), restoreOk);
        fill(1000, 7);
        if (var(1000).valueType == valueTypeInteger)
            EXPECT_EQ(var(1001).integers[0], var(1000).integers[last]);
        else if (var(1000).valueType == valueTypeText)
            EXPECT_STREQ(var(1001).texts[0], var(1000).texts[last]);
        else
            EXPECT_EQ(var(1001).reals[0], var(1000).reals[last]);
    }
}

TEST_F(SaveImageTest, MismatchesAreRefusedAndChangeNothing)
{
    makeInt(1000, {10, 5});
    makeInt(1001, {10, 6});
    makeInt(1002, {10});
    makeReal(1003, {10, 5});
    makeInt(1004, {50});
    fill(1000, 2);
    SaveBlock whole, element;
    ASSERT_EQ(buildVariableBlock(1000, 0, true, whole), 0);
    ASSERT_EQ(buildVariableBlock(1000, 3, false, element), 0);
    struct Case {
        const char* what;
        const SaveBlock& block;
        uint32_t target;
        int64_t element;
        bool whole;
        int failure;
    };
    // 10 x 5 into 10 x 6 fails on size. 1004 also has 50 elements but one dimension, so dimension
    // count is compared before element count. A whole block restored as an element also fails on
    // dimension count. Element 10 lies outside 1002's 0-9. 1050 is in the table but was never
    // created.
    const Case cases[] = {
        {"10 x 5 into 10 x 6", whole, 1001, 0, true, restoreDimensionSize},
        {"2 dimensions into 1", whole, 1002, 0, true, restoreDimensionCount},
        {"same shape, equal count", whole, 1004, 0, true, restoreDimensionCount},
        {"integers into reals", whole, 1003, 0, true, restoreWrongType},
        {"an array into an element", whole, 1002, 0, false, restoreDimensionCount},
        {"an element outside", element, 1002, 10, false, restoreOutside},
        {"no such variable", whole, 1050, 0, true, restoreNoVariable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled every round, so the sentinels checked below are fresh for each case.
        fill(1001, 9);
        fill(1002, 9);
        EXPECT_EQ(restoreVariableBlock(c.block, c.target, c.element, c.whole), c.failure);
        // The sentinels are 1*9 - 1e12 for element 0 of 1001 and 10*9 - 1e12 for element 9 of
        // 1002.
        EXPECT_EQ(var(1001).integers[0], 9 - 1000000000000LL);
        EXPECT_EQ(var(1002).integers[9], 90 - 1000000000000LL);
    }
}

// A payload packed into a block by hand, as a hostile file would hold it.
SaveBlock packedBlock(const std::vector<uint8_t>& raw, uint32_t claimedRaw)
{
    // The buffer is sized to the compression bound. stored carries the capacity in and the packed
    // length out, and the block is then shrunk to fit.
    SaveBlock block(saveBlockHeaderSize + blockCompressedLength(uint32_t(raw.size())));
    uint32_t stored = uint32_t(block.size() - saveBlockHeaderSize);
    EXPECT_EQ(blockCompress(raw.data(), uint32_t(raw.size()), block.data() + saveBlockHeaderSize, &stored), 0);
    block.resize(saveBlockHeaderSize + stored);
    // The header's raw length is whatever the caller claims, so tests can make it disagree with
    // the real payload.
    writeBlockHeader(block.data(), {blockVariable, 1000, stored, claimedRaw});
    return block;
}

// Builds raw payloads: the words as little-endian u32 values, then the tail bytes unchanged.
std::vector<uint8_t> payload(std::initializer_list<uint32_t> words, std::vector<uint8_t> tail = {})
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        appendLe32(out, w);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST_F(SaveImageTest, HostilePayloadsAreRefused)
{
    makeInt(1000, {2});
    makeText(1001, {1});
    const std::vector<uint8_t> eight(8, 1), sixteen(16, 1);
    // A 4096 length word followed by 4096 'a' bytes, for a text entry past the 4095-byte limit.
    std::vector<uint8_t> longText = payload({4096});
    longText.resize(longText.size() + 4096, 'a');
    struct Case {
        const char* what;
        std::vector<uint8_t> raw;
        int64_t claimedDelta;  // added to the true raw length in the header
        uint32_t target;
        int failure;
    };
    // The well-formed base is {1, 1, 2, 16} with sixteen bytes: value type, dimension count, one
    // dimension of 2, and a byte count. Each case breaks one field. 4000 x 4000 asks for
    // 16,000,000 elements; a byte count of 8 cannot hold two integers.
    const std::vector<Case> cases = {
        {"raw length disagreeing", payload({1, 1, 2, 16}, sixteen), 1, 1000, restoreCorrupt},
        {"byte count past the payload", payload({1, 1, 2, 24}, sixteen), 0, 1000, restoreCorrupt},
        {"byte count beyond the values", payload({1, 1, 2, 8}, eight), 0, 1000, restoreCorrupt},
        {"nine dimensions", payload({1, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8}, eight), 0, 1000, restoreDimensionCount},
        {"too many elements", payload({1, 2, 4000, 4000, 8}, eight), 0, 1000, restoreCorrupt},
        {"a zero dimension", payload({1, 1, 0, 0}), 0, 1000, restoreCorrupt},
        {"a byte count above 40,000,000", payload({1, 1, 2, 40000001}), 0, 1000, restoreTooLarge},
        {"an unknown value type", payload({4, 1, 2, 16}, sixteen), 0, 1000, restoreCorrupt},
        {"a text past the payload", payload({3, 1, 1, 8, 100}, {'a', 'b', 'c', 'd'}), 0, 1001, restoreCorrupt},
        {"a text over 4095 bytes", payload({3, 1, 1, 4100}, longText), 0, 1001, restoreCorrupt},
        {"a truncated header", payload({1}), 0, 1000, restoreCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        var(1000).integers[0] = 5;
        // claimedDelta is added in 64 bits before narrowing, so only the first case's header
        // disagrees with its payload.
        SaveBlock block = packedBlock(c.raw, uint32_t(int64_t(c.raw.size()) + c.claimedDelta));
        EXPECT_EQ(restoreVariableBlock(block, c.target, 0, true), c.failure);
        // Variable 1000 must keep its 5 even in the cases that target text variable 1001.
        EXPECT_EQ(var(1000).integers[0], 5);
    }
    // A raw length far beyond what the stored bytes can unpack to is refused unread.
    SaveBlock block = packedBlock(payload({1, 1, 2, 16}, sixteen), 39000000);
    EXPECT_EQ(restoreVariableBlock(block, 1000, 0, true), restoreCorrupt);
}

// The group for kind 2 and integers holds 1000 and 1001. 1002 has kind 1 and 1003 is real, so
// neither belongs to it.
TEST_F(SaveImageTest, GroupsRestoreEveryItemOrNone)
{
    makeInt(1000, {}, 2);
    makeInt(1001, {3}, 2);
    makeInt(1002, {3}, 1);
    makeReal(1003, {}, 2);
    fill(1000, 4);
    fill(1001, 4);
    fill(1002, 4);
    SaveBlock group;
    ASSERT_EQ(buildGroupBlock(2, valueTypeInteger, group), 0);
    EXPECT_EQ(group[0], blockGroup);
    fill(1000, 1);
    fill(1001, 1);
    fill(1002, 1);
    ASSERT_EQ(restoreGroupBlock(group), restoreOk);
    // 1000 gets back 1*4 - 1e12, and element 2 of 1001 gets 3*4 - 1e12. Element 2 of 1002 keeps
    // its seed-1 value 3 - 1e12.
    EXPECT_EQ(var(1000).integers[0], 4 - 1000000000000LL);
    EXPECT_EQ(var(1001).integers[2], 12 - 1000000000000LL);
    EXPECT_EQ(var(1002).integers[2], 3 - 1000000000000LL);  // kind 1: not in the group

    // The second item no longer fits its variable: the first stays as it was too.
    freeVariableTable();
    ASSERT_EQ(createVariableTable(1100), 0);
    makeInt(1000, {}, 2);
    makeInt(1001, {4}, 2);
    var(1000).integers[0] = 77;
    // The 3-element item does not fit 4 elements. Item one was never written, so every item is
    // checked before any is restored.
    EXPECT_EQ(restoreGroupBlock(group), restoreDimensionSize);
    EXPECT_EQ(var(1000).integers[0], 77);
    // A group cut short.
    makeInt(1001, {3}, 2);
    // Drops the last 3 bytes of the group block.
    SaveBlock cut(group.begin(), group.end() - 3);
    EXPECT_EQ(restoreGroupBlock(cut), restoreCorrupt);
    EXPECT_EQ(var(1000).integers[0], 77);
}

// Stored and raw lengths are equal, so the payload is size bytes of fill, left unpacked.
SaveBlock rawBlock(uint8_t fill, size_t size)
{
    SaveBlock b(saveBlockHeaderSize + size, fill);
    writeBlockHeader(b.data(), {blockVariable, 1000, uint32_t(size), uint32_t(size)});
    return b;
}

TEST(SaveImageFile, AppendAndRewriteGiveTheImageBuiltFromScratch)
{
    PendingBlocks first{}, second{}, both{}, again{}, final{};
    first[1] = rawBlock(0x11, 5);
    second[5] = rawBlock(0x55, 9);
    both[1] = first[1];
    both[5] = second[5];
    again[5] = rawBlock(0x66, 3);
    final[1] = first[1];
    final[5] = again[5];

    std::vector<uint8_t> image = buildSaveImage(first);
    SaveImageIndex index;
    ASSERT_EQ(parseSaveImage(image, index), saveImageOk);
    // Appending data 5 to an image holding data 1 must give the same bytes as building both at
    // once, with a record count of 2 at offset 8.
    std::vector<uint8_t> appended = mergeSaveImage(image, index, second);
    EXPECT_EQ(appended, buildSaveImage(both));
    EXPECT_EQ(readLe32(appended.data() + 8), 2u);

    ASSERT_EQ(parseSaveImage(appended, index), saveImageOk);
    // Replaces data 5's 9-byte payload with a 3-byte one.
    std::vector<uint8_t> rewritten = mergeSaveImage(appended, index, again);
    EXPECT_EQ(rewritten, buildSaveImage(final));
    ASSERT_EQ(parseSaveImage(rewritten, index), saveImageOk);
    // findSaveBlock gives the whole record, header and payload, for data 5.
    std::span<const uint8_t> five = findSaveBlock(rewritten, index, 5);
    ASSERT_EQ(five.size(), saveBlockHeaderSize + 3);
    EXPECT_EQ(five[saveBlockHeaderSize], 0x66);

    // Records keep their file order in a rewrite: 5 was written before 1 here.
    std::vector<uint8_t> fiveFirst = buildSaveImage(second);
    ASSERT_EQ(parseSaveImage(fiveFirst, index), saveImageOk);
    fiveFirst = mergeSaveImage(fiveFirst, index, first);
    ASSERT_EQ(parseSaveImage(fiveFirst, index), saveImageOk);
    std::vector<uint8_t> kept = mergeSaveImage(fiveFirst, index, again);
    ASSERT_EQ(parseSaveImage(kept, index), saveImageOk);
    // offsets are indexed by data number minus one. Data 5 stays ahead of data 1, and the file
    // shrinks by 6 (9 - 3 payload bytes).
    EXPECT_LT(index.offsets[4], index.offsets[0]);
    EXPECT_EQ(kept.size(), fiveFirst.size() - 6);
}

TEST(SaveImageFile, HostileImagesAreRefused)
{
    PendingBlocks pending{};
    pending[1] = rawBlock(0x11, 5);
    pending[2] = rawBlock(0x22, 5);
    const std::vector<uint8_t> good = buildSaveImage(pending);
    // The word at offset 20 is the directory entry for data 2, the first entry being at 16.
    const uint32_t second = readLe32(good.data() + 20);
    struct Case {
        const char* what;
        size_t at;       // offset to change (SIZE_MAX: cut the image there instead)
        uint32_t value;  // u32 written there
        size_t cut;
        int check;
    };
    const Case cases[] = {
        {"shorter than the header", 0, 0, 4111, saveImageForeign},
        {"a record cut short", 0, 0, good.size() - 1, saveImageForeign},
        {"another magic", 0, 0x4453564e, 0, saveImageForeign},
        {"another version", 4, 479, 0, saveImageOtherVersion},
        {"another directory size", 12, 1023, 0, saveImageForeign},
        {"a count that disagrees", 8, 3, 0, saveImageForeign},
        {"an entry inside the header", 16, 100, 0, saveImageForeign},
        {"an entry past the end", 16, uint32_t(good.size()), 0, saveImageForeign},
        {"an entry at the wrong record", 16, second, 0, saveImageForeign},
        {"a stored length past the end", second + 8, 0xFFFFFFF0u, 0, saveImageForeign},
        {"overlapping records", saveImageHeaderSize + 8, 15, 0, saveImageForeign},
        {"a data number above 1024", second, 5000, 0, saveImageBadNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = good;
        // A nonzero cut truncates the image; otherwise one word is patched, and at and value go
        // unused for the cut cases.
        if (c.cut)
            image.resize(c.cut);
        else
            writeLe32(image.data() + c.at, c.value);
        SaveImageIndex index;
        uint32_t bad = 0;
        EXPECT_EQ(parseSaveImage(image, index, &bad), c.check);
        // Only the bad-number result reports the offending number through bad.
        if (c.check == saveImageBadNumber) {
            EXPECT_EQ(bad, 5000u);
        }
    }
}

TEST(SaveImageFile, SnapshotKeepsEverySlotIncludingEmptyOnes)
{
    // Slots 0, 3 and 499 hold data. The 497 empty slots must come back empty rather than be
    // dropped.
    std::vector<std::vector<uint8_t>> slots(500);
    slots[0] = std::vector<uint8_t>(70000, 0xAB);
    slots[3] = {1, 2, 3};
    slots[499] = std::vector<uint8_t>(4112, 7);
    SaveBlock block;
    ASSERT_EQ(buildSnapshotBlock(slots, block), 0);
    // The word at offset 8 of the block is the slots' total length: 70000 + 3 + 4112 = 74115.
    EXPECT_EQ(readLe32(block.data() + 8), 70000u + 3 + 4112);
    std::vector<std::vector<uint8_t>> back;
    ASSERT_EQ(unpackSnapshotBlock(block, back, 500), 0);
    EXPECT_EQ(back, slots);
    // A damaged entry fails the whole snapshot.
    SaveBlock bad = block;
    // Flips a byte just past the start of the payload.
    bad[saveBlockHeaderSize + 8 + 4] ^= 0xFF;
    EXPECT_EQ(unpackSnapshotBlock(bad, back, 500), -1);
    // Dropping a single byte also fails the whole snapshot.
    SaveBlock cut(block.begin(), block.end() - 1);
    EXPECT_EQ(unpackSnapshotBlock(cut, back, 500), -1);
}

}  // namespace
