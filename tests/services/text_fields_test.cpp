// Comma-separated fields as the read-array and count commands split them, and the
// command-line word split of the run command's parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/command_line_words.h"
#include "services/text_fields.h"

namespace {

// One callback result: the field's bytes, what ended the field, and whether it came from an empty
// line.
struct Field {
    std::string text;
    FieldEnd end;
    bool emptyLine;
};

// Appends each reported field to the vector passed as context and always returns 0.
int collect(void* context, const char* field, size_t length, FieldEnd end, bool emptyLine)
{
    static_cast<std::vector<Field>*>(context)->push_back({std::string(field, length), end, emptyLine});
    return 0;
}

// Checks two things for every input: the returned count equals the number of callbacks, and
// countTextFields returns the same count without a callback.
std::vector<Field> split(const std::string& text)
{
    std::vector<Field> out;
    int64_t n = splitTextFields(text.data(), text.size(), collect, &out);
    EXPECT_EQ(n, int64_t(out.size()));
    EXPECT_EQ(countTextFields(text.data(), text.size()), n);
    return out;
}

std::vector<std::string> texts(const std::vector<Field>& fields)
{
    std::vector<std::string> t;
    for (const Field& f : fields)
        t.push_back(f.text);
    return t;
}

struct SplitCase {
    const char* name;
    std::string input;
    std::vector<std::string> fields;
};

TEST(TextFields, SplitsAsTheCommandsDo)
{
    // Fields keep their quotes, and a comma inside quotes does not split them. Blanks are skipped
    // only at a field's start, including just after an opening quote. A line end always ends a
    // field, even inside quotes. An empty line, or a final CR LF, still yields one empty field.
    const SplitCase cases[] = {
        {"quoted comma stays in one field", "a,\"b,c\",d", {"a", "\"b,c\"", "d"}},
        {"single quotes group too", "'x,y',z", {"'x,y'", "z"}},
        {"one quote kind inside the other", "\"it's\",'say \"hi, there\"'", {"\"it's\"", "'say \"hi, there\"'"}},
        {"leading blanks skipped, inner and trailing kept", "  a b ,\t c\t", {"a b ", "c\t"}},
        {"blanks after a quote still skipped", "\" x\",\"  ", {"\"x\"", "\""}},
        {"leading comma counts an empty first field", ",a", {"", "a"}},
        {"CR LF lines and an empty line", "a\r\n\r\nb", {"a", "", "b"}},
        {"a final line break gives an empty last line", "a\r\n", {"a", ""}},
        {"a line break ends a quoted field", "\"a\r\nb\"", {"\"a", "b\""}},
        {"second byte 0x2C of a double-byte character is no comma", "\x81\x2C,x", {"\x81\x2C", "x"}},
        {"an empty text has no fields", "", {}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(texts(split(c.input)), c.fields) << c.name;
}

TEST(TextFields, LoneLineEndsAreMarkedForTheirBox)
{
    // The text gives six fields. A lone LF or CR marks its field loneBreak, and the empty line
    // between the two LFs is field 3 with emptyLine set. The final x, which has no line end, is
    // marked lineBreak.
    std::vector<Field> f = split("one\ntwo,2\n\nend\rx");
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0].end, FieldEnd::loneBreak);
    EXPECT_FALSE(f[0].emptyLine);
    EXPECT_EQ(f[1].end, FieldEnd::comma);
    EXPECT_EQ(f[2].end, FieldEnd::loneBreak);
    EXPECT_EQ(f[3].end, FieldEnd::loneBreak);
    EXPECT_TRUE(f[3].emptyLine);  // the "(改行のみ2)" box
    EXPECT_EQ(f[4].end, FieldEnd::loneBreak);
    EXPECT_EQ(f[5].end, FieldEnd::lineBreak);  // the CR LF added at the end
}

TEST(TextFields, LongFieldIsCutOnACharacterBoundary)
{
    // 4094 ASCII bytes, then double-byte characters: the first one fits (4096 would
    // not leave room for the end), the rest are dropped whole.
    std::string text(4094, 'a');
    for (int i = 0; i < 10; ++i)
        text += "\x82\xA0";
    text += ",next";
    std::vector<Field> f = split(text);
    ASSERT_EQ(f.size(), 2u);
    // Only the 4094 ASCII bytes are kept. The comma after the dropped characters still ends the
    // field, so "next" is the second field.
    EXPECT_EQ(f[0].text.size(), 4094u);
    EXPECT_EQ(f[1].text, "next");

    // With 4093 ASCII bytes, one two-byte character still fits, reaching 4095 bytes. The second
    // character is dropped whole instead of leaving a lone lead byte.
    std::string odd(4093, 'a');
    odd += "\x82\xA0\x82\xA0";
    f = split(odd);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text.size(), 4095u);
    EXPECT_EQ(f[0].text.substr(4093), "\x82\xA0");
}

// Blanks and tabs separate words, and double quotes group text and are removed, even in the middle
// of a word. "" inside a quoted part stands for one quote, and an unclosed quote runs to the end.
// Single quotes and shell characters are plain text.
TEST(CommandLineWords, BlanksSeparateAndDoubleQuotesGroup)
{
    struct Case {
        const char* input;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  one  two\tthree ", {"one", "two", "three"}},
        {"\"two words\" x", {"two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"$(rm -rf x);`y` 'z w'", {"$(rm", "-rf", "x);`y`", "'z", "w'"}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandLineWords(c.input), c.words) << c.input;
}

}  // namespace
