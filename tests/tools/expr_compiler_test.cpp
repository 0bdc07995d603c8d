// The expression compiler: exact byte code for small snippets, the type rules that
// refuse what the evaluator would get wrong, and the printer that turns the code
// back into source.
#include <gtest/gtest.h>

#include "formats/expression_code.h"
#include "tests/tools/tool_test_support.h"
#include "tools/expr_printer.h"

namespace {

// Sources are UTF-8; plain literals in this file would be compiled to CP932.
#define UTF8(text) reinterpret_cast<const char*>(u8##text)

// One compile case: the snippet, the result type the caller asks for, the expected byte code as
// byteCodeText prints it, and the kind the compiler gives the whole snippet. In the table below
// that kind is 2 whenever a real value takes part, even inside int().
struct Golden {
    const char* source;
    ExprWant want;
    const char* code;
    uint8_t kind;
};

// Constants take the smallest encoding; operators follow the documented precedence,
// left to right; a number wanted as text gets 's'; a text with a '"' is delimited by
// '\''; the second byte of a double-byte character is never escaped.
const Golden goldenCases[] = {
    {"5", ExprWant::Integer, "B 0100 05", 1},
    {"-5", ExprWant::Integer, "B 0100 fb", 1},
    {"300", ExprWant::Integer, "W 0200 2c01", 1},
    {"-40000", ExprWant::Integer, "I 0400 c063ffff", 1},
    {"5000000000", ExprWant::Integer, "L 0800 00f2052a01000000", 1},
    {"-9223372036854775808", ExprWant::Integer, "L 0800 0000000000000080", 1},
    {"1.5", ExprWant::Real, "F 0800 000000000000f83f", 2},
    {"a + 2 * 3", ExprWant::Integer, "H 0300 00e803 | B 0100 02 | B 0100 03 | * 0000 | + 0000", 1},
    {"(a + 2) * 3", ExprWant::Integer, "H 0300 00e803 | B 0100 02 | + 0000 | B 0100 03 | * 0000", 1},
    {"a - 1 - 2", ExprWant::Integer, "H 0300 00e803 | B 0100 01 | - 0000 | B 0100 02 | - 0000", 1},
    {"a == 1 || a < 0 && a != 3", ExprWant::Integer,
     "H 0300 00e803 | B 0100 01 | = 0000 | H 0300 00e803 | B 0100 00 | < 0000 | H 0300 00e803 | B 0100 03 | ! 0000 | & 0000 | | 0000", 1},
    {"a & 3 | 4 ^ 1", ExprWant::Integer,
     "H 0300 00e803 | B 0100 03 | A 0000 | B 0100 04 | B 0100 01 | ^ 0000 | O 0000", 1},
    {"a % 3 >= 1", ExprWant::Integer, "H 0300 00e803 | B 0100 03 | % 0000 | B 0100 01 | Z 0000", 1},
    {"a <= 2", ExprWant::Integer, "H 0300 00e803 | B 0100 02 | S 0000", 1},
    {"-a", ExprWant::Integer, "H 0300 00e803 | R 0000", 1},
    {"!a", ExprWant::Integer, "H 0300 00e803 | B 0100 00 | = 0000", 1},
    {"~a", ExprWant::Integer, "H 0300 00e803 | B 0100 ff | ^ 0000", 1},
    {"grid[a, 1]", ExprWant::Integer, "V 0300 00eb03 | H 0300 00e803 | B 0100 01 | ) 0000", 1},
    {"`a", ExprWant::Integer, "H 0300 01e803", 1},
    {"#grid[1, 2]", ExprWant::Integer, "V 0300 02eb03 | B 0100 01 | B 0100 02 | ) 0000", 1},
    {"$frameCount", ExprWant::Integer, "H 0300 006d00", 1},
    {"$0[3]", ExprWant::Integer, "V 0300 000000 | B 0100 03 | ) 0000", 1},
    {"r * 2", ExprWant::Integer, "H 0300 00e903 | B 0100 02 | * 0000", 2},
    {"real(a) / 2", ExprWant::Any, "H 0300 00e803 | B 0100 02 | / 0000", 2},
    {"int(r)", ExprWant::Any, "H 0300 00e903", 2},
    {"\"ab\"", ExprWant::Text, "M 0400 22616222", 3},
    {"\"a\\\"b\"", ExprWant::Text, "M 0500 2761226227", 3},
    {"\"x\\\\y\\n\"", ExprWant::Text, "M 0800 22785c5c795c6e22", 3},
    {UTF8("\"太郎\""), ExprWant::Text, "M 0600 2291be985922", 3},
    {UTF8("\"ソ\""), ExprWant::Text, "M 0400 22835c22", 3},
    {"\"n=\" + a", ExprWant::Text, "M 0400 226e3d22 | H 0300 00e803 | s 0000 | + 0000", 3},
    {"a", ExprWant::Text, "H 0300 00e803 | s 0000", 3},
    {"s + r", ExprWant::Text, "H 0300 00ea03 | H 0300 00e903 | s 0000 | + 0000", 4},
    {"val(s) + 1", ExprWant::Integer, "H 0300 00ea03 | i 0000 | B 0100 01 | + 0000", 1},
    {"str(a) + s", ExprWant::Text, "H 0300 00e803 | s 0000 | H 0300 00ea03 | + 0000", 3},
};

// A compile failure stops the test at that case, with the diagnostics printed. Byte code and kind
// are checked separately, so a case whose bytes match but whose kind differs still reports.
TEST(ExpressionCompiler, GoldenByteCode)
{
    for (const Golden& g : goldenCases) {
        SnippetResult r = compileSnippet(g.source, g.want);
        ASSERT_TRUE(r.ok) << g.source << "\n" << r.diag.text();
        EXPECT_EQ(byteCodeText(r.code.code), g.code) << g.source;
        EXPECT_EQ(r.code.kind, g.kind) << g.source;
    }
}

TEST(ExpressionCompiler, WholeVariableOnlyWhereACommandTakesAVariable)
{
    // The third argument marks the snippet as a command's variable argument. Only there may a bare
    // array name stand alone, and it compiles to the lowercase 'v' form with no index list.
    // Compare "grid + 1" in the refusals.
    SnippetResult target = compileSnippet("grid", ExprWant::Integer, true);
    ASSERT_TRUE(target.ok) << target.diag.text();
    EXPECT_EQ(byteCodeText(target.code.code), "v 0300 00eb03");
    // A text variable is accepted as an output argument of an integer argument.
    SnippetResult text = compileSnippet("s", ExprWant::Integer, true);
    ASSERT_TRUE(text.ok) << text.diag.text();
    // The text variable is passed as a plain variable reference with no 's' conversion. Outside a
    // variable argument, the same "s" with ExprWant::Integer is refused with "a number is needed
    // here".
    EXPECT_EQ(byteCodeText(text.code.code), "H 0300 00ea03");
}

// A snippet that must not compile, and the start of the message its first diagnostic must contain.
struct Refusal {
    const char* source;
    ExprWant want;
    const char* message;
    // The one-based column the diagnostic points at, usually the offending operator or token. For
    // "s - 1" it is 3, the '-'. For "grid[r, 1]" it is 6, the 'r'. For "(1 + 2" it is 7, one past
    // the end, where the ')' was expected.
    int column;
};

// Every case but "s" asks for ExprWant::Any, so the refusal comes from the operands themselves
// rather than from the wanted result.
const Refusal refusals[] = {
    {"s - 1", ExprWant::Any, "'-' needs numbers", 3},
    {"s == 1", ExprWant::Any, "compares a text with a number", 3},
    {"s < \"a\"", ExprWant::Any, "'<' needs numbers", 3},
    {"r % 2", ExprWant::Any, "needs integer arithmetic", 3},
    {"~r", ExprWant::Any, "needs integer arithmetic", 1},
    {"grid[1]", ExprWant::Any, "has 2 dimensions, but 1 index is given", 1},
    {"grid + 1", ExprWant::Any, "is an array: give 2 indexes", 1},
    {"a[1]", ExprWant::Any, "is not an array", 1},
    {"grid[r, 1]", ExprWant::Any, "indices use integer arithmetic", 6},
    {"grid[1.5, 1]", ExprWant::Any, "indices use integer arithmetic", 6},
    {"b + 1", ExprWant::Any, "unknown variable 'b'", 1},
    {"s", ExprWant::Integer, "a number is needed here", 1},
    {"$1000", ExprWant::Any, "numbered 0 to 999", 1},
    {"$noSuchThing", ExprWant::Any, "unknown system variable", 1},
    {"1 + int(r)", ExprWant::Any, "int() can only enclose a whole value", 5},
    {"9223372036854775808", ExprWant::Any, "does not fit in 64 bits", 1},
    {"(1 + 2", ExprWant::Any, "expected ')'", 7},
    {"foo(1)", ExprWant::Any, "is not a function", 1},
    {"a[] + 1", ExprWant::Any, "names the whole variable", 1},
    {"\"\\q\"", ExprWant::Any, "unknown escape", 2},
};

TEST(ExpressionCompiler, RefusesWhatTheEvaluatorWouldGetWrong)
{
    for (const Refusal& c : refusals) {
        SnippetResult r = compileSnippet(c.source, c.want);
        EXPECT_FALSE(r.ok) << c.source;
        ASSERT_FALSE(r.diag.items.empty()) << c.source;
        // Only the first diagnostic is checked. A later one may be a consequence of the first.
        const Diagnostic& d = r.diag.items.front();
        // The message is matched as a substring, so the diagnostic may add names or counts around
        // it, as in "unknown variable 'b'".
        EXPECT_NE(d.message.find(c.message), std::string::npos) << c.source << ": " << d.message;
        EXPECT_EQ(d.pos.column, c.column) << c.source << ": " << d.message;
    }
}

TEST(ExpressionCompiler, RefusesRunawayNestingInsteadOfRecursingWithoutEnd)
{
    // Three shapes a recursive parser would follow to a depth of about a thousand: nested
    // parentheses, a chain of unary minus, and a long left-to-right chain of '+'.
    const std::string cases[] = {
        std::string(1000, '(') + "1" + std::string(1000, ')'),
        std::string(1000, '-') + "a",
        [] {
            std::string chain = "a";
            for (int i = 0; i < 1000; ++i)
                chain += " + a";
            return chain;
        }(),
    };
    for (const std::string& source : cases) {
        // compileSnippet is called with only the source, so the default result type applies.
        SnippetResult r = compileSnippet(source);
        EXPECT_FALSE(r.ok);
        // Only the first 200 characters are printed on failure, because a refusal may quote the
        // very long source.
        EXPECT_NE(r.diag.text().find("nests too deeply"), std::string::npos) << r.diag.text().substr(0, 200);
    }
    std::string longChain = "a";
    for (int i = 0; i < 300; ++i)
        longChain += " + a";
    // The 300-term chain must still compile, so the nesting limit sits somewhere between 300 and
    // 1000 terms of this shape.
    EXPECT_TRUE(compileSnippet(longChain).ok) << "a long chain a script may write is fine";
}

TEST(ExpressionCompiler, WarnsWhenIntegersBecomeRealText)
{
    // An integer and a real are both turned into text in one snippet.
    SnippetResult r = compileSnippet("\"n=\" + a + \" r=\" + r", ExprWant::Text);
    ASSERT_TRUE(r.ok);
    // The compile still succeeds, and the mix is recorded in the kind exprKindRealText.
    EXPECT_EQ(r.code.kind, exprKindRealText);
    // Exactly one diagnostic, and it is a warning, not an error.
    ASSERT_EQ(r.diag.items.size(), 1u);
    EXPECT_TRUE(r.diag.items[0].warning);
}

TEST(ExpressionCompiler, TextOperandDecodesToItsValue)
{
    // The values cover an empty text, both quote characters with a pipe, backslash, newline and
    // tab, and double-byte sequences of the kind the golden table leaves unescaped. Each must come
    // back byte for byte.
    const std::string values[] = {"", "plain", "quote\"and'pipe|", "back\\slash\nline\ttab", "\x83\x5C\x83\x5C", "\x91\xBE"};
    for (const std::string& v : values) {
        std::vector<uint8_t> operand;
        ASSERT_TRUE(encodeTextOperand(v, operand));
        std::string back;
        ASSERT_TRUE(decodeTextOperand(operand.data(), operand.size(), back));
        EXPECT_EQ(back, v);
    }
    std::vector<uint8_t> operand;
    // A text ending in a lead byte is refused at encoding time, so decodeTextOperand never sees
    // such an operand.
    EXPECT_FALSE(encodeTextOperand("a\x83", operand)) << "a lone lead byte would swallow the delimiter";
}

// Printing the code and compiling the print gives the same bytes and kind.
TEST(ExpressionPrinter, PrintedCodeCompilesToTheSameBytes)
{
    // Supplies the printer with names for variable numbers. Any number not listed gets an empty
    // name.
    VariableNaming naming;
    naming.name = [](uint16_t n) -> std::string {
        switch (n) {
        case 1000: return "a";
        case 1001: return "r";
        case 1002: return "s";
        case 1003: return "grid";
        default: return "";
        }
    };
    // Tells restoreRealArithmetic which variables hold reals or texts. Every other number counts
    // as an integer.
    naming.type = [](uint16_t n) {
        return n == 1001 ? ValueType::Real : n == 1002 ? ValueType::Text : ValueType::Integer;
    };
    // These extras exercise parentheses the printer must keep, negative constants beside binary
    // operators, nested calls, an exponent literal and val() of a text. None has a fixed golden
    // encoding; only the round trip is checked.
    const char* extra[] = {"\"x\" + str(real(a))", "!(a == 1) + ~(a + 1) * -a", "a ^ -1 ^ -1", "-(a - 1)", "a - (1 - 2)", "-(-5)", "a * -3", "(a < 1) == (a > 2)", "str(-a)", "r / -0.25",
                           "1e300 * r", "val(\"0x1F\") * 2",
                           // Real arithmetic restored by the operators' result types: '+' with a
                           // text side is a text, a comparison of texts is a number.
                           "str(real(a) / 2) + s", "(s == \"x\") + real(a)"};
    // Golden sources keep their wanted type, so "a" wanted as Text is printed and recompiled as
    // Text again.
    std::vector<std::pair<std::string, ExprWant>> cases;
    for (const Golden& g : goldenCases)
        cases.emplace_back(g.source, g.want);
    for (const char* e : extra)
        cases.emplace_back(e, ExprWant::Any);
    for (const auto& [source, want] : cases) {
        SnippetResult first = compileSnippet(source, want);
        ASSERT_TRUE(first.ok) << source << "\n" << first.diag.text();
        ExprPtr tree;
        std::string error;
        ASSERT_TRUE(decodeExpression(first.code.code.data(), first.code.code.size(), tree, error)) << source << ": " << error;
        // Rewrites the decoded tree, using the snippet's kind and the variable types, so that the
        // printed source brings back the real arithmetic the byte code alone does not show.
        restoreRealArithmetic(tree, first.code.kind, naming);
        std::string printed = printExpression(*tree, naming);
        // The printed source is compiled with the same wanted type as the first compile, so both
        // byte codes come from the same rules.
        SnippetResult second = compileSnippet(printed, want);
        ASSERT_TRUE(second.ok) << source << " printed as " << printed << "\n" << second.diag.text();
        // Comparing the byteCodeText forms gives a readable diff when the bytes differ.
        EXPECT_EQ(byteCodeText(second.code.code), byteCodeText(first.code.code)) << source << " printed as " << printed;
        EXPECT_EQ(second.code.kind, first.code.kind) << source << " printed as " << printed;
    }
}

TEST(ExpressionPrinter, ReadsOperatorsBackInInfix)
{
    // One snippet mixing precedence levels, parentheses and '!'.
    SnippetResult r = compileSnippet("(a + 2) * 3 == 9 || !a", ExprWant::Integer);
    ASSERT_TRUE(r.ok);
    ExprPtr tree;
    std::string error;
    ASSERT_TRUE(decodeExpression(r.code.code.data(), r.code.code.size(), tree, error));
    VariableNaming naming;
    // With an empty VariableNaming, variables print as 'v' followed by their number. The '!a'
    // prints as a comparison with zero, because that is the code the compiler emits for it.
    EXPECT_EQ(printExpression(*tree, naming), "(v1000 + 2) * 3 == 9 || v1000 == 0");
    // The compiler's forms of ! and ~ read back as written when they test a truth value.
    r = compileSnippet("!(a < 1) && ~a", ExprWant::Integer);
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(decodeExpression(r.code.code.data(), r.code.code.size(), tree, error));
    // Here '!' applies to a comparison, so it is read back as '!' instead of as "== 0", and '~'
    // comes back as '~'.
    EXPECT_EQ(printExpression(*tree, naming), "!(v1000 < 1) && ~v1000");
}

TEST(ExpressionPrinter, RejectsCodeThatIsNoExpression)
{
    // Each sequence is a series of instructions: an opcode byte, a two-byte size, and that many
    // operand bytes. This follows from the 'B' cases beside them.
    const std::vector<std::vector<uint8_t>> broken = {
        {'+', 0, 0},                          // an operator without operands
        {'B', 1, 0},                          // operand past the end
        {'B', 2, 0, 1, 2},                    // wrong operand size
        {'?', 0, 0},                          // no such opcode
        {'V', 3, 0, 0, 0xE8, 0x03},           // bracket never closed
        {'B', 1, 0, 1, 'B', 1, 0, 2},         // two values left
        {')', 0, 0},                          // close without open
    };
    // One constant followed by 5000 negations, each an opcode with a zero size. The decoder must
    // refuse it with its own message rather than recurse to that depth.
    std::vector<uint8_t> deep = {'B', 1, 0, 1};
    for (int i = 0; i < 5000; ++i)
        deep.insert(deep.end(), {'R', 0, 0});
    ExprPtr deepTree;
    std::string deepError;
    EXPECT_FALSE(decodeExpression(deep.data(), deep.size(), deepTree, deepError));
    EXPECT_NE(deepError.find("nested too deeply"), std::string::npos);
    // Every broken sequence must fail and leave a non-empty error. On failure the bytes are
    // printed in hex.
    for (const auto& code : broken) {
        ExprPtr tree;
        std::string error;
        EXPECT_FALSE(decodeExpression(code.data(), code.size(), tree, error)) << hexOf(code);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
