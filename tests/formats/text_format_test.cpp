#include "formats/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string fmt(const char* format, std::initializer_list<FormatArg> args, size_t cap = 1024)
{
    std::string buf(cap, '\x7f');
    size_t n = formatText(buf.data(), cap, format, args);
    EXPECT_EQ(buf[n], '\0');
    EXPECT_LT(n, cap);
    return std::string(buf.data(), n);
}
}  // namespace

TEST(FormatText, Directives)
{
    struct Case {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expect;
    };
    const Case cases[] = {
        {"[%s]file", {"a.png"}, "[a.png]file"},
        {"%d %u %x %X", {-5, 7u, 255, 255}, "-5 7 ff FF"},
        {"%lld %I64d %llu", {(long long)INT64_MIN, (long long)42, (unsigned long long)UINT64_MAX}, "-9223372036854775808 42 18446744073709551615"},
        {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        {"%8s|%-4s|%.2s", {"ab", "cd", "xyz"}, "      ab|cd  |xy"},
        {"100%%", {}, "100%"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%.3f", {1.5}, "1.500"},
        {"%s", {12}, "12"},                      // a number for %s prints in decimal
        {"%d and %s", {3}, "3 and %s"},          // no argument left: literal
        {"%n%s", {"x"}, "%nx"},                  // %n is never a directive
        {"%*d", {3, 4}, "%*d"},                  // star widths are not understood
        {"%d", {"text"}, "%d"},                  // text for %d: literal
        {"%99999d", {1}, "%99999d"},             // absurd width: literal
        {"end %", {}, "end %"},
        {"\x95\x5c%s", {"!"}, "\x95\x5c!"},      // 0x5C as a second byte is not special
    };
    for (const Case& c : cases)
        EXPECT_EQ(fmt(c.format, c.args), c.expect) << c.format;
}

TEST(FormatText, NeverExceedsTheBuffer)
{
    std::string big(2000, 'a');
    EXPECT_EQ(fmt(big.c_str(), {}).size(), 1023u);
    EXPECT_EQ(fmt("%s%s", {big.c_str(), big.c_str()}).size(), 1023u);
    EXPECT_EQ(fmt("%1000d%1000d", {1, 2}).size(), 1023u);
    EXPECT_EQ(fmt("abc", {}, 1), "");
    // A double-byte character that does not fit whole is left out.
    EXPECT_EQ(fmt("a\x82\xA0", {}, 3), "a");
}
