/*
 * Checks that the virtual clock moves only through explicit advances, and that the real clock
 * really sleeps.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Clock, VirtualClockMovesOnlyWhenAdvanced)
{
    clockUseVirtual(true);
    EXPECT_EQ(clockMillis(), 0u);
    clockSleepMillis(2);
    EXPECT_EQ(clockMillis(), 0u);
    // Sixty steps of 16667 µs come to 1000020 µs, which reads as 1000 ms.
    for (int i = 0; i < 60; ++i)
        clockAdvanceMicros(16667);
    EXPECT_EQ(clockMillis(), 1000u);
    clockUseVirtual(false);
    uint32_t a = clockMillis();
    clockSleepMillis(5);
    EXPECT_GE(clockMillis() - a, 5u);
}
