/*
 * Checks plain and anti-aliased lines on image surfaces: which pixels they touch, what values they
 * leave and where the picture lives afterwards. Shape tests draw on black and collect the
 * differing pixels through Changed, while value tests read single pixels in the surface's own
 * format. Changed needs a built surface, so images that stay in memory are checked through their
 * bits. A SurfaceDisplay comes before its image, since it installs the loops and owns the device.
 */
#include "framework/surface/SurfaceSoftware.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "SurfaceDisplay.h"

using Gleam::Color;
using surface_testing::SurfaceDisplay;

namespace {

using Points = std::set<std::pair<int, int>>;

// The pixels of the surface that differ from `background`.
Points Changed(const Gleam::DDImage& image, uint32_t background) {
  // The background is a raw surface value, so black is 0 in each layout. The set ignores drawing
  // order, and a pixel drawn in the background's own value goes unnoticed.
  Points changed;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (SurfaceDisplay::Pixel(image, x, y) != background) changed.insert({x, y});
  return changed;
}

struct StepCase {
  const char* name;
  double x1, y1, x2, y2;
  Points expected;
};

class SteppingLine : public ::testing::TestWithParam<StepCase> {};

}  // namespace

// The sets follow from rounding to the nearest row or column along the longer axis: Shallow moves
// 2/5 of a row per column, so column 2 at 0.8 and column 3 at 1.2 are both on row 1. In Rising a
// half goes to the greater row: column 1 at 2.5 is on row 3. Swapping the end points must not
// change the set.
INSTANTIATE_TEST_SUITE_P(
    Golden, SteppingLine,
    ::testing::Values(
        StepCase{"Shallow", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        StepCase{"ShallowBackwards", 5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        StepCase{"Steep", 0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        StepCase{"SteepUpwardsLeft", 2, 5, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        StepCase{"Rising", 0, 3, 6, 0, {{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 0}}},
        StepCase{"Horizontal", 1, 4, 6, 4, {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},
        StepCase{"Vertical", 3, 6, 3, 2, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}}},
        StepCase{"Point", 2, 2, 2, 2, {{2, 2}}}),
    [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

TEST_P(SteppingLine, PlotsTheWalksPixels) {
  const StepCase& c = GetParam();
  for (const auto& layout : {surface_testing::k565, surface_testing::k888}) {
    SurfaceDisplay display(layout);
    auto image = display.Surface(8, 8, 0xFF000000);
    image->DrawLine(c.x1, c.y1, c.x2, c.y2, Color(255, 255, 255), 0);
    EXPECT_EQ(Changed(*image, 0), c.expected) << layout.name;
    EXPECT_EQ(image->bits, nullptr);
  }
}

TEST(SurfaceLines, AStraightLineIsAFillWithTheFillsArithmetic) {
  SurfaceDisplay display(surface_testing::k888);
  auto image = display.Surface(24, 8, 0xFF000000);
  image->DrawLine(10, 5, 20, 5, Color(255, 255, 255), 0);
  EXPECT_EQ(Changed(*image, 0).size(), 11u);
  // The fill's 32-bit opaque value, one step short, not the line's.
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 10, 5), 0xFEFEFEu);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 20, 5), 0xFEFEFEu);
}

TEST(SurfaceLines, FractionalLinesStayInTheBoxOfTheirEndPoints) {
  std::mt19937 random(7);
  // Below 16, so that each coordinate cut to an integer is a valid index into the 16 x 16 image.
  std::uniform_real_distribution<double> coordinate(0.0, 15.99);
  SurfaceDisplay display(surface_testing::k565);
  for (int i = 0; i < 300; ++i) {
    auto image = display.Surface(16, 16, 0xFF000000);
    const double x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
    image->DrawLine(x1, y1, x2, y2, Color(255, 255, 255), i % 2);
    const Points changed = Changed(*image, 0);
    ASSERT_FALSE(changed.empty());
    // One pixel per step of the longer axis, with room for the cut ends: from 0.9 to 5.1 the
    // extent 4.2 gives 4 + 2 = 6, which is columns 0 to 5.
    const int major = static_cast<int>(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1))) + 2;
    EXPECT_LE(static_cast<int>(changed.size()), major);
    for (const auto& [x, y] : changed) {
      EXPECT_GE(x, static_cast<int>(std::min(x1, x2)));
      EXPECT_LE(x, static_cast<int>(std::max(x1, x2)));
      EXPECT_GE(y, static_cast<int>(std::min(y1, y2)));
      EXPECT_LE(y, static_cast<int>(std::max(y1, y2)));
    }
  }
}

