// The message text commands: what each appends (text and codes), the buffer limits at
// their exact byte counts, the end of a message and the reset it asks for, and the text
// file reader's line endings.
#include <string>

#include "script/message_text.h"
#include "script/system_variables.h"
#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {

Argument rawText(const std::string& bytes)
{
    Code c;
    c.bytes.assign(bytes.begin(), bytes.end());
    return {0, exprKindIntegerText, c};
}

struct MessageTextTest : ScriptFixture {
    void SetUp() override
    {
        ScriptFixture::SetUp();
        clearMessageText();
    }
    int run(uint8_t slot, const std::vector<Argument>& args)
    {
        resetReports();
        stopFlag = 0;
        resetLoadedScripts();
        EXPECT_EQ(parse(0, {{slot, args}, endInstruction()}), 0);
        runAt(0, 0);
        return commandTable[slot]();
    }
    std::string text() const { return std::string(messageTextBuffer.text, size_t(messageTextBuffer.textLength)); }
    std::string codes() const { return std::string(messageTextBuffer.codes, size_t(messageTextBuffer.codeLength)); }
    // Fills the text with n single-byte characters.
    void fill(size_t n)
    {
        std::string a(n, 'a');
        appendMessageText(a.data(), a.size(), false);
    }
};

TEST_F(MessageTextTest, ValuesAppendTheirTextWithOneCodePerCharacter)
{
    struct Case {
        const char* name;
        Argument value;
        std::string text, codes;
    } cases[] = {
        {"integer", {0, exprKindInteger, Code().i64(42)}, "42", "11"},
        {"negative", {0, exprKindInteger, Code().i64(-7)}, "-7", "11"},
        {"real", {0, exprKindReal, Code().real(1.5)}, "1.500000", "11111111"},
        // A double-byte character keeps its bytes; single bytes outside 32..126 become spaces.
        {"text", {0, exprKindIntegerText, Code().text("\x82\xa0x\x01")}, "\x82\xa0x ", "211"},
        {"real text kind", {0, exprKindRealText, Code().text("x")}, "", ""},
    };
    for (Case& c : cases) {
        clearMessageText();
        EXPECT_EQ(run(slotTextValue, {c.value}), 0) << c.name;
        EXPECT_EQ(text(), c.text) << c.name;
        EXPECT_EQ(codes(), c.codes) << c.name;
    }
}

TEST_F(MessageTextTest, RawTextKeepsEveryByte)
{
    // A control byte stays, and a lead byte at the very end counts as one character.
    EXPECT_EQ(run(slotText, {rawText("\x82\xa0\nA\x82")}), 0);
    EXPECT_EQ(text(), "\x82\xa0\nA\x82");
    EXPECT_EQ(codes(), "2111");
    EXPECT_EQ(messageTextBuffer.text[5], 0);
}

TEST_F(MessageTextTest, LimitsAtTheirExactByteCounts)
{
    // Text: the length may reach 8190, not 8191.
    fill(8180);
    EXPECT_EQ(run(slotText, {rawText(std::string(10, 'b'))}), 0);
    EXPECT_EQ(messageTextBuffer.textLength, 8190);
    EXPECT_EQ(run(slotText, {rawText("c")}), -1);
    EXPECT_EQ(firstMessage(), 102000);
    EXPECT_EQ(messageTextBuffer.textLength, 8190);

    // A value: at most 8189 bytes in all.
    clearMessageText();
    fill(8187);
    EXPECT_EQ(run(slotTextValue, {{0, exprKindInteger, Code().i64(12)}}), 0);
    EXPECT_EQ(run(slotTextValue, {{0, exprKindInteger, Code().i64(3)}}), -1);
    EXPECT_EQ(firstMessage(), 102000);

    // A single value of more than 1024 bytes.
    clearMessageText();
    EXPECT_EQ(run(slotTextValue, {{0, exprKindIntegerText, Code().text(std::string(1024, 'x'))}}), 0);
    EXPECT_EQ(run(slotTextValue, {{0, exprKindIntegerText, Code().text(std::string(1025, 'x'))}}), -1);
    EXPECT_EQ(firstMessage(), 102030);
}

TEST_F(MessageTextTest, EndRecordsThePositionAndAsksForTheReset)
{
    fill(3);
    Argument position{0x0102, 3, Code(), 4, 7};
    EXPECT_EQ(run(slotTextEnd, {position}), -1);  // the turn ends
    EXPECT_EQ(task.textPosA, int32_t(0x0102 | 3 << 16 | 4 << 24));
    EXPECT_EQ(task.textPosB, 7);
    EXPECT_EQ(task.clearTextPending, 1);
    EXPECT_EQ(codes(), "111E");
    // The next visit of the task resets both buffers.
    resetMessageTextBuffer();
    EXPECT_EQ(messageTextBuffer.textLength, 0);
    EXPECT_EQ(messageTextBuffer.codeLength, 0);
    EXPECT_EQ(messageTextBuffer.text[0], 0);
    EXPECT_EQ(messageTextBuffer.resetPending, 0);
    // Without a pending end the reset keeps the text.
    fill(2);
    resetMessageTextBuffer();
    EXPECT_EQ(text(), "aa");
}

