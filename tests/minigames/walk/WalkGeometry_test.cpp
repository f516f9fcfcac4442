// The walk's plain geometry and its two path kinds: the shape functions on cases worked by hand,
// and paths cut by obstacles at their start, their end, in the middle and at tangents.
#include "minigames/walk/WalkGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "logic/LogCapture.h"
#include "minigames/walk/WalkObstacles.h"
#include "minigames/walk/WalkPath.h"

namespace varok::walk {
namespace {

constexpr float kNear = 1e-4f;

void ExpectNear(Vec2 got, Vec2 want, float tolerance = kNear) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST(WalkGeometryTest, ProjectionsAndPointTests) {
  const Segment2 s{{0, 0}, {10, 0}};
  ExpectNear(segment_projection({-3, 4}, s), {0, 0});
  ExpectNear(segment_projection({13, -4}, s), {10, 0});
  ExpectNear(segment_projection({4, 7}, s), {4, 0});
  ExpectNear(line_point_projection({13, -4}, Ray2::of(s)), {13, 0});
  EXPECT_TRUE(point_on_segment({5, 0.0005f}, s, 0.01f)) << "the tolerance is in the scale of the vector";
  EXPECT_FALSE(point_on_segment({5, 0.01f}, s, 0.01f));
  EXPECT_FALSE(point_on_segment({10.5f, 0}, s, 0.01f));
  EXPECT_TRUE(point_in_triangle({0, 0}, {10, 0}, {0, 10}, {2, 2}));
  EXPECT_TRUE(point_in_triangle({0, 0}, {0, 10}, {10, 0}, {2, 2})) << "either winding";
  EXPECT_TRUE(point_in_triangle({0, 0}, {10, 0}, {0, 10}, {5, 0})) << "on an edge";
  EXPECT_FALSE(point_in_triangle({0, 0}, {10, 0}, {0, 10}, {6, 6}));
  EXPECT_EQ(segment_box(Segment2{{4, 9}, {1, 2}}), (Box{1, 2, 5, 10})) << "one unit more right and below";
}

TEST(WalkGeometryTest, SegmentsCross) {
  const struct {
    Segment2 p, q;
    bool crosses;
  } cases[] = {
      {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true},
      {{{0, 0}, {10, 0}}, {{5, 0}, {5, 5}}, true},     // an end on the other
      {{{0, 0}, {4, 4}}, {{0, 10}, {10, 0}}, false},   // short of it
      {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, false},   // parallel
      {{{0, 0}, {10, 0}}, {{2, 0}, {8, 0}}, false},    // on one line
      {{{5, 0}, {5, 10}}, {{5, 8}, {5, -2}}, false},   // one vertical line, opposite ways
      {{{5, 0}, {5, 10}}, {{0, 5}, {10, 5}}, true},    // a vertical one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(segment_intersects(c.p, c.q), c.crosses)
        << c.p.p0.x << ";" << c.p.p0.y << " " << c.p.p1.x << ";" << c.p.p1.y << " x " << c.q.p0.x << ";" << c.q.p0.y;
  }
  Vec2 x;
  ASSERT_TRUE(line_intersection(Ray2{{0, 0}, {1, 1}}, Ray2{{0, 4}, {1, -1}}, x));
  ExpectNear(x, {2, 2});
  EXPECT_FALSE(line_intersection(Ray2{{0, 0}, {1, 1}}, Ray2{{0, 4}, {2, 2}}, x));
}

TEST(WalkGeometryTest, CirclesAndRoots) {
  Vec2 points[2];
  ASSERT_EQ(line_circle_intersection({{0, 0}, 5}, Ray2{{-10, 3}, {1, 0}}, points), 2);
  ExpectNear(points[0], {-4, 3});
  ExpectNear(points[1], {4, 3});
  EXPECT_EQ(line_circle_intersection({{0, 0}, 5}, Ray2{{-10, 6}, {1, 0}}, points), 0);
  ASSERT_EQ(segment_circle_intersection({{0, 0}, 5}, Segment2{{0, 3}, {10, 3}}, 0, points), 1);
  ExpectNear(points[0], {4, 3});  // the dropped first point gives its place to the second
  ASSERT_EQ(circle_circle_intersection({{0, 0}, 5}, {{8, 0}, 5}, points), 2);
  ExpectNear(points[0], {4, -3});
  ExpectNear(points[1], {4, 3});
  ASSERT_EQ(circle_circle_intersection({{0, 0}, 5}, {{0, 8}, 5}, points), 2);
  EXPECT_NEAR(points[0].y, 4, kNear);
  EXPECT_NEAR(std::fabs(points[0].x), 3, kNear);
  EXPECT_EQ(circle_circle_intersection({{0, 0}, 5}, {{0, 0}, 5}, points), -1);
  EXPECT_EQ(circle_circle_intersection({{0, 0}, 5}, {{0, 0}, 4}, points), 0);
  EXPECT_FALSE(circles_differ({{1, 2}, 3}, {{1, 2}, 3}));
  EXPECT_TRUE(circles_intersect({{0, 0}, 5}, {{8, 0}, 5}));
  EXPECT_FALSE(circles_intersect({{0, 0}, 5}, {{0, 0}, 1})) << "one inside the other";
  float x0 = 0, x1 = 0;
  ASSERT_EQ(solve_quadratic(1, -5, 6, x0, x1), 2);
  EXPECT_FLOAT_EQ(x0, 2);
  EXPECT_FLOAT_EQ(x1, 3);
  EXPECT_EQ(solve_quadratic(1, 0, 1, x0, x1), 0);
  EXPECT_EQ(solve_quadratic(0, 2, -4, x0, x1), 1);
  EXPECT_FLOAT_EQ(x0, 2);
  EXPECT_EQ(solve_quadratic(0, 0, 0, x0, x1), -1);
  EXPECT_EQ(solve_quadratic(0, 0, 1, x0, x1), 0);
  ASSERT_EQ(circle_tangent_points({{0, 0}, 3}, {5, 0}, points), 2);
  // Near the tangent points (1.8, +-2.4) of (0, 0) radius 3 from (5, 0), off the circle by the
  // rule's shortcut; the arcs made from them move their ends onto it.
  ExpectNear(points[0], {2, -2.4f}, 1e-3f);
  ExpectNear(points[1], {2, 2.4f}, 1e-3f);
  EXPECT_EQ(circle_tangent_points({{0, 0}, 3}, {1, 0}, points), 0);
}

TEST(WalkGeometryTest, ArcsHoldTheirStartAndNotTheirEnd) {
  // A quarter from (5, 0) to (0, 5), counterclockwise as the axes go (clockwise on the screen).
  const CircleArc arc({{0, 0}, 5}, {5, 0}, {0, 5}, {0, 1});
  EXPECT_TRUE(arc.counter_clockwise());
  EXPECT_TRUE(arc.contains({5, 0}));
  EXPECT_FALSE(arc.contains({0, 5}));
  EXPECT_TRUE(arc.contains(Vec2{3, 4}));
  EXPECT_FALSE(arc.contains(Vec2{3, -4}));
  EXPECT_FALSE(arc.contains(Vec2{-5, 0}));
  // Three quarters the other way round reach the same end.
  const CircleArc long_way({{0, 0}, 5}, {5, 0}, {0, 5}, {0, -1});
  EXPECT_FALSE(long_way.counter_clockwise());
  EXPECT_TRUE(long_way.contains(Vec2{3, -4}));
  EXPECT_TRUE(long_way.contains(Vec2{-5, 0}));
  EXPECT_FALSE(long_way.contains(Vec2{3, 4}));
  game::logic::test::LogCapture log;
  const CircleArc off({{0, 0}, 5}, {10, 0}, {0, 2}, {0, 1});
  EXPECT_NEAR(off.v0().x, 5, 1e-5f) << "ends are moved onto the circle";
  EXPECT_NEAR(off.v1().y, 5, 1e-5f);
  EXPECT_FALSE(log.has("EXPECT")) << log.text();
}

TEST(WalkGeometryTest, PathShapesAndClones) {
  const PathSegment segment({{4, 9}, {1, 2}}, {{4, 9}, {1, 2}});
  EXPECT_EQ(segment.box(), (Box{1, 2, 5, 10}));
  EXPECT_FALSE(segment.is_empty());
  EXPECT_TRUE(PathSegment({{1, 1}, {1.0005f, 1}}, {{1, 1}, {2, 1}}).is_empty());
  const PathCircleArc arc({{10, 20}, 5}, {15, 20}, {10, 25}, {0, 1});
  EXPECT_EQ(arc.box(), (Box{5, 15, 15, 25})) << "the whole circle, no extra unit";
  const std::shared_ptr<Path> copy = arc.clone();
  ASSERT_EQ(copy->kind(), Path::circle_arc_kind);
  ExpectNear(copy->end_point(), {10, 25});
  const std::shared_ptr<Path> segment_copy = segment.clone();
  ASSERT_EQ(segment_copy->kind(), Path::segment_kind);
  ExpectNear(static_cast<PathSegment&>(*segment_copy).carrier().p1, {1, 2});
}

// The edge y = 10 from x = 0 to 20, its wall 4 below (normal up), and a cap of radius 4 at (30, 0).
TEST(WalkGeometryTest, StraightPathsCutByEdgesAndCaps) {
  const ObstacleSegment edge({{0, 10}, {20, 10}}, {0, -1});
  const ObstacleCircle cap({{30, 0}, 4});
  const struct {
    const char* name;
    Segment2 path;
    bool cap;  // else the edge
    bool cut;
    Vec2 end;
  } cases[] = {
      {"across the edge: cut in the middle", {{5, 0}, {5, 20}}, false, true, {5, 10}},
      {"ending short of the edge", {{5, 0}, {5, 8}}, false, false, {5, 8}},
      {"heading out of the wall", {{5, 20}, {5, 0}}, false, false, {5, 0}},
      {"parallel to the edge", {{0, 5}, {20, 5}}, false, false, {20, 5}},
      {"starting in the band, heading in: cut to its start", {{5, 12}, {5, 20}}, false, true, {5, 12}},
      {"starting in the band, heading out", {{5, 12}, {5, 0}}, false, false, {5, 0}},
      {"starting on the edge, heading in: cut to its start", {{5, 10}, {6, 20}}, false, true, {5, 10}},
      {"crossing at the edge's end: the cap decides", {{20, 0}, {20, 20}}, false, false, {20, 20}},
      {"through the cap: the nearer point", {{20, 0}, {40, 0}}, true, true, {26, 0}},
      {"starting inside the cap toward its centre", {{28, 0}, {40, 0}}, true, true, {28, 0}},
      {"starting inside the cap away from its centre", {{32, 0}, {40, 0}}, true, false, {40, 0}},
      {"at a tangent of the cap", {{20, 4}, {40, 4}}, true, false, {40, 4}},
      {"ending before the cap", {{20, 0}, {25, 0}}, true, false, {25, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PathSegment path(c.path, c.path);
    const bool cut = c.cap ? path.intersect(static_cast<const Obstacle&>(cap), 4.0f)
                           : path.intersect(static_cast<const Obstacle&>(edge), 4.0f);
    EXPECT_EQ(cut, c.cut);
    ExpectNear(path.end_point(), c.end);
    ExpectNear(path.start_point(), c.path.p0);
  }
}

// An arc of radius 10 about (0, 0) against the edge y = 5 (normal up, wall at y = 9) and a cap.
TEST(WalkGeometryTest, ArcPathsCutByEdgesAndCaps) {
  game::logic::test::LogCapture log;
  const ObstacleSegment edge({{-20, 5}, {20, 5}}, {0, -1});
  {
    // From (-10, 0) clockwise on the screen toward (10, 0) over the bottom: meets the edge where
    // the circle crosses y = 5, at (-8.66, 5).
    PathCircleArc path({{0, 0}, 10}, {-10, 0}, {10, 0}, {0, 1});
    EXPECT_TRUE(path.intersect(static_cast<const Obstacle&>(edge), 4.0f));
    ExpectNear(path.end_point(), {-std::sqrt(75.0f), 5}, 1e-3f);
  }
  {
    // Over the top it never comes near.
    PathCircleArc path({{0, 0}, 10}, {-10, 0}, {10, 0}, {0, -1});
    EXPECT_FALSE(path.intersect(static_cast<const Obstacle&>(edge), 4.0f));
    ExpectNear(path.end_point(), {10, 0});
  }
  {
    // Starting inside the band, turning deeper: collapsed.
    PathCircleArc deeper({{0, 0}, 10}, {-std::sqrt(64.0f), 6}, {-10, 0}, {-6, 8});
    EXPECT_TRUE(deeper.intersect(static_cast<const Obstacle&>(edge), 4.0f));
    EXPECT_TRUE(deeper.is_empty());
  }
  const ObstacleCircle cap({{10, 0}, 4});
  {
    // Over the bottom toward (10, 0), which lies in the cap: cut where the circles meet.
    PathCircleArc path({{0, 0}, 10}, {-10, 0}, {10, 0}, {0, 1});
    EXPECT_TRUE(path.intersect(static_cast<const Obstacle&>(cap), 4.0f));
    // The circles of radius 10 at (0, 0) and 4 at (10, 0) meet at x = 9.2, y = +-3.919.
    ExpectNear(path.end_point(), {9.2f, 3.9192f}, 1e-3f);
  }
  {
    // The same circle as the path's never cuts it.
    PathCircleArc path({{10, 0}, 4}, {14, 0}, {6, 0}, {0, 1});
    EXPECT_FALSE(path.intersect(static_cast<const Obstacle&>(cap), 4.0f));
  }
  {
    // An arc whose end lies exactly on the cap is not cut there.
    PathCircleArc path({{0, 0}, 10}, {-10, 0}, {9.2f, 3.9192f}, {0, 1});
    EXPECT_FALSE(path.intersect(static_cast<const Obstacle&>(cap), 4.0f));
  }
  EXPECT_EQ(log.count("EXPECT"), 0) << log.text();
}

}  // namespace
}  // namespace varok::walk
