/*
 * Checks an area-weighted colour average under a quad and a textured triangle drawer against
 * colours worked out by hand or by dense point sampling. Sources and destinations are small
 * in-memory pictures of packed ARGB words, so expected pixels can be written as hex. Simple shapes
 * pin exact weights and edge behaviour; arbitrary shapes are then compared with a separate
 * calculation that samples many points. Drawing adds to what the destination already holds, so a
 * test that expects the bare source colour starts from a blank picture.
 */
#include "src/varok/geometry/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "varok/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::FakeImage;
using varok::geometry::average_colour_under_quad;
using varok::geometry::draw_textured_triangle;
using varok::geometry::FloatColour;
using varok::geometry::Point;
using varok::geometry::Quad;
using varok::geometry::Vertex;

// Shifts of 24, 16, 8 and 0 pick alpha, red, green and blue, each as 0 to 255.
int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// A smooth, fully varied picture: neighbouring pixels differ by a few steps in every channel.
FakeImage gradient(int w, int h) {
  FakeImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Width and height must both be at least 2, because w - 1 and h - 1 are divisors here. With
      // w = 9, red is 255 / 8 = 31 at x = 1 and reaches 255 at x = 8.
      const uint32_t r = static_cast<uint32_t>(x * 255 / (w - 1));
      const uint32_t g = static_cast<uint32_t>(y * 255 / (h - 1));
      const uint32_t b = static_cast<uint32_t>((x + y) * 255 / (w + h - 2));
      // Alpha falls from 255 at the left edge to 195 at the right, so a mix-up of alpha with a
      // colour channel shows up as well.
      const uint32_t a = 255 - static_cast<uint32_t>(x * 60 / (w - 1));
      image.at(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return image;
}

}  // namespace

TEST(AverageColourUnderQuad, OneColourUnderAnyQuadIsThatColour) {
  const FakeImage source(5, 4, 0xC0204080u);
  // The whole picture, a skewed quad across several pixels, and a quarter-unit square lying inside
  // pixel (2, 1). In each case the weights must add up to one, or the flat colour would come out
  // too dark or too bright.
  const Quad quads[] = {
      {{{0, 0}, {5, 0}, {5, 4}, {0, 4}}},
      {{{0.3f, 0.2f}, {4.1f, 0.9f}, {3.7f, 3.3f}, {0.6f, 2.8f}}},
      {{{2.5f, 1.5f}, {2.75f, 1.5f}, {2.75f, 1.75f}, {2.5f, 1.75f}}},
  };
  for (const Quad& q : quads) {
    const FloatColour c = average_colour_under_quad(source, q);
    // 0xC0204080 splits into 192, 32, 64 and 128: four different values, so swapped channels
    // cannot pass.
    EXPECT_NEAR(c.alpha, 192.0f, 1e-3f);
    EXPECT_NEAR(c.red, 32.0f, 1e-3f);
    EXPECT_NEAR(c.green, 64.0f, 1e-3f);
    EXPECT_NEAR(c.blue, 128.0f, 1e-3f);
  }
}

TEST(AverageColourUnderQuad, WeighsPixelsByTheAreaUnderTheQuad) {
  FakeImage source(2, 1);
  source.at(0, 0) = 0xFFFF0000u;
  source.at(1, 0) = 0x000000FFu;
  // The quad takes half of each pixel, so each channel is 255 * 0.5 = 127.5. The right pixel has
  // alpha 0 and its blue still counts in full: the channels are averaged separately, without
  // weighting by alpha.
  const FloatColour half = average_colour_under_quad(source, Quad{{{0.5f, 0}, {1.5f, 0}, {1.5f, 1}, {0.5f, 1}}});
  EXPECT_NEAR(half.red, 127.5f, 1e-3f);
  EXPECT_NEAR(half.blue, 127.5f, 1e-3f);
  EXPECT_NEAR(half.alpha, 127.5f, 1e-3f);
  // Now a quarter of the left pixel and three quarters of the right: 255 * 0.25 = 63.75 red and
  // 255 * 0.75 = 191.25 blue.
  const FloatColour quarter = average_colour_under_quad(source, Quad{{{0.75f, 0}, {1.75f, 0}, {1.75f, 1}, {0.75f, 1}}});
  EXPECT_NEAR(quarter.red, 63.75f, 1e-3f);
  EXPECT_NEAR(quarter.blue, 191.25f, 1e-3f);
}

