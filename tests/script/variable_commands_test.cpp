/*
 * Tests the variable commands (assignment, creation, array, math, variable info and parameter
 * compute) and the arithmetic-text evaluator by running one instruction at a time. Each run clears
 * reports, the stop flag and the loaded scripts, then parses script 0 as that instruction followed
 * by a return. It makes a task current at instruction 0 and calls the slot's bound handler
 * directly, so the return value and firstMessage describe that single call only. Variables are
 * prepared with the fixture's make helpers and read back through findUserVariable,
 * getStringElement and the system-variable readers. malloc.h provides the mallinfo2 used in the
 * heap check.
 */
#include <malloc.h>

#include <cmath>
#include <string>

#include "engine/object_tree.h"
#include "script/system_variables.h"
#include "script/variable_commands.h"
#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {

constexpr int slotParameter = slotParameterCompute;

// Builds variable n with a single 64-bit subscript and a closing bracket, the indexed form used as
// both a target and a value.
Code element(uint16_t n, int64_t e) { return Code().index(n).i64(e).close(); }

struct VariableCommandsTest : ScriptFixture {
    // Runs one instruction through its bound handler; the handler's result.
    int run(uint8_t slot, const std::vector<Argument>& args)
    {
        // Clearing the loaded scripts is needed because a loaded script is kept; without it, each
        // later run would execute the first instruction ever parsed.
        resetReports();
        stopFlag = 0;
        resetLoadedScripts();  // a loaded script is never replaced
        EXPECT_EQ(parse(0, {{slot, args}, endInstruction()}), 0);
        runAt(0, 0);
        // The handler is called directly, not through a scheduler, so only this one instruction
        // runs.
        return commandTable[slot]();
    }
    // Argument 0 is the target, and its op field carries the assignment operator. Argument 1 is
    // the value, of the given expression kind.
    int let(Code target, uint8_t op, Code value, uint8_t valueKind = exprKindInteger)
    {
        return run(slotLet, {{0, exprKindInteger, target, op}, {1, valueKind, value}});
    }
    std::vector<int64_t> integers(uint32_t n)
    {
        // A missing variable gives an empty vector rather than a failure. Otherwise elementCount
        // integers are copied out.
        const VariableRecord* v = findUserVariable(n);
        return v ? std::vector<int64_t>(v->integers, v->integers + v->elementCount) : std::vector<int64_t>{};
    }
    std::string text(uint32_t n, int64_t e = 0)
    {
        const char* t = getStringElement(n, e);
        return t ? t : "<none>";
    }
};

