/*
 * Checks how the timer picks its tick source and turns ticks into elapsed time, with a clock that
 * the tests move by hand. The tick source belongs to HiResTimer as a whole and the clock to the
 * process, so the fixture replaces the clock before a test and puts both back afterwards. Tests
 * set the clock's frequency first, then choose the source, and then start a timer.
 */
#include "src/varok/HiResTimer.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {

using varok::HiResTimer;
using varok::TickSource;

// Time stands still unless a test changes now or something sleeps, so elapsed counts can be
// compared exactly. The millisecond count is cut to 32 bits, while the performance counter keeps
// the full value.
class ManualClock final : public platform::Clock {
 public:
  int64_t now = 0;
  int64_t frequency = 1000;
  uint32_t tick_count_ms() override { return static_cast<uint32_t>(now); }
  int64_t performance_counter() override { return now; }
  int64_t performance_frequency() override { return frequency; }
  void sleep_ms(uint32_t ms) override { now += ms; }
};

class HiResTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)HiResTimer::frequency();  // the process settles its source on the real clock first
    platform::set_clock(&clock);
  }
  void TearDown() override {
    // The fixture's clock is let go before the default source is chosen and before the member is
    // destroyed, so nothing is left pointing at it.
    platform::set_clock(nullptr);
    HiResTimer::use_default_tick_source();
  }
  ManualClock clock;
};

}  // namespace

// A cycle counter wins whatever the frequency is. Without one, a frequency of 0 means that there
// is no performance counter, and milliseconds remain.
TEST(TickSource, TheBestSourceTheMachineOffersIsChosen) {
  EXPECT_EQ(varok::choose_tick_source(true, 1000000000), TickSource::cycle_counter);
  EXPECT_EQ(varok::choose_tick_source(true, 0), TickSource::cycle_counter);
  EXPECT_EQ(varok::choose_tick_source(false, 1000000000), TickSource::performance_counter);
  EXPECT_EQ(varok::choose_tick_source(false, 0), TickSource::milliseconds);
}

TEST(TickSource, EachSourceHasItsOwnFrequency) {
  EXPECT_EQ(varok::tick_frequency(TickSource::cycle_counter, 2400000000u, 1000000), 2400000000u);
  EXPECT_EQ(varok::tick_frequency(TickSource::performance_counter, 2400000000u, 1000000), 1000000u);
  EXPECT_EQ(varok::tick_frequency(TickSource::milliseconds, 2400000000u, 1000000), 1000u);
}

TEST_F(HiResTimerTest, WithoutACycleCounterTheTimerRunsOnThePerformanceCounter) {
  clock.frequency = 1000000;
  HiResTimer::use_tick_source(varok::choose_tick_source(false, platform::performance_frequency()));
  EXPECT_EQ(HiResTimer::frequency(), 1000000u);
  HiResTimer timer;
  timer.start();
  clock.now += 2500;
  EXPECT_EQ(timer.elapsed(), 2500u);
}

TEST_F(HiResTimerTest, WithoutAPerformanceCounterTheTimerCountsMilliseconds) {
  clock.frequency = 0;
  clock.now = 0x1'0000'0005;  // the millisecond count keeps only the low half
  HiResTimer::use_tick_source(varok::choose_tick_source(false, platform::performance_frequency()));
  EXPECT_EQ(HiResTimer::tick_source(), TickSource::milliseconds);
  EXPECT_EQ(HiResTimer::frequency(), 1000u);
  EXPECT_EQ(HiResTimer::now(), 5u);
  HiResTimer timer;
  timer.start();
  clock.now += 1500;
  EXPECT_EQ(timer.elapsed(), 1500u);
  EXPECT_FLOAT_EQ(timer.elapsed_seconds(), 1.5f);
}

// With the clock at 1000, restart(300) puts the start at 700. restart(5000) would put it at -4000,
// so it stops at 0 and 1000 ticks have elapsed. start(200) begins at 1200, and with the clock at
// 1500 that leaves 300.
TEST_F(HiResTimerTest, RestartBacksTheStartUpByTheElapsedCountButNotBelowZero) {
  HiResTimer::use_tick_source(TickSource::performance_counter);
  clock.now = 1000;
  HiResTimer timer;
  timer.restart(300);
  EXPECT_EQ(timer.elapsed(), 300u);
  timer.restart(5000);
  EXPECT_EQ(timer.elapsed(), 1000u) << "the start is 0, not a wrapped-around value";
  timer.start(200);
  clock.now += 500;
  EXPECT_EQ(timer.elapsed(), 300u) << "an offset start begins later";
}

// The fraction of a millisecond is cut off, not rounded: 2 ticks at 3 per second are 666.67 ms and
// give 0.666, and 999 ticks at 1000000 per second give 0.
TEST_F(HiResTimerTest, SecondsAreWholeMilliseconds) {
  const struct {
    int64_t frequency;
    int64_t ticks;
    float seconds;
  } cases[] = {
      {1000, 1999, 1.999f}, {3, 2, 0.666f}, {1000000, 1999, 0.001f}, {1000000, 999, 0.0f},
  };
  HiResTimer::use_tick_source(TickSource::performance_counter);
  for (const auto& c : cases) {
    clock.frequency = c.frequency;
    // Chosen again after the frequency has changed, so that a frequency taken at selection is the
    // one of this case.
    HiResTimer::use_tick_source(TickSource::performance_counter);
    clock.now = 0;
    HiResTimer timer;
    timer.start();
    clock.now = c.ticks;
    EXPECT_FLOAT_EQ(timer.elapsed_seconds(), c.seconds) << c.ticks << " ticks at " << c.frequency;
  }
}
