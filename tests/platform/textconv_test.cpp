#include "platform/textconv.h"

#include <gtest/gtest.h>

TEST(TextConv, RoundTripsWindowsTable)
{
    struct Case {
        const char* sjis;
        const char* utf8;
    };
    const Case cases[] = {
        {"abc\\", "abc\\"},                           // 0x5C stays a backslash
        {"\x82\xA0\x82\xA2", "\xE3\x81\x82\xE3\x81\x84"},  // hiragana a, i
        {"\x81\x60", "\xEF\xBD\x9E"},                  // 0x8160 -> U+FF5E as on Windows
        {"\x87\x40", "\xE2\x91\xA0"},                  // NEC circled 1
        {"\x80\xA0\xFD", "\xC2\x80\xEF\xA3\xB0\xEF\xA3\xB1"},  // single bytes iconv lacks
        {"\xB1", "\xEF\xBD\xB1"},                      // half-width katakana
    };
    for (const Case& c : cases) {
        std::string utf8, back;
        ASSERT_EQ(sjisToUtf8(c.sjis, utf8), 0) << c.sjis;
        EXPECT_EQ(utf8, c.utf8);
        ASSERT_EQ(utf8ToSjis(utf8, back), 0);
        EXPECT_EQ(back, c.sjis);
    }
}

TEST(TextConv, InvalidInput)
{
    std::string out;
    EXPECT_EQ(sjisToUtf8("\x81", out), -1);       // lead byte without its second byte
    EXPECT_EQ(utf8ToSjis("\xF0\x9F\x98\x80", out), -1);  // emoji has no CP932 form
    EXPECT_EQ(sjisToUtf8Lossy("a\x81"), "a\xEF\xBF\xBD");
}
