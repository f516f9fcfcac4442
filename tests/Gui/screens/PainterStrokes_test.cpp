/*
 * Checks the painter's pixel routines and its folder naming: which mask pixels let paint through,
 * how a player's name becomes a folder name, and what painting or erasing a segment does to a
 * picture. Pictures are small in-memory images of 0xAARRGGBB words stored row by row, which the
 * tests fill and read directly. One test checks general properties over seeded random segments,
 * and the last one pins exact pixels at the brush's edge and at the borders of board and mask.
 */
#include "Gui/screens/PainterStrokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "platform/Random.h"

namespace varok::game::gui {
namespace {

// Width and height differ so that mixing up x and y in an index changes the result.
constexpr int kCanvasW = 40;
constexpr int kCanvasH = 30;

std::unique_ptr<Gleam::MemoryImage> Filled(int width, int height, uint32_t pixel) {
  auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(width, height);
  std::fill_n(image->GetBits(), width * height, pixel);
  return image;
}

// A mask admitting paint left of x = 30 only.
std::unique_ptr<Gleam::MemoryImage> LeftMask() {
  auto mask = Filled(kCanvasW, kCanvasH, 0xFF000000u);
  for (int y = 0; y < kCanvasH; ++y)
    for (int x = 0; x < 30; ++x) mask->GetBits()[y * kCanvasW + x] = 0x00FFFFFFu;  // alpha does not count
  return mask;
}

// Does no bounds check: x and y must lie inside the image.
uint32_t AlphaAt(Gleam::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.Width() + x] >> 24; }

// The sum of red, green and blue decides, and it must be strictly above 300. 0x64 is 100, so three
// of them make exactly 300 and are refused, while one more in blue admits paint.
TEST(PainterStrokesTest, OnlyMaskPixelsAboveThreeHundredAdmitPaint) {
  const struct {
    uint32_t pixel;
    bool admits;
  } cases[] = {{0xFF646464u, false},  // 300
               {0xFF646465u, true},   // 301
               {0x00FFFFFFu, true},   // transparent white
               {0xFFFF2D00u, false},  // 255 + 45 = 300
               {0xFF000000u, false}};
  for (const auto& c : cases) EXPECT_EQ(admits_paint(c.pixel), c.admits) << std::hex << c.pixel;
  auto mask = Filled(2, 2, 0xFFFFFFFFu);
  EXPECT_TRUE(mask_admits(*mask, 1, 1));
  // In a 2 x 2 mask, x = 2 in row 0 would index the white pixel that starts row 1, so a check of
  // the buffer's length alone would wrongly admit it.
  EXPECT_FALSE(mask_admits(*mask, 2, 0)) << "nothing outside the mask's own pixels";
  EXPECT_FALSE(mask_admits(*mask, 0, -1));
}

// Each name gets a folder of its own inside the board's folder.
TEST(PainterStrokesTest, EveryPlayerNameIsOneFolder) {
  // Separators, control characters, colons and leading dots become % and two hex digits, while
  // later dots stay. The percent sign is escaped as well, so the name "%2F" gives "%252F" and
  // cannot meet the escape of a slash. A lone "%" is therefore free to stand for the empty name.
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {{"Ann", "Ann"},           {"a/b", "a%2Fb"},        {"..", "%2E%2E"},         {"..\\x", "%2E%2E%5Cx"},
               {".hidden", "%2Ehidden"}, {"a.b..", "a.b.."},      {"50%", "50%25"},         {"tab\there", "tab%09here"},
               {"C:x", "C%3Ax"},         {"", "%"},               {"%2F", "%252F"}};
  std::set<std::string> folders;
  for (const auto& c : cases) {
    const std::string folder = painter_folder_name(c.name);
    EXPECT_EQ(folder, c.folder) << c.name;
    EXPECT_EQ(folder.find_first_of("/\\"), std::string::npos);
    // front() needs a non-empty folder, which the "%" for the empty name provides.
    EXPECT_NE(folder.front(), '.');
    EXPECT_TRUE(folders.insert(folder).second) << "two names share " << folder;
  }
}

// Random segments over many seeds: a stroke never goes above the brush's alpha nor outside the
// mask or the brush's reach, a segment painted twice in one stroke is the same as once, and the
// eraser never makes a pixel more opaque nor goes further than one pass from the picture before.
TEST(PainterStrokesTest, StrokesKeepTheirInvariantsOverRandomSegments) {
  auto mask = LeftMask();
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    platform::srand(seed);
    // Both ends are included: pick(1, 16) takes the remainder by 16 and adds 1. Every call
    // advances the same generator, so adding or reordering a pick changes all later values of that
    // seed.
    const auto pick = [](int lo, int hi) { return lo + platform::rand() % (hi - lo + 1); };
    lib::BrushParams brush;
    brush.size = static_cast<float>(pick(1, 16));
    brush.alpha_max = static_cast<float>(pick(1, 255));
    brush.smooth_len = static_cast<float>(pick(0, 8));
    // Ends may lie up to 10 pixels beyond the canvas, so segments that cross the border or miss
    // the board are covered.
    const math::Point2<int> a{pick(-10, kCanvasW + 10), pick(-10, kCanvasH + 10)};
    const math::Point2<int> b{pick(-10, kCanvasW + 10), pick(-10, kCanvasH + 10)};
    auto stroke = Filled(kCanvasW, kCanvasH, 0);
    paint_segment(*stroke, *mask, a, b, brush, 0x123456u);
    auto twice = Filled(kCanvasW, kCanvasH, 0);
    std::copy_n(stroke->GetBits(), kCanvasW * kCanvasH, twice->GetBits());
    paint_segment(*twice, *mask, a, b, brush, 0x123456u);
    EXPECT_TRUE(std::equal(stroke->GetBits(), stroke->GetBits() + kCanvasW * kCanvasH, twice->GetBits())) << seed;
    for (int y = 0; y < kCanvasH; ++y)
      for (int x = 0; x < kCanvasW; ++x) {
        const uint32_t alpha = AlphaAt(*stroke, x, y);
        EXPECT_LE(alpha, static_cast<uint32_t>(brush.alpha_max)) << seed;
        if (alpha == 0) continue;
        EXPECT_LT(x, 30) << "outside the mask, seed " << seed;
        // The reach is half the brush size, measured from the pixel's integer coordinates to the
        // nearest point of the segment: size 16 reaches 8 pixels.
        EXPECT_LE(segment_distance({static_cast<float>(x), static_cast<float>(y)},
                                   {static_cast<float>(a.x), static_cast<float>(a.y)},
                                   {static_cast<float>(b.x), static_cast<float>(b.y)}),
                  brush.size * 0.5f)
            << seed;
      }

    auto before = Filled(kCanvasW, kCanvasH, 0);
    // Alpha is random but the colour is the same everywhere, so a change of colour by the eraser
    // shows at any pixel.
    for (int i = 0; i < kCanvasW * kCanvasH; ++i) before->GetBits()[i] = static_cast<uint32_t>(pick(0, 255)) << 24 | 0xABCDEFu;
    auto picture = Filled(kCanvasW, kCanvasH, 0);
    std::copy_n(before->GetBits(), kCanvasW * kCanvasH, picture->GetBits());
    erase_segment(*picture, *before, *mask, a, b, brush);
    auto again = Filled(kCanvasW, kCanvasH, 0);
    std::copy_n(picture->GetBits(), kCanvasW * kCanvasH, again->GetBits());
    // The second pass starts from the erased picture but still gets the untouched one as its
    // reference, and must change nothing. An eraser that worked from the current alpha would take
    // more away each time.
    erase_segment(*again, *before, *mask, a, b, brush);
    EXPECT_TRUE(std::equal(picture->GetBits(), picture->GetBits() + kCanvasW * kCanvasH, again->GetBits())) << seed;
    for (int i = 0; i < kCanvasW * kCanvasH; ++i) {
      EXPECT_LE(picture->GetBits()[i] >> 24, before->GetBits()[i] >> 24) << seed;
      EXPECT_EQ(picture->GetBits()[i] & 0xFFFFFFu, 0xABCDEFu) << "the colour stays";
    }
  }
}

