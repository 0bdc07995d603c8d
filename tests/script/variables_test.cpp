/*
 * Exercises the script variable store through the shared fixture's helpers: typed element writes
 * and reads, the size checks when a variable is created, resizing that keeps existing elements,
 * and the truncation of reals to integers. Each test builds its variables with the make helpers
 * and then inspects the record that findUserVariable returns. firstMessage gives the first message
 * code raised since the last resetReports call. An out-of-range index returns -1 with no message,
 * while a type mismatch returns -1 and raises a message.
 */
#include <cmath>
#include <string>

#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {

// Adds nothing to ScriptFixture; it only gives these tests their own suite name.
struct VariablesTest : ScriptFixture {};

TEST_F(VariablesTest, ElementWritesByType)
{
    makeIntegerVariable(1000, {3}, 0);
    makeRealVariable(1001, {3}, 0);
    makeStringVariable(1002, {3}, "");

    EXPECT_EQ(setNumberElement(1000, 2, -5), 0);
    EXPECT_EQ(findUserVariable(1000)->integers[2], -5);
    EXPECT_EQ(setRealElement(1000, 1, -2.9), 0);  // truncated toward zero
    EXPECT_EQ(findUserVariable(1000)->integers[1], -2);
    EXPECT_EQ(setNumberElement(1001, 0, 7), 0);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[0], 7.0);

    // Outside the variable: -1 without a message.
    EXPECT_EQ(setNumberElement(1000, 3, 1), -1);
    EXPECT_EQ(setNumberElement(1000, -1, 1), -1);
    EXPECT_EQ(setStringElement(1002, 3, "x"), -1);
    EXPECT_EQ(firstMessage(), 0);

    // A text grows its buffer to exactly what it needs; a shorter one keeps it.
    EXPECT_EQ(setStringElement(1002, 1, "longer text"), 0);
    // The capacity counts the terminating zero: "longer text" is 11 bytes, so the buffer is 12.
    EXPECT_EQ(findUserVariable(1002)->capacities[1], 12u);
    // Only the first 2 of the given bytes are stored, so the embedded zero is never reached, and
    // the 12-byte buffer from the previous write is kept because 3 bytes fit in it.
    EXPECT_EQ(setStringElementBytes(1002, 1, "ab\0cd", 2), 0);
    EXPECT_STREQ(getStringElement(1002, 1), "ab");
    EXPECT_EQ(findUserVariable(1002)->capacities[1], 12u);
    // A read past the last element, or from a variable that is not a string, gives nullptr.
    EXPECT_EQ(getStringElement(1002, 3), nullptr);
    EXPECT_EQ(getStringElement(1000, 0), nullptr);

    // The wrong type for the variable is a fatal 101140.
    for (auto write : {+[] { return setStringElement(1000, 0, "x"); }, +[] { return setNumberElement(1002, 0, 1); },
                       +[] { return setRealElement(1050, 0, 1.0); }}) {
        // Reports are cleared before each case so that firstMessage sees only this write's
        // message.
        resetReports();
        EXPECT_EQ(write(), -1);
        EXPECT_EQ(firstMessage(), 101140);
    }
}

TEST_F(VariablesTest, CreationLimits)
{
    struct Case {
        std::vector<uint32_t> dims;
        int message;
    };
    // A case expects 0 when its size is accepted. An empty dimension list, 4000000 elements and
    // 2000 x 2000 all pass, and one more element in either shape is refused. A zero dimension has
    // its own message. Three dimensions of 0xFFFFFFFF, whose product does not fit in 64 bits, are
    // refused with the size message.
    const Case cases[] = {
        {{}, 0}, {{4000000}, 0}, {{2000, 2000}, 0}, {{2000, 2001}, 101100}, {{4000001}, 101100}, {{3, 0}, 101110},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 101100},
    };
    for (const Case& c : cases) {
        resetReports();
        VariableRecord* v = variableRecord(1000);
        v->dimensionCount = uint8_t(c.dims.size());
        for (size_t k = 0; k < c.dims.size(); ++k)
            v->dimensions[k] = c.dims[k];
        // A nonzero return means failure, so it must happen in exactly the cases that expect a
        // message.
        EXPECT_EQ(createIntegerVariable(1000, 1) != 0, c.message != 0);
        EXPECT_EQ(firstMessage(), c.message);
    }
    resetReports();
    // An index equal to variableCount fails with a different message from the size checks.
    EXPECT_NE(createIntegerVariable(variableCount, 1), 0);
    EXPECT_EQ(firstMessage(), 900070);
}

TEST_F(VariablesTest, ResizeKeepsTheFirstElements)
{
    makeIntegerVariable(1000, {3}, 9);
    // Growing from 3 to 5 updates both the element count and the first dimension. The new elements
    // are 0, not the fill value 9.
    ASSERT_EQ(resizeArray(1000, 5), 0);
    const VariableRecord* v = findUserVariable(1000);
    EXPECT_EQ(v->elementCount, 5);
    EXPECT_EQ(v->dimensions[0], 5u);
    EXPECT_EQ(v->integers[2], 9);
    EXPECT_EQ(v->integers[3], 0);
    EXPECT_EQ(v->integers[4], 0);

    makeStringVariable(1001, {3}, "keep");
    // Shrinking to 1 and growing back to 2 drops the old second element. The new one is an empty
    // string with a one-byte buffer for its terminator.
    ASSERT_EQ(resizeArray(1001, 1), 0);
    ASSERT_EQ(resizeArray(1001, 2), 0);
    EXPECT_STREQ(getStringElement(1001, 0), "keep");
    EXPECT_STREQ(getStringElement(1001, 1), "");
    EXPECT_EQ(findUserVariable(1001)->capacities[1], 1u);
    // A size of 0 is refused with the same message as a zero dimension at creation.
    EXPECT_NE(resizeArray(1001, 0), 0);
    EXPECT_EQ(firstMessage(), 101110);
}

TEST_F(VariablesTest, TruncationIsDefinedEverywhere)
{
    EXPECT_EQ(truncateToInteger(2.9), 2);
    EXPECT_EQ(truncateToInteger(-2.9), -2);
    // -2^63 converts exactly. 2^63 is one past INT64_MAX and, like a huge magnitude or NaN, gives
    // INT64_MIN.
    EXPECT_EQ(truncateToInteger(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(truncateToInteger(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(truncateToInteger(-1e300), INT64_MIN);
    EXPECT_EQ(truncateToInteger(std::nan("")), INT64_MIN);
}

}  // namespace