TEST(AverageColourUnderQuad, BeyondTheImageCountsAsTransparentBlack) {
  const FakeImage source(2, 1, 0xFFFFFFFFu);
  // The quad is two units wide and its left half lies off the picture. That half still counts in
  // the area divided by, which gives 255 * 1 / 2 = 127.5 instead of 255.
  const FloatColour c = average_colour_under_quad(source, Quad{{{-1, 0}, {1, 0}, {1, 1}, {-1, 1}}});
  EXPECT_NEAR(c.alpha, 127.5f, 1e-3f);
  EXPECT_NEAR(c.red, 127.5f, 1e-3f);
}

TEST(AverageColourUnderQuad, AgreesWithSupersamplingOverAVariedPicture) {
  const FakeImage source = gradient(9, 7);
  geometry_test::Lcg random(5);
  for (int n = 0; n < 12; ++n) {
    // The ranges let some quads stick out of the 9 x 7 picture: x can go down to -0.8 and up to 6
    // + 2.5 + 0.8 = 9.3.
    const Point o{random.next(0, 6), random.next(0, 4)};
    const Point u{random.next(0.5f, 2.5f), random.next(-0.8f, 0.8f)};
    const Point v{random.next(-0.8f, 0.8f), random.next(0.5f, 2.5f)};
    const Quad quad{o, o + u, o + u + v, o + v};
    const FloatColour exact = average_colour_under_quad(source, quad);
    // Sample the parallelogram by its own coordinates: every sample stands for the same area.
    constexpr int steps = 200;
    double sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < steps; ++j) {
      for (int i = 0; i < steps; ++i) {
        const Point p = o + u * ((i + 0.5f) / steps) + v * ((j + 0.5f) / steps);
        // A sample off the picture adds nothing but stays in the divisor, which makes it
        // transparent black. The test must come before the casts below, since a negative float has
        // no defined value as size_t.
        if (p.x < 0 || p.y < 0 || p.x >= 9 || p.y >= 7) continue;
        const uint32_t argb = source.pixels[static_cast<size_t>(p.x) + static_cast<size_t>(p.y) * 9];
        for (int k = 0; k < 4; ++k) sum[k] += channel(argb, 24 - 8 * k);
      }
    }
    const double samples = static_cast<double>(steps) * steps;
    EXPECT_NEAR(exact.alpha, sum[0] / samples, 0.5) << "quad " << n;
    EXPECT_NEAR(exact.red, sum[1] / samples, 0.5) << "quad " << n;
    EXPECT_NEAR(exact.green, sum[2] / samples, 0.5) << "quad " << n;
    EXPECT_NEAR(exact.blue, sum[3] / samples, 0.5) << "quad " << n;
  }
}

TEST(AverageColourUnderQuad, AQuadWithoutAreaTakesThePixelUnderIt) {
  FakeImage source(3, 3, 0xFF000000u);
  source.at(1, 2) = 0xFF00FF00u;
  const Point p{1.5f, 2.5f};
  // With all four corners on one point there is no area to divide by, so the answer is the pixel
  // holding the point: (1.5, 2.5) falls in pixel (1, 2).
  const FloatColour c = average_colour_under_quad(source, Quad{{p, p, p, p}});
  EXPECT_EQ(c.to_argb(), 0xFF00FF00u);
  // The same rule off the picture: (7, 7) has no pixel in a 3 x 3 source and gives transparent
  // black.
  EXPECT_EQ(average_colour_under_quad(source, Quad{{{7, 7}, {7, 7}, {7, 7}, {7, 7}}}).to_argb(), 0u);
}

