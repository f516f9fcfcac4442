#include "logic/PlacementArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/Random.h"

namespace varok::game::lib {
namespace {

using Point = PlacementArea::Point;

// An area by three of its corners, and the size of the item placed in it.
struct AreaCase {
  Point p0, p1, p2;
  float w, h;
};

// Coordinates of q along the sides p0-p1 and p0-p3 of the area, as fractions of the sides.
Point side_coordinates(const Point& p0, const Point& e, const Point& l, const Point& q) {
  const float det = e.x * l.y - e.y * l.x;
  const Point d{q.x - p0.x, q.y - p0.y};
  return {(d.x * l.y - d.y * l.x) / det, (e.x * d.y - e.y * d.x) / det};
}

TEST(PlacementAreaTest, AnEmptyAreaAnswersTheOrigin) {
  PlacementArea area;
  EXPECT_TRUE(area.empty());
  EXPECT_EQ(area.random_point(10, 10).x, 0);
  EXPECT_EQ(area.random_point(10, 10).y, 0);
}

// Upright and turned rectangles: every point keeps the whole box of the item inside.
TEST(PlacementAreaTest, RandomPointsKeepTheItemsBoxInside) {
  const AreaCase cases[] = {
      {{100, 50}, {500, 50}, {500, 350}, 40, 60},
      {{0, 0}, {300, 400}, {200, 475}, 30, 20},  // turned by atan(4/3), sides 500 and 125
      {{10, 10}, {10, 210}, {-90, 210}, 0, 0},
  };
  for (unsigned seed = 1; seed <= 40; ++seed) {
    platform::srand(seed);
    for (const AreaCase& c : cases) {
      PlacementArea area;
      area.set(c.p0, c.p1, c.p2);
      const Point e{c.p1.x - c.p0.x, c.p1.y - c.p0.y};
      const Point l{c.p2.x - c.p1.x, c.p2.y - c.p1.y};
      for (int i = 0; i < 50; ++i) {
        const Point p = area.random_point(c.w, c.h);
        for (float sx : {-0.5f, 0.5f}) {
          for (float sy : {-0.5f, 0.5f}) {
            const Point s = side_coordinates(c.p0, e, l, {p.x + sx * c.w, p.y + sy * c.h});
            EXPECT_GE(s.x, -1e-4f) << seed;
            EXPECT_LE(s.x, 1 + 1e-4f) << seed;
            EXPECT_GE(s.y, -1e-4f) << seed;
            EXPECT_LE(s.y, 1 + 1e-4f) << seed;
          }
        }
      }
    }
  }
}

TEST(PlacementAreaTest, AnItemWiderThanASideGetsThatSidesMiddle) {
  PlacementArea area;
  area.set({0, 0}, {100, 0}, {100, 400});
  for (unsigned seed = 1; seed <= 20; ++seed) {
    platform::srand(seed);
    const Point p = area.random_point(150, 10);
    EXPECT_FLOAT_EQ(p.x, 50);
    EXPECT_GE(p.y, 5);
    EXPECT_LE(p.y, 395);
  }
  // The second number drawn goes along the first side: seed 1 gives 41, then 18467.
  platform::srand(1);
  const Point p = area.random_point(0, 0);
  EXPECT_FLOAT_EQ(p.x, 18467.0f / 32767 * 100);
  EXPECT_FLOAT_EQ(p.y, 41.0f / 32767 * 400);
}

// Corners on one point or on one line (a skin's ghost box with two corners alike): every point is
// a number on the area's points, never NaN.
TEST(PlacementAreaTest, AnAreaWithASideOfNoLengthGivesPointsOnIt) {
  const AreaCase cases[] = {
      {{4096, 4096}, {4096, 4096}, {4096, 4096}, 64, 64},
      {{-4096, -4096}, {-4096, -4096}, {-4096, -4096}, 0, 0},
      {{10, 10}, {10, 10}, {10, 210}, 20, 20},   // the first side has no length
      {{10, 10}, {110, 10}, {110, 10}, 20, 20},  // nor the second
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    platform::srand(seed);
    for (const AreaCase& c : cases) {
      PlacementArea area;
      area.set(c.p0, c.p1, c.p2);
      const Point p = area.random_point(c.w, c.h);
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << seed;
      EXPECT_GE(p.x, std::min({c.p0.x, c.p1.x, c.p2.x}));
      EXPECT_LE(p.x, std::max({c.p0.x, c.p1.x, c.p2.x}));
      EXPECT_GE(p.y, std::min({c.p0.y, c.p1.y, c.p2.y}));
      EXPECT_LE(p.y, std::max({c.p0.y, c.p1.y, c.p2.y}));
    }
  }
}

}  // namespace
}  // namespace varok::game::lib
