/*
 * Tests the tracing of outlines around visible pixels and the cutting of one picture's alpha by
 * another. Small pictures are built in memory, trace() turns their visible regions into chains of
 * neighbouring points, and the results are read back through contours(), length() and point_at().
 * Hand-worked cases fix the order of regions and points, the measuring of lengths and the use of
 * the traced area; random masks then check the rules that have to hold whatever the picture.
 */
#include "Core/ImageContours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/ContourSkin.h"
#include "framework/graphics/MemoryImage.h"
#include "support/Pictures.h"

namespace varok::game::lib {
namespace {

using Point = math::Point2<int>;
using testing_support::MakePicture;

class ImageContoursTest : public gui::test::ContourSkinTest {};

// '#' opaque, '.' transparent; rows of equal length.
std::unique_ptr<Gleam::MemoryImage> picture(const std::vector<std::string>& rows) {
  // Both kinds of pixel have the same colour and differ in alpha alone, so nothing but alpha can
  // decide what is traced.
  std::vector<uint32_t> pixels;
  for (const std::string& row : rows)
    for (char c : row) pixels.push_back(c == '#' ? 0xFF204060u : 0x00204060u);
  // The width is taken from rows[0], so at least one row is required.
  return MakePicture(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pixels);
}

ImageContours traced(Gleam::MemoryImage& image, float factor = 0) {
  ImageContours contours;
  contours.trace(image, factor, whole_image_area({image.Width(), image.Height()}));
  return contours;
}

TEST_F(ImageContoursTest, VisibilityFollowsTheSkinAlphaAndTheFactor) {
  struct Case {
    uint32_t alpha;
    float factor;
    bool visible;
  };
  // With factor 0 the limit is the skin's, here 128: alpha 128 passes and 127 does not. Factor 1
  // asks for full alpha, and factor 7 still accepts 255, so a larger factor does not push the
  // limit out of reach.
  for (const Case& c : {Case{128, 0, true}, Case{127, 0, false}, Case{255, 1, true}, Case{254, 1, false},
                        Case{0, 0, false}, Case{255, 7, true}}) {
    EXPECT_EQ(is_pixel_visible(c.alpha << 24 | 0xFFFFFFu, c.factor), c.visible) << c.alpha << " " << c.factor;
  }
}

TEST_F(ImageContoursTest, TracesTheCasesOfTheTable) {
  struct Case {
    std::string name;
    std::vector<std::string> rows;
    // Points run clockwise on the screen from the topmost pixel of the leftmost column. A shape
    // one pixel thick is walked out and back, so its inner pixels appear twice.
    std::vector<std::vector<Point>> want;
    // The sum of the steps between successive points, without the step from the last back to the
    // first: the ring's 8 points give 7, not 8.
    float length_of_first;
  };
  const std::vector<Case> cases = {
      {"one pixel", {"...", ".#.", "..."}, {{{1, 1}}}, 0},
      {"line of three", {"###"}, {{{0, 0}, {1, 0}, {2, 0}, {1, 0}}}, 3},
      // The blob reaching furthest left comes first, whatever its row.
      {"two blobs",
       {"....##", "....##", "......", ".#....", ".#...."},
       {{{1, 3}, {1, 4}}, {{4, 0}, {5, 0}, {5, 1}, {4, 1}}},
       1},
      // Equal columns: the top one first.
      {"stacked", {"#", ".", "#"}, {{{0, 0}}, {{0, 2}}}, 0},
      // Only the outer edge: the hole has no outline of its own.
      {"ring", {"###", "#.#", "###"}, {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}}, 7},
      {"diagonal", {"#..", ".#.", "..#"}, {{{0, 0}, {1, 1}, {2, 2}, {1, 1}}}, 0},
      {"nothing", {"..", ".."}, {}, 0},
  };
  for (const Case& c : cases) {
    auto image = picture(c.rows);
    ImageContours contours = traced(*image);
    ASSERT_EQ(contours.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(contours.contours()[i], c.want[i]) << c.name << " " << i;
    // The diagonal's length is not a whole number and is checked in the next test; length(0) needs
    // a contour, so the empty picture is skipped too.
    if (!c.want.empty() && c.name != "diagonal") EXPECT_FLOAT_EQ(contours.length(0), c.length_of_first) << c.name;
  }
}

TEST_F(ImageContoursTest, LengthsAndPointsAlongAContour) {
  auto image = picture({"#..", ".#.", "..#"});
  ImageContours contours = traced(*image);
  const float diagonal = std::sqrt(2.0f);
  // The chain is (0,0), (1,1), (2,2), (1,1): three steps of sqrt(2) each.
  EXPECT_FLOAT_EQ(contours.length(0), 3 * diagonal);
  const math::Vector2<float> start = contours.point_at(0, 0);
  EXPECT_FLOAT_EQ(start.x, 0);
  EXPECT_FLOAT_EQ(start.y, 0);
  const math::Vector2<float> half = contours.point_at(0, diagonal / 2);
  EXPECT_FLOAT_EQ(half.x, 0.5f);
  EXPECT_FLOAT_EQ(half.y, 0.5f);
  // A distance past the end, here 100 against a length of about 4.24, stays at the last point of
  // the chain, (1,1), and does not wrap to the start.
  const math::Vector2<float> beyond = contours.point_at(0, 100);
  EXPECT_FLOAT_EQ(beyond.x, 1);
  EXPECT_FLOAT_EQ(beyond.y, 1);
}

TEST_F(ImageContoursTest, TheOffsetMovesEveryPointHandedOut) {
  auto image = picture({"....", "..#.", "...."});
  ImageContours contours;
  contours.trace(*image, 0, TraceArea{{10, 20}, {1, 1, 4, 3}});
  ASSERT_EQ(contours.size(), 1u);
  // The stored contour stays in the image's own coordinates; the offset and the corner of the
  // rectangle come in only when point_at is asked.
  EXPECT_EQ(contours.contours()[0], (ImageContours::Contour{{2, 1}}));
  EXPECT_FLOAT_EQ(contours.length(0), 0);
  // A single point has length 0, so every distance has to give that same point.
  for (float distance : {0.0f, 5.0f}) {
    const math::Vector2<float> p = contours.point_at(0, distance);
    EXPECT_FLOAT_EQ(p.x, 11);  // 2 + 10 - 1
    EXPECT_FLOAT_EQ(p.y, 20);  // 1 + 20 - 1
  }
}

TEST_F(ImageContoursTest, PixelsOutsideTheAreaAreNotTraced) {
  auto image = picture({"##.##"});
  ImageContours contours;
  // The rectangle leaves out columns 0 and 1, and its right edge of 9 lies beyond the image's
  // width of 5, so it has to be clipped to the picture.
  contours.trace(*image, 0, TraceArea{{0, 0}, {2, 0, 9, 1}});
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours.contours()[0], (ImageContours::Contour{{3, 0}, {4, 0}}));
}

TEST_F(ImageContoursTest, RandomMasksGiveClosedChainsOfVisiblePixels) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const int w = 3 + static_cast<int>(rng() % 30), h = 3 + static_cast<int>(rng() % 30);
    const unsigned density = 20 + rng() % 60;
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    // Hidden pixels get an alpha of 0 to 127, below the skin's limit of 128, so a traced pixel
    // must have exactly 255.
    for (uint32_t& p : pixels) p = (rng() % 100 < density ? 255u : rng() % 128) << 24;
    auto image = MakePicture(w, h, pixels);
    ImageContours contours = traced(*image);
    std::vector<bool> seen(static_cast<size_t>(w * h), false);
    for (const ImageContours::Contour& contour : contours.contours()) {
      ASSERT_FALSE(contour.empty());
      for (size_t k = 0; k < contour.size(); ++k) {
        const Point p = contour[k];
        ASSERT_TRUE(p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) << seed;
        EXPECT_EQ(pixels[static_cast<size_t>(p.y * w + p.x)] >> 24, 255u) << seed;
        // The modulo pairs the last point with the first, so the chain has to be closed as well as
        // connected.
        const Point next = contour[(k + 1) % contour.size()];
        if (contour.size() > 1) EXPECT_TRUE(std::abs(next.x - p.x) <= 1 && std::abs(next.y - p.y) <= 1) << seed;
      }
      // The first point opens its region: nothing before it in column order is one of its points.
      const Point first = contour.front();
      EXPECT_FALSE(seen[static_cast<size_t>(first.y * w + first.x)]) << seed;
      for (const Point& p : contour) {
        // Marked only after the check of the first point above; marking earlier would make each
        // contour collide with itself.
        seen[static_cast<size_t>(p.y * w + p.x)] = true;
        EXPECT_TRUE(p.x > first.x || (p.x == first.x && p.y >= first.y)) << seed;
      }
    }
  }
}

