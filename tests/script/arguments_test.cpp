/*
 * Tests the script argument code: range checks by argument code against fixed and screen-size
 * limits, the text of the report a failed check raises, evaluation of a parsed instruction into
 * the parallel arg arrays, the call variant of that evaluation, a few handlers in commandTable,
 * and the assignment operators with and without clamping. Tests that need a script parse
 * hand-built instructions into script 0, position the task with runAt and then call the handler or
 * evaluator. Reports and stopFlag are cleared between checks because each refusal raises a report
 * and sets stopFlag to 1.
 */
#include <string>

#include "engine/scheduler.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "engine/engine_state.h"
#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {

struct ArgumentsTest : ScriptFixture {};

// A command slot the tests declare their own arguments for.
constexpr int testSlot = 1;

// One range check: the argument code, the value tried and the message number expected.
struct RangeCase {
    uint8_t code;
    int64_t value;
    int message;  // 0 = accepted
};

TEST_F(ArgumentsTest, RangeChecksAtTheirBoundaries)
{
    // Codes 26 and 27 are checked against the screen size, so with 640 x 480 the values 639 and
    // 479 pass while 640 and 480 are refused; these two lines fix the limits the cases expect.
    screenWidth = 640;
    screenHeight = 480;
    // Each code is tried at and just past its limits: code 17 accepts 128 through 1024 and refuses
    // 127 and 1025 with 101000, code 2 accepts 1 but refuses 0 with 101010, and codes 0, 29 and
    // 255 accept every value tried.
    const RangeCase cases[] = {
        {0, -123456789, 0},       {29, -1, 0},             {255, 1 << 30, 0},
        {1, 0, 0},                {1, -1, 101010},         {2, 1, 0},
        {2, 0, 101010},           {3, 1, 0},               {3, 2, 101000},
        {3, -1, 101000},          {6, 0, 101000},          {6, 3, 0},
        {17, 127, 101000},        {17, 128, 0},            {17, 1024, 0},
        {17, 1025, 101000},       {23, 8192, 0},           {23, 8193, 101000},
        // 24: -1 and 0-16777215.
        {24, -1, 0},              {24, 0, 0},              {24, 16777215, 0},
        {24, 16777216, 101020},   {24, -2, 101020},
        {25, 16777215, 0},        {25, 16777216, 101030},  {25, -1, 101030},
        {26, 639, 0},             {26, 640, 101000},       {27, 479, 0},
        {27, 480, 101000},
        // 28: 0-3, negative and too large have their own messages.
        {28, 0, 0},               {28, 3, 0},              {28, -1, 101220},
        {28, 4, 101210},          {28, int64_t(1) << 40, 101210},
        // Codes 3-23 test the low 32 bits only.
        {3, (int64_t(1) << 32) + 1, 0},
    };
    for (const RangeCase& c : cases) {
        // Cleared per case so that firstMessage and the stopFlag check see only this call's
        // outcome.
        resetReports();
        stopFlag = 0;
        int result = checkArgumentRange(testSlot, 1, c.code, c.value);
        // A refusal returns -1 and raises exactly the expected message; an accepted value returns
        // 0 and raises none.
        EXPECT_EQ(result, c.message ? -1 : 0) << int(c.code) << " " << c.value;
        EXPECT_EQ(firstMessage(), c.message) << int(c.code) << " " << c.value;
        EXPECT_EQ(stopFlag.load(), c.message ? 1 : 0);
    }
}

TEST_F(ArgumentsTest, RangeMessagesCarryNamesValueAndLimits)
{
    // printf-style texts, so the report shows what was filled in: the command's name, the
    // argument's name, the value and the limits.
    const CatalogueEntry texts[] = {{101210, "%s/%s=%I64d max %d"}, {101220, "%s/%s=%I64d"}, {101000, "%s %s %lld %d-%d"}};
    ASSERT_EQ(setMessageCatalogue(texts, 3), 0);
    // The expected texts show the command name "layer" and the name "path" for argument 1; code 28
    // with value 4 takes the too-large text, which carries the maximum 3.
    checkArgumentRange(testSlot, 1, 28, 4);
    EXPECT_STREQ(firstReportText(), "layer/path=4 max 3");
    resetReports();
    ASSERT_EQ(setMessageCatalogue(texts, 3), 0);
    checkArgumentRange(testSlot, 2, 28, -1);
    EXPECT_STREQ(firstReportText(), "layer/number=-1");
    resetReports();
    ASSERT_EQ(setMessageCatalogue(texts, 3), 0);
    // Code 17 fills both of its limits, 128 and 1024, into the shared 101000 text.
    checkArgumentRange(testSlot, 2, 17, 100);
    EXPECT_STREQ(firstReportText(), "layer number 100 128-1024");
}