TEST(SurfaceLines, BlendedAndAdditiveLinesFollowTheirRules) {
  SurfaceDisplay display(surface_testing::k565);
  auto image = display.Surface(8, 8, 0xFF000000);
  SurfaceDisplay::SetPixel(*image, 0, 0, 0xFFFF);
  // Half black over white rounds with half the mask: 15 of 31, 31 of 63.
  image->DrawLine(0, 0, 3, 1, Color(0, 0, 0, 128), 0);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 0, 0), 0x7BEFu);
  // An additive line saturates, its first pixel included.
  SurfaceDisplay::SetPixel(*image, 0, 4, 0xF81F);
  // The one-row slope keeps this from being a straight line, which would go to the fill. 0xF81F
  // has red and blue full and green empty; the colour adds 2, 63 and 2 in 5-6-5 steps, and blue
  // carried past 31 would spill into green.
  image->DrawLine(0, 4, 3, 5, Color(16, 255, 16), 1);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 0, 4), 0xFFFFu);
}

TEST(SurfaceLines, AnAntiAliasedLineStartsAtFullWeightAndTakes31Of32On555) {
  SurfaceDisplay display(surface_testing::k555);
  // Grey 0x80 is 16 in each 5-bit field; the start pixel must read 29 in all three instead, packed
  // as 0x77BD.
  auto image = display.Surface(8, 8, 0xFF808080);
  image->DrawLineAntiAliased(1, 1, 6, 3, Color(255, 255, 255), 0);
  // White is 30 in each 5-bit field (no rounding); 30 x 31 / 32 is 29, none of the old pixel.
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 1, 1), 0x77BDu);
  // The end pixel takes the weight the walk ended with: 2/5 of a row per step leaves 3/5 after
  // four steps, so 102 of 256 go to it.
  EXPECT_NE(SurfaceDisplay::Pixel(*image, 6, 3), 0x77BDu);
  EXPECT_EQ(image->bits, nullptr);
}

TEST(SurfaceLines, AnAntiAliasedLineOn32BitsBlendsPairs) {
  SurfaceDisplay display(surface_testing::k888);
  auto image = display.Surface(8, 8, 0xFF000000);
  image->DrawLineAntiAliased(0, 0, 4, 2, Color(0, 0, 255), 0);
  // Blue 254 at weight 255 of 256.
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 0, 0), 0xFDu);
  // Half a row per step: the main pixel and the one below share the weight, 127 and 128.
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 1, 0), 0x7Eu);
  // The shares are cut to whole numbers: 254 x 127 / 256 gives 126 and 254 x 128 / 256 gives 127.
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 1, 1), 0x7Fu);
  // A 45-degree line ends where a whole row ends: full weight again.
  image->DrawLineAntiAliased(2, 4, 6, 0, Color(0, 0, 255), 0);
  // Both ends lie outside the box of the first line, so they are drawn over black: 254 x 255 / 256
  // is 253.
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 6, 0), 0xFDu);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 2, 4), 0xFDu);
}

