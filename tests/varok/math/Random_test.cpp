/*
 * Checks the seeded generator behind random_int and random_float against known values. The state
 * is global, so a test sets the seed before it relies on particular draws. Expected numbers come
 * from the first draw after seed 1, and loops over many draws check the bounds.
 */
#include "src/varok/math/Random.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace varok::math {
namespace {

TEST(Random, SeedOneThenRandomIntGivesNine) {
  seed_random(1);
  EXPECT_EQ(random_state(), 1u);
  EXPECT_EQ(random_int(0, 9), 9);  // 2744979 mod 10
  // The number reduced to the range is not the state itself: 2745024 mod 10 would give 4.
  EXPECT_EQ(random_state(), 2745024u);
  EXPECT_EQ(random_int(0, 9), 2);
  EXPECT_EQ(random_int(0, 9), 7);
}

TEST(Random, RandomIntRanges) {
  // First draw after seed 1: state 2745024, r = 2744979.
  struct Case {
    const char* name;
    int a, b, expected;
  };
  const Case cases[] = {
      {"0..9", 0, 9, 9},
      {"negative range", -5, 5, -5 + 6},  // 2744979 mod 11 = 6
      {"single value", 42, 42, 42},
      {"reversed range is [b, a]", 9, 0, 9},
      {"full int range (span wraps to 0)", INT_MIN, INT_MAX, INT_MIN + 2744979},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seed_random(1);
    EXPECT_EQ(random_int(c.a, c.b), c.expected);
    // Even a range with a single value uses up one draw, so the sequence does not depend on the
    // bounds.
    EXPECT_EQ(random_state(), 2745024u);
  }

  seed_random(777);
  for (int i = 0; i < 1000; ++i) {
    const int v = random_int(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
  }
}

TEST(Random, RandomFloat) {
  seed_random(1);
  EXPECT_EQ(random_float(0.0f, 1.0f),
            static_cast<float>(41.0 * 65537.0 / 4294967296.0));  // 2745024 >> 16 = 41

  for (float a : {0.0f, -3.5f, 1e6f, 0.1f}) {
    SCOPED_TRACE(a);
    // Equal bounds have to give back exactly that value, with no rounding error even for 0.1.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(random_float(a, a), a);
  }

  seed_random(5);
  for (int i = 0; i < 1000; ++i) {
    const float v = random_float(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    // The upper bound is allowed because rounding to float can reach it, as shown below.
    ASSERT_LE(v, 3.0f);
  }

  // The top of the range: the next state 0xFFFF0000 gives r = 65535, one 2^-32 below b before
  // rounding, which rounds to b.
  seed_random(1880880705u);
  // 65535 * 65537 is 2^32 - 1, and that divided by 2^32 lies closer to 1 than to the float below
  // it.
  EXPECT_EQ(random_float(0.0f, 1.0f), 1.0f);
  EXPECT_EQ(random_state(), 0xFFFF0000u);
}

class FixedClock final : public platform::Clock {
 public:
  // A fixed value, so the state taken from it can be predicted.
  uint32_t tick_count_ms() override { return 123456; }
  int64_t performance_counter() override { return 0; }
  int64_t performance_frequency() override { return 1; }
  void sleep_ms(uint32_t) override {}
};

TEST(Random, SeedZeroTakesTheTickCount) {
  FixedClock clock;
  platform::set_clock(&clock);
  seed_random(0);
  // The clock is a local object, so it is uninstalled before it goes out of scope.
  platform::set_clock(nullptr);
  EXPECT_EQ(random_state(), 123456u);
}

TEST(Random, IndependentOfThePlatformGenerator) {
  seed_random(1);
  // Seeding and drawing from the platform generator in between must leave this state untouched.
  platform::srand(99);
  static_cast<void>(platform::rand());
  EXPECT_EQ(random_state(), 1u);
  EXPECT_EQ(random_int(0, 9), 9);
}

}  // namespace
}  // namespace varok::math