// Each case starts from integer 17 and real 7.5. For example, operator 1 gives 17+5=22 and
// 7.5+2=9.5, and operator 3 gives 85 and 15. A zero divisor under operators 4 and 5 leaves the
// value unchanged. Operators 6 to 8 give 17&5=1, 17|5=21 and 17^5=20. Their real column matches
// the same operations on 7 and 2.
TEST_F(VariableCommandsTest, LetAppliesEveryOperatorByType)
{
    struct Case {
        uint8_t op;
        int64_t intValue;
        int64_t intExpected;
        double realValue;
        double realExpected;
    };
    // Integer element 17, real element 7.5.
    const Case cases[] = {
        {0, 5, 5, 2.0, 2.0},     {1, 5, 22, 2.0, 9.5},    {2, 5, 12, 2.0, 5.5},
        {3, 5, 85, 2.0, 15.0},   {4, 5, 3, 2.0, 3.75},    {4, 0, 17, 0.0, 7.5},
        {5, 5, 2, 2.0, 1.0},     {5, 0, 17, 0.4, 7.5},    {6, 5, 1, 2.9, 2.0},
        {7, 5, 21, 2.0, 7.0},    {8, 5, 20, 2.0, 5.0},    {9, 5, 17, 2.0, 7.5},
    };
    // Both variables are recreated for each case, so every operator starts from the same values.
    for (const Case& c : cases) {
        makeIntegerVariable(1000, {2}, 17);
        makeRealVariable(1001, {2}, 7.5);
        EXPECT_EQ(let(element(1000, 1), c.op, Code().i64(c.intValue)), 0);
        // Element 0 staying at 17 shows that only the subscripted element changes.
        EXPECT_EQ(integers(1000), (std::vector<int64_t>{17, c.intExpected})) << int(c.op);
        EXPECT_EQ(let(element(1001, 0), c.op, Code().real(c.realValue), exprKindReal), 0);
        EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[0], c.realExpected) << int(c.op);
        EXPECT_EQ(firstMessage(), 0);
    }
    // Integer arithmetic wraps.
    makeIntegerVariable(1000, {1}, INT64_MAX);
    // INT64_MAX plus 1 is expected to wrap to INT64_MIN. Dividing INT64_MIN by -1 on the next
    // lines is expected to leave it unchanged.
    EXPECT_EQ(let(element(1000, 0), 1, Code().i8(1)), 0);
    EXPECT_EQ(integers(1000)[0], INT64_MIN);
    EXPECT_EQ(let(element(1000, 0), 4, Code().i8(-1)), 0);
    EXPECT_EQ(integers(1000)[0], INT64_MIN);

    // Texts: set, append within 4095 bytes, nothing else.
    makeStringVariable(1002, {2}, "ab");
    // On texts, operator 1 appends and operator 0 replaces.
    EXPECT_EQ(let(element(1002, 1), 1, Code().text("cd"), exprKindIntegerText), 0);
    EXPECT_EQ(text(1002, 1), "abcd");
    EXPECT_EQ(let(element(1002, 1), 0, Code().text("x"), exprKindIntegerText), 0);
    EXPECT_EQ(text(1002, 1), "x");
    std::string long4000(4000, 'a');
    ASSERT_EQ(setStringElement(1002, 0, long4000.c_str()), 0);
    // 4000 plus 200 bytes would go past the 4095-byte limit. The command still returns 0 but
    // leaves the text as it was.
    EXPECT_EQ(let(element(1002, 0), 1, Code().text(std::string(200, 'b')), exprKindIntegerText), 0);
    EXPECT_EQ(text(1002, 0), long4000);
    // Any other operator on a text fails with report 101140.
    EXPECT_EQ(let(element(1002, 0), 2, Code().text("b"), exprKindIntegerText), -1);
    EXPECT_EQ(firstMessage(), 101140);
}

TEST_F(VariableCommandsTest, LetUnindexedTargetRecreatesTheWholeVariable)
{
    makeIntegerVariable(1000, {3}, 1);
    makeRealVariable(1001, {2}, 1);
    makeStringVariable(1002, {2}, "old");
    // A target with no subscript assigns every element: all three become 9.
    EXPECT_EQ(let(Code().target(1000), 0, Code().i8(9)), 0);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{9, 9, 9}));
    EXPECT_EQ(let(Code().target(1001), 0, Code().real(0.25), exprKindReal), 0);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[1], 0.25);
    EXPECT_EQ(let(Code().target(1002), 0, Code().text("new"), exprKindIntegerText), 0);
    EXPECT_EQ(text(1002, 1), "new");
    // A variable that does not exist cannot be assigned.
    EXPECT_EQ(let(Code().target(1100), 0, Code().i8(1)), -1);
    EXPECT_EQ(firstMessage(), 108010);
}

