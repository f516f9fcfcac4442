/*
 * Checks the affine map from pixel to texel positions that three vertices define, and the
 * conversion of a vertex to and from four floats. Three points off a common line fix an affine
 * map, so a test can pick a map, take its values at three corners and expect the same values
 * elsewhere.
 */
#include "src/varok/geometry/TexelMap.h"

#include <gtest/gtest.h>

#include "varok/geometry/GeometryTestSupport.h"

namespace {

using varok::geometry::Point;
using varok::geometry::TexelMap;
using varok::geometry::Vertex;

// An affine map given by its matrix and offset, to make texels that the triangle's map must
// reproduce everywhere.
struct Affine {
  float a, b, c, d, e, f;
  Point operator()(const Point& p) const { return {a * p.x + b * p.y + e, c * p.x + d * p.y + f}; }
};

}  // namespace

TEST(Vertex, ConvertsToAndFromFourFloats) {
  const Vertex v = Vertex::from_floats({1.5f, 2.5f, 0.25f, 0.75f});
  EXPECT_EQ(v.pixel, (Point{1.5f, 2.5f}));
  EXPECT_EQ(v.texel, (Point{0.25f, 0.75f}));
  EXPECT_EQ(v.to_floats(), (std::array<float, 4>{1.5f, 2.5f, 0.25f, 0.75f}));
}

TEST(TexelMap, ReproducesTheAffineMapOfTheCorners) {
  const Affine maps[] = {
      {0.1f, 0, 0, 0.1f, 0, 0},
      {0.05f, 0.02f, -0.03f, 0.08f, 0.3f, 0.1f},
      {-0.1f, 0.04f, 0.02f, 0.06f, 1.0f, -0.2f},
  };
  geometry_test::Lcg random(3);
  for (const Affine& m : maps) {
    for (int n = 0; n < 10; ++n) {
      Point p[3];
      for (Point& q : p) q = {random.next(0, 20), random.next(0, 20)};
      // Slivers are passed over, because nearly collinear corners magnify rounding beyond the
      // tolerance.
      if (geometry_test::shoelace({p[0], p[1], p[2]}) < 1.0) continue;
      const TexelMap map({p[0], m(p[0])}, {p[1], m(p[1])}, {p[2], m(p[2])});
      ASSERT_TRUE(map.valid());
      for (int k = 0; k < 5; ++k) {
        // The corners keep to 0 to 20, so this wider range also tests the map outside its
        // triangle.
        const Point q{random.next(-5, 25), random.next(-5, 25)};
        const Point got = map.map(q);
        const Point want = m(q);
        EXPECT_NEAR(got.x, want.x, 1e-5f);
        EXPECT_NEAR(got.y, want.y, 1e-5f);
      }
    }
  }
}

TEST(TexelMap, CornersMapToTheirOwnTexels) {
  const Vertex a{{10, 10}, {0, 0}};
  const Vertex b{{30, 12}, {1, 0}};
  const Vertex c{{14, 40}, {0, 1}};
  const TexelMap map(a, b, c);
  for (const Vertex& v : {a, b, c}) {
    EXPECT_NEAR(map.map(v.pixel).x, v.texel.x, 1e-5f);
    EXPECT_NEAR(map.map(v.pixel).y, v.texel.y, 1e-5f);
  }
  // The centroid weighs each corner by a third, so both texel coordinates are (0 + 1 + 0) / 3.
  const Point centre = map.map({(10 + 30 + 14) / 3.0f, (10 + 12 + 40) / 3.0f});
  EXPECT_NEAR(centre.x, 1 / 3.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 1 / 3.0f, 1e-5f);
}

TEST(TexelMap, CollinearCornersHaveNoMap) {
  EXPECT_FALSE(TexelMap({{0, 0}, {0, 0}}, {{1, 1}, {1, 0}}, {{2, 2}, {0, 1}}).valid());
  // Two corners on the same point also leave no area.
  EXPECT_FALSE(TexelMap({{0, 0}, {0, 0}}, {{0, 0}, {1, 0}}, {{2, 2}, {0, 1}}).valid());
}
