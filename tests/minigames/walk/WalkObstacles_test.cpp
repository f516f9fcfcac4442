// The obstacles of one wall (two edges and two caps), their boxes and slide paths, and the
// obstacle grid against a loop over every obstacle for random rooms.
#include "minigames/walk/WalkObstacles.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkPath.h"

namespace varok::walk {
namespace {

void ExpectNearPoint(Vec2 got, Vec2 want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST(WalkObstaclesTest, OneWallGivesTwoEdgesAndTwoCaps) {
  WalkCollisions world;
  world.add_segment({{{10, 20}, {50, 20}}, true});
  const auto& obstacles = world.create_obstacles(5);
  ASSERT_EQ(obstacles.size(), 4u);
  ASSERT_EQ(obstacles[0]->kind(), Obstacle::segment_kind);
  ASSERT_EQ(obstacles[1]->kind(), Obstacle::segment_kind);
  const auto& a = static_cast<const ObstacleSegment&>(*obstacles[0]);
  const auto& b = static_cast<const ObstacleSegment&>(*obstacles[1]);
  // d = (1, 0), u = (0, -1): A lies below the wall facing down, B above facing up.
  ExpectNearPoint(a.segment().p0, {10, 25});
  ExpectNearPoint(a.segment().p1, {50, 25});
  ExpectNearPoint(a.normal(), {0, 1});
  ExpectNearPoint(b.segment().p0, {10, 15});
  ExpectNearPoint(b.normal(), {0, -1});
  EXPECT_EQ(a.box(5), (Box{10, 20, 51, 26})) << "the edge and the strip back to the wall";
  EXPECT_EQ(b.box(5), (Box{10, 15, 51, 21}));
  ASSERT_EQ(obstacles[2]->kind(), Obstacle::circle_kind);
  const Circle2 cap0 = static_cast<const ObstacleCircle&>(*obstacles[2]).circle();
  const Circle2 cap1 = static_cast<const ObstacleCircle&>(*obstacles[3]).circle();
  ExpectNearPoint(cap0.centre, {10, 20});
  ExpectNearPoint(cap1.centre, {50, 20});
  EXPECT_EQ(cap0.radius, 5.0f);
  EXPECT_EQ(obstacles[3]->box(5), (Box{45, 15, 55, 25}));
  EXPECT_EQ(world.grid(5).size(), 4u);
}

TEST(WalkObstaclesTest, SlidePaths) {
  const ObstacleSegment edge({{0, 10}, {20, 10}}, {0, -1});
  const struct {
    Vec2 target;
    Vec2 end;
    bool inside;
  } edge_cases[] = {
      {{8, 30}, {8, 10}, true},     // projects strictly inside
      {{-5, 30}, {0, 10}, false},   // onto the first end
      {{20, 0}, {20, 10}, false},   // exactly onto the second end
  };
  for (const auto& c : edge_cases) {
    const SlidePath slide = edge.slide_path({4, 10}, c.target, 5);
    ExpectNearPoint(slide.path->start_point(), {4, 10});
    ExpectNearPoint(slide.path->end_point(), c.end);
    EXPECT_EQ(slide.ends_inside, c.inside) << c.target.x;
  }
  const ObstacleCircle cap({{0, 0}, 5});
  {
    const SlidePath at_centre = cap.slide_path({5, 0}, {0, 0.0005f}, 5);
    EXPECT_TRUE(at_centre.path->is_empty());
    EXPECT_TRUE(at_centre.ends_inside);
  }
  {
    // Inside: the arc to the cap's point nearest to the target, turning toward it.
    const SlidePath inside = cap.slide_path({5, 0}, {0, 2}, 5);
    ExpectNearPoint(inside.path->end_point(), {0, 5});
    EXPECT_TRUE(inside.ends_inside);
    const auto& arc = static_cast<const PathCircleArc&>(*inside.path);
    EXPECT_GT(arc.direction().y, 0) << "round the short way";
  }
  {
    // Outside and beyond: round to a tangent point.
    const SlidePath round = cap.slide_path({5, 0}, {-20, 0}, 5);
    EXPECT_FALSE(round.ends_inside);
    EXPECT_FALSE(round.path->is_empty());
    const Vec2 end = round.path->end_point();
    // The near-tangent points from (-20, 0) lie at (-2.8175, +-4.8412): a little off the circle
    // (its true tangent points have x = -25/20), which every arc made from them allows for.
    ExpectNearPoint(end, {-2.8175f, 4.8412f}, 1e-3f);
  }
  {
    // Outside, and no tangent point nearer than the hit: nowhere to slide.
    const SlidePath stay = cap.slide_path({-5, 0}, {-20, 0}, 5);
    EXPECT_TRUE(stay.path->is_empty());
    EXPECT_FALSE(stay.ends_inside);
  }
}

TEST(WalkObstaclesTest, HeightClassesAndNegativeRows) {
  ObstacleGrid grid;
  auto cap = std::make_shared<ObstacleCircle>(Circle2{{0, 0}, 1});
  grid.insert({0, 0, 1, 1}, cap);
  grid.insert({0, 0, 1, 1.5f}, cap);
  grid.insert({0, -0.5f, 1, -0.5f}, cap);
  EXPECT_EQ(grid.size(), 3u);
  int seen = 0;
  grid.enumerate({0.5f, -0.9f, 0.6f, 0.9f}, [&](const std::shared_ptr<const Obstacle>&) { ++seen; });
  EXPECT_EQ(seen, 3) << "boxes of class 1 (up to 1 high, 0 too) and 2";
  seen = 0;
  // Left of the query by less than the widest box: still found.
  grid.insert({-30, 5, 2, 6}, cap);
  grid.enumerate({1, 5.5f, 3, 5.6f}, [&](const std::shared_ptr<const Obstacle>&) { ++seen; });
  EXPECT_EQ(seen, 1);
}

// Random rooms, radii and query boxes (negative coordinates too): the grid hands over exactly the
// obstacles whose boxes overlap the query with positive area, each once.
TEST(WalkObstaclesTest, GridAnswersAsALoopOverAllObstacles) {
  for (unsigned seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-200, 900);
    std::uniform_real_distribution<float> length(-150, 150);
    WalkCollisions world;
    const int walls = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < walls; ++i) {
      const Vec2 p0{coordinate(random), coordinate(random)};
      // Some walls short and axis-parallel, some long and slanted.
      const Vec2 p1 = random() % 3 == 0 ? p0 + Vec2{length(random), 0} : p0 + Vec2{length(random), length(random)};
      if (!(p0 == p1)) world.add_segment({{p0, p1}, random() % 2 == 0});
    }
    const float radius = std::uniform_real_distribution<float>(0.5f, 40)(random);
    const auto& obstacles = world.create_obstacles(radius);
    const ObstacleGrid& grid = world.grid(radius);
    for (int q = 0; q < 50; ++q) {
      const float left = coordinate(random);
      const float top = coordinate(random);
      const Box query{left, top, left + std::fabs(length(random)) + 1, top + std::fabs(length(random)) + 1};
      std::multiset<const Obstacle*> found;
      grid.enumerate(query, [&](const std::shared_ptr<const Obstacle>& o) { found.insert(o.get()); });
      std::multiset<const Obstacle*> expected;
      for (const auto& o : obstacles)
        if (Box::intersects(query, o->box(radius))) expected.insert(o.get());
      ASSERT_EQ(found, expected) << "query " << query.left << ";" << query.top;
    }
  }
}

}  // namespace
}  // namespace varok::walk