TEST_F(VariableCommandsTest, LetThroughIndirectAndWritableSystemVariables)
{
    makeIntegerVariable(1000, {3}, 10);
    makeRealVariable(1001, {3}, 1.5);
    makeStringVariable(1002, {3}, "");
    // A reference packs the variable number in the high 32 bits and the element in the low 32. For
    // example, packed(1000, 2) is 1000 times 2^32 plus 2.
    auto packed = [](uint32_t n, int64_t e) { return int64_t((uint64_t(n) << 32) + uint64_t(e)); };

    // The reference a marked variable produces names the element.
    EXPECT_EQ(evalInt(Code().index(1000, exprMarkerBackquote).i8(2).close()), packed(1000, 2));
    // Subscripting variable 50 with a packed reference writes through to element 2 of variable
    // 1000: 10+5 gives 15.
    EXPECT_EQ(let(element(50, packed(1000, 2)), 1, Code().i8(5)), 0);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{10, 10, 15}));
    EXPECT_EQ(evalInt(element(50, packed(1000, 2))), 15);
    // Variable 51 reaches the real variable: 1.5 times 2.0 gives 3.0.
    EXPECT_EQ(let(element(51, packed(1001, 1)), 3, Code().real(2.0), exprKindReal), 0);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[1], 3.0);
    EXPECT_EQ(let(element(52, packed(1002, 0)), 0, Code().text("via"), exprKindIntegerText), 0);
    EXPECT_EQ(text(1002, 0), "via");
    // An indirect target of another type.
    EXPECT_EQ(let(element(50, packed(1001, 0)), 0, Code().i8(1)), -1);
    EXPECT_EQ(firstMessage(), 108230);

    // Settings without their owner yet are stored and read back.
    EXPECT_EQ(let(Code().var(117), 0, Code().i8(7)), 0);
    EXPECT_EQ(let(Code().var(117), 1, Code().i8(1)), 0);
    EXPECT_EQ(systemVariableInteger(117, 0), 8);
    // Writing number 128 also copies the text into the layerGroupPath global.
    EXPECT_EQ(let(Code().var(128), 0, Code().text("W1/menu"), exprKindIntegerText), 0);
    EXPECT_STREQ(layerGroupPath, "W1/menu");
    EXPECT_STREQ(systemVariableText(128, 0), "W1/menu");
    // The path and the store are put back because SetUp does not reset them.
    std::strcpy(layerGroupPath, "W0");
    resetSystemVariableStore();

    // Read-only numbers.
    for (uint16_t n : {2, 109, 125, 999}) {
        // These four numbers cannot be written: each fails with 101150.
        EXPECT_EQ(let(Code().var(n), 0, Code().i8(1)), -1);
        EXPECT_EQ(firstMessage(), 101150) << n;
    }
}

TEST_F(VariableCommandsTest, CreationCommandsTakeSizesFromTheBracket)
{
    makeIntegerVariable(1010, {1}, 6);
    // The value may read another variable; the sizes come from the bracket.
    EXPECT_EQ(run(slotVariable, {{0, exprKindInteger, Code().index(1000).i8(2).i8(3).close()},
                                 {1, exprKindInteger, Code().var(1010).i8(1).op('+')}}),
              0);
    const VariableRecord* v = findUserVariable(1000);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->dimensionCount, 2);
    EXPECT_EQ(v->elementCount, 6);
    EXPECT_EQ(integers(1000), std::vector<int64_t>(6, 7));
    EXPECT_EQ(run(slotRealVariable, {{0, exprKindInteger, Code().index(1001).i8(4).close()},
                                     {1, exprKindReal, Code().real(0.5)}}),
              0);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[3], 0.5);
    // Re-creation replaces type and shape; no bracket makes a scalar.
    EXPECT_EQ(run(slotStringVariable, {{0, exprKindInteger, Code().var(1000)},
                                       {1, exprKindIntegerText, Code().text("s")}}),
              0);
    // Recreating 1000 as a text without a bracket replaces the 6-element integer array with a
    // single text element.
    EXPECT_EQ(findUserVariable(1000)->elementCount, 1);
    EXPECT_EQ(text(1000), "s");

    struct Case {
        int64_t first;
        int64_t second;
        int message;
    };
    // 4000000 elements are accepted. Both 4000001 and 2000 by 2001 (4002000) fail with 101100, and
    // a zero or negative size fails with 101110.
    const Case cases[] = {{4000000, 1, 0}, {4000001, 1, 101100}, {2000, 2001, 101100}, {0, 5, 101110}, {-3, 1, 101110}};
    for (const Case& c : cases) {
        makeIntegerVariable(1002, {2}, 1);
        int result = run(slotVariable, {{0, exprKindInteger, Code().index(1002).i64(c.first).i64(c.second).close()},
                                        {1, exprKindInteger, Code().i8(3)}});
        EXPECT_EQ(result, c.message ? -1 : 0) << c.first;
        EXPECT_EQ(firstMessage(), c.message) << c.first;
        const VariableRecord* r = findUserVariable(1002);
        ASSERT_NE(r, nullptr);
        // A failed creation leaves the old variable with dimensions that match it.
        EXPECT_EQ(r->elementCount, c.message ? 2 : c.first * c.second);
        // The product of the dimensions must equal the element count, whether or not creation
        // failed.
        EXPECT_EQ(int64_t(r->dimensions[0]) * (r->dimensionCount > 1 ? r->dimensions[1] : 1), r->elementCount);
    }
}

