/*
 * Checks the brush's opacity curve and the painters that lower or raise alpha along a segment or a
 * horizontal run, on a plain picture, on tiles and on a grid mesh. The helpers build a brush and a
 * one-colour picture and read back one alpha. The tests then paint and compare pixels with fixed
 * numbers, with distances worked out in the test itself, or with another painter's result. A
 * context lends the surface to a painter by raw pointer, so the picture has to outlive the call.
 * Bad opacities and mismatched sizes are expected in the captured log, with the work still carried
 * out.
 */
#include "logic/BrushPainters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GridMesh.h"
#include "logic/ImageTiles.h"
#include "support/Pictures.h"

namespace varok::game::lib {
namespace {

using game::logic::test::LogCapture;

BrushParams brush(float size, float alpha_max, float smooth_len) {
  BrushParams b;
  b.size = size;
  b.alpha_max = alpha_max;
  b.smooth_len = smooth_len;
  return b;
}

std::unique_ptr<Gleam::MemoryImage> filled(int width, int height, uint32_t pixel) {
  return testing_support::MakeFilled(width, height, pixel);
}

// Rows lie one after another without padding, so the index is x + y * width. Alpha is the top
// byte, and the shift of an unsigned value leaves it alone in 0 to 255.
uint32_t alpha_at(Gleam::MemoryImage& image, int x, int y) { return image.GetBits()[x + y * image.Width()] >> 24; }

TEST(BrushPaintersTest, OpacityOfTheSoftBrush) {
  const BrushParams soft = brush(20, 255, 10);
  // The opacity falls with the square of the way through the rim and is truncated. Size 20 gives
  // radius 10, and a rim of 10 starts at the centre: at distance 5 it is 255 x (1 - 0.5^2) =
  // 191.25, so 191.
  const std::pair<float, int> cases[] = {{0, 255}, {2.5f, 239}, {5, 191}, {7.5f, 111}, {10, 0}, {10.5f, 0}};
  for (const auto& [d, want] : cases) EXPECT_EQ(element_opacity(soft, d), want) << d;
  // Full opacity inside the rim.
  EXPECT_EQ(element_opacity(brush(20, 200, 4), 6), 200);
  // A hard edge: no rim, no division by it.
  EXPECT_EQ(element_opacity(brush(20, 255, 0), 10), 255);
  // The radius itself still belongs to a hard brush: distance 10 paints in full, and 10.01 is
  // already outside.
  EXPECT_EQ(element_opacity(brush(20, 255, 0), 10.01f), 0);
}

TEST(BrushPaintersTest, AnOpacityBeyondTheRangeIsReportedAndHeldInIt) {
  LogCapture log;
  EXPECT_EQ(element_opacity(brush(20, 300, 0), 1), 255);
  EXPECT_EQ(element_opacity(brush(20, -40, 0), 1), 0);
  EXPECT_EQ(log.count("EXPECT: 0 <= brush_alpha_ && brush_alpha_ <= 255"), 2);
  auto image = filled(5, 5, 0xFF336699u);
  // Equal ends make the segment a point. The opacity of 300 is held at 255, so the alpha drops to
  // 255 - 255 = 0 and does not wrap round, while the colour bits stay as they were.
  paint_segment_simple_disappear({2, 2}, {2, 2}, 1, {image.get(), nullptr, brush(2, 300, 0)});
  EXPECT_EQ(image->GetBits()[2 + 2 * 5], 0x00336699u);
}

TEST(BrushPaintersTest, AVerticalSegmentExaminesTheRowsAndBandOfItsCapsule) {
  std::set<std::pair<int, int>> examined;
  // The callback gets candidates, not only painted pixels: the corner (5, -5) is examined though
  // it lies about 7 from the segment. The limits of -100 to 100 are wide enough to cut nothing off
  // here.
  scan_segment({10, 0}, {10, 20}, 4.5f, {-100, -100, 100, 100}, [&](int x, int y, auto&&) { examined.insert({x, y}); });
  std::set<std::pair<int, int>> want;
  // The rows round outwards, from -4.5 to -5 and from 24.5 to 25. The columns run from 5.5 rounded
  // down to 14.5 rounded down, hence 5 to 14.
  for (int y = -5; y <= 25; ++y)
    for (int x = 5; x <= 14; ++x) want.insert({x, y});
  EXPECT_EQ(examined, want);
}

// The band of columns follows the line itself, whatever the radius: a shallow slope with a radius
// that is not whole once left gaps beside the line.
TEST(BrushPaintersTest, SlantedSegmentsPaintTheirWholeCapsule) {
  struct Case {
    PaintPoint p, q;
    float r;
  };
  // The cases lean both ways, steep and shallow, and the second starts and ends outside the
  // picture. None may have equal ends, because the check below divides by the squared length.
  for (const Case& c : {Case{{69, 14}, {18, 30}, 0.5f}, Case{{-7, 35}, {35, -13}, 4.5f}, Case{{23, 17}, {27, 52}, 3},
                        Case{{3, 40}, {46, 2}, 2.7f}, Case{{46, 4}, {68, 9}, 1.5f}}) {
    auto image = filled(70, 60, 0xFF000000u);
    paint_segment_simple_disappear(c.p, c.q, c.r, {image.get(), nullptr, brush(2 * c.r, 255, 0)});
    const double vx = c.q.x - c.p.x, vy = c.q.y - c.p.y;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 70; ++x) {
        // The nearest point of the segment is found by projecting the pixel on the line and
        // clamping to the ends, which gives the capsule its round caps. It is done in double,
        // apart from the painter's own scan.
        const double t = std::clamp(((x - c.p.x) * vx + (y - c.p.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
        const double d = std::hypot(x - c.p.x - t * vx, y - c.p.y - t * vy);
        // A pixel almost exactly on the rim may fall on either side through rounding, so it is not
        // judged.
        if (std::abs(d - c.r) < 1e-3) continue;
        ASSERT_EQ(alpha_at(*image, x, y), d < c.r ? 0u : 255u) << c.r << " " << x << "," << y;
      }
    }
  }
}

TEST(BrushPaintersTest, APointPaintsTheDiscAroundIt) {
  for (float r : {0.0f, 1.0f, 2.5f, 4.5f, 7.0f}) {
    auto image = filled(21, 21, 0xFF000000u);
    paint_segment_simple_disappear({10, 10}, {10, 10}, r, {image.get(), nullptr, brush(2 * r, 255, 0)});
    for (int y = 0; y < 21; ++y) {
      for (int x = 0; x < 21; ++x) {
        // The rim counts as inside. Radius 0 therefore still paints the centre pixel, and radius
        // 2.5 takes (12, 11) at distance 2.24 but leaves (12, 12) at 2.83.
        const bool inside = std::sqrt(static_cast<float>((x - 10) * (x - 10) + (y - 10) * (y - 10))) <= r;
        EXPECT_EQ(alpha_at(*image, x, y), inside ? 0u : 255u) << r << " " << x << "," << y;
      }
    }
  }
}

TEST(BrushPaintersTest, ElementRulesOfAppearAndDisappear) {
  // Disappear lowers to 255 - opacity and never raises.
  struct Disappear {
    float alpha_max;
    uint32_t before, after;
  };
  // An opacity of 55 sets a floor of 255 - 55 = 200: alpha 201 comes down to 200, while 150 is
  // already lower and stays.
  for (const Disappear& c :
       {Disappear{255, 255, 0}, Disappear{55, 255, 200}, Disappear{55, 150, 150}, Disappear{55, 201, 200}}) {
    auto image = filled(3, 3, c.before << 24 | 0x123456u);
    // A radius of 0.5 reaches the centre pixel alone, which is index 1 + 1 * 3 = 4 of the 3 by 3
    // picture.
    paint_segment_simple_disappear({1, 1}, {1, 1}, 0.5f, {image.get(), nullptr, brush(1, c.alpha_max, 0)});
    EXPECT_EQ(image->GetBits()[4], c.after << 24 | 0x123456u) << c.alpha_max << " " << c.before;
  }
  // Appear raises up to the unpainted picture's alpha, never above it, and never lowers.
  struct Appear {
    uint32_t orig, before, after;
  };
  for (const Appear& c : {Appear{100, 0, 100}, Appear{255, 0, 255}, Appear{100, 180, 180}, Appear{0, 0, 0}}) {
    auto image = filled(3, 3, c.before << 24 | 0x123456u);
    // The unpainted picture has another colour on purpose: only its alpha may count, and the
    // painted picture has to keep its own 0x123456.
    auto orig = filled(3, 3, c.orig << 24 | 0xABCDEFu);
    paint_segment_simple_appear({1, 1}, {1, 1}, 0.5f, simple_appear_context(*image, *orig, brush(1, 255, 0)));
    EXPECT_EQ(image->GetBits()[4], c.after << 24 | 0x123456u) << c.orig << " " << c.before;
  }
}

TEST(BrushPaintersTest, PointsFarOutsideThePicturePaintNothing) {
  auto image = filled(8, 8, 0xFF000000u);
  const SimplePaintContext context{image.get(), nullptr, brush(6, 255, 0)};
  // Squares and products of such coordinates do not fit in 32 bits, and an overflow could put the
  // segment back over the picture.
  paint_segment_simple_disappear({-2000000000, -5}, {-1000000000, 2000000000}, 3, context);
  paint_segment_simple_disappear({100, 100}, {50, 3}, 3, context);
  // This run is given from right to left and spans four billion columns, more than an int
  // difference holds. Its row of -40 is far beyond the radius of 3.
  paint_run_simple_disappear(2000000000, -2000000000, -40, 3, context);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(image->GetBits()[i], 0xFF000000u) << i;
  // A run across the whole picture still paints its row.
  paint_run_simple_disappear(-2000000000, 2000000000, 4, 0, context);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(alpha_at(*image, x, 4), 0u);
}

TEST(BrushPaintersTest, AppearContextsReportPicturesOfOtherSizes) {
  LogCapture log;
  auto image = filled(4, 4, 0);
  auto orig = filled(2, 6, 0xFF000000u);
  const SimplePaintContext context = simple_appear_context(*image, *orig, brush(20, 255, 0));
  EXPECT_TRUE(log.has(
      "EXPECT: image_curr.GetWidth() == image_orig.GetWidth() && image_curr.GetHeight() == image_orig.GetHeight()"));
  // Only where the unpainted picture has pixels is anything revealed.
  paint_segment_simple_appear({0, 0}, {3, 3}, 10, context);
  EXPECT_EQ(alpha_at(*image, 1, 3), 255u);
  // Pixel (2, 0) is well within the radius of 10, but the unpainted picture has only columns 0 and
  // 1, so nothing may be read or revealed there.
  EXPECT_EQ(alpha_at(*image, 2, 0), 0u);
  ImageTiles tiles;
  tiles.create({4, 4}, 2, 2);
  tiles_appear_context(tiles, *orig, brush(20, 255, 0));
  EXPECT_TRUE(log.has("EXPECT: image_curr.size_overall() == image_size(image_orig)"));
}

TEST(BrushPaintersTest, WholePictureAlphas) {
  LogCapture log;
  auto image = filled(3, 2, 0x80123456u);
  set_alpha(*image, 0);
  EXPECT_EQ(image->GetBits()[5], 0x00123456u);
  auto mask = filled(3, 2, 0x40FFFFFFu);
  copy_alpha(*image, *mask);
  EXPECT_EQ(image->GetBits()[5], 0x40123456u);
  // Pictures of equal size must log nothing, which also means the reports looked for below come
  // from the smaller mask.
  EXPECT_FALSE(log.has("EXPECT"));
  auto small = filled(2, 1, 0xFF000000u);
  copy_alpha(*image, *small);
  EXPECT_TRUE(log.has("EXPECT: image.GetWidth() == mask.GetWidth()"));
  EXPECT_TRUE(log.has("EXPECT: image.GetHeight() == mask.GetHeight()"));
  // After the report the copy still covers the shared corner. The 2 by 1 mask reaches indices 0
  // and 1, so index 2, in the third column, keeps the 0x40 of the previous copy.
  EXPECT_EQ(image->GetBits()[1], 0xFF123456u);
  EXPECT_EQ(image->GetBits()[2], 0x40123456u);

  ImageTiles tiles;
  tiles.create({3, 2}, 2, 2);
  tiles.set_from(*image);
  tiles.commit();
  set_alpha(tiles, 7);
  EXPECT_EQ(*tiles.pixel(2, 1), 0x07123456u);
  // Two tiles each way make four, and the first and the last must both be marked, since the new
  // alpha touches the whole picture.
  EXPECT_TRUE(tiles.changed(0) && tiles.changed(3));
  copy_alpha(tiles, *mask);
  EXPECT_EQ(*tiles.pixel(2, 1), 0x40123456u);
  copy_alpha(tiles, *small);
  EXPECT_TRUE(log.has("EXPECT: image.size_overall() == image_size(mask)"));
  EXPECT_EQ(*tiles.pixel(1, 0), 0xFF123456u);
  EXPECT_EQ(*tiles.pixel(2, 0), 0x40123456u);
}

TEST(BrushPaintersTest, MeshUnitsScaleThePointsAndGrowTheBrush) {
  GridMesh mesh;
  // 21 points across leave 20 steps over 200 pixels, and 11 points down leave 10 steps over 100.
  mesh.create({200, 100}, 21, 11);  // steps of 10 pixels both ways
  const MeshSegment segment = to_mesh_units(mesh, {55, 19}, {-31, 100}, brush(40, 200, 10));
  EXPECT_EQ(segment.p, (PaintPoint{5, 1}));
  // The division drops the fraction towards zero: -31 / 10 becomes -3 and not -4, just as 55 / 10
  // becomes 5 above.
  EXPECT_EQ(segment.q, (PaintPoint{-3, 10}));
  // Size and soft edge are divided by the step and then grow by 2 mesh units: 40 / 10 + 2 = 6 and
  // 10 / 10 + 2 = 3. The opacity is no length and stays at 200.
  EXPECT_FLOAT_EQ(segment.brush.size, 6);
  EXPECT_FLOAT_EQ(segment.brush.smooth_len, 3);
  EXPECT_FLOAT_EQ(segment.brush.alpha_max, 200);
  LogCapture log;
  GridMesh stretched;
  // Three points down make steps of 50 pixels against 10 across. The scales differ fivefold, far
  // past the allowed tenth, so one brush radius cannot suit both directions.
  stretched.create({200, 100}, 21, 3);
  to_mesh_units(stretched, {0, 0}, {1, 1}, brush(4, 255, 2));
  EXPECT_TRUE(log.has("EXPECT: abs(1 - scale_by_x / scale_by_y) < 0.1f"));
}

TEST(BrushPaintersTest, MeshPaintersChangeVertexAlphasAndQueueThem) {
  GridMesh mesh;
  mesh.create({100, 100}, 11, 11);
  mesh.set_alpha(0);
  // The triangles are asked for once before painting, so the later call has to bring in colours
  // that changed after it.
  mesh.vertices();
  paint_segment_mesh_appear({5, 5}, {5, 5}, 1, {&mesh, brush(2, 255, 0)});
  EXPECT_EQ(mesh.point_color(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(mesh.point_color(6, 5), 0xFFFFFFFFu);
  // The neighbour at (6, 5) is exactly 1 away and is painted; the diagonal one is 1.41 away and
  // keeps alpha 0.
  EXPECT_EQ(mesh.point_color(6, 6), 0x00FFFFFFu);
  // The queued colours reach the triangles.
  const GridMesh::Triangle* triangles = mesh.vertices();
  // Vertex (5, 5) sits at pixel (50, 50) with steps of 10. The flag keeps the test from passing
  // when no triangle has a corner there.
  bool seen = false;
  for (int t = 0; t < mesh.triangles_count(); ++t)
    for (int v = 0; v < 3; ++v)
      if (triangles[t][v].x == 50 && triangles[t][v].y == 50) {
        EXPECT_EQ(triangles[t][v].color, 0xFFFFFFFFu);
        seen = true;
      }
  EXPECT_TRUE(seen);
  paint_run_mesh_disappear(5, 5, 5, 1, {&mesh, brush(2, 55, 0)});
  // The run's opacity of 55 lowers the vertex to 255 - 55 = 200, which is 0xC8.
  EXPECT_EQ(mesh.point_color(5, 5), 0xC8FFFFFFu);
}

// The three kinds of picture painted with random segments: tiles end as the plain picture does,
// painting again changes nothing, and the order of the segments does not matter.
TEST(BrushPaintersTest, RandomStrokesAgreeAcrossKindsAndRepeats) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const int w = 5 + static_cast<int>(rng() % 60), h = 5 + static_cast<int>(rng() % 60);
    const bool appearing = rng() % 2 == 0;
    const BrushParams b =
        brush(static_cast<float>(rng() % 30), static_cast<float>(rng() % 256), static_cast<float>(rng() % 10));
    std::vector<std::pair<PaintPoint, PaintPoint>> segments;
    for (int n = 0; n < 6; ++n) {
      auto point = [&] {
        // The ends range from 10 pixels before the picture to 9 past its last size, so segments
        // also cross the borders or miss the picture.
        return PaintPoint{static_cast<int>(rng() % static_cast<unsigned>(w + 20)) - 10,
                          static_cast<int>(rng() % static_cast<unsigned>(h + 20)) - 10};
      };
      segments.emplace_back(point(), point());
    }
    auto orig = filled(w, h, 0);
    for (int i = 0; i < w * h; ++i) orig->GetBits()[i] = static_cast<uint32_t>(rng());
    // Appearing starts from full transparency and disappearing from full opacity, so each stroke
    // has something to change.
    const uint32_t start = appearing ? 0u : 255u;
    auto plain = [&](const std::vector<size_t>& order) {
      auto image = filled(w, h, 0);
      for (int i = 0; i < w * h; ++i) image->GetBits()[i] = (start << 24) | (orig->GetBits()[i] & 0xFFFFFFu);
      for (size_t i : order) {
        const auto& [p, q] = segments[i];
        if (appearing)
          paint_segment_simple_appear(p, q, b.size * 0.5f, simple_appear_context(*image, *orig, b));
        else
          paint_segment_simple_disappear(p, q, b.size * 0.5f, {image.get(), nullptr, b});
      }
      // The pixels are copied out because the picture is destroyed when the lambda returns.
      return std::vector<uint32_t>(image->GetBits(), image->GetBits() + w * h);
    };
    const std::vector<uint32_t> once = plain({0, 1, 2, 3, 4, 5});
    // Each stroke only takes a minimum or a maximum per pixel, so repeats and reordering cannot
    // add up. A painter that blended would fail both checks.
    EXPECT_EQ(plain({0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}), once) << seed;
    EXPECT_EQ(plain({5, 3, 1, 4, 2, 0}), once) << seed;

    auto image = filled(w, h, 0);
    for (int i = 0; i < w * h; ++i) image->GetBits()[i] = (start << 24) | (orig->GetBits()[i] & 0xFFFFFFu);
    ImageTiles tiles;
    // Three by four tiles seldom divide the random size evenly, which puts seams and uneven tiles
    // under the strokes.
    tiles.create({w, h}, 3, 4);
    tiles.set_from(*image);
    for (const auto& [p, q] : segments) {
      if (appearing)
        paint_segment_tiles_appear(p, q, b.size * 0.5f, tiles_appear_context(tiles, *orig, b));
      else
        paint_segment_tiles_disappear(p, q, b.size * 0.5f, {&tiles, nullptr, b});
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(*tiles.pixel(x, y), once[static_cast<size_t>(x + y * w)]) << seed << " " << x << "," << y;
  }
}

}  // namespace
}  // namespace varok::game::lib
