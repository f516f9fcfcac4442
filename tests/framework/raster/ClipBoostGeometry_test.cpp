// The front end's clipping beside Boost.Geometry's intersection of the triangle with the clip
// rectangle: the same area and the same corners.
// Boost 1.74 still includes one of its own deprecated headers, which announces itself.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/raster/TriangleFrontEnd.h"

namespace {

namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>;
using Box = bg::model::box<Point>;

TEST(ClipBoostGeometry, AreaAndCornersAgree) {
  std::mt19937 random(19);
  std::uniform_real_distribution<float> coordinate(-40, 140);
  const float left = 10, top = 20, right = 90, bottom = 70;
  const Box box(Point(left, top), Point(right, bottom));
  int clipped = 0;
  for (int n = 0; n < 2000; ++n) {
    Gleam::TriangleVertex corners[3];
    for (auto& c : corners) c = {coordinate(random), coordinate(random), 0, 0, 0};
    const Gleam::TriangleVertex* triangle[3] = {&corners[0], &corners[1], &corners[2]};
    Gleam::ClipPool pool;
    Gleam::ClipPolygon ours;
    const int count = Gleam::ClipPolygonToRect(ours, triangle, left, right, top, bottom, pool);

    Polygon shape;
    for (const auto& c : corners) bg::append(shape.outer(), Point(c.x, c.y));
    bg::append(shape.outer(), Point(corners[0].x, corners[0].y));
    bg::correct(shape);
    std::vector<Polygon> theirs;
    bg::intersection(shape, box, theirs);
    double theirArea = 0;
    for (const Polygon& p : theirs) theirArea += bg::area(p);

    double ourArea = 0;
    for (int i = 0; i < count; ++i) {
      const auto* a = ours.vertices[i];
      const auto* b = ours.vertices[(i + 1) % count];
      ourArea += static_cast<double>(a->x) * b->y - static_cast<double>(b->x) * a->y;
    }
    ourArea = std::fabs(ourArea) / 2;
    const double scale = std::max(1.0, theirArea);
    EXPECT_NEAR(ourArea, theirArea, 1e-4 * scale + 1e-3) << "triangle " << n;
    if (theirArea < 1e-3) continue;
    ++clipped;
    // Every corner of Boost's polygon is one of ours, and the other way round (ours may repeat a
    // corner where the triangle touches the rectangle).
    ASSERT_EQ(theirs.size(), 1u);
    auto near = [](double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) < 2e-3; };
    for (const Point& p : theirs[0].outer()) {
      bool found = false;
      for (int i = 0; i < count && !found; ++i) found = near(p.x(), p.y(), ours.vertices[i]->x, ours.vertices[i]->y);
      EXPECT_TRUE(found) << "triangle " << n << " Boost corner " << p.x() << "," << p.y();
    }
    for (int i = 0; i < count; ++i) {
      bool found = false;
      for (const Point& p : theirs[0].outer()) found = found || near(p.x(), p.y(), ours.vertices[i]->x, ours.vertices[i]->y);
      EXPECT_TRUE(found) << "triangle " << n << " our corner " << ours.vertices[i]->x << "," << ours.vertices[i]->y;
    }
  }
  EXPECT_GT(clipped, 500);
}

}  // namespace
