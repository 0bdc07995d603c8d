// The token scanner of the system command: every class, and a block comment carried
// from one call to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/script_tokens.h"

namespace {

// "text|class" per token; a comment's text as "text|c".
void collect(void* context, const char* text, size_t length, int tokenClass)
{
    auto* out = static_cast<std::vector<std::string>*>(context);
    out->push_back(std::string(text, length) + "|" + (tokenClass == tokenCommentText ? "c" : std::to_string(tokenClass)));
}

std::vector<std::string> scan(const std::string& text, int64_t& state, int64_t* count = nullptr)
{
    std::vector<std::string> out;
    int64_t n = scanScriptTokens(text.data(), text.size(), state, collect, &out);
    if (count)
        *count = n;
    return out;
}

TEST(ScriptTokens, EveryClass)
{
    struct Case {
        const char* input;
        std::vector<std::string> tokens;
    } cases[] = {
        {"abc _x1 .5 -3 a/b 12", {"abc|32", "_x1|32", ".5|32", "-3|32", "a/b|32", "12|32"}},
        {"\x82\xA0\x82\xA2x", {"\x82\xA0\x82\xA2x|32"}},
        {"\"a b\" \"open\rrest", {"\"a b\"|31", "\"open|31", "\r|16", "rest|32"}},
        {"\\ ( ) , @ $", {"\\|51", "(|52", ")|53", ",|54", "@|55", "$|56"}},
        {"# #= ++ += *= /=", {"#|57", "#|57", "++|11", "+=|12", "*=|14", "/=|15"}},
        {"= + * / ! -", {"=|16", "+|16", "*|16", "/|16", "!|16", "-|32"}},
        {" \t;;  ", {}},
        {"a // b c", {"a|32", "\r|0"}},
    };
    for (const Case& c : cases) {
        int64_t state = 0, n = 0;
        EXPECT_EQ(scan(c.input, state, &n), c.tokens) << c.input;
        EXPECT_EQ(state, 0);
        EXPECT_EQ(n, int64_t(c.tokens.size())) << c.input;
    }
}

TEST(ScriptTokens, BlockCommentsAcrossCalls)
{
    int64_t state = 0, n = 0;
    EXPECT_EQ(scan("x /* one", state, &n), (std::vector<std::string>{"x|32", "/* one|c"}));
    EXPECT_EQ(n, 1);  // the comment takes no count
    EXPECT_EQ(state, 1);
    EXPECT_EQ(scan("two\rthree */ y", state, &n), (std::vector<std::string>{"two|c", "\r|0", "three */|c", "y|32"}));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(state, 0);
    // Closed on the same line, and "//" inside a comment does not end the scan.
    EXPECT_EQ(scan("/* // */ z", state), (std::vector<std::string>{"/* // */|c", "z|32"}));
    EXPECT_EQ(state, 0);
    // A state from the caller that is any nonzero value means "inside".
    state = 7;
    EXPECT_EQ(scan("*/a", state), (std::vector<std::string>{"*/|c", "a|32"}));
    EXPECT_EQ(state, 0);
}

TEST(ScriptTokens, LongTokenIsCutOnACharacterBoundary)
{
    std::string word = "a";
    for (int i = 0; i < 2100; ++i)
        word += "\x82\xA0";
    int64_t state = 0;
    std::vector<std::string> t = scan(word, state);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].size() - 3, 4095u);  // 1 + 2047 x 2 bytes, then "|32"
}

}  // namespace