TEST_F(VariableCommandsTest, LargeArraysCostTheirElementsAndNoMore)
{
    makeIntegerVariable(1000, {1}, 0);
    // The base already counts the single 8-byte element of variable 1000.
    const int64_t base = variableStoreBytes;
    auto heapInUse = [] {
        struct mallinfo2 m = mallinfo2();
        return int64_t(m.uordblks + m.hblkhd);
    };
    const int64_t heapBefore = heapInUse();
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(run(slotVariable, {{0, exprKindInteger, Code().index(1000).i32(4000000).close()},
                                     {1, exprKindInteger, Code().i8(1)}}),
                  0);
        // The store grows by 4000000 elements of 8 bytes, minus the 8 already in the base.
        EXPECT_EQ(variableStoreBytes - base, 4000000 * 8 - 8);
        // Recreating the variable as a scalar must give back the whole array. Ten rounds show the
        // store returns to the base each time.
        ASSERT_EQ(run(slotVariable, {{0, exprKindInteger, Code().var(1000)}, {1, exprKindInteger, Code().i8(0)}}), 0);
        EXPECT_EQ(variableStoreBytes, base);
    }
    // The heap agrees where the allocator reports it (sanitizer builds report nothing).
    if (heapBefore > 0) {
        // After ten rounds of 32 MB arrays, heap growth must stay under 1 MiB.
        EXPECT_LT(heapInUse() - heapBefore, 1 << 20);
    }
}

TEST_F(VariableCommandsTest, ArrayResizeInsertAndErase)
{
    makeIntegerVariable(1000, {3}, 0);
    auto fill = [&] {
        for (int64_t i = 0; i < 3; ++i)
            setNumberElement(1000, i, i + 1);
    };
    fill();
    // Argument 12 sets the element count: growing from 3 to 5 pads with zeros.
    EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1000)}, {12, exprKindInteger, Code().i8(5)}}), 0);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{1, 2, 3, 0, 0}));
    // The operator of the size argument applies to the current count.
    EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1000)}, {12, exprKindInteger, Code().i8(2), 2}}), 0);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{1, 2, 3}));
    // A size of 0 is refused with -1, and the contents are kept.
    EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1000)}, {12, exprKindInteger, Code().i8(0)}}), -1);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{1, 2, 3}));

    // Argument 13 inserts a zero at position 0 and drops the last element. Argument 14 removes
    // position 0 and pads a zero at the end. Position 9 is outside the array and changes nothing.
    EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1000)}, {13, exprKindInteger, Code().i8(0)}}), 0);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{0, 1, 2}));
    fill();
    EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1000)}, {14, exprKindInteger, Code().i8(0)}}), 0);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{2, 3, 0}));
    fill();
    EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1000)}, {14, exprKindInteger, Code().i8(9)}}), 0);
    EXPECT_EQ(integers(1000), (std::vector<int64_t>{1, 2, 3}));

    // Texts move with their buffers.
    makeStringVariable(1001, {3}, "");
    setStringElement(1001, 0, "a");
    setStringElement(1001, 1, "b");
    setStringElement(1001, 2, "c");
    // Inserting at 1 moves "b" to position 2, puts an empty text at 1 and drops "c".
    EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1001)}, {13, exprKindInteger, Code().i8(1)}}), 0);
    EXPECT_EQ(text(1001, 0), "a");
    EXPECT_EQ(text(1001, 1), "");
    EXPECT_EQ(text(1001, 2), "b");

    // Two dimensions refuse all three (a warning, the engine goes on).
    makeIntegerVariable(1002, {2, 2}, 1);
    // For a two-dimensional array each of 12, 13 and 14 returns -1 without a report or a stop, and
    // the 4 elements stay.
    for (int id : {12, 13, 14}) {
        EXPECT_EQ(run(slotArray, {{0, exprKindInteger, Code().var(1002)}, {uint16_t(id), exprKindInteger, Code().i8(1)}}),
                  -1);
        EXPECT_EQ(firstMessage(), 0);
        EXPECT_EQ(stopFlag.load(), 0);
        EXPECT_EQ(findUserVariable(1002)->elementCount, 4);
    }
}

