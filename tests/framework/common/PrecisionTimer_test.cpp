/*
 * Drives PrecisionTimer from a counter set by hand, so elapsed times are exact numbers instead of
 * measurements. The fixture installs its clock before a test and withdraws it afterwards. In
 * between, the test moves the counter around Start and Stop and checks what ElapsedMilliseconds
 * makes of it.
 */
#include "framework/common/PrecisionTimer.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {

class CounterClock final : public platform::Clock {
 public:
  int64_t counter = 0;
  // At a million counts per second, 1000 counts are one millisecond, so a step of 1500 reads 1.5.
  int64_t frequency = 1000000;
  uint32_t tick_count_ms() override { return 0; }
  int64_t performance_counter() override { return counter; }
  int64_t performance_frequency() override { return frequency; }
  void sleep_ms(uint32_t) override {}
};

class PrecisionTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_clock(&clock); }
  // The clock is a member of the fixture, so it must be withdrawn before the fixture is destroyed.
  void TearDown() override { platform::set_clock(nullptr); }
  CounterClock clock;
};

}  // namespace

TEST_F(PrecisionTimerTest, ATimerNeverStartedReadsZero) {
  Gleam::PrecisionTimer timer;
  clock.counter = 123456;
  EXPECT_EQ(timer.ElapsedMilliseconds(), 0.0);
  timer.Stop();
  EXPECT_EQ(timer.ElapsedMilliseconds(), 0.0);
  EXPECT_FALSE(timer.IsRunning());
}

TEST_F(PrecisionTimerTest, ARunningTimerReadsTheSpanSoFar) {
  Gleam::PrecisionTimer timer;
  clock.counter = 1000;
  timer.Start();
  clock.counter += 1500;
  EXPECT_DOUBLE_EQ(timer.ElapsedMilliseconds(), 1.5);
  clock.counter += 500;
  EXPECT_DOUBLE_EQ(timer.ElapsedMilliseconds(), 2.0);
  EXPECT_TRUE(timer.IsRunning());
}

TEST_F(PrecisionTimerTest, StoppingKeepsTheSpanFromStartToTheFirstStop) {
  Gleam::PrecisionTimer timer;
  timer.Start();
  clock.counter += 4000;
  timer.Stop();
  clock.counter += 9000;
  // This stop comes at 13000 counts; the reading must stay 4.0 and not become 13.0.
  timer.Stop();
  EXPECT_DOUBLE_EQ(timer.ElapsedMilliseconds(), 4.0);
  timer.Start();
  clock.counter += 250;
  EXPECT_DOUBLE_EQ(timer.ElapsedMilliseconds(), 0.25) << "a new start measures afresh";
}

TEST_F(PrecisionTimerTest, CountsBecomeMillisecondsBeforeTheDivision) {
  // One count at 3 per second shows the order: whole-number division first would give 0, while
  // 1000 / 3 gives 333.3.
  const struct {
    int64_t frequency;
    int64_t counts;
    double ms;
  } cases[] = {{3, 1, 1000.0 / 3.0}, {1000, 7, 7.0}, {1000000000, 1, 0.000001}, {3579545, 3579545, 1000.0}};
  for (const auto& c : cases) {
    clock.frequency = c.frequency;
    clock.counter = 0;
    Gleam::PrecisionTimer timer;
    timer.Start();
    clock.counter = c.counts;
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.ElapsedMilliseconds(), c.ms) << c.counts << " at " << c.frequency;
  }
}
