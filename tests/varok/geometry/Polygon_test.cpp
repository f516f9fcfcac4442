/*
 * Checks the area a polygon covers in a unit cell of the pixel grid, and the parts around it: the
 * clip edge, the polygon area, the box of pixels a shape touches and the quick sorting of cells
 * into none, whole and part. Expected areas come from known shapes, outlines clipped by hand, the
 * shoelace formula or sampling, so the clipper is held against measures that do not share its
 * code. Random shapes use fixed seeds.
 */
#include "src/varok/geometry/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "varok/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::shoelace;
using varok::geometry::ClipEdge;
using varok::geometry::clip_to_unit_square;
using varok::geometry::Point;
using varok::geometry::Polygon;
using varok::geometry::polygon_area;
using varok::geometry::UnitCellClipper;

}  // namespace

TEST(ClipToUnitSquare, TheCasesThatDefineIt) {
  const struct {
    const char* what;
    Point cell;
    Polygon polygon;
    float area;
  } cases[] = {
      {"small triangle inside", {0, 0}, {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}}, 0.18f},
      {"square over the cell", {0, 0}, {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}, 1.0f},
      {"exactly the cell", {3, 7}, {{3, 7}, {4, 7}, {4, 8}, {3, 8}}, 1.0f},
      {"outside", {0, 0}, {{2, 2}, {3, 2}, {3, 3}}, 0.0f},
      {"outside, beside", {0, 0}, {{-2, 0}, {-1, 0}, {-1, 1}}, 0.0f},
      {"square over a corner", {0, 0}, {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}, 0.25f},
      {"same, cell elsewhere", {1, 1}, {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}, 0.25f},
  };
  // The cell point is its lowest corner, so cell (0, 0) spans 0 to 1 both ways. The square over a
  // corner overlaps it from 0.5 to 1, which gives 0.5 * 0.5 = 0.25.
  for (const auto& c : cases) {
    EXPECT_NEAR(clip_to_unit_square(c.cell, c.polygon), c.area, 1e-6f) << c.what;
  }
}

TEST(ClipToUnitSquare, MatchesPolygonsClippedByHand) {
  const struct {
    const char* what;
    Polygon polygon;
    Polygon by_hand;  // the part inside the cell at (0, 0), worked out on paper
  } cases[] = {
      {"triangle through both sides",
       {{-0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}},
       {{0, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}}},
      {"diamond with its tips cut off",
       {{0.5f, -0.2f}, {1.2f, 0.5f}, {0.5f, 1.2f}, {-0.2f, 0.5f}},
       {{0.3f, 0}, {0.7f, 0}, {1, 0.3f}, {1, 0.7f}, {0.7f, 1}, {0.3f, 1}, {0, 0.7f}, {0, 0.3f}}},
      {"clockwise wedge through a corner",
       {{0.5f, 0.5f}, {0.5f, -1.5f}, {-1.5f, 0.5f}},
       {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}}},
      {"strip with a corner cut off",
       {{-1, 0.3f}, {2, 0.3f}, {2, -0.3f}},
       {{0, 0.1f}, {0, 0.3f}, {1, 0.3f}, {1, 0}, {0.5f, 0}}},
  };
  // In the first case the slanted sides reach y = 1 at x = 0 and x = 1, which leaves a rectangle
  // of 1 by 0.5. In the last, y falls by 0.2 per unit of x along the slanted side, from 0.1 at x =
  // 0 to 0 at x = 0.5.
  for (const auto& c : cases) {
    EXPECT_NEAR(clip_to_unit_square({0, 0}, c.polygon), shoelace(c.by_hand), 1e-5) << c.what;
  }
}

TEST(ClipToUnitSquare, TheCellsOfAGridShareOutTheWholeArea) {
  geometry_test::Lcg random(7);
  for (int n = 0; n < 40; ++n) {
    const Polygon triangle{{random.next(-2, 6), random.next(-2, 6)},
                           {random.next(-2, 6), random.next(-2, 6)},
                           {random.next(-2, 6), random.next(-2, 6)}};
    double sum = 0.0;
    // Vertices lie within -2 to 6 and these cells span -3 to 7, so no part of a triangle falls
    // outside the sum. The tolerance grows with the area because rounding from many cells adds up.
    for (int y = -3; y < 7; ++y) {
      for (int x = -3; x < 7; ++x) sum += clip_to_unit_square({static_cast<float>(x), static_cast<float>(y)}, triangle);
    }
    EXPECT_NEAR(sum, shoelace(triangle), 1e-4 + 1e-5 * shoelace(triangle)) << "triangle " << n;
  }
}