TEST_F(VariableCommandsTest, ArrayStringOperations)
{
    struct Case {
        const char* source;
        std::vector<Argument> args;
        const char* expected;
        int message;
    };
    // Argument ids 3 to 5 select a piece of the text by start and length: start 2 and length 3
    // give "bcd", and start 0 acts like 1. Without a length the result is empty. Argument 2 with
    // start 2 and length 2 removes "bc". Starts or lengths past the end fail with 120010, 120020
    // or 120120 and keep the text. Ids 7 to 11 change letter case and width as the expected texts
    // show.
    const Case cases[] = {
        {"abcdef", {{3, 1, Code().i8(1)}, {4, 1, Code().i8(2)}, {5, 1, Code().i8(3)}}, "bcd", 0},
        {"abcdef", {{3, 1, Code().i8(1)}, {4, 1, Code().i8(0)}, {5, 1, Code().i8(2)}}, "ab", 0},
        {"abcdef", {{3, 1, Code().i8(1)}, {4, 1, Code().i8(3)}}, "", 0},
        {"abc", {{3, 1, Code().i8(1)}, {4, 1, Code().i8(4)}, {5, 1, Code().i8(1)}}, "abc", 120010},
        {"abc", {{3, 1, Code().i8(1)}, {4, 1, Code().i8(3)}, {5, 1, Code().i8(2)}}, "abc", 120020},
        {"abcdef", {{2, 1, Code().i8(1)}, {4, 1, Code().i8(2)}, {5, 1, Code().i8(2)}}, "adef", 0},
        {"abc", {{2, 1, Code().i8(1)}, {4, 1, Code().i8(2)}, {5, 1, Code().i8(5)}}, "abc", 120120},
        // Positions count characters: ア is two bytes, its trail byte is 'A'.
        {"アイa", {{3, 1, Code().i8(1)}, {4, 1, Code().i8(2)}, {5, 1, Code().i8(2)}}, "イa", 0},
        {"アbC", {{9, 1, Code().i8(1)}}, "アbc", 0},
        {"アbC", {{7, 1, Code().i8(1)}}, "アBC", 0},
        {"ａB", {{8, 1, Code().i8(1)}}, "ＡB", 0},
        {"ＡB", {{10, 1, Code().i8(1)}}, "ａb", 0},
        {"A1 ア", {{11, 1, Code().i8(1)}}, "Ａ１　ア", 0},
    };
    for (const Case& c : cases) {
        makeStringVariable(1000, {1}, c.source);
        std::vector<Argument> args = c.args;
        // Argument 0, naming the variable being changed, goes in front of each case's own
        // arguments.
        args.insert(args.begin(), {0, exprKindInteger, Code().var(1000)});
        EXPECT_EQ(run(slotArray, args), c.message ? -1 : 0) << c.source;
        EXPECT_EQ(firstMessage(), c.message) << c.source;
        EXPECT_EQ(text(1000), c.expected) << c.source;
    }
    // The result goes to the second variable when it is named.
    makeStringVariable(1000, {1}, "hello");
    makeStringVariable(1001, {2}, "");
    // When argument 1 names an element of 1001, the upper-cased text goes there and 1000 keeps
    // "hello".
    EXPECT_EQ(run(slotArray, {{0, 1, Code().var(1000)}, {1, 1, element(1001, 1)}, {7, 1, Code().i8(1)}}), 0);
    EXPECT_EQ(text(1000) + "/" + text(1001, 1), "hello/HELLO");
    makeIntegerVariable(1002, {1}, 0);
    // Text selector 7 on an integer variable fails with 108220.
    EXPECT_EQ(run(slotArray, {{0, 1, Code().var(1002)}, {7, 1, Code().i8(1)}}), -1);
    EXPECT_EQ(firstMessage(), 108220);
}