TEST(PainterStrokesTest, AStrokeFromOutsideTheBoardPaintsItsPartInside) {
  auto mask = Filled(kCanvasW, kCanvasH, 0xFFFFFFFFu);
  auto stroke = Filled(kCanvasW, kCanvasH, 0);
  lib::BrushParams brush;
  // Size 4 gives a radius of 2 and no smoothing keeps full alpha up to the edge. The segment ends
  // at x = 10, so x = 12 is still painted, at alpha 200 or 0xC8, and x = 13 is not.
  brush.size = 4;
  brush.alpha_max = 200;
  brush.smooth_len = 0;
  paint_segment(*stroke, *mask, {-50, 10}, {10, 10}, brush, 0xFF0000u);
  EXPECT_EQ(stroke->GetBits()[10 * kCanvasW + 0], 0xC8FF0000u);
  EXPECT_EQ(stroke->GetBits()[10 * kCanvasW + 12], 0xC8FF0000u) << "the brush's round end";
  EXPECT_EQ(AlphaAt(*stroke, 13, 10), 0u);
  auto small_mask = Filled(5, 5, 0xFFFFFFFFu);
  auto clipped = Filled(kCanvasW, kCanvasH, 0);
  paint_segment(*clipped, *small_mask, {0, 0}, {kCanvasW, kCanvasH}, brush, 0xFF0000u);
  EXPECT_EQ(AlphaAt(*clipped, 4, 4), 200u);
  // The segment passes within about 1.2 pixels of (6, 6), inside the radius of 2, so it is the
  // mask and not the brush that keeps this pixel empty.
  EXPECT_EQ(AlphaAt(*clipped, 6, 6), 0u) << "a smaller mask admits nothing beyond its own pixels";
}

}  // namespace
}  // namespace varok::game::gui
