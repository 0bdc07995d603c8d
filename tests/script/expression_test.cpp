/*
 * Table-driven tests of the script expression evaluator. Each case builds a byte-coded expression
 * with the Code builder and evaluates it as an integer, a real or a text through evalInt, evalReal
 * or evalText. It then checks both the value and the first message reported during evaluation.
 * Report state and stopFlag are shared on the fixture, so every case is run after resetReports,
 * and an expected message of 0 asserts that nothing was reported. Later tests cover variable reads
 * and references, bracket nesting, stack limits, load and definition modes, and byte sequences cut
 * short.
 */
#include <cmath>
#include <string>

#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {

// Named bounds for the wrap-around rows: maxInt + 1 is expected to give minInt, and minInt - 1 to
// give maxInt.
constexpr int64_t minInt = INT64_MIN;
constexpr int64_t maxInt = INT64_MAX;

struct ExpressionTest : ScriptFixture {
    // Runs one case from a clean report state and checks the message it raised.
    template <typename F>
    void expectMessage(int message, F evaluate, const char* name)
    {
        resetReports();
        // stopFlag is cleared along with the reports, so a stop set by an earlier case does not
        // carry into this one.
        stopFlag = 0;
        evaluate();
        // The case name is streamed into the failure output, so a failing row of a table can be
        // told apart from the others.
        EXPECT_EQ(firstMessage(), message) << name;
    }
};

// One row of an integer table. message defaults to 0, so rows that leave it out also assert that
// nothing was reported.
struct IntegerCase {
    const char* name;
    Code code;
    int64_t expected;
    int message = 0;
};