TEST_F(VariableCommandsTest, ArrayCopiesBetweenVariables)
{
    makeIntegerVariable(1000, {3}, 4);
    makeRealVariable(1001, {1}, 0);
    // Copying the 3-element integer array into the real variable resizes it to 3 and turns each 4
    // into 4.0.
    EXPECT_EQ(run(slotArray, {{0, 1, Code().var(1000)}, {1, 1, Code().var(1001)}}), 0);
    EXPECT_EQ(findUserVariable(1001)->elementCount, 3);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[2], 4.0);
    makeStringVariable(1002, {1}, "");
    // An integer array cannot be copied into a text variable: 108200.
    EXPECT_EQ(run(slotArray, {{0, 1, Code().var(1000)}, {1, 1, Code().var(1002)}}), -1);
    EXPECT_EQ(firstMessage(), 108200);
}

TEST_F(VariableCommandsTest, ArrayResetRecreatesSelectedGlobals)
{
    // mvv.mbn: scope, kind, owning script, number, type, no dimensions, value.
    Bytes defs(8, 0);
    // The 8 zero header bytes are followed by the record count of 3.
    appendLe16(defs, 3);
    auto scalar = [&](uint8_t scope, uint8_t kind, uint16_t n, uint8_t type, uint64_t bits) {
        defs.insert(defs.end(), {scope, kind});
        appendLe16(defs, 0);
        appendLe16(defs, n);
        defs.insert(defs.end(), {type, 0});
        appendLe64(defs, bits);
    };
    scalar(scopeGlobal, 2, 1000, valueTypeInteger, 5);
    double half = 0.5;
    uint64_t halfBits;
    // The real's 8 bytes are copied bit for bit into the value field.
    std::memcpy(&halfBits, &half, 8);
    scalar(scopeGlobal, 2, 1001, valueTypeReal, halfBits);
    scalar(scopeGlobalOther, 2, 1002, valueTypeInteger, 9);
    ASSERT_EQ(parseVariableDefinitions(mallocCopy(defs), defs.size(), "mvv"), 0);
    ASSERT_EQ(createGlobalVariables(), 0);
    // Every variable is set to 77 so that any reset shows up as a changed value.
    for (uint32_t n : {1000u, 1001u, 1002u})
        setNumberElement(n, 0, 77);
    // Integers of kind 2 only: the real and the kept variable stay.
    EXPECT_EQ(run(slotArray, {{0, 1, Code().var(1000)}, {15, 1, Code().i8(1)}, {17, 1, Code().i8(1)}}), 0);
    EXPECT_EQ(integers(1000)[0], 5);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[0], 77.0);
    EXPECT_EQ(integers(1002)[0], 77);
    // With 21 in place of 17, the real goes back to 0.5.
    EXPECT_EQ(run(slotArray, {{0, 1, Code().var(1000)}, {15, 1, Code().i8(1)}, {21, 1, Code().i8(1)}}), 0);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[0], 0.5);
}

