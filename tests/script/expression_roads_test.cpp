// The evaluator's fast road for integer arithmetic against its general road: every
// expression must give the same integer and real results, the same last variable
// reference, the same index list and the same message whichever road runs it. The
// table also says which expressions the fast road takes, so a road that silently
// gives up on everything fails here too.
#include <cmath>
#include <random>
#include <string>

#include "script/expression_fast.h"
#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {

// The 64-bit extremes that the wrap, division and negation cases use.
constexpr int64_t minInt = INT64_MIN;
constexpr int64_t maxInt = INT64_MAX;

// Everything an evaluation leaves behind that a caller can see.
struct Outcome {
    int64_t integer;
    double real;
    // lastVariableReference as it stands after the integer pass.
    VariableReference reference;
    bool failed;
    // First report number raised, or 0 if none.
    int message;
    // The values of the last closed index bracket, copied from closedIndices.
    std::vector<int64_t> indices;
};

struct RoadsTest : ScriptFixture {
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The variables the cases read: 1000 holds 42, 1001 is a 10 x 10 integer array, 1002 the
        // real -2.75, 1003 a string, 1004 three integers and 1005 a 2 x 3 real array filled with
        // 1.5.
        makeIntegerVariable(1000, {}, 42);
        makeIntegerVariable(1001, {10, 10}, 0);
        // Flat element e of 1001 holds e, so element (3, 4) reads 3 * 10 + 4 = 34.
        for (int64_t e = 0; e < 100; ++e)
            variableRecord(1001)->integers[e] = e;
        makeRealVariable(1002, {}, -2.75);
        makeStringVariable(1003, {}, "Hello");
        makeIntegerVariable(1004, {3}, 0);
        // 1004 holds minInt and -1, so indexing its elements 0 and 1 yields the minInt / -1 case
        // from variable reads rather than constants.
        variableRecord(1004)->integers[0] = minInt;
        variableRecord(1004)->integers[1] = -1;
        variableRecord(1004)->integers[2] = 7;
        makeRealVariable(1005, {2, 3}, 1.5);
    }
    void TearDown() override
    {
        // Leaves the fast road on after each test, as evaluate also does after every evaluation.
        setExpressionFastRoad(true);
        ScriptFixture::TearDown();
    }

    // Runs the expression on the chosen road twice, as a real and then as an integer. Reports and
    // stopFlag are cleared before each pass, so the message recorded is the integer pass's own;
    // the reference, failure flag, message and indices are all read after that pass.
    Outcome evaluate(const Code& c, uint8_t kind, bool fast)
    {
        setExpressionFastRoad(fast);
        Outcome o{};
        resetReports();
        stopFlag = 0;
        o.real = evaluateReal(kind, c.data(), c.size());
        resetReports();
        stopFlag = 0;
        o.integer = evaluateInteger(kind, c.data(), c.size());
        o.reference = lastVariableReference;
        o.failed = expressionFailed();
        o.message = firstMessage();
        o.indices.assign(closedIndices(), closedIndices() + closedIndexCount());
        setExpressionFastRoad(true);
        return o;
    }

    // Both roads agree on everything; returns the general road's outcome.
    Outcome expectSameOnBothRoads(const Code& c, const std::string& name, uint8_t kind = exprKindInteger)
    {
        // The general road runs first, and its outcome is what the fast road is measured against.
        Outcome general = evaluate(c, kind, false);
        Outcome fast = evaluate(c, kind, true);
        EXPECT_EQ(fast.integer, general.integer) << name;
        // NaN never compares equal to itself, so a NaN result is matched with isnan instead.
        if (std::isnan(general.real))
            EXPECT_TRUE(std::isnan(fast.real)) << name;
        else
            EXPECT_EQ(fast.real, general.real) << name;
        // Every part of the reference is compared, since targets and marked references set the
        // marker and flag as well as the variable and element.
        EXPECT_EQ(fast.reference.variable, general.reference.variable) << name;
        EXPECT_EQ(fast.reference.element, general.reference.element) << name;
        EXPECT_EQ(fast.reference.marker, general.reference.marker) << name;
        EXPECT_EQ(fast.reference.flag, general.reference.flag) << name;
        EXPECT_EQ(fast.failed, general.failed) << name;
        EXPECT_EQ(fast.message, general.message) << name;
        EXPECT_EQ(fast.indices, general.indices) << name;
        return general;
    }
};

