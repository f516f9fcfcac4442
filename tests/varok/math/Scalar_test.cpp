/*
 * Pins the scalar helpers of varok::math to exact results, either written by hand or computed in
 * double by the standard library. The table-driven tests put each row's input in SCOPED_TRACE, so
 * a failure names its row. Only inverse_sqrt is also held to a tolerance.
 */
#include "src/varok/math/Scalar.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace varok::math {
namespace {

TEST(Scalar, SqrAbsSign) {
  EXPECT_EQ(sqr(-3), 9);
  EXPECT_EQ(sqr(1.5f), 2.25f);
  EXPECT_EQ(abs(-7), 7);
  EXPECT_EQ(abs(-2.5f), 2.5f);
  // -0.0f == 0.0f is true, so only the sign bit can show that abs cleared it.
  EXPECT_FALSE(std::signbit(abs(-0.0f)));

  struct Case {
    float x;
    float expected;
  };
  const Case cases[] = {{-3.5f, -1.0f}, {-0.0f, 0.0f}, {0.0f, 0.0f}, {1e-30f, 1.0f}, {42.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(sign(c.x), c.expected);
  }
  EXPECT_EQ(sign(-12), -1);
  EXPECT_EQ(sign(0), 0);
  EXPECT_EQ(sign(12), 1);
}

TEST(Scalar, MinAndClampInPlace) {
  EXPECT_EQ(min(2.0f, -1.0f), -1.0f);
  EXPECT_EQ(min(-1.0f, 2.0f), -1.0f);

  struct Case {
    int value, low, high, expected;
  };
  const Case cases[] = {{-5, 0, 10, 0},
                        {0, 0, 10, 0},
                        {5, 0, 10, 5},
                        {10, 0, 10, 10},
                        {11, 0, 10, 10},
                        // low > high: below low wins, the high test is not reached.
                        {3, 5, 1, 5},
                        {7, 5, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    int v = c.value;
    // clamp changes its argument in place, hence the copy of the const row. In the last row 7 is
    // not below 5, so it reaches the high test and is cut to 1.
    clamp(v, c.low, c.high);
    EXPECT_EQ(v, c.expected);
  }
}

TEST(Scalar, StandardFunctionsRoundedFromDouble) {
  EXPECT_EQ(sqrt(2.0f), static_cast<float>(std::sqrt(2.0)));
  EXPECT_EQ(sin(1.0f), static_cast<float>(std::sin(1.0)));
  EXPECT_EQ(acos(0.5f), static_cast<float>(std::acos(0.5)));
  EXPECT_EQ(ceil_float(1.2f), 2.0f);
  EXPECT_EQ(ceil_float(-1.2f), -1.0f);
  EXPECT_EQ(floor_float(1.8f), 1.0f);
  // Rounding down differs from truncation only below zero: truncating -1.2 would give -1.
  EXPECT_EQ(floor_float(-1.2f), -2.0f);
}

TEST(Scalar, PixelHelpers) {
  EXPECT_EQ(alpha_of(0x80FF0000u), 0x80u);
  EXPECT_EQ(alpha_of(0x00FFFFFFu), 0u);
  EXPECT_EQ(pixel_offset(3, 2, 100), 203);

  struct FakeImage {
    int Width() const { return 64; }
    int Height() const { return 32; }
  };
  // 5 + 3 * 64 = 197; using the height by mistake would give 5 + 3 * 32 = 101.
  EXPECT_EQ((pixel_index(5, 3, FakeImage{})), 5 + 3 * 64);
}

TEST(Scalar, InverseSqrtMatchesTheOriginalBitForBit) {
  struct Case {
    float x;
    float expected;
  };
  const Case cases[] = {{4.0f, 0.49919868f}, {1.0f, 0.99839735f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Comparing the bit patterns shows a difference in the last place as differing integers.
    EXPECT_EQ(std::bit_cast<uint32_t>(inverse_sqrt(c.x)), std::bit_cast<uint32_t>(c.expected));
  }
  // Close to 1/sqrt(x) across the range, always a little below it.
  for (float x : {0.01f, 0.5f, 2.0f, 3.0f, 100.0f, 12345.0f}) {
    SCOPED_TRACE(x);
    const float exact = 1.0f / std::sqrt(x);
    EXPECT_NEAR(inverse_sqrt(x), exact, exact * 0.003f);
    EXPECT_LT(inverse_sqrt(x), exact);
  }
  // A negative input is meaningless, but its bit arithmetic must not overflow (the sanitizer build
  // would stop here).
  static_cast<void>(inverse_sqrt(-1.0f));
  // The results are dropped because any value will do.
  static_cast<void>(inverse_sqrt(-std::numeric_limits<float>::max()));
}

}  // namespace
}  // namespace varok::math