TEST_F(VariableCommandsTest, MathSelectors)
{
    makeRealVariable(1000, {1}, 0);
    makeIntegerVariable(1001, {1}, 0);
    // Argument 0 names the result, 1 is x, 2 is y, and the selector id is set to 1 to pick the
    // function.
    auto math = [&](uint32_t result, uint16_t selector, Code x, uint8_t kind = exprKindReal, Code y = Code().real(0)) {
        return run(slotMath, {{0, 1, Code().var(uint16_t(result))}, {1, kind, x}, {2, exprKindReal, y},
                              {selector, 1, Code().i8(1)}});
    };
    struct Case {
        uint16_t selector;
        double x;
        double y;
        double expected;
    };
    // For example, selector 16 gives 3 from 9, 17 gives -2 from -1.5, 18 gives 2 from 1.2, 15
    // gives 2.5 from -2.5, and 19 gives 2 to the power 10, which is 1024.
    const Case cases[] = {
        {4, 0.0, 0, 0.0}, {5, 0.0, 0, 1.0}, {10, 1.0, 0, std::exp(1.0)}, {16, 9.0, 0, 3.0},
        {17, -1.5, 0, -2.0}, {18, 1.2, 0, 2.0}, {12, 1.0, 1.0, std::atan2(1.0, 1.0)}, {14, 2.5, 0, 2.5},
        {15, -2.5, 0, 2.5}, {19, 2.0, 10.0, 1024.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(math(1000, c.selector, Code().real(c.x), exprKindReal, Code().real(c.y)), 0);
        EXPECT_DOUBLE_EQ(findUserVariable(1000)->reals[0], c.expected) << c.selector;
    }
    // The first selector in the test order wins: 7 comes before 5.
    EXPECT_EQ(run(slotMath, {{0, 1, Code().var(1000)}, {1, 2, Code().real(1.0)}, {5, 1, Code().i8(1)}, {7, 1, Code().i8(1)}}),
              0);
    EXPECT_DOUBLE_EQ(findUserVariable(1000)->reals[0], std::asin(1.0));
    // Absolute value of an integer operand is written as an integer.
    EXPECT_EQ(math(1000, 15, Code().i64(-9007199254740993), exprKindInteger), 0);
    EXPECT_EQ(math(1001, 15, Code().i64(-9007199254740993), exprKindInteger), 0);
    EXPECT_EQ(integers(1001)[0], 9007199254740993);

    // Over 200 runs, selector 20 with 5 and -2 must always write an integer between -2 and 5.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(math(1001, 20, Code().real(5), exprKindReal, Code().real(-2)), 0);
        ASSERT_GE(integers(1001)[0], -2);
        ASSERT_LE(integers(1001)[0], 5);
    }
    // Argument 3 supplies a text, and selector 21 turns it into the number expected here.
    EXPECT_EQ(run(slotMath, {{0, 1, Code().var(1001)}, {3, 3, Code().text("123456789")}, {21, 1, Code().i8(1)}}), 0);
    EXPECT_EQ(integers(1001)[0], 0xCBF43926);
    // A text result variable has no place for a number.
    makeStringVariable(1002, {1}, "");
    // A text result variable fails with 101140.
    EXPECT_EQ(math(1002, 4, Code().real(0)), -1);
    EXPECT_EQ(firstMessage(), 101140);
}

TEST_F(VariableCommandsTest, ArithmeticText)
{
    // A zero divisor keeps the left operand (7, and 7+1 for 7%0+1). The remainder takes the sign
    // of the left operand: -7%2 is -1. An unclosed bracket closes at the end. Words count as 0.
    // Overflow wraps to INT64_MIN. 100 opening brackets still give 5, but 100000 give 0.
    const std::pair<std::string, int64_t> cases[] = {
        {"1+2*3", 7}, {"(1+2)*3", 9}, {" 10 - 4 - 3 ", 3}, {"7/0", 7}, {"7%0+1", 8}, {"-7%2", -1},
        {"--3", 3}, {"+4*-2", -8}, {"2*(3", 6}, {"abc", 0}, {"", 0}, {"1+x", 1},
        {"9223372036854775807+1", INT64_MIN}, {"-9223372036854775808/-1", INT64_MIN},
        {std::string(100000, '(') + "5", 0}, {std::string(100, '(') + "5", 5},
    };
    for (const auto& [textValue, expected] : cases)
        EXPECT_EQ(evaluateArithmeticText(textValue.c_str()), expected) << textValue.substr(0, 40);
}