// expected is the integer result on both roads; fastTakesIt is what evaluateIntegerFast returns,
// true when the fast road handles the code itself rather than passing it on; message defaults to
// no report.
struct RoadCase {
    const char* name;
    Code code;
    int64_t expected;
    bool fastTakesIt;
    int message = 0;
};

// Pushes 1 through terms and then applies terms - 1 additions, so every constant is on the stack
// at once; 40 terms give 1 + ... + 40 = 820 and need a stack 40 entries deep.
Code deepSum(int terms)
{
    Code c;
    for (int k = 1; k <= terms; ++k)
        c.i8(int8_t(k));
    for (int k = 1; k < terms; ++k)
        c.op('+');
    return c;
}

TEST_F(RoadsTest, BothRoadsAgree)
{
    // A backquote element reference is the variable shifted left by 32 plus the flat element, so
    // element (2, 3) gives ref1001 + 23.
    const int64_t ref1001 = int64_t(1001) << 32;
    // Division truncates toward zero (-7 / 2 = -3, -7 % 2 = -1); division or remainder by zero
    // gives 0; minInt / -1 and negating minInt stay minInt; 1e300 truncates to minInt. The bit
    // case gives 12 & 10 = 8, then 8 | 1 = 9 and 9 ^ 3 = 10. Error cases expect 107010 for an
    // index out of range, 107020 for too few indices and for nine, 108010 for a missing variable
    // and 900030 for broken byte code.
    const RoadCase cases[] = {
        // constants and plain variables
        {"empty expression", Code(), 0, true},
        {"8-bit constant", Code().i8(-1), -1, true},
        {"16-bit constant", Code().i16(-300), -300, true},
        {"32-bit constant", Code().i32(-70000), -70000, true},
        {"64-bit constant", Code().i64(minInt), minInt, true},
        {"real constant truncates", Code().real(2.9), 2, true},
        {"negative real constant truncates", Code().real(-2.9), -2, true},
        {"huge real constant", Code().real(1e300), minInt, true},
        {"integer variable", Code().var(1000), 42, true},
        {"real variable truncates", Code().var(1002), -2, true},
        {"backquote reference", Code().var(1000, exprMarkerBackquote), int64_t(1000) << 32, true},
        {"number-sign reference", Code().var(1003, exprMarkerNumberSign), int64_t(1003) << 32, true},
        {"target", Code().target(1000), 0, true},
        {"target then a read keeps the flag", Code().target(1000).var(1002).op('+'), -2, true},
        {"target of a variable that does not exist", Code().target(1150), 0, true},
        // arithmetic edges
        {"while condition", Code().var(1000).i32(10000000).op('<').i8(0).op('='), 0, true},
        {"add wraps", Code().i64(maxInt).i8(1).op('+'), minInt, true},
        {"subtract wraps", Code().i64(minInt).i8(1).op('-'), maxInt, true},
        {"multiply wraps", Code().i64(maxInt).i8(2).op('*'), -2, true},
        {"divide truncates", Code().i8(-7).i8(2).op('/'), -3, true},
        {"divide by zero", Code().var(1000).i8(0).op('/'), 0, true},
        {"smallest / -1", Code().index(1004).i8(0).close().index(1004).i8(1).close().op('/'), minInt, true},
        {"remainder", Code().i8(-7).i8(2).op('%'), -1, true},
        {"remainder by zero", Code().i8(7).i8(0).op('%'), 0, true},
        {"smallest % -1", Code().i64(minInt).i8(-1).op('%'), 0, true},
        {"negate smallest", Code().i64(minInt).op('R'), minInt, true},
        {"bit operations", Code().i8(12).i8(10).op('A').i8(1).op('O').i8(3).op('^'), 10, true},
        {"logical and, or", Code().i8(2).i8(0).op('&').i8(0).op('|'), 0, true},
        {"equal", Code().var(1000).i8(42).op('='), 1, true},
        {"not equal", Code().var(1000).i8(42).op('!'), 0, true},
        {"less", Code().i8(-1).i8(0).op('<'), 1, true},
        {"greater", Code().i8(-1).i8(0).op('>'), 0, true},
        {"less or equal", Code().i8(3).i8(3).op('S'), 1, true},
        {"greater or equal", Code().i64(minInt).i64(maxInt).op('Z'), 0, true},
        {"separator", Code().i8(5).op(','), 5, true},
        {"operator with operand bytes", Code().var(1000).i8(2).raw('-', {9}), 40, true},
        {"constants after a variable", Code().var(1000).i8(2).op('*').i32(-100000).op('+').i8(3).op('/'), -33305, true},
        {"a variable after constants", Code().i8(2).var(1000).op('*').i8(1).op('-'), 83, true},
        {"number to number", Code().i8(5).op('i'), 5, true},
        {"real-variable arithmetic", Code().var(1002).var(1000).op('*'), -84, true},
        // elements
        {"element", Code().index(1001).i8(3).i8(4).close(), 34, true},
        {"element of a computed index", Code().index(1001).var(1000).i8(40).op('-').i8(9).close(), 29, true},
        {"nested elements", Code().index(1001).index(1004).i8(2).close().i8(2).close(), 72, true},
        {"element of a real array", Code().index(1005).i8(1).i8(2).close(), 1, true},
        {"marked element", Code().index(1001, exprMarkerBackquote).i8(2).i8(3).close(), ref1001 + 23, true},
        {"marked element out of range", Code().index(1001, exprMarkerBackquote).i8(2).i8(30).close(), 0, false, 107010},
        {"index at the end", Code().index(1001).i8(10).i8(0).close(), 0, false, 107010},
        {"negative index", Code().index(1004).i8(-1).close(), 0, false, 107010},
        {"too few indices", Code().index(1001).i8(1).close(), 0, false, 107020},
        {"too many indices", Code().index(1004).i8(1).i8(1).close(), 0, false, 107010},
        {"nine indices", Code().index(1004).i8(0).i8(0).i8(0).i8(0).i8(0).i8(0).i8(0).i8(0).i8(0).close(), 0, false, 107020},
        {"operator reaching under the bracket", Code().index(1004).i8(1).op('+').close(), 0, false, 900030},
        // what the fast road leaves to the general one
        {"system variable", Code().var(49), 999, false},
        {"system variable with an index", Code().index(50).i32(1000).i8(0).close(), 42, false},
        {"user variable that does not exist", Code().var(1150), 0, false, 108010},
        {"variable beyond the table", Code().var(5000), 0, false, 108010},
        {"text variable", Code().var(1003), 0, false},
        {"text element", Code().index(1003).i8(0).close(), 0, false},
        {"text constant", Code().text("12").op('i'), 12, false},
        {"number to text", Code().i8(5).op('s'), 0, false},
        {"stack deeper than the fast road's", deepSum(40), 820, false},
        {"operator without operands", Code().op('+'), 0, false, 900030},
        {"negate without operand", Code().op('R'), 0, false, 900030},
        {"close without bracket", Code().i8(1).close(), 1, false, 900030},
        {"byte that is no opcode", Code().i8(1).op('X'), 1, false, 900030},
        {"operand too short", Code().raw('I', {1, 2}), 0, false, 900030},
        {"variable operand too short", Code().raw('H', {0, 0xE8}), 0, false, 900030},
        {"cut instruction header", Code{Bytes{'B', 1, 0, 3, '+'}}, 3, false, 900030},
    };
    for (const RoadCase& c : cases) {
        int64_t value = 0;
        // Only the fast road's verdict is checked here, not the value it leaves; the agreement
        // checks follow.
        EXPECT_EQ(evaluateIntegerFast(c.code.data(), c.code.size(), value), c.fastTakesIt) << c.name;
        Outcome o = expectSameOnBothRoads(c.code, c.name);
        EXPECT_EQ(o.integer, c.expected) << c.name;
        EXPECT_EQ(o.message, c.message) << c.name;
        // Kind 3 (a text kind with integer arithmetic) takes the same roads.
        expectSameOnBothRoads(c.code, std::string(c.name) + " (kind 3)", exprKindIntegerText);
    }
}