TEST_F(ArgumentsTest, ArgumentBlock)
{
    // Argument count has range code 28, which allows 0 to 3, so the 7 in the third instruction is
    // refused.
    const std::vector<CommandArgument> declared = {
        {"zero", argTypeInteger, 0}, {"name", argTypeText, 0}, {"count", argTypeInteger, 28}, {"code", argTypeRaw, 0}};
    useCatalogue(catalogueFile({{testSlot, declared}}));
    // Variable 1003 is a 3 x 4 integer array, so element (1, 2) sits at flat position 1 * 4 + 2 =
    // 6, which the second instruction checks.
    makeIntegerVariable(1003, {3, 4}, 0);
    Code raw = Code().i8(9);
    // Three instructions for testSlot, then an end: the first sets arguments 1 to 3 (text, a real
    // with +=, raw bytes), the second only argument 0 as a number-sign element reference, and the
    // third argument 2 = 7.
    ASSERT_EQ(parse(0, {{testSlot, {{1, exprKindIntegerText, Code().text("abc")},
                                    {2, exprKindReal, Code().real(2.9), assignAdd},
                                    {3, exprKindInteger, raw}}},
                        {testSlot, {{0, exprKindInteger, Code().index(1003, exprMarkerNumberSign).i8(1).i8(2).close()}}},
                        {testSlot, {{2, exprKindInteger, Code().i8(7)}}},
                        endInstruction()}),
              0);

    runAt(0, 0);
    ASSERT_EQ(evaluateArguments(testSlot), 0);
    // argPos gives each declared argument's 1-based place among the present ones and 0 when it is
    // absent, so the absent argument zero reads 0 here.
    EXPECT_EQ(argCount, 3);
    EXPECT_EQ(argPos[0], 0);
    EXPECT_EQ(argPos[1], 1);
    EXPECT_EQ(argPos[2], 2);
    EXPECT_EQ(argPos[3], 3);
    EXPECT_STREQ(argTexts[1], "abc");
    EXPECT_EQ(argInt[2], 2);  // a real expression for an integer argument truncates
    EXPECT_EQ(argOp[2], assignAdd);
    EXPECT_EQ(argKind[2], exprKindReal);
    // argRaw hands back the argument's bytes as written, so their length equals raw.size().
    EXPECT_EQ(argLength[3], raw.size());
    ASSERT_NE(argRaw[3], nullptr);
    EXPECT_EQ(argRaw[3][0], 'B');
    // Kept to check that the next evaluation reuses the same text buffer.
    char* textBuffer = argTexts[1];

    // An argument absent from the next instruction reads as absent, and the last
    // variable reference reaches the block.
    runAt(0, 1);
    ASSERT_EQ(evaluateArguments(testSlot), 0);
    EXPECT_EQ(argCount, 1);
    EXPECT_EQ(argPos[0], 1);
    EXPECT_EQ(argPos[1], 0);
    EXPECT_EQ(argPos[2], 0);
    EXPECT_EQ(argPos[3], 0);
    // A number-sign element reference gives the variable shifted left by 32 plus the flat element,
    // (1003 << 32) + 6; argVar and argElement hold the two parts.
    EXPECT_EQ(argInt[1], (int64_t(1003) << 32) + 6);
    EXPECT_EQ(argVar[1], 1003u);
    EXPECT_EQ(argElement[1], 6);
    EXPECT_EQ(argTexts[1], textBuffer);  // text buffers are allocated once and kept

    // A range failure stops the routine with the fatal report.
    runAt(0, 2);
    // 7 is past code 28's maximum of 3, so the too-large message 101210 is raised and stopFlag is
    // set.
    EXPECT_EQ(evaluateArguments(testSlot), -1);
    EXPECT_EQ(firstMessage(), 101210);
    EXPECT_EQ(stopFlag.load(), 1);
}