TEST(DrawTexturedTriangle, TwoHalvesOfASquareFillItWithTheSourceColour) {
  const uint32_t colour = 0xFF3366CCu;
  const FakeImage source(4, 4, colour);
  FakeImage destination(8, 8);
  // Each vertex pairs a destination position with a texel position, where 0 to 1 spans the source.
  // The square runs from 1 to 6, so pixels 1 to 5 are covered whole; those on the diagonal from a
  // to c get one part from each triangle.
  const Vertex a{{1, 1}, {0, 0}}, b{{6, 1}, {1, 0}}, c{{6, 6}, {1, 1}}, d{{1, 6}, {0, 1}};
  draw_textured_triangle(destination, source, a, b, c);
  draw_textured_triangle(destination, source, a, c, d);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t got = destination.at(x, y);
      if (x < 1 || y < 1 || x >= 6 || y >= 6) {
        EXPECT_EQ(got, 0u) << x << "," << y << " lies outside";
        continue;
      }
      // Each half adds its share; truncation may leave a channel one step short.
      for (int shift : {24, 16, 8, 0}) {
        EXPECT_NEAR(channel(got, shift), channel(colour, shift), 1) << x << "," << y << " shift " << shift;
      }
    }
  }
}

TEST(DrawTexturedTriangle, ChannelsNeverPassFullIntensity) {
  const FakeImage source(4, 4, 0xFFFFFFFFu);
  FakeImage destination(6, 6, 0x80F0F0F0u);
  // The long edge x + y = 6 cuts the pixels with x + y = 5 in half. Each draw adds about 127 to
  // them, so six draws add some 765 and must stop at 255 rather than wrap.
  const Vertex a{{0, 0}, {0, 0}}, b{{6, 0}, {1, 0}}, c{{0, 6}, {0, 1}};
  for (int i = 0; i < 6; ++i) draw_textured_triangle(destination, source, a, b, c);
  // Every covered pixel saturates without spilling a carry into the next channel; the pixels
  // the triangle's edge only touches keep their colour.
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(destination.at(x, y), x + y < 6 ? 0xFFFFFFFFu : 0x80F0F0F0u) << x << "," << y;
    }
  }
}

TEST(DrawTexturedTriangle, NothingBeyondTheDestinationIsWritten) {
  const FakeImage source(2, 2, 0xFFFFFFFFu);
  // The destination is a window into a larger buffer whose border must survive.
  struct Window {
    // The drawer is a template that takes any destination with Width, Height and GetBits, which is
    // why this local struct can stand in for an image.
    std::vector<uint32_t> buffer = std::vector<uint32_t>(10 * 10, 0xDEADBEEFu);
    int Width() const { return 6; }
    int Height() const { return 6; }
    uint32_t* GetBits() { return buffer.data() + 2 * 10; }
  } window;
  // A 6 x 6 image laid out with stride 6 at row 2 of the buffer: words 20 to 55.
  std::fill(window.buffer.begin() + 20, window.buffer.begin() + 56, 0u);
  // The corners pass the 6 x 6 window on every side, so each edge needs clipping. An unclipped row
  // -1 would land in words 14 to 19 and row 6 in words 56 to 61, both in the border.
  const Vertex a{{-4, -3}, {0, 0}}, b{{12, 2}, {1, 0}}, c{{3, 14}, {0, 1}};
  draw_textured_triangle(window, source, a, b, c);
  for (size_t i = 0; i < window.buffer.size(); ++i) {
    if (i < 20 || i >= 56) {
      EXPECT_EQ(window.buffer[i], 0xDEADBEEFu) << "word " << i;
    }
  }
  // Word 41 is pixel (3, 3); without this check a drawer that wrote nothing would pass.
  EXPECT_NE(window.buffer[20 + 3 + 3 * 6], 0u) << "the inside was drawn";
}

TEST(DrawTexturedTriangle, PixelsOutsideTheTriangleAreNotTouched) {
  const FakeImage source(2, 2, 0xFFFFFFFFu);
  FakeImage destination(6, 6, 0x11223344u);
  // The long edge is x + y = 3, so a pixel with x + y >= 3 meets the triangle at a corner at most.
  // Such zero coverage must leave the old word exactly as it was.
  draw_textured_triangle(destination, source, {{0, 0}, {0, 0}}, {{3, 0}, {1, 0}}, {{0, 3}, {0, 1}});
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      if (x + y >= 3) {
        EXPECT_EQ(destination.at(x, y), 0x11223344u) << x << "," << y;
      }
    }
  }
}

