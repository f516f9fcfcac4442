#include "framework/graphics/Rect.h"

#include <gtest/gtest.h>

#include <limits>

using Gleam::Rect;
using Gleam::RectD;

TEST(Rect, Intersection) {
  struct Case {
    Rect a, b, expected;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      // Touching rectangles meet in a zero-width rectangle where they touch.
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
      {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 10, 5, 0}},
      // Apart: all zero, not a rectangle somewhere in between.
      {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
      {{20, 20, 5, 5}, {0, 0, 10, 10}, {0, 0, 0, 0}},
      {{-5, -5, 10, 10}, {0, 0, 1024, 768}, {0, 0, 5, 5}},
  };
  for (const Case& c : cases) {
    const Rect ab = c.a.Intersection(c.b);
    const Rect ba = c.b.Intersection(c.a);
    EXPECT_EQ(ab, c.expected) << ab.x << "," << ab.y << "," << ab.width << "," << ab.height;
    EXPECT_EQ(ba, c.expected);
  }
}

TEST(Rect, IntersectionNearTheIntegerLimits) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    Rect a, b, expected;
  } cases[] = {
      // Right and bottom edges beyond the largest integer.
      {{kMax - 5, 0, 10, 10}, {0, 0, kMax, 10}, {kMax - 5, 0, 5, 10}},
      {{0, 0, kMax, kMax}, {kMax - 1, kMax - 1, kMax, kMax}, {kMax - 1, kMax - 1, 1, 1}},
      // A rectangle spanning nearly everything, from the smallest integer on.
      {{kMin, kMin, kMax, kMax}, {-10, -10, 20, 20}, {-10, -10, 9, 9}},
      {{kMin, kMin, kMax, kMax}, {0, 0, 5, 5}, {0, 0, 0, 0}},
      // Far apart at both ends: the distance between them does not fit an integer.
      {{kMax - 1, 0, kMax, 1}, {kMin, 0, 10, 1}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rect ab = c.a.Intersection(c.b);
    const Rect ba = c.b.Intersection(c.a);
    EXPECT_EQ(ab, c.expected) << ab.x << "," << ab.y << "," << ab.width << "," << ab.height;
    EXPECT_EQ(ba, c.expected);
  }
}

TEST(Rect, EmptyRectangleKeepsItsPosition) {
  EXPECT_EQ(Rect(3, 4, 0, 0).Intersection(Rect(0, 0, 10, 10)), Rect(3, 4, 0, 0));
}

TEST(RectD, IntersectionOnDoubles) {
  EXPECT_EQ(RectD(0.5, 0.5, 10, 10).Intersection(RectD(5.25, 0, 10, 2)), RectD(5.25, 0.5, 5.25, 1.5));
  EXPECT_EQ(RectD(0, 0, 10, 10).Intersection(RectD(10, 0, 5, 5)), RectD(10, 0, 0, 5));
  EXPECT_EQ(RectD(0, 0, 10, 10).Intersection(RectD(10.5, 0, 5, 5)), RectD(0, 0, 0, 0));
}