TEST_F(ArgumentsTest, CallVariantEvaluatesTextsWithIntegerArithmetic)
{
    const std::vector<CommandArgument> declared = {{"label", argTypeText, 0}};
    useCatalogue(catalogueFile({{testSlot, declared}}));
    // The label's expression is the real 1.5 turned into text by 's': evaluateArguments gives
    // "1.500000", while the call variant uses integer arithmetic, so 1.5 truncates to 1 before the
    // conversion.
    ASSERT_EQ(parse(0, {{testSlot, {{0, exprKindRealText, Code().real(1.5).op('s')}}}, endInstruction()}), 0);
    runAt(0, 0);
    ASSERT_EQ(evaluateArguments(testSlot), 0);
    EXPECT_STREQ(argTexts[1], "1.500000");
    ASSERT_EQ(evaluateArgumentsForCall(testSlot), 0);
    EXPECT_STREQ(argTexts[1], "1");
}

TEST_F(ArgumentsTest, MachineHandlers)
{
    constexpr int slotOptions = slotCommandOptions;
    // Instruction 0 is the command-options slot with argument 3 = 0x1200; instructions 1 to 3 are
    // slots 16, 0 and 15 with no arguments.
    ASSERT_EQ(parse(0, {{slotOptions, {{3, exprKindInteger, Code().i16(0x1200)}}},
                        {16, {}},
                        {0, {}},
                        {15, {}},
                        endInstruction()}),
              0);
    // Only argument id 3 is present: option byte 1 takes its low byte, the rest stay 1.
    runAt(0, 0);
    EXPECT_EQ(commandTable[slotOptions](), 0);
    EXPECT_EQ(commandOptions[1], 0);
    for (int k = 2; k <= commandSlotCount; ++k)
        ASSERT_EQ(commandOptions[k], 1) << k;

    // An unassigned slot stops the engine.
    runAt(0, 1);
    EXPECT_EQ(commandTable[16](), -1);
    EXPECT_EQ(firstMessage(), 900050);
    EXPECT_EQ(stopFlag.load(), 1);

    // Cleared so that slots 0 and 15 are seen to succeed without raising a report of their own.
    resetReports();
    stopFlag = 0;
    runAt(0, 2);
    EXPECT_EQ(commandTable[0](), 0);
    runAt(0, 3);
    EXPECT_EQ(commandTable[15](), 0);
    EXPECT_EQ(firstMessage(), 0);
}

// expected is applyOperator's result; clamped is applyOperatorClamped's result with the bounds 0
// and 100.
struct OperatorCase {
    uint8_t op;
    int64_t current, value, expected, clamped;  // clamped to [0, 100]
};

TEST_F(ArgumentsTest, AssignmentOperators)
{
    // Divide by 0 and the unknown operator 9 both return current (50). The clamped column shows
    // set is never clamped (500 stays), add only against the maximum (50 + 70 gives 100, while 50
    // - 70 keeps -20), subtract only against the minimum (50 - 70 gives 0), and multiply and
    // divide against both (50 * -3 gives 0).
    const OperatorCase cases[] = {
        {assignSet, 50, 500, 500, 500},          {assignSet, 50, -5, -5, -5},
        {assignAdd, 50, 70, 120, 100},           {assignAdd, 50, -70, -20, -20},
        {assignSubtract, 50, 70, -20, 0},        {assignSubtract, 50, -70, 120, 120},
        {assignMultiply, 50, 3, 150, 100},       {assignMultiply, 50, -3, -150, 0},
        {assignDivide, 50, 2, 25, 25},           {assignDivide, 50, 0, 50, 50},
        {assignDivide, 50, -2, -25, 0},          {9, 50, 7, 50, 50},
        {assignAdd, INT64_MAX, 1, INT64_MIN, INT64_MIN},  // wraps, then below the maximum
        {assignDivide, INT64_MIN, -1, INT64_MIN, 0},
    };
    for (const OperatorCase& c : cases) {
        EXPECT_EQ(applyOperator(c.op, c.current, c.value), c.expected) << int(c.op) << " " << c.value;
        EXPECT_EQ(applyOperatorClamped(c.op, c.current, c.value, 0, 100), c.clamped) << int(c.op) << " " << c.value;
    }
}

}  // namespace
