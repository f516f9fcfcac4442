/*
 * Checks that a Ratio starts at 1:1 and that Set stores its pair in lowest terms, dropping the
 * earlier value.
 */
#include "framework/common/Ratio.h"

#include <gtest/gtest.h>

TEST(Ratio, NewRatioIsOneToOne) {
  Gleam::Ratio ratio;
  EXPECT_EQ(ratio.numerator, 1);
  EXPECT_EQ(ratio.denominator, 1);
}

TEST(Ratio, SetKeepsLowestTerms) {
  // 1024 and 768 share 256, which leaves 4 and 3. Beside a zero the other number is the divisor,
  // so 7/0 becomes 1/0.
  struct Case {
    int n, d, numerator, denominator;
  } cases[] = {
      {1024, 768, 4, 3}, {1280, 1024, 5, 4}, {1920, 1080, 16, 9}, {800, 600, 4, 3},
      {7, 0, 1, 0},      {0, 5, 0, 1},       {3, 7, 3, 7},        {640, 640, 1, 1},
  };
  for (const Case& c : cases) {
    Gleam::Ratio ratio;
    ratio.Set(c.n, c.d);
    EXPECT_EQ(ratio.numerator, c.numerator) << c.n << "/" << c.d;
    EXPECT_EQ(ratio.denominator, c.denominator) << c.n << "/" << c.d;
  }
}

TEST(Ratio, SetReplacesTheEarlierValue) {
  Gleam::Ratio ratio;
  ratio.Set(1280, 1024);
  ratio.Set(1024, 768);
  EXPECT_EQ(ratio.numerator, 4);
  EXPECT_EQ(ratio.denominator, 3);
}
