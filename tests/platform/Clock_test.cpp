#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {
class FakeClock final : public platform::Clock {
 public:
  uint32_t ms = 0;
  uint32_t tick_count_ms() override { return ms; }
  int64_t performance_counter() override { return int64_t{ms} * 1000; }
  int64_t performance_frequency() override { return 1000000; }
  void sleep_ms(uint32_t n) override { ms += n; }
};
}  // namespace

TEST(Clock, ATestClockReplacesTheSystemClockUntilRestored) {
  FakeClock fake;
  fake.ms = 0xFFFFFFF0u;
  platform::set_clock(&fake);
  platform::sleep_ms(0x20);
  EXPECT_EQ(platform::tick_count_ms(), 0x10u) << "the tick count wraps like the system's";
  EXPECT_EQ(platform::performance_frequency(), 1000000);
  platform::set_clock(nullptr);
  EXPECT_EQ(platform::performance_frequency(), 1000000000);
  uint32_t a = platform::tick_count_ms();
  platform::sleep_ms(2);
  EXPECT_GE(platform::tick_count_ms() - a, 2u);
}