TEST_F(VariableCommandsTest, VariableInfoSelectors)
{
    makeIntegerVariable(1000, {2, 3}, 0);
    setNumberElement(1000, 4, 7);
    makeStringVariable(1001, {2}, "");
    setStringElement(1001, 0, "アbc");
    makeIntegerVariable(1002, {1}, 0);
    // Argument 0 names the whole of 1000, or one element of any other variable. Argument 1
    // receives the answer in 1002, which the helper returns.
    auto info = [&](uint16_t variable, int64_t e, std::vector<Argument> more) {
        Code target = variable == 1000 ? Code().var(1000) : element(variable, e);
        std::vector<Argument> args{{0, 1, target}, {1, 1, Code().var(1002)}};
        args.insert(args.end(), more.begin(), more.end());
        EXPECT_EQ(run(slotVariableInfo, args), 0);
        return integers(1002)[0];
    };
    EXPECT_EQ(info(1000, 0, {{2, 1, Code().i8(1)}}), 1);
    EXPECT_EQ(info(1000, 0, {{4, 1, Code().i8(1)}}), 2);
    EXPECT_EQ(info(1000, 0, {{6, 1, Code().i8(1)}}), 3);
    // With argument 17 set to 7, selector 14 answers 4, the position where 7 was stored. Adding a
    // start of 5 in argument 20 gives -1.
    EXPECT_EQ(info(1000, 0, {{14, 1, Code().i8(1)}, {17, 1, Code().i8(7)}}), 4);
    EXPECT_EQ(info(1000, 0, {{14, 1, Code().i8(1)}, {17, 1, Code().i8(7)}, {20, 1, Code().i8(5)}}), -1);
    EXPECT_EQ(info(1000, 0, {{15, 1, Code().i8(1)}, {17, 1, Code().i8(0)}, {20, 1, Code().i8(4)}, {21, 1, Code().i8(4)}}),
              -1);
    EXPECT_EQ(info(1001, 0, {{3, 1, Code().i8(1)}}), 2);
    EXPECT_EQ(info(1001, 0, {{13, 1, Code().i8(1)}}), 3);
    // Selector 16 on the empty element 1 answers 0.
    EXPECT_EQ(info(1001, 0, {{16, 1, Code().i8(1)}}), 0x8341);
    EXPECT_EQ(info(1001, 1, {{16, 1, Code().i8(1)}}), 0);
    EXPECT_EQ(info(1001, 0, {{14, 1, Code().i8(1)}, {19, 3, Code().text("")}}), 1);
    // Selector 3 on the empty element 1 fails with 101450, while selector 16 on the same element
    // succeeded above.
    EXPECT_EQ(run(slotVariableInfo, {{0, 1, element(1001, 1)}, {1, 1, Code().var(1002)}, {3, 1, Code().i8(1)}}), -1);
    EXPECT_EQ(firstMessage(), 101450);
}

TEST_F(VariableCommandsTest, ParameterComputeWritesFourElements)
{
    makeIntegerVariable(1000, {7}, 0);
    const int64_t source[7] = {3, 10, 2, 2, 50, 0, 40};
    for (int k = 0; k < 7; ++k)
        setNumberElement(1000, k, source[k]);
    // The real results are expected in elements 31 to 34. Element 30 must keep -1.
    makeRealVariable(1001, {35}, -1);
    makeIntegerVariable(1002, {32}, -1);  // only element 31 exists
    EXPECT_EQ(run(slotParameter, {{0, 1, Code().var(1000)}, {1, 1, Code().var(1001)}}), 0);
    const double* r = findUserVariable(1001)->reals;
    EXPECT_DOUBLE_EQ(r[31], 28.0);
    EXPECT_DOUBLE_EQ(r[32], 42.0);
    EXPECT_DOUBLE_EQ(r[33], 40.0);
    EXPECT_DOUBLE_EQ(r[34], 12.0);
    EXPECT_DOUBLE_EQ(r[30], -1);
    // The same computation into the integer variable puts 28 in element 31.
    EXPECT_EQ(run(slotParameter, {{0, 1, Code().var(1000)}, {1, 1, Code().var(1002)}}), 0);
    EXPECT_EQ(integers(1002)[31], 28);
}

}  // namespace
