/*
 * Checks that time comes from whichever clock is installed, a hand-driven one or the system's.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include "support/ManualClock.h"

TEST(Clock, ATestClockReplacesTheSystemClockUntilRestored) {
  testing_support::ManualClock fake;
  fake.ms = 0xFFFFFFF0u;
  platform::set_clock(&fake);
  // 0xFFFFFFF0 plus 0x20 passes 2^32 and leaves 0x10, so 32-bit wrapping is covered.
  platform::sleep_ms(0x20);
  EXPECT_EQ(platform::tick_count_ms(), 0x10u) << "the tick count wraps like the system's";
  EXPECT_EQ(platform::performance_frequency(), 1000000);
  platform::set_clock(nullptr);
  EXPECT_EQ(platform::performance_frequency(), 1000000000);
  uint32_t a = platform::tick_count_ms();
  platform::sleep_ms(2);
  EXPECT_GE(platform::tick_count_ms() - a, 2u);
}