TEST(ClipToUnitSquare, AgreesWithSupersampling) {
  geometry_test::Lcg random(11);
  for (int n = 0; n < 30; ++n) {
    const Polygon triangle{{random.next(-0.5f, 1.5f), random.next(-0.5f, 1.5f)},
                           {random.next(-0.5f, 1.5f), random.next(-0.5f, 1.5f)},
                           {random.next(-0.5f, 1.5f), random.next(-0.5f, 1.5f)}};
    EXPECT_NEAR(clip_to_unit_square({0, 0}, triangle), geometry_test::sampled_cover(triangle, 0, 0, 400), 0.006)
        << "triangle " << n;
  }
}

TEST(ClipToUnitSquare, AVertexOnACellEdgeLeavesNoRepeatedPoint) {
  const Polygon cases[] = {
      {{0, 0.5f}, {0.6f, 0.2f}, {0.6f, 0.8f}},                  // on the left edge
      {{-0.5f, 0.5f}, {0.5f, 0}, {1.5f, 0.5f}, {0.5f, 1.5f}},  // on the top edge, crossing three others
      {{1, 1}, {0.2f, 0.8f}, {0.8f, 0.2f}},                     // on the far corner
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}},                          // every vertex on the border
  };
  // One clipper serves all the cases, so each clip has to start from an empty result.
  UnitCellClipper clipper;
  for (const Polygon& polygon : cases) {
    clipper.clip({0, 0}, polygon);
    const Polygon& result = clipper.result();
    ASSERT_GE(result.size(), 3u);
    for (size_t i = 0; i < result.size(); ++i) {
      const Point d = result[i] - result[(i + 1) % result.size()];
      // The limit is on the squared distance: 1e-8 means points at least 0.0001 apart. The
      // wrap-around compares the last point with the first as well.
      EXPECT_GE(d.length_squared(), 1e-8f) << "points " << i << " and the next coincide";
    }
    EXPECT_NEAR(polygon_area(result), shoelace(result), 1e-6);
  }
}

TEST(ClipEdge, SidesAndCrossings) {
  // The first point lies on the edge's line and the second points to the inside: left keeps x >=
  // 2, bottom keeps y <= 4.
  const ClipEdge left{{2, 3}, {1, 0}, false};
  const ClipEdge bottom{{3, 4}, {0, -1}, true};
  EXPECT_EQ(left.side({2, 100}), 0) << "on the line";
  EXPECT_EQ(left.side({1.5f, 0}), -1);
  EXPECT_EQ(left.side({2.5f, 0}), 1);
  EXPECT_TRUE(left.inside({2, 0})) << "a point on the line is inside";
  EXPECT_FALSE(left.inside({1.99f, 0}));
  EXPECT_TRUE(bottom.inside({0, 3.5f}));
  EXPECT_FALSE(bottom.inside({0, 4.5f}));

  // The segment meets x = 2 halfway, at (2, 1), and the next one meets y = 4 halfway, at (1, 4).
  const Point a = left.intersection({0, 0}, {4, 2});
  EXPECT_FLOAT_EQ(a.x, 2.0f);
  EXPECT_FLOAT_EQ(a.y, 1.0f);
  const Point b = bottom.intersection({0, 0}, {2, 8});
  EXPECT_FLOAT_EQ(b.x, 1.0f);
  EXPECT_FLOAT_EQ(b.y, 4.0f);
}

TEST(PolygonArea, AFanOfHeronTrianglesMatchesTheShoelaceOnConvexShapes) {
  const Polygon cases[] = {
      {{0, 0}, {4, 0}, {0, 3}},
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
      {{1, 1}, {0.2f, 0.8f}, {-3, 5}, {2, 9}, {7, 4}},
      {{-2.5f, 1}, {-1, -1}, {3, 0}, {2, 2}, {0, 3}, {-2, 2.5f}},
  };
  // Heron areas have no sign, so a fan from one corner adds up correctly for convex shapes; in a
  // concave one, triangles outside the shape could be added instead of taken away.
  for (const Polygon& p : cases) EXPECT_NEAR(polygon_area(p), shoelace(p), 1e-4 * (1 + shoelace(p)));
}

