/*
 * Holds the averages of an object built once from a picture to those of the direct function that
 * clips each cell, over random quads of both orientations. Two edge cases follow: a quad without
 * area and a picture without pixels.
 */
#include "src/varok/geometry/RowIntegrals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "src/varok/geometry/Resample.h"
#include "varok/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::FakeImage;
using varok::geometry::FloatColour;
using varok::geometry::Point;
using varok::geometry::Quad;
using varok::geometry::RowIntegrals;

// Parallelograms and convex quads of every size and place, partly beyond the picture, against the
// clipping of every texel cell under them.
TEST(RowIntegrals, AveragesAgreeWithClippingEveryCell) {
  FakeImage image(13, 9);
  std::mt19937 noise(5);
  for (uint32_t& p : image.pixels) p = static_cast<uint32_t>(noise());
  const RowIntegrals integrals(image);
  for (unsigned seed = 0; seed < 300; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-3.f, 15.f), size(0.05f, 6.f), turn(0.f, 6.283f);
    const Point o{place(random), place(random)};
    // The second side is turned from the first by 0.3 to about 2.81 radians, which stays below pi.
    // The parallelogram therefore never folds flat, and its orientation is the same until the swap
    // below reverses it for odd seeds.
    const float a = turn(random), b = a + 0.3f + turn(random) / 2.5f;
    const float la = size(random), lb = size(random);
    const Point e1{la * std::cos(a), la * std::sin(a)}, e2{lb * std::cos(b), lb * std::sin(b)};
    Quad quad{o, o + e1, o + e1 + e2, o + e2};
    if (seed % 2 == 1) std::swap(quad[1], quad[3]);  // the other orientation
    const FloatColour exact = varok::geometry::average_colour_under_quad(image, quad);
    const FloatColour got = integrals.average(quad);
    EXPECT_NEAR(got.red, exact.red, 0.01f) << seed;
    EXPECT_NEAR(got.green, exact.green, 0.01f) << seed;
    EXPECT_NEAR(got.blue, exact.blue, 0.01f) << seed;
    EXPECT_NEAR(got.alpha, exact.alpha, 0.01f) << seed;
  }
}

TEST(RowIntegrals, AQuadWithoutAreaTakesThePixelUnderItAndAnEmptyPictureNothing) {
  FakeImage image(4, 4);
  image.at(2, 1) = 0xff102030u;
  const RowIntegrals integrals(image);
  EXPECT_EQ(integrals.average(Quad{{{2.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 1.5f}}}).to_argb(), 0xff102030u);
  // A null pixel pointer goes with a size of 0 x 0, and averaging must then give 0 without reading
  // through it.
  const RowIntegrals empty(nullptr, 0, 0);
  EXPECT_EQ(empty.average(Quad{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}).to_argb(), 0u);
}

}  // namespace