TEST_F(MessageTextTest, AnEndThatDoesNotFitIsDropped)
{
    for (int i = 0; i < messageBufferSize + 5; ++i)
        appendMessageEnd();
    EXPECT_EQ(messageTextBuffer.codeLength, messageBufferSize - 1);
    EXPECT_EQ(messageTextBuffer.codes[messageBufferSize - 1], 0);
    // The code buffer being full refuses text too, rather than writing past it.
    EXPECT_EQ(run(slotText, {rawText("a")}), -1);
    EXPECT_EQ(firstMessage(), 102000);
}

TEST_F(MessageTextTest, SystemVariablesReadAndReplaceTheBuffers)
{
    fill(5000);
    // A read is cut to a text value, never inside a double-byte character.
    clearMessageText();
    std::string pairs;
    for (int i = 0; i < 2100; ++i)
        pairs += "\x82\xa0";
    appendMessageText(pairs.data(), pairs.size(), false);
    std::string read = systemVariableText(122, 0);
    EXPECT_EQ(read.size(), 4094u);
    // An assignment sets the length.
    EXPECT_EQ(assignSystemText(122, 0, 0, "abc"), 0);
    EXPECT_EQ(messageTextBuffer.textLength, 3);
    EXPECT_EQ(systemVariableText(122, 0), std::string("abc"));
    EXPECT_EQ(assignSystemText(123, 0, 0, "111E"), 0);
    EXPECT_EQ(messageTextBuffer.codeLength, 4);
}

struct ReadTextFileTest : MessageTextTest {
    std::vector<std::string> read(const std::string& bytes, uint32_t elements)
    {
        memoryFiles().files["t.txt"] = Bytes(bytes.begin(), bytes.end());
        makeStringVariable(1000, {elements}, "-");
        EXPECT_EQ(run(slotReadTextFile, {{0, exprKindIntegerText, Code().text("t.txt")}, {1, exprKindInteger, Code().var(1000)}}), 0);
        std::vector<std::string> out;
        for (uint32_t i = 0; i < elements; ++i)
            out.push_back(getStringElement(1000, i));
        return out;
    }
};

TEST_F(ReadTextFileTest, LineEndings)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string file;
        uint32_t elements;
        V expected;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", 5, {"a\r", "b\r", "", "", "-"}},
        {"CR", "a\rb\r", 5, {"a\r", "b\r", "", "", "-"}},
        {"LF", "a\nb\n", 5, {"a\r", "b\r", "", "", "-"}},
        {"mixed, empty line", "a\n\r\nb", 5, {"a\r", "\r", "b", "", "-"}},
        {"none at the end", "a\nb", 4, {"a\r", "b", "", "-"}},
        {"more lines than elements", "a\nb\nc\nd", 2, {"a\r", "b\r"}},
        {"empty file", "", 3, {"", "", "-"}},
    };
    for (Case& c : cases)
        EXPECT_EQ(read(c.file, c.elements), c.expected) << c.name;
}

TEST_F(ReadTextFileTest, RestGoesIntoTheNextElementsOfAWiderArray)
{
    // Two rows of two: the first dimension limits the lines, the rest follows after.
    memoryFiles().files["t.txt"] = Bytes{'a', '\n', 'b', '\n', 'c', '\n', 'd'};
    makeStringVariable(1000, {2, 2}, "-");
    EXPECT_EQ(run(slotReadTextFile, {{0, exprKindIntegerText, Code().text("t.txt")}, {1, exprKindInteger, Code().var(1000)}}), 0);
    EXPECT_EQ(std::string(getStringElement(1000, 2)), "c\nd");
    EXPECT_EQ(std::string(getStringElement(1000, 3)), "");
}

TEST_F(ReadTextFileTest, LongLinesAreCutBetweenCharacters)
{
    std::string line = "a";
    for (int i = 0; i < 2100; ++i)
        line += "\x82\xa0";
    std::vector<std::string> got = read(line + "\n" + line, 3);
    EXPECT_EQ(got[0].size(), 4094u);  // 1 + 2046 pairs, then the CR
    EXPECT_EQ(got[0].back(), '\r');
    EXPECT_EQ(got[1].size(), 4095u);
}

TEST_F(ReadTextFileTest, MissingFileAndReset)
{
    fill(4);
    makeStringVariable(1000, {2}, "-");
    EXPECT_EQ(run(slotReadTextFile, {{0, exprKindIntegerText, Code().text("none.txt")}, {1, exprKindInteger, Code().var(1000)}}), -1);
    EXPECT_NE(firstMessage(), 0);
    EXPECT_EQ(run(slotReadTextFile, {{2, exprKindInteger, Code().i64(1)}}), 0);
    EXPECT_EQ(messageTextBuffer.textLength, 0);
}

}  // namespace
