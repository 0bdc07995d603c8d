#include "formats/sjis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Sjis, LowerLeavesSecondBytesAlone)
{
    // 0x83 0x41 is katakana "A"; its second byte is an ASCII 'A' and must stay.
    std::string s = "AB\x83\x41Z\x95\x5C";
    sjisLowerInPlace(s.data(), s.size());
    EXPECT_EQ(s, "ab\x83\x41z\x95\x5C");
}

TEST(Sjis, CompareNoCase)
{
    EXPECT_EQ(sjisCompareNoCase("BG\\Title.PNG", 12, "bg\\title.png", 12), 0);
    EXPECT_NE(sjisCompareNoCase("\x83\x41", 2, "\x83\x61", 2), 0);
    EXPECT_LT(sjisCompareNoCase("ab", 2, "abc", 3), 0);
}

// Cutting text to a field: whole characters only, always terminated, never a byte
// written past the field. "\x83\x41" is katakana "A"; "\x95\x5C" has a '\' second byte.
TEST(Sjis, CopyCutKeepsWholeCharactersAndTerminates)
{
    struct Case {
        const char* name;
        std::string src;
        size_t capacity;
        std::string expected;
    };
    const Case cases[] = {
        {"ASCII that fits", "abc", 8, "abc"},
        {"ASCII cut to the field", "abcdef", 4, "abc"},
        {"exactly fitting", "ab\x83\x41", 5, "ab\x83\x41"},
        {"double-byte character split at the edge", "ab\x83\x41", 4, "ab"},
        {"second byte that is a backslash", "\x95\x5C" "x", 3, "\x95\x5C"},
        {"lone lead byte at the end", "ab\x83", 8, "ab"},
        {"lone lead byte before a zero", std::string("a\x83\0b", 4), 8, "a"},
        {"zero ends the text", std::string("ab\0cd", 5), 8, "ab"},
        {"upper lead range", "\xE0\x40\xFC\x40", 8, "\xE0\x40\xFC\x40"},
        {"empty", "", 8, ""},
        {"capacity 1 holds only the terminator", "abc", 1, ""},
        {"capacity 2 and a double-byte character", "\x83\x41", 2, ""},
    };
    for (const Case& c : cases) {
        char field[16];
        std::memset(field, 'X', sizeof field);
        size_t n = sjisCopyCut(field, c.capacity, c.src.data(), c.src.size());
        EXPECT_EQ(n, c.expected.size()) << c.name;
        EXPECT_EQ(std::string(field), c.expected) << c.name;
        for (size_t i = c.capacity; i < sizeof field; ++i)
            ASSERT_EQ(field[i], 'X') << c.name << ": written past the field at " << i;
    }
    // A length shorter than the text: a lead byte whose second byte lies beyond it is dropped.
    char field[8];
    EXPECT_EQ(sjisCopyCut(field, sizeof field, "a\x83\x41", 2), 1u);
    EXPECT_STREQ(field, "a");
    // Capacity 0 writes nothing; a null text of length 0 is empty.
    field[0] = 'X';
    EXPECT_EQ(sjisCopyCut(field, 0, "abc", 3), 0u);
    EXPECT_EQ(field[0], 'X');
    EXPECT_EQ(sjisCopyCut(field, sizeof field, nullptr, 0), 0u);
    EXPECT_STREQ(field, "");
}

TEST(Sjis, EndsWithNoCase)
{
    struct Case {
        const char* text;
        const char* tail;
        bool expected;
    };
    const Case cases[] = {
        {"data.mpf", ".mpf", true},        {"DATA.MPF", ".mpf", true},   {"data.mpf", ".MPF", true},
        {"data.mpfx", ".mpf", false},      {"mpf", ".mpf", false},       {".mpf", ".mpf", true},
        {"name", "", true},                {"", "", true},               {"update1.mpf", "UPDATE1.MPF", true},
        {"\x83\x41.png", ".png", true},    {"a.pn", ".png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endsWithNoCase(c.text, c.tail), c.expected) << c.text << " / " << c.tail;
}