// Byte code cut anywhere: the instruction header or its operand runs past the end.
TEST_F(RoadsTest, CutByteCodeAgrees)
{
    // An element with a computed index, then a 64-bit constant and a multiply, so the cuts fall
    // inside headers and operands of several kinds.
    const Code whole = Code().index(1001).var(1000).i8(40).op('-').i8(9).close().i64(5).op('*');
    for (uint32_t cut = 0; cut <= whole.size(); ++cut) {
        Code c;
        // Copies the first cut bytes, so a cut of 0 gives the empty expression.
        c.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + cut);
        expectSameOnBothRoads(c, "cut at " + std::to_string(cut));
    }
}

// Random programs over the fast road's alphabet plus a few opcodes it leaves alone:
// both roads must agree on every one. The seed is printed by the failing case.
TEST_F(RoadsTest, RandomProgramsAgree)
{
    // A fixed seed makes every round repeatable; the case name passed to the checks carries the
    // seed and the round.
    const uint32_t seed = 20261216;
    std::mt19937 random(seed);
    // pick(n) maps the generator's 32-bit output to 0 through n - 1 by remainder.
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const char binary[] = "+-*/%AO^&|=!<>SZ";
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        Code c;
        // Each program is 1 to 10 tokens long.
        int length = 1 + pick(10);
        for (int k = 0; k < length; ++k) {
            // Of the 12 choices, 10 and 11 both fall to default, so a binary operator comes up
            // about one time in six.
            switch (pick(12)) {
            case 0: c.i8(int8_t(pick(7) - 3)); break;
            case 1: c.i64(pick(2) ? minInt : maxInt); break;
            case 2: c.i8(-1); break;
            // Variables 1000 through 1005, given marker 1 about one time in four.
            case 3: c.var(uint16_t(1000 + pick(6)), uint8_t(pick(4) == 0 ? 1 : 0)); break;
            // Indexes system variable 50 one time in eight; otherwise 1001, or on half of those
            // 1001 plus 0 to 4. Marker 1 comes one time in five.
            case 4: c.index(uint16_t(pick(8) == 0 ? 50 : 1001 + pick(5) * (pick(2) ? 1 : 0)), uint8_t(pick(5) == 0)); break;
            case 5: c.close(); break;
            case 6: c.op('R'); break;
            case 7: c.target(uint16_t(1000 + pick(3))); break;
            case 8: c.real(pick(2) ? 2.5 : -1e30); break;
            // Variable 49, which the table shows going to the general road as a system variable,
            // two times in three; otherwise variable 11.
            case 9: c.var(uint16_t(pick(3) ? 49 : 11)); break;
            default: c.op(binary[pick(16)]); break;
            }
        }
        int64_t value = 0;
        taken += evaluateIntegerFast(c.data(), c.size(), value) ? 1 : 0;
        expectSameOnBothRoads(c, "seed " + std::to_string(seed) + " round " + std::to_string(round));
        // Stops at the first disagreement so that one bad round does not flood the log.
        if (HasFailure())
            break;
    }
    // The alphabet is mostly the fast road's: a good share must have stayed on it.
    EXPECT_GT(taken, 300);
}

// Load mode and definition mode change what the variable opcodes do: the fast road
// must not run under them.
TEST_F(RoadsTest, ModesThatChangeVariablesStayOnTheGeneralRoad)
{
    // On the normal road this reads 42 + 1 = 43.
    const Code read = Code().var(1000).i8(1).op('+');
    // In load mode the same read gives 0 and flags a load failure instead of 43, which shows the
    // variable opcodes took the load-mode path.
    setLoadMode(true);
    EXPECT_EQ(evalInt(read), 0);
    EXPECT_TRUE(expressionLoadFailed());
    setLoadMode(false);
    EXPECT_EQ(evalInt(read), 43);
    EXPECT_FALSE(expressionLoadFailed());

    // In definition mode the bracket still records its values 4 and 6 as the closed indices and
    // 1001 as the last reference, which the checks below read.
    definitionMode = true;
    const Code dims = Code().index(1001).i8(4).i8(6).close();
    evalInt(dims);
    definitionMode = false;
    ASSERT_EQ(closedIndexCount(), 2);
    EXPECT_EQ(closedIndices()[0], 4);
    EXPECT_EQ(closedIndices()[1], 6);
    EXPECT_EQ(lastVariableReference.variable, 1001u);
}

}  // namespace