TEST_F(ExpressionTest, IntegerArithmetic)
{
    // Sums and products wrap modulo 2^64, so maxInt * 2 gives -2. Division and remainder truncate
    // toward zero: -7 / 2 is -3 and -7 % 2 is -1. A zero divisor gives 0 without a message, and
    // minInt / -1 and -minInt both stay minInt. Comparisons and logical operators yield 1 or 0.
    // The 'i' conversion accepts 0x hex and decimal text. A bad hex digit ends the whole
    // expression at -1, so the trailing + 5 is never applied.
    const IntegerCase cases[] = {
        {"8-bit constant", Code().i8(-1), -1},
        {"16-bit constant", Code().i16(-300), -300},
        {"32-bit constant", Code().i32(-70000), -70000},
        {"64-bit constant", Code().i64(minInt), minInt},
        {"real constant truncates", Code().real(2.9), 2},
        {"negative real constant truncates", Code().real(-2.9), -2},
        {"add", Code().i32(40).i32(2).op('+'), 42},
        {"add wraps", Code().i64(maxInt).i8(1).op('+'), minInt},
        {"subtract wraps", Code().i64(minInt).i8(1).op('-'), maxInt},
        {"multiply wraps", Code().i64(maxInt).i8(2).op('*'), -2},
        {"divide truncates", Code().i8(-7).i8(2).op('/'), -3},
        {"divide by zero", Code().i8(7).i8(0).op('/'), 0},
        {"smallest / -1", Code().i64(minInt).i8(-1).op('/'), minInt},
        {"remainder", Code().i8(-7).i8(2).op('%'), -1},
        {"remainder by zero", Code().i8(7).i8(0).op('%'), 0},
        {"smallest % -1", Code().i64(minInt).i8(-1).op('%'), 0},
        {"negate", Code().i8(5).op('R'), -5},
        {"negate smallest", Code().i64(minInt).op('R'), minInt},
        {"bit and", Code().i8(12).i8(10).op('A'), 8},
        {"bit or", Code().i8(12).i8(10).op('O'), 14},
        {"bit xor", Code().i8(12).i8(10).op('^'), 6},
        {"logical and", Code().i8(2).i8(3).op('&'), 1},
        {"logical and with zero", Code().i8(2).i8(0).op('&'), 0},
        {"logical or", Code().i8(0).i8(5).op('|'), 1},
        {"logical or of zeros", Code().i8(0).i8(0).op('|'), 0},
        {"equal", Code().i8(3).i8(3).op('='), 1},
        {"not equal", Code().i8(3).i8(3).op('!'), 0},
        {"less", Code().i8(2).i8(3).op('<'), 1},
        {"greater", Code().i8(2).i8(3).op('>'), 0},
        {"less or equal at equality", Code().i8(3).i8(3).op('S'), 1},
        {"greater or equal", Code().i8(2).i8(3).op('Z'), 0},
        {"separator does nothing", Code().i8(5).op(','), 5},
        {"texts equal", Code().text("ab").text("ab").op('='), 1},
        {"texts of other lengths differ", Code().text("ab").text("abc").op('='), 0},
        {"texts not equal", Code().text("ab").text("ab").op('!'), 0},
        {"hex text", Code().text("0x1F").op('i'), 31},
        {"hex text, lower-case digits", Code().text("0xff").op('i'), 255},
        {"decimal text", Code().text("-42").op('i'), -42},
        {"text with a point truncates", Code().text("3.7").op('i'), 3},
        {"bad hex stops with -1", Code().text("0x1G").op('i').i8(5).op('+'), -1},
        {"hex without digits", Code().text("0x").op('i'), -1},
        {"hex of 17 digits", Code().text("0x10000000000000000").op('i'), -1},
        {"text that is no number", Code().text("12a").op('i'), 0, 108210},
        {"text plus number", Code().text("a").i8(1).op('+'), 0, 160010},
        {"number equals text", Code().i8(1).text("1").op('='), 1, 160010},  // the left operand stays
        {"operator without operands", Code().op('+'), 0, 900030},
        {"byte that is no opcode", Code().i8(1).op('X'), 1, 900030},
        {"operand too short", Code().raw('I', {1, 2}), 0, 900030},
    };
    for (const IntegerCase& c : cases) {
        int64_t got = 0;
        // got is captured by reference and written inside the lambda, so the value is checked only
        // after expectMessage has compared the reported message.
        expectMessage(c.message, [&] { got = evalInt(c.code); }, c.name);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Real rows carry no message field; the loop below expects no message for every one of them.
struct RealCase {
    const char* name;
    Code code;
    double expected;
};

TEST_F(ExpressionTest, RealArithmetic)
{
    // Operators with no real meaning leave the left operand unchanged: %, A, O and ^ applied to
    // 7.5 and 2 all return 7.5. Comparisons and logical and yield 1.0 or 0.0, and division by zero
    // again gives 0.0.
    const RealCase cases[] = {
        {"integer constant", Code().i8(3), 3.0},
        {"add", Code().real(1.5).real(2.25).op('+'), 3.75},
        {"divide", Code().real(7.5).i8(2).op('/'), 3.75},
        {"divide by zero", Code().real(7.5).i8(0).op('/'), 0.0},
        {"remainder keeps the left operand", Code().real(7.5).i8(2).op('%'), 7.5},
        {"bit and keeps the left operand", Code().real(7.5).i8(2).op('A'), 7.5},
        {"bit or keeps the left operand", Code().real(7.5).i8(2).op('O'), 7.5},
        {"bit xor keeps the left operand", Code().real(7.5).i8(2).op('^'), 7.5},
        {"negate", Code().real(7.5).op('R'), -7.5},
        {"less gives 1.0", Code().real(1.5).real(2.5).op('<'), 1.0},
        {"greater or equal gives 0.0", Code().real(1.5).real(2.5).op('Z'), 0.0},
        {"logical and", Code().real(0.5).real(2.5).op('&'), 1.0},
        {"text with a point", Code().text("2.5").op('i'), 2.5},
    };
    for (const RealCase& c : cases) {
        // Only resetReports precedes each evaluation here; unlike the integer loop, stopFlag is
        // not cleared.
        resetReports();
        EXPECT_DOUBLE_EQ(evalReal(c.code), c.expected) << c.name;
        EXPECT_EQ(firstMessage(), 0) << c.name;
    }
}

// The second argument is the kind of result the caller asks for. Kind 5 is expected to yield 0
// even for the integer 7, while kind 6 keeps real division (7.5 / 2 is 3.75).
TEST_F(ExpressionTest, ResultConversionsByKind)
{
    // A real expression for an integer argument truncates toward zero; an integer
    // expression for a real result converts.
    EXPECT_EQ(evalInt(Code().real(2.9), exprKindReal), 2);
    EXPECT_EQ(evalInt(Code().real(-2.9), exprKindReal), -2);
    EXPECT_EQ(evalInt(Code().real(2.9), exprKindRealText), 2);
    EXPECT_DOUBLE_EQ(evalReal(Code().i8(7).i8(2).op('/'), exprKindInteger), 3.0);
    EXPECT_DOUBLE_EQ(evalReal(Code().real(7.5).i8(2).op('/'), 6), 3.75);
    EXPECT_EQ(evalInt(Code().i8(7), 5), 0);
    // With exprKindRealText, the 's' conversion formats a real with six decimals, so 1.5 becomes
    // "1.500000".
    EXPECT_EQ(evalText(Code().real(1.5).op('s'), exprKindRealText), "1.500000");
    EXPECT_EQ(evalText(Code().real(1.5).op('s'), exprKindReal), "1");  // kind 2 texts use integer arithmetic
    EXPECT_EQ(evalInt(Code().real(1e300), exprKindReal), minInt);     // no 64-bit value
}

struct TextCase {
    const char* name;
    Code code;
    std::string expected;
    int message = 0;
};

TEST_F(ExpressionTest, Texts)
{
    // The lengths sit around a 4095-byte text limit. 2048 + 2047 is 4095 bytes and fits, while
    // 2048 + 2048 is 4096, so the concatenation keeps its left operand, as does 3000 + 3000.
    const std::string a3000(3000, 'a'), b2047(2047, 'b'), b2048(2048, 'b'), a2048(2048, 'a');
    // A \n or \t escape becomes the control byte, a doubled backslash becomes one backslash, and
    // any other escaped byte stands for itself. A plain number yields the empty text unless it is
    // converted with 's'.
    const TextCase cases[] = {
        {"literal", Code().text("abc"), "abc"},
        {"other delimiter", Code().text("a\"b", '\''), "a\"b"},
        {"line feed escape", Code().text("a\\nb"), "a\nb"},
        {"tab escape", Code().text("a\\tb"), "a\tb"},
        {"backslash escape", Code().text("a\\\\b"), "a\\b"},
        {"other escapes drop the backslash", Code().text("\\q"), "q"},
        // 0x95 0x5C is one character whose second byte is a backslash.
        {"double-byte character copied whole", Code().text("\x95\x5Cn"), "\x95\x5Cn"},
        {"number gives the empty text", Code().i32(5), ""},
        {"number to text", Code().i32(-42).op('s'), "-42"},
        {"concatenation", Code().text("ab").text("cd").op('+'), "abcd"},
        {"concatenation to 4095 bytes", Code().text(a2048).text(b2047).op('+'), a2048 + b2047},
        {"concatenation to 4096 bytes keeps the left", Code().text(a2048).text(b2048).op('+'), a2048},
        {"3000 + 3000 keeps the left", Code().text(a3000).text(a3000).op('+'), a3000},
        {"a literal is cut at 4095 bytes", Code().text(std::string(5000, 'x')), std::string(4095, 'x')},
        {"text compared with < uses numbers", Code().text("a").text("b").op('<').op('s'), "0"},
    };
    for (const TextCase& c : cases) {
        std::string got;
        expectMessage(c.message, [&] { got = evalText(c.code); }, c.name);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(ExpressionTest, Variables)
{
    // Variables are addressed by number. 1000 to 1002 are scalars of each type, and 1003 is a 3 by
    // 4 integer array.
    makeIntegerVariable(1000, {}, 42);
    makeRealVariable(1001, {}, 2.5);
    makeStringVariable(1002, {}, "hey");
    makeIntegerVariable(1003, {3, 4}, 0);
    // Flat element 9 is index (2, 1) in row-major order (2*4+1) and holds 77. ASSERT stops the
    // test if it cannot be set, since several rows read it back.
    ASSERT_EQ(setNumberElement(1003, 2 * 4 + 1, 77), 0);

    // Bad index ranges or counts yield 0 with a message, while a scalar read with index 0 gives
    // its value. A reference made with a marker packs the variable number in the high 32 bits and
    // the flat element in the low bits, e.g. (1003 << 32) + 9. Indirect reads through 50 accept
    // either one packed value or a variable number followed by a flat element. An element outside
    // the variable gives 0 silently.
    const IntegerCase cases[] = {
        {"integer scalar", Code().var(1000), 42},
        {"real read in integer arithmetic truncates", Code().var(1001), 2},
        {"row-major element", Code().index(1003).i8(2).i8(1).close(), 77},
        {"expression inside the bracket", Code().index(1003).i8(1).i8(1).op('+').i8(1).close().i8(1).op('+'), 78},
        {"index past a dimension", Code().index(1003).i8(3).i8(0).close(), 0, 107010},
        {"negative index", Code().index(1003).i8(-1).i8(0).close(), 0, 107010},
        {"too few indices", Code().index(1003).i8(2).close(), 0, 107020},
        {"too many indices", Code().index(1003).i8(2).i8(1).i8(0).close(), 0, 107010},
        {"text index", Code().index(1003).text("1").i8(0).close(), 0, 160010},
        {"scalar with index 0", Code().index(1000).i8(0).close(), 42},
        {"missing user variable", Code().var(1100), 0, 108010},
        {"backquote reference", Code().var(1000, exprMarkerBackquote), int64_t(1000) << 32},
        {"number-sign reference to an element", Code().index(1003, exprMarkerNumberSign).i8(2).i8(1).close(),
         (int64_t(1003) << 32) + 9},
        {"system variable 49", Code().var(49), 999},
        {"system variable 108", Code().var(108), 554},
        {"system variable reference is 0", Code().var(49, exprMarkerBackquote), 0},
        {"indirect read, one index", Code().index(50).i64((int64_t(1003) << 32) + 9).close(), 77},
        {"indirect read, two indices", Code().index(50).i32(1003).i8(9).close(), 77},
        {"indirect read of a real truncates", Code().index(50).i32(1001).i8(0).close(), 2},
        {"indirect read outside the variable", Code().index(50).i32(1003).i8(12).close(), 0},
        {"unmatched close", Code().close(), 0, 900030},
    };
    for (const IntegerCase& c : cases) {
        int64_t got = 0;
        expectMessage(c.message, [&] { got = evalInt(c.code); }, c.name);
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // Real reads keep the fraction, and an integer variable converts (42 becomes 42.0). Indirect
    // reads through 51 and 52 use the same number-plus-element form and return the real 2.5 and
    // the text "hey".
    EXPECT_DOUBLE_EQ(evalReal(Code().var(1001)), 2.5);
    EXPECT_DOUBLE_EQ(evalReal(Code().var(1000)), 42.0);
    EXPECT_DOUBLE_EQ(evalReal(Code().index(51).i32(1001).i8(0).close()), 2.5);
    EXPECT_EQ(evalText(Code().var(1002).text("!").op('+')), "hey!");
    EXPECT_EQ(evalText(Code().index(52).i32(1002).i8(0).close()), "hey");
}

TEST_F(ExpressionTest, LastVariableReference)
{
    makeIntegerVariable(1003, {3, 4}, 0);
    // The number-sign reference to index (1, 2) records variable 1003, flat element 6 (1*4+2) and
    // flag 0.
    evalInt(Code().index(1003, exprMarkerNumberSign).i8(1).i8(2).close());
    EXPECT_EQ(lastVariableReference.variable, 1003u);
    EXPECT_EQ(lastVariableReference.element, 6);
    EXPECT_EQ(lastVariableReference.marker, exprMarkerNumberSign);
    EXPECT_EQ(lastVariableReference.flag, 0);

    // A target operand yields 0 itself but records the variable with element 0 and flag 1.
    EXPECT_EQ(evalInt(Code().target(1003)), 0);
    EXPECT_EQ(lastVariableReference.variable, 1003u);
    EXPECT_EQ(lastVariableReference.element, 0);
    EXPECT_EQ(lastVariableReference.flag, 1);

    evalInt(Code().i8(1));
    EXPECT_EQ(lastVariableReference.variable, 0u);  // reset by every evaluation
    EXPECT_EQ(lastVariableReference.flag, 0);
}

TEST_F(ExpressionTest, NestedBrackets)
{
    // v[k] = k, so v[v[...v[3]...]] is 3 at any depth.
    makeIntegerVariable(1004, {10}, 0);
    for (int k = 0; k < 10; ++k)
        setNumberElement(1004, k, k);
    // Builds levels opening brackets around the constant 3, then the same number of closes, so the
    // innermost read is v[3].
    auto nested = [](int levels) {
        Code c;
        for (int k = 0; k < levels; ++k)
            c.index(1004);
        c.i8(3);
        for (int k = 0; k < levels; ++k)
            c.close();
        return c;
    };
    // Depths up to exprMaxIndexNesting succeed without a message; one level beyond is expected to
    // yield 0 and report 900030.
    for (int levels : {1, 8, int(exprMaxIndexNesting)}) {
        resetReports();
        EXPECT_EQ(evalInt(nested(levels)), 3) << levels;
        EXPECT_EQ(firstMessage(), 0) << levels;
    }
    resetReports();
    EXPECT_EQ(evalInt(nested(int(exprMaxIndexNesting) + 1)), 0);
    EXPECT_EQ(firstMessage(), 900030);
}

TEST_F(ExpressionTest, StackOverflowIsRefused)
{
    // full pushes exprStackSize ones and folds them with exprStackSize - 1 additions, ending at
    // exprStackSize with no message. over pushes exprStackSize + 1 texts, which is refused with a
    // message while the result is still "t".
    Code full, over;
    for (size_t k = 0; k < exprStackSize; ++k)
        full.i8(1);
    for (size_t k = 0; k + 1 < exprStackSize; ++k)
        full.op('+');
    EXPECT_EQ(evalInt(full), int64_t(exprStackSize));
    EXPECT_EQ(firstMessage(), 0);

    for (size_t k = 0; k <= exprStackSize; ++k)
        over.text("t");
    resetReports();
    EXPECT_EQ(evalText(over), "t");
    EXPECT_EQ(firstMessage(), 900030);
}

TEST_F(ExpressionTest, LoadModeRefusesVariablesWithoutReporting)
{
    makeIntegerVariable(1000, {}, 42);
    // In load mode every variable access, whether plain, indexed or by target, yields the empty
    // text and sets expressionLoadFailed without reporting a message. A literal alone leaves the
    // flag clear.
    setLoadMode(true);
    for (const Code& c : {Code().var(1000), Code().index(1000).i8(0).close(), Code().target(1000)}) {
        EXPECT_EQ(evalText(Code(c).op('s')), "");
        EXPECT_TRUE(expressionLoadFailed());
    }
    EXPECT_EQ(evalText(Code().text("LABEL")), "LABEL");
    EXPECT_FALSE(expressionLoadFailed());
    // Load mode is switched off again, after which variable 1000 reads as "42" and no failure is
    // flagged.
    setLoadMode(false);
    EXPECT_EQ(evalText(Code().var(1000).op('s')), "42");
    EXPECT_FALSE(expressionLoadFailed());
    EXPECT_EQ(firstMessage(), 0);
}

TEST_F(ExpressionTest, DefinitionModeCollectsDimensions)
{
    // In definitionMode the bracket values are collected rather than read. index(1010)[3, 2*2]
    // leaves closedIndices 3 and 4, records 1010 as the last reference, and yields 0.
    definitionMode = true;
    // Neither the top-level variable nor the bracket pushes; variable 1010 need not exist.
    EXPECT_EQ(evalInt(Code().index(1010).i8(3).i8(2).i8(2).op('*').close()), 0);
    ASSERT_EQ(closedIndexCount(), 2);
    EXPECT_EQ(closedIndices()[0], 3);
    EXPECT_EQ(closedIndices()[1], 4);
    EXPECT_EQ(lastVariableReference.variable, 1010u);
    EXPECT_EQ(evalInt(Code().var(1011).i8(5).op(',')), 5);
    // definitionMode is a shared flag, so it is cleared before the final message check and before
    // later tests.
    definitionMode = false;
    EXPECT_EQ(firstMessage(), 0);
}

TEST_F(ExpressionTest, MalformedInstructionsStopSafely)
{
    // A header cut short and an operand length past the end: nothing is read beyond.
    const Bytes truncated[] = {{'B'}, {'B', 1}, {'I', 8, 0, 1, 2, 3}, {'M', 0xFF, 0xFF, '"'}};
    // Each buffer is passed with its exact size, which is the only end the evaluator is given.
    for (const Bytes& b : truncated) {
        resetReports();
        EXPECT_EQ(evaluateInteger(exprKindInteger, b.data(), uint32_t(b.size())), 0);
        EXPECT_EQ(firstMessage(), 900030);
    }
    // A text without its closing delimiter ends at the operand's end.
    EXPECT_EQ(evalText(Code().raw('M', {'"', 'a', 'b'})), "ab");
}

}  // namespace
