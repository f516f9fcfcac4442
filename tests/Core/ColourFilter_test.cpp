/*
 * Runs apply_colour_filter on small in-memory pictures and compares the resulting ARGB pixels with
 * worked values. The colour cases go through one helper that lays the pixels out as a single row
 * and lets the call supply the destination; the mirror and rectangle cases call the filter
 * directly because they need real rows or a destination that already has content. No state is
 * shared between the tests, since source, params and destination are built inside each.
 */
#include "Core/ColourFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "logic/ObjDrawingParams.h"
#include "support/Pictures.h"

namespace varok::game::gui {
namespace {

using logic::ObjDrawingParams;
using testing_support::MakePicture;
using testing_support::PixelsOf;

// Channel by channel within the tolerance (float steps may land a hair under a whole value).
bool near(uint32_t a, uint32_t b, int tolerance) {
  // Shifts 0, 8, 16 and 24 cover blue, green, red and alpha, so an alpha difference counts as much
  // as a colour one. The casts to int let the subtraction go negative; unsigned values would wrap.
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

std::vector<uint32_t> filtered(const std::vector<uint32_t>& pixels, const ObjDrawingParams& params,
                               bool mirror = false) {
  auto source = MakePicture(static_cast<int>(pixels.size()), 1, pixels);
  // Left null so that the filter has to provide the picture; the zero rectangle passed next
  // selects the whole source.
  std::shared_ptr<Gleam::MemoryImage> destination;
  apply_colour_filter(destination, 0, 0, 0, 0, *source, params, mirror);
  return PixelsOf(*destination);
}

TEST(ColourFilterTest, RecoloursPixelsByTheParams) {
  struct Case {
    const char* name;
    std::function<void(ObjDrawingParams&)> set;
    // Both lists need the same length, as output pixel i is compared with out[i].
    std::vector<uint32_t> in, out;
    int tolerance;
  };
  // The expected values can be worked by hand. Brightness 0.1 adds 25 (25.5 cut down), so 0x10
  // becomes 0x29. Saturation 1 doubles the distance from the mean of the channels: 128, 96, 64
  // around 96 give 160, 96, 32. Contrast 0.5 scales the distance from 150 by 1.5, so 100 becomes
  // 75 and 200 becomes 225.
  const Case cases[] = {
      {"defaults", [](auto&) {}, {0x80123456, 0xFFFFFFFF, 0}, {0x80123456, 0xFFFFFFFF, 0}, 0},
      {"hue 2/3 turns red to green, green to blue, blue to red",
       [](auto& p) { p.hue() = 2.0f / 3.0f; },
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
       {0xFF00FF00, 0xFF0000FF, 0xFFFF0000},
       1},
      {"hue -2/3", [](auto& p) { p.hue() = -2.0f / 3.0f; }, {0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFF0000}, 1},
      {"hue 4/3", [](auto& p) { p.hue() = 4.0f / 3.0f; }, {0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFF0000}, 1},
      {"colourize red: black, dark grey, light grey, white",
       [](auto& p) {
         // Black and white stay as they are and mid grey takes the full colour: 127 gives red 254,
         // while 192 is already past the middle and gives 255, 128, 128.
         p.set_colorize(true);
         p.set_colorize_color(255, 0, 0);
       },
       {0xFF000000, 0xFF7F7F7F, 0xFFC0C0C0, 0x40FFFFFF},
       {0xFF000000, 0xFFFE0000, 0xFFFF8080, 0x40FFFFFF},
       1},
      {"alpha -1 clears alpha", [](auto& p) { p.filter_alpha() = -1.0f; }, {0xFF123456}, {0x00123456}, 0},
      {"alpha 1 doubles up to 255", [](auto& p) { p.filter_alpha() = 1.0f; }, {0x40123456, 0xC0123456},
       {0x80123456, 0xFF123456}, 0},
      {"brightness adds and limits at 255", [](auto& p) { p.brightness() = 0.1f; }, {0xFF102030, 0xFFF0F0F0},
       {0xFF293949, 0xFFFFFFFF}, 0},
      {"brightness -1 is held at 0 by the saturation step", [](auto& p) { p.brightness() = -1.0f; }, {0xFF808080},
       {0xFF000000}, 0},
      {"saturation -1 gives grey", [](auto& p) { p.saturation() = -1.0f; }, {0xFFFF0000}, {0xFF555555}, 0},
      {"saturation 1 spreads from the pixel's grey", [](auto& p) { p.saturation() = 1.0f; }, {0xFF806040},
       {0xFFA06020}, 0},
      {"contrast spreads from the picture's mean grey (150)", [](auto& p) { p.contrast() = 0.5f; },
       {0xFF646464, 0xFFC8C8C8}, {0xFF4B4B4B, 0xFFE1E1E1}, 0},
  };
  for (const Case& c : cases) {
    // Fresh params for each case, so one case's setting can't leak into the next.
    ObjDrawingParams params;
    c.set(params);
    const std::vector<uint32_t> out = filtered(c.in, params);
    // Stops the test on a size mismatch, before the loop could index past the end of c.out.
    ASSERT_EQ(out.size(), c.out.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_TRUE(near(out[i], c.out[i], c.tolerance)) << c.name << " pixel " << i << ": " << std::hex << out[i]
                                                       << " not " << c.out[i];
  }
  // The two ways of saying the same turn agree on mixed colours too (to a float step).
  ObjDrawingParams minus, plus;
  // The two hues lie 2 apart, which is one full turn; a hue of 1 is half a turn.
  minus.hue() = -2.0f / 3.0f;
  plus.hue() = 4.0f / 3.0f;
  const std::vector<uint32_t> colours = {0xFF123456, 0xFFFEDCBA, 0x80808000};
  const std::vector<uint32_t> a = filtered(colours, minus), b = filtered(colours, plus);
  for (size_t i = 0; i < colours.size(); ++i) EXPECT_TRUE(near(a[i], b[i], 1)) << std::hex << a[i] << " " << b[i];
}

TEST(ColourFilterTest, MirrorsOnlyWithTheMirrorFlag) {
  // The small values serve as position labels, and with default colour params they must come
  // through unchanged.
  const std::vector<uint32_t> pixels = {1, 2, 3, 4, 5, 6};  // 3 x 2
  auto source = MakePicture(3, 2, pixels);
  struct Case {
    bool hor, ver, mirror;
    std::vector<uint32_t> out;
  };
  for (const Case& c : {Case{true, false, true, {3, 2, 1, 6, 5, 4}}, Case{false, true, true, {4, 5, 6, 1, 2, 3}},
                        Case{true, true, true, {6, 5, 4, 3, 2, 1}}, Case{true, true, false, pixels}}) {
    ObjDrawingParams params;
    params.mirror_x = c.hor;
    params.mirror_y = c.ver;
    std::shared_ptr<Gleam::MemoryImage> destination;
    apply_colour_filter(destination, 0, 0, 0, 0, *source, params, c.mirror);
    // The size is checked separately because the flat pixel list would look the same for a 2 x 3
    // picture.
    ASSERT_EQ(destination->Width(), 3);
    ASSERT_EQ(destination->Height(), 2);
    EXPECT_EQ(PixelsOf(*destination), c.out) << c.hor << c.ver << c.mirror;
  }
}

TEST(ColourFilterTest, FillsOnlyTheRectangleOfAnExistingDestination) {
  auto source = testing_support::MakeFilled(4, 3, 0xFF102030);
  std::shared_ptr<Gleam::MemoryImage> destination = testing_support::MakeFilled(4, 3, 0);
  // Taken after the destination is filled, so that only the filter call can raise it.
  const int changes = destination->changeCount;
  ObjDrawingParams params;
  // Alpha is scaled by 1 - 0.5: 255 becomes 127.5, cut down to 0x7F.
  params.filter_alpha() = -0.5f;
  // Right and bottom are exclusive: (1, 1)-(3, 2) covers two pixels of row 1, indices 5 and 6 in
  // the flat list.
  apply_colour_filter(destination, 1, 1, 3, 2, *source, params, false);
  EXPECT_EQ(PixelsOf(*destination), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0x7F102030, 0x7F102030, 0, 0, 0, 0, 0}));
  EXPECT_GT(destination->changeCount, changes);
  // No width: the whole picture.
  apply_colour_filter(destination, 2, 0, 2, 3, *source, params, false);
  // Pixels 5 and 6 are filtered a second time yet stay at 0x7F, which shows that the result is
  // computed from the source and not from what the destination held.
  for (uint32_t p : PixelsOf(*destination)) EXPECT_EQ(p, 0x7F102030u);
  // A rectangle reaching out of the picture stays inside it, and a destination larger than the
  // source keeps the pixels the source has none for.
  std::shared_ptr<Gleam::MemoryImage> larger = testing_support::MakeFilled(6, 3, 7);
  apply_colour_filter(larger, -5, -5, 50, 50, *source, {}, false);
  const std::vector<uint32_t> out = PixelsOf(*larger);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(out[static_cast<size_t>(y * 6 + x)], x < 4 ? 0xFF102030u : 7u) << x;
}

}  // namespace
}  // namespace varok::game::gui