TEST(SurfaceLines, AnAntiAliasedLineOnATransparentImageIsThePlainMemoryLine) {
  SurfaceDisplay display(surface_testing::k565);
  std::vector<uint32_t> pixels(64, 0xFF000000);
  // A single clear pixel, in the corner far from the line, is enough to keep the image off the
  // surface.
  pixels[63] = 0;
  auto image = display.Picture(pixels, 8);
  image->DrawLineAntiAliased(0, 0, 4, 2, Color(255, 255, 255), 0);
  EXPECT_EQ(image->surface, nullptr);
  ASSERT_NE(image->bits, nullptr);
  Gleam::MemoryImage plain(nullptr);
  plain.SetBits(pixels.data(), 8, 8, true);
  plain.DrawLine(0, 0, 4, 2, Color(255, 255, 255), 0);
  EXPECT_EQ(std::vector<uint32_t>(image->bits.get(), image->bits.get() + 64),
            std::vector<uint32_t>(plain.GetBits(), plain.GetBits() + 64));
}

// The walk may not leave the image: a slope whose fraction runs against the integer rows, and a
// line that ends at the last row, stay inside (the sanitizer sees any write past the surface).
struct AntiAliasedCase {
  const char* name;
  double x1, y1, x2, y2;
};

class AntiAliasedEdge : public ::testing::TestWithParam<AntiAliasedCase> {};

// In FractionAgainstTheRows both rows, 2.9 and 2.1, cut to 2 although y drops by 0.8, so whole
// rows and fraction disagree on the direction. OnTheLastRow runs on row 3 of 4, where the lower
// pixel of a blended pair would be row 4, past the image.
INSTANTIATE_TEST_SUITE_P(Mends, AntiAliasedEdge,
                         ::testing::Values(AntiAliasedCase{"FractionAgainstTheRows", 0.5, 2.9, 7.5, 2.1},
                                           AntiAliasedCase{"FractionAgainstTheColumns", 6.9, 0.5, 6.1, 3.5},
                                           AntiAliasedCase{"OnTheLastRow", 0.7, 3.6, 7.2, 3.9},
                                           AntiAliasedCase{"LeftwardsOnTheLastColumn", 7.9, 0.2, 0.1, 3.9},
                                           AntiAliasedCase{"NoLength", 3.2, 2.5, 3.7, 2.9}),
                         [](const ::testing::TestParamInfo<AntiAliasedCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_P(AntiAliasedEdge, StaysInsideTheImage) {
  const AntiAliasedCase& c = GetParam();
  for (const auto& layout : {surface_testing::k565, surface_testing::k888}) {
    SurfaceDisplay display(layout);
    auto image = display.Surface(8, 4, 0xFF000000);
    image->DrawLineAntiAliased(c.x1, c.y1, c.x2, c.y2, Color(255, 255, 255), 0);
    const Points changed = Changed(*image, 0);
    EXPECT_FALSE(changed.empty()) << layout.name;
    EXPECT_LE(changed.size(), 32u) << layout.name;
  }
}

TEST(SurfaceLines, ALineOfNoLengthBlendsOnlyItsOnePixel) {
  SurfaceDisplay display(surface_testing::k888);
  auto image = display.Surface(8, 4, 0xFF000000);
  image->DrawLineAntiAliased(3.2, 2.5, 3.7, 2.9, Color(255, 255, 255), 0);
  // Both end points cut to (3, 2), and their fractions must not give a share of the weight to a
  // neighbour.
  EXPECT_EQ(Changed(*image, 0), (Points{{3, 2}}));
}

TEST(SurfaceLines, LinesThatDrawNothingKeepTheMemoryCopies) {
  SurfaceDisplay display(surface_testing::k565);
  display.script.failures["Lock.Plain"] = {};
  auto image = display.Picture(std::vector<uint32_t>(16, 0xFF204060), 4);
  image->DrawLine(0, 0, 3, 2, Color(255, 255, 255), 0);
  image->DrawLineAntiAliased(0, 0, 3, 2, Color(255, 255, 255), 0);
  image->DrawLine(0, 0, 3, 2, Color(255, 255, 255), 5);
  ASSERT_NE(image->bits, nullptr);
  // Index 5 is (1, 1), on the path of these lines: at column 1 they are at row 2/3, which rounds
  // to 1, so a line drawn in memory would show here.
  EXPECT_EQ(image->bits[5], 0xFF204060u);
}