TEST(DrawTexturedTriangle, CollinearCornersDrawNothing) {
  const FakeImage source(2, 2, 0xFFFFFFFFu);
  FakeImage destination(4, 4);
  draw_textured_triangle(destination, source, {{0, 0}, {0, 0}}, {{2, 2}, {1, 0}}, {{4, 4}, {0, 1}});
  EXPECT_TRUE(std::all_of(destination.pixels.begin(), destination.pixels.end(), [](uint32_t p) { return p == 0; }));
}

TEST(DrawTexturedTriangle, EachPixelIsItsCoverageTimesTheTextureUnderIt) {
  const FakeImage source = gradient(8, 8);
  FakeImage destination(24, 24);
  const Vertex a{{1.3f, 2.1f}, {0.05f, 0.1f}};
  const Vertex b{{22.6f, 4.7f}, {0.95f, 0.0f}};
  const Vertex c{{6.2f, 21.9f}, {0.2f, 0.9f}};
  draw_textured_triangle(destination, source, a, b, c);

  // Independently, by sampling: the share of the pixel inside the triangle, times the texture
  // averaged over the pixel's whole footprint (barycentric texture coordinates, nearest source
  // pixel, nothing beyond the source's edges).
  const std::vector<Point> triangle{a.pixel, b.pixel, c.pixel};
  // d is twice the signed area, and wa is 1 at corner a and 0 on the side from b to c. Outside the
  // triangle the weights leave 0 to 1, which carries the map on to the parts of an edge pixel that
  // the triangle does not cover.
  const auto texel_at = [&](double x, double y) {
    const double d = (b.pixel.y - c.pixel.y) * (a.pixel.x - c.pixel.x) + (c.pixel.x - b.pixel.x) * (a.pixel.y - c.pixel.y);
    const double wa = ((b.pixel.y - c.pixel.y) * (x - c.pixel.x) + (c.pixel.x - b.pixel.x) * (y - c.pixel.y)) / d;
    const double wb = ((c.pixel.y - a.pixel.y) * (x - c.pixel.x) + (a.pixel.x - c.pixel.x) * (y - c.pixel.y)) / d;
    const double wc = 1 - wa - wb;
    return std::pair<double, double>{wa * a.texel.x + wb * b.texel.x + wc * c.texel.x,
                                     wa * a.texel.y + wb * b.texel.y + wc * c.texel.y};
  };
  constexpr int n = 24;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      double texture[4] = {0, 0, 0, 0};
      int inside = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const double sx = x + (i + 0.5) / n;
          const double sy = y + (j + 0.5) / n;
          // Coverage and texture are gathered apart: a sample outside the triangle still adds its
          // texture below. A half-covered pixel over red 200 should thus come out near 0.5 * 200 =
          // 100.
          if (geometry_test::inside_convex(triangle, sx, sy)) ++inside;
          const auto [u, v] = texel_at(sx, sy);
          // Past this check u and v are in [0, 1), so the indices below stay within 0 to 7.
          if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
          const uint32_t argb = source.pixels[static_cast<size_t>(static_cast<int>(u * 8) + static_cast<int>(v * 8) * 8)];
          for (int k = 0; k < 4; ++k) texture[k] += channel(argb, 24 - 8 * k);
        }
      }
      const double samples = n * n;
      double sum[4];
      // One division by samples here makes the coverage share; the second, in the comparison,
      // makes the texture average. With 288 of the 576 samples inside, the share is 0.5.
      for (int k = 0; k < 4; ++k) sum[k] = inside / samples * texture[k];
      const uint32_t got = destination.at(x, y);
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(channel(got, 24 - 8 * k), sum[k] / samples, 3.0) << x << "," << y << " channel " << k;
      }
    }
  }
}
