/*
 * Checks a map that stores values under rectangles and visits those overlapping a query. The tests
 * insert rectangles, collect the visited values in order through one helper, and compare them with
 * lists written by hand or with a plain scan. Both overlap and visiting order are checked: a
 * rectangle that only touches the query is left out, and smaller height classes come first.
 */
#include "logic/HashRangersMap.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace varok::game::lib {
namespace {

using Map = HashRangersMap<float, int>;
using Rect = Map::Rect;

// Keeps the visiting order and any repeats, so callers can check both.
std::vector<int> found(Map& map, const Rect& query) {
  std::vector<int> values;
  map.for_each_in_rect(query, [&](Map::iterator it) { values.push_back(it->second.value); });
  return values;
}

TEST(HashRangersMap, PointQueryFindsOnlyStrictlyInside) {
  Map map(1.0f);
  map.insert({10, 10, 20, 20}, 1);
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {{15, 15, true}, {10, 15, false}, {15, 10, false}, {20, 15, false},
               {15, 20, false}, {10.01f, 10.01f, true}, {19.99f, 19.99f, true}};
  for (const Case& c : cases) {
    // The query has no width or height, so a hit needs the point strictly between opposite edges;
    // a point on an edge finds nothing.
    EXPECT_EQ(found(map, {c.x, c.y, c.x, c.y}).size(), c.inside ? 1u : 0u) << c.x << "," << c.y;
  }
}

TEST(HashRangersMap, VisitsClassesSmallFirstThenRowsThenLeft) {
  Map map(1.0f);
  // The class follows the height, not the width: height 100 goes to 128, 35.5 to 64 and 2 to 2.
  // The insertion order differs from the expected one, so it cannot produce the result by chance.
  map.insert({0, 0, 100, 100}, 1);   // class 128
  map.insert({30, 5, 60, 7}, 2);     // class 2, row 5
  map.insert({20, 5, 60, 7}, 3);     // class 2, row 5, more to the left
  map.insert({25, 4, 60, 6}, 4);     // class 2, row 4
  map.insert({25, 4.5f, 60, 40}, 5); // class 64
  EXPECT_EQ(found(map, {35, 5.5f, 35, 5.5f}), (std::vector<int>{4, 3, 2, 5, 1}));
}

TEST(HashRangersMap, EqualKeysKeepInsertionOrderAndEraseRemovesOne) {
  Map map(1.0f);
  auto a = map.insert({0, 0, 4, 4}, 1);
  map.insert({0, 0, 4, 4}, 2);
  map.insert({0, 0, 4, 4}, 3);
  EXPECT_EQ(found(map, {1, 1, 1, 1}), (std::vector<int>{1, 2, 3}));
  // Erasing goes by iterator, not by key, so the two other entries with the same rectangle stay.
  // The iterator must survive the two later inserts.
  map.erase(a);
  EXPECT_EQ(found(map, {1, 1, 1, 1}), (std::vector<int>{2, 3}));
  EXPECT_EQ(map.size(), 2u);
}

// Against a plain overlap test over every rectangle, on random rectangles and queries.
TEST(HashRangersMap, AgreesWithBruteForce) {
  // The fixed seed repeats the same engine sequence, so a failing query number can be run again.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coord(-50, 500);
  std::uniform_real_distribution<float> extent(0, 120);
  Map map(1.0f);
  std::vector<Rect> rects;
  for (int i = 0; i < 400; ++i) {
    const float l = coord(random), t = coord(random);
    rects.push_back({l, t, l + extent(random), t + extent(random)});
    map.insert(rects.back(), i);
  }
  for (int q = 0; q < 300; ++q) {
    const float l = coord(random), t = coord(random);
    // Odd queries are single points, even ones squares with sides up to 12.
    const float side = q % 2 ? 0.0f : extent(random) / 10;
    const Rect query{l, t, l + side, t + side};
    std::set<int> expected;
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
      const Rect& r = rects[i];
      if (r.left < query.right && query.left < r.right && query.top < r.bottom &&
          query.bottom > r.top) {
        expected.insert(i);
      }
    }
    const std::vector<int> got = found(map, query);
    EXPECT_EQ(std::set<int>(got.begin(), got.end()), expected) << q;
    // The set hides repeats; comparing the sizes catches a rectangle visited twice.
    EXPECT_EQ(got.size(), expected.size());
  }
}

TEST(HashRangersMap, WildCoordinatesDoNotBreakTheRows) {
  Map map(1.0f);
  // These coordinates are finite floats but far past a 64-bit integer, so a row number cannot come
  // from a plain conversion.
  map.insert({-3e30f, -3e30f, 3e30f, 3e30f}, 1);
  EXPECT_EQ(found(map, {0, 0, 0, 0}).size(), 1u);
  EXPECT_TRUE(found(map, {1e38f, 1e38f, 1e38f, 1e38f}).empty());
}

}  // namespace
}  // namespace varok::game::lib