TEST(PolygonArea, FewerThanThreePointsOrNoWidthHaveNoArea) {
  EXPECT_EQ(polygon_area(Polygon{}), 0.0f);
  EXPECT_EQ(polygon_area(Polygon{{1, 1}, {2, 2}}), 0.0f);
  // Points on one line make a triangle whose longest side equals the other two together. Rounding
  // can push Heron's product below zero there, where the square root is NaN, yet the expected
  // answer is exactly 0.
  EXPECT_EQ(polygon_area(Polygon{{0, 0}, {1, 1}, {2, 2}}), 0.0f);
  EXPECT_EQ(polygon_area(Polygon{{1, 1}, {1, 1}, {1, 1}}), 0.0f);
}

TEST(PixelBox, CoversTheShapeWithinTheImage) {
  const struct {
    Polygon points;
    int left, top, right, bottom;
  } cases[] = {
      {{{0.5f, 0.5f}, {2.5f, 1.2f}, {1, 3.7f}}, 0, 0, 3, 4},
      {{{1.5f, 2.5f}, {3, 2.5f}, {3, 3}}, 1, 2, 3, 3},
      {{{-5, -5}, {50, -5}, {50, 50}}, 0, 0, 10, 8},
      {{{20, 20}, {30, 20}, {30, 30}}, 10, 8, 10, 8},
  };
  // Left and top round down, right and bottom round up and are exclusive: 2.5 gives 3, and a plain
  // 3 stays 3. All four are held to the 10 by 8 image, so a shape past it ends with left equal to
  // right.
  for (const auto& c : cases) {
    const varok::geometry::PixelBox box = varok::geometry::pixel_box(c.points, 10, 8);
    EXPECT_EQ(box.left, c.left);
    EXPECT_EQ(box.top, c.top);
    EXPECT_EQ(box.right, c.right);
    EXPECT_EQ(box.bottom, c.bottom);
  }
  EXPECT_TRUE(varok::geometry::pixel_box(Polygon{{NAN, 1}, {2, 2}, {3, 1}}, 10, 8).empty());
  // Converting 1e30 straight to int is undefined in C++, so the bounds have to be limited while
  // they are still floats.
  EXPECT_TRUE(varok::geometry::pixel_box(Polygon{{-1e30f, 1}, {1e30f, 2}, {3, 1e30f}}, 10, 8).left == 0);
}

// Random triangles and quads against cells around them: a cell said to be covered whole or not
// at all is so by the clipper's measure (any other is left to the clipper); a concave polygon
// leaves every cell to the clipper.
TEST(ConvexCells, AgreesWithTheClipper) {
  using varok::geometry::ConvexCells;
  int decided = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    Polygon polygon;
    const size_t corners = 3 + seed % 2;
    for (size_t i = 0; i < corners; ++i) polygon.push_back({coordinate(random), coordinate(random)});
    const ConvexCells cells(polygon);
    double turns[4] = {};
    for (size_t i = 0; i < corners; ++i) {
      const Point& p = polygon[i];
      const Point& q = polygon[(i + 1) % corners];
      const Point& r = polygon[(i + 2) % corners];
      // The cross product of two successive sides gives the direction of the turn at q. With three
      // or four corners, turns of one sign mean a convex shape.
      turns[i] = (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.y) - q.y) -
                 (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - q.x);
    }
    bool convex = true;
    for (size_t i = 1; i < corners; ++i) convex = convex && (turns[i] > 0) == (turns[0] > 0);
    UnitCellClipper clipper;
    for (int y = -4; y < 4; ++y) {
      for (int x = -4; x < 4; ++x) {
        const Point corner{static_cast<float>(x), static_cast<float>(y)};
        const float area = clipper.area(corner, polygon);
        switch (cells.cover(corner)) {
          case ConvexCells::none:
            EXPECT_NEAR(area, 0.0f, 1e-4f) << seed << ": " << x << ", " << y;
            break;
          case ConvexCells::whole:
            EXPECT_NEAR(area, 1.0f, 1e-4f) << seed << ": " << x << ", " << y;
            break;
          case ConvexCells::part:
            break;
        }
        decided += cells.cover(corner) != ConvexCells::part;
        if (!convex) EXPECT_EQ(cells.cover(corner), ConvexCells::part);
      }
    }
  }
  // More than 3200 of the 12800 cells must get a firm answer; without this, answering part for
  // every cell would pass.
  EXPECT_GT(decided, 200 * 64 / 4);
}
