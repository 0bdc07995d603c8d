// The shared pack format code: name scrambling and its settings, entry layout.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/pack_format.h"
#include "formats/pack_names.h"

namespace {

// Lengths and name bytes must decode back for all 256 values. The default table must also move
// some entries, so stored names differ from plain ones.
TEST(PackNameCodec, EveryLengthAndByteRoundTripsAndTheDefaultsAreNotTheIdentity)
{
    const PackNameCodec& c = defaultPackNameCodec();
    int moved = 0;
    for (int n = 0; n < 256; ++n) {
        EXPECT_EQ(decodePackNameLength(c, encodePackNameLength(c, uint8_t(n))), n);
        EXPECT_EQ(uint8_t(decodePackNameByte(c, encodePackNameByte(c, char(n)))), n);
        moved += c.table[n] != n;
    }
    // The default table equals the one built from the fourteen-pair settings string in the next
    // test. Its 28 distinct values give 28 moved entries. The pair 1-254 also makes table[1] 254,
    // which is why stored length byte 254 decodes as table[255 - 254] = 254.
    EXPECT_EQ(moved, 28);
    // The stored length byte b decodes to table[255 - b].
    EXPECT_EQ(decodePackNameLength(c, 255 - 1), 254);
    // A name byte is stored as the complement of the byte XORed with the key.
    EXPECT_EQ(encodePackNameByte(c, 'a'), uint8_t(~('a' ^ defaultPackNameKey)));
}

// Pairs act as swaps applied one after another.
TEST(PackNameCodec, PairsApplyInOrderEvenWhenTheyShareEntries)
{
    PackNamePairs pairs{};
    // Self-swaps on 200 and up fill the fourteen slots without changing anything.
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {uint8_t(200 + i), uint8_t(200 + i)};  // no-op swaps
    pairs[0] = {1, 2};
    // Swap 1,2 gives table[1]=2 and table[2]=1. Swap 2,3 then gives table[2]=3 and table[3]=1, so
    // 1, 2 and 3 rotate.
    pairs[1] = {2, 3};  // 1->2 then 2->3: table[1]=2, table[2]=3, table[3]=1
    PackNameCodec c = makePackNameCodec(pairs, 0);
    EXPECT_EQ(c.table[1], 2);
    EXPECT_EQ(c.table[2], 3);
    EXPECT_EQ(c.table[3], 1);
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(decodePackNameLength(c, encodePackNameLength(c, uint8_t(n))), n);
}

TEST(PackNameSettings, ParsesTheTitlesTextOrSaysWhatIsWrong)
{
    const std::string good = "1-254, 2-77,5-160,9-33,12-201,18-99,24-140,31-222,40-118,47-183,56-240,63-129,88-171,105-212";
    PackNameCodec c;
    std::string error;
    // The key text is read as two hex digits, so "3C" gives 0x3C. This pair string reproduces the
    // default table exactly.
    ASSERT_EQ(packNameCodecFromSettings(good, "3C", c, error), 0) << error;
    EXPECT_EQ(c.table, defaultPackNameCodec().table);
    EXPECT_EQ(c.key, 0x3C);
    // Empty table and key texts keep the defaults.
    ASSERT_EQ(packNameCodecFromSettings("", "", c, error), 0);
    EXPECT_EQ(c.key, defaultPackNameKey);

    struct Bad {
        const char* table;
        const char* key;
        const char* says;
    };
    // Errors name the problem: the pair count, the pair by its number (256 is out of range, "x" is
    // no number, ":" is no separator), or a key that is not exactly two hex digits. That rules out
    // "3", "3g" and "0x3c".
    const Bad bad[] = {
        {"1-2,3-4", "", "fourteen pairs, found 2"},
        {"1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-16,17-18,19-20,21-22,23-24,25-26,27-28,29-30", "", "more than fourteen"},
        {"1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-16,17-18,19-20,21-22,23-24,25-26,27-256", "", "pair 14"},
        {"1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-16,17-18,19-20,21-22,23-24,25-26,x-1", "", "pair 14"},
        {"1:2", "", "pair 1"},
        {"", "3", "two hex digits"},
        {"", "3g", "two hex digits"},
        {"", "0x3c", "two hex digits"},
    };
    for (const Bad& b : bad) {
        // Each case starts from a known codec whose key is 0x77. A refused setting must leave the
        // key untouched.
        c = defaultPackNameCodec();
        c.key = 0x77;
        EXPECT_EQ(packNameCodecFromSettings(b.table, b.key, c, error), -1) << b.table << b.key;
        EXPECT_NE(error.find(b.says), std::string::npos) << error;
        EXPECT_EQ(c.key, 0x77) << "left unchanged";
    }
}

TEST(PackEntryLayout, AnEntryIs27BytesPlusItsNameAndDecodesBack)
{
    PackEntry e;
    e.key = 0x11223344;
    e.nameLength = 5;
    std::memcpy(e.name, "a\\b.c", 5);
    e.type = 2;
    e.storage = packZlib;
    e.unpackedLength = 1000;
    e.storedLength = 400;
    e.dataOffset = 0x100000000ull;
    e.checksum = 0xCAFEBABE;
    std::vector<uint8_t> table;
    appendPackEntry(table, e, defaultPackNameCodec());
    // A five-byte name makes the entry packEntryFixedSize + 5 bytes.
    ASSERT_EQ(table.size(), packEntryFixedSize + 5);
    PackEntry back;
    size_t pos = 0;
    ASSERT_EQ(readPackEntry(table, pos, defaultPackNameCodec(), back), 0);
    EXPECT_EQ(pos, table.size());
    EXPECT_STREQ(back.name, "a\\b.c");
    EXPECT_EQ(back.dataOffset, e.dataOffset);
    EXPECT_EQ(back.checksum, e.checksum);
    // The entry's position is counted in the whole file, past the header and the four bytes that
    // precede the table.
    EXPECT_EQ(back.entryPosition, packHeaderSize + 4);
    // The storage byte sits one byte past the name, which itself follows a one-byte length: 1 + 5
    // + 1 bytes after entryPosition.
    EXPECT_EQ(packStorageBytePosition(back), packHeaderSize + 4 + 1 + 5 + 1);
    // Every cut of the entry is refused rather than read past.
    for (size_t cut = 0; cut < table.size(); ++cut) {
        pos = 0;
        // Each prefix from 0 to size - 1 bytes must return -1.
        EXPECT_EQ(readPackEntry(std::span<const uint8_t>(table.data(), cut), pos, defaultPackNameCodec(), back), -1) << cut;
    }
}

}  // namespace
