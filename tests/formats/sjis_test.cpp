#include "formats/sjis.h"

#include <gtest/gtest.h>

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