TEST_F(ImageContoursTest, AlphaCutScalesTheAlphaUnderTheMask) {
  struct Case {
    uint32_t mask_alpha, alpha, want;
  };
  // The alpha left is scaled by what the mask lets through: 255 under 128 gives 255 * 127 / 255 =
  // 127, and 100 under 128 gives 49.8, expected as 50.
  for (const Case& c : {Case{255, 255, 0}, Case{0, 255, 255}, Case{128, 255, 127}, Case{128, 100, 50}}) {
    auto destination = MakePicture(3, 1, {c.alpha << 24 | 0x123456u, c.alpha << 24 | 0x123456u, 0xFF000000u});
    auto mask = MakePicture(1, 1, {c.mask_alpha << 24 | 0xABCDEFu});
    // The one-pixel mask lies on the middle pixel only. That pixel keeps its own colour, and the
    // mask's colour must not show up anywhere.
    cut_alpha_by_mask(*destination, {1, 0}, *mask);
    const uint32_t* bits = destination->GetBits();
    EXPECT_EQ(bits[0], c.alpha << 24 | 0x123456u);
    EXPECT_EQ(bits[1], c.want << 24 | 0x123456u) << c.mask_alpha << " " << c.alpha;
    EXPECT_EQ(bits[2], 0xFF000000u);
  }
  // A mask reaching past the destination touches only what lies inside.
  auto destination = MakePicture(2, 2, std::vector<uint32_t>(4, 0xFF000000u));
  auto mask = MakePicture(3, 3, std::vector<uint32_t>(9, 0xFF000000u));
  // At (-2, 1) the mask covers columns -2 to 0 and rows 1 to 3, so inside the 2 by 2 picture it
  // meets only (0, 1), which is index 2.
  cut_alpha_by_mask(*destination, {-2, 1}, *mask);
  EXPECT_EQ(destination->GetBits()[2], 0u);
  EXPECT_EQ(destination->GetBits()[3], 0xFF000000u);
  EXPECT_EQ(destination->GetBits()[0], 0xFF000000u);
}

}  // namespace
}  // namespace varok::game::lib
