#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "PixmanCompare.h"
#include "support/Pictures.h"
#include "SurfaceDisplay.h"

using Gleam::Color;
using Gleam::Rect;
using surface_testing::Layout;
using surface_testing::SurfaceDisplay;
using surface_testing::PixmanFormat;
using surface_testing::Premultiplied;
using surface_testing::StepsApart;

using testing_support::PictureOfWidth;

namespace {

constexpr uint32_t R = 0xFFFF0000;
constexpr uint32_t B = 0xFF0000FF;
constexpr uint32_t W = 0xFFFFFFFF;
constexpr uint32_t T = 0x00FFFFFF;

struct RotateCase {
  const char* name;
  Layout layout;
  std::vector<uint32_t> source;
  int sourceWidth;
  float x;
  float y;
  double angle;
  Color colour;
  int drawMode;
  uint32_t ground;  // every surface pixel before, in the surface's layout
  // (x, y, value) of the pixels that change; every other stays the ground.
  std::vector<std::array<uint32_t, 3>> changed;
};

class RotateGolden : public ::testing::TestWithParam<RotateCase> {};

std::vector<std::array<uint32_t, 3>> Block(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t value) {
  std::vector<std::array<uint32_t, 3>> out;
  for (uint32_t y = y0; y <= y1; ++y)
    for (uint32_t x = x0; x <= x1; ++x) out.push_back({x, y, value});
  return out;
}

const std::vector<uint32_t> kStripes = {R, B, R, B, R, B, R, B, R, B, R, B};  // 4 x 3
const std::vector<uint32_t> kWhite(12, W);
const std::vector<uint32_t> kClear(12, T);

}  // namespace

// Worked placements: at x = 10.5 each drawn pixel mixes two neighbouring texels half and half
// (fraction 0x8001), column 10 and the last row stay; at whole x and y the first and last source
// columns and the last source row get no pixel of their own. Opaque texels replace a 16-bit
// pixel (f = 0) but leave 2/256 of a 32-bit one; transparent texels keep the channels but clear
// the bits outside them.
INSTANTIATE_TEST_SUITE_P(
    Worked, RotateGolden,
    ::testing::Values(
        RotateCase{"HalfPixel8888", surface_testing::k888, kStripes, 4, 10.5f, 5, 0, Color::White, 0, 0,
                   Block(11, 13, 5, 6, 0x007E007E)},
        RotateCase{"HalfPixel565", surface_testing::k565, kStripes, 4, 10.5f, 5, 0, Color::White, 0, 0,
                   Block(11, 13, 5, 6, 0x780F)},
        RotateCase{"WholePixel565", surface_testing::k565, kWhite, 4, 10, 5, 0, Color::White, 0, 0,
                   Block(11, 12, 5, 6, 0xFFFF)},
        RotateCase{"WholePixel555", surface_testing::k555, kWhite, 4, 10, 5, 0, Color::White, 0, 0x8000,
                   Block(11, 12, 5, 6, 0x7FFF)},
        RotateCase{"WholePixel8888KeepsTwo256ths", surface_testing::k888, kWhite, 4, 10, 5, 0, Color::White, 0,
                   0xFFFFFF, Block(11, 12, 5, 6, 0xFEFEFE)},
        RotateCase{"WholePixelMaskedOnBgr", surface_testing::kBgr565, kWhite, 4, 10, 5, 0, Color::White, 0, 0,
                   Block(11, 12, 5, 6, 0xFFFF)},
        RotateCase{"TransparentClearsTheTopByte", surface_testing::k888, kClear, 4, 10, 5, 0, Color::White, 0,
                   0xAB123456, Block(11, 12, 5, 6, 0x00123456)},
        RotateCase{"TransparentClearsThe555TopBit", surface_testing::k555, kClear, 4, 10, 5, 0, Color::White, 0, 0x8421,
                   Block(11, 12, 5, 6, 0x0421)},
        RotateCase{"TintWithoutAlphaKeeps", surface_testing::k888, kWhite, 4, 10, 5, 0, Color(10, 20, 30, 0), 0,
                   0x123456, Block(11, 12, 5, 6, 0x123456)},
        RotateCase{"TintedRed", surface_testing::k888, kWhite, 4, 10, 5, 0, Color(255, 0, 0, 255), 0, 0,
                   Block(11, 12, 5, 6, 0xFC0000)},
        RotateCase{"AddWithoutAlphaAddsNothing",
                   surface_testing::k565,
                   kWhite,
                   4,
                   10,
                   5,
                   0,
                   Color(255, 255, 255, 0),
                   1,
                   0x1234,
                   {}},
        RotateCase{"AddSaturates565", surface_testing::k565, kWhite, 4, 10, 5, 0, Color::White, 1, 0x7BEF,
                   Block(11, 12, 5, 6, 0xFFFF)},
        RotateCase{"MultiplyModeAdds", surface_testing::k888, kWhite, 4, 10, 5, 0, Color::White, 2, 0x010203,
                   Block(11, 12, 5, 6, 0xFDFEFF)},
        RotateCase{"OnePixelWideDrawsNothing", surface_testing::k888, {W, W, W}, 1, 10, 5, 0, Color::White, 0, 0, {}},
        RotateCase{"OnePixelHighDrawsNothing", surface_testing::k888, {W, W, W}, 3, 10, 5, 0, Color::White, 0, 0, {}}),
    [](const ::testing::TestParamInfo<RotateCase>& param) { return std::string(param.param.name); });

TEST_P(RotateGolden, DrawsTheWorkedPixels) {
  const RotateCase& c = GetParam();
  SurfaceDisplay display(c.layout);
  ASSERT_TRUE(display.ok);
  auto target = display.Surface(20, 12, 0xFF000000);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) SurfaceDisplay::SetPixel(*target, x, y, c.ground);
  auto source = PictureOfWidth(c.source, c.sourceWidth);
  const int h = static_cast<int>(c.source.size()) / c.sourceWidth;
  target->DrawImageRotated(source.get(), c.x, c.y, Rect(0, 0, c.sourceWidth, h), Rect(0, 0, 20, 12), c.colour,
                           c.drawMode, c.angle, 0, 0);
  std::vector<uint32_t> expected(20 * 12, c.ground);
  for (const auto& [x, y, value] : c.changed) expected[y * 20 + x] = value;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(SurfaceDisplay::Pixel(*target, x, y), expected[static_cast<size_t>(y * 20 + x)])
          << "at " << x << ", " << y;
  // Only the surface holds the picture now.
  EXPECT_EQ(target->bits, nullptr);
}

namespace {

struct Turn {
  double angle;
  float x;
  float y;
  float cx;
  float cy;
};

class RotateAgainstPixman : public ::testing::TestWithParam<std::tuple<Layout, int>> {};

std::string RuleName(const ::testing::TestParamInfo<std::tuple<Layout, int>>& param) {
  static const char* rules[] = {"Over", "OverFaded", "Add"};
  return std::string(std::get<0>(param.param).name) + rules[std::get<1>(param.param)];
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(LayoutsAndRules, RotateAgainstPixman,
                         ::testing::Combine(::testing::Values(surface_testing::k565, surface_testing::k555,
                                                              surface_testing::k888, surface_testing::kBgr565),
                                            ::testing::Values(0, 1, 2)),
                         RuleName);

// pixman's bilinear affine composite with the same inverse map (its sample points sit on pixel
// centres, so the map is moved by half a pixel on both sides): within two steps of 5- and 6-bit
// fields. In 8-bit fields the weights of opaque texels add up to 251 to 254 of 256 by design, so
// up to five units of the destination remain; the bound there is six. The untinted 16-bit loops
// of the ordered layouts keep the destination in whole 32nds: four steps there. Pixels whose samples reach
// the source's edge are left out (pixman blends them with transparent black, the loop does not
// draw them); pixels well outside the turned picture must stay as they were.
TEST_P(RotateAgainstPixman, MatchesItsBilinearComposite) {
  const auto [layout, rule] = GetParam();
  SurfaceDisplay display(layout);
  ASSERT_TRUE(display.ok);
  std::mt19937 random(34 + rule);
  constexpr int kSW = 23;
  constexpr int kSH = 17;
  constexpr int kDW = 48;
  constexpr int kDH = 44;
  std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
  std::uniform_int_distribution<int> kind(0, 3);
  auto spriteOf = [&](bool partial) {
    std::vector<uint32_t> sprite(kSW * kSH);
    for (uint32_t& p : sprite) {
      const int k = kind(random);
      p = (k == 0 ? 0u : k == 3 && partial ? static_cast<uint32_t>(any(random) & 0xFF) : 255u) << 24 | any(random);
    }
    return sprite;
  };
  std::vector<uint32_t> backdrop(kDW * kDH);
  for (uint32_t& p : backdrop) p = 0xFF000000 | any(random);
  const uint32_t fade = rule == 1 ? 150 : 255;
  const Color colour(255, 255, 255, static_cast<int32_t>(fade));
  const int mode = rule == 2 ? 1 : 0;
  // The untinted 16-bit loops of the ordered layouts scale the destination by whole 32nds,
  // (256 - A) >> 3, which keeps up to 7/256 less of it wherever the weights do not cover it
  // (partly transparent texels, and the border between opaque and clear ones).
  const bool opaqueLoop = rule == 0 && layout.Is16() && layout.red != surface_testing::kBgr565.red;
  for (const bool partial : {false, true})
    for (const Turn& turn : {Turn{0.3, 12.25f, 9.5f, 11.5f, 8.5f}, Turn{-1.1, 14.0f, 13.0f, 3.0f, 2.0f},
                             Turn{std::numbers::pi / 2, 12.0f, 14.0f, 11.0f, 8.0f},
                             Turn{2.5, 10.7f, 12.2f, 11.5f, 8.5f}, Turn{-2.9, 13.0f, 11.0f, 0.0f, 0.0f}}) {
      SCOPED_TRACE(testing::Message() << turn.angle << (partial ? " partly transparent" : " opaque and clear"));
      const std::vector<uint32_t> sprite = spriteOf(partial);
      std::vector<uint32_t> premultiplied(sprite.size());
      std::transform(sprite.begin(), sprite.end(), premultiplied.begin(), Premultiplied);
      auto target = display.Picture(backdrop, kDW);
      ASSERT_TRUE(target->BuildSurface());
      const int bytes = static_cast<int>(layout.bits / 8);
      const int stride = (kDW * bytes + 3) / 4 * 4;
      std::vector<uint8_t> theirs(static_cast<size_t>(stride) * kDH);
      for (int y = 0; y < kDH; ++y)
        for (int x = 0; x < kDW; ++x) {
          const uint32_t v = SurfaceDisplay::Pixel(*target, x, y);
          std::memcpy(theirs.data() + y * stride + x * bytes, &v, static_cast<size_t>(bytes));
        }
      std::vector<uint32_t> before(kDW * kDH);
      for (int y = 0; y < kDH; ++y)
        for (int x = 0; x < kDW; ++x) before[y * kDW + x] = SurfaceDisplay::Pixel(*target, x, y);

      auto source = PictureOfWidth(sprite, kSW);
      target->DrawImageRotated(source.get(), turn.x, turn.y, Rect(0, 0, kSW, kSH), Rect(0, 0, kDW, kDH), colour, mode,
                               turn.angle, turn.cx, turn.cy);

      // Source position of destination pixel (X, Y): u = cos X - sin Y + cu, v = sin X + cos Y + cv.
      const double c = std::cos(turn.angle);
      const double s = std::sin(turn.angle);
      const double cu = turn.cx - (turn.x + turn.cx) * c + (turn.y + turn.cy) * s;
      const double cv = turn.cy - (turn.y + turn.cy) * c - (turn.x + turn.cx) * s;
      pixman_transform_t transform;
      pixman_transform_init_identity(&transform);
      transform.matrix[0][0] = pixman_double_to_fixed(c);
      transform.matrix[0][1] = pixman_double_to_fixed(-s);
      transform.matrix[0][2] = pixman_double_to_fixed(cu + 0.5 - 0.5 * c + 0.5 * s);
      transform.matrix[1][0] = pixman_double_to_fixed(s);
      transform.matrix[1][1] = pixman_double_to_fixed(c);
      transform.matrix[1][2] = pixman_double_to_fixed(cv + 0.5 - 0.5 * s - 0.5 * c);
      pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSW, kSH, premultiplied.data(), kSW * 4);
      pixman_image_set_transform(src, &transform);
      pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      pixman_image_t* dst =
          pixman_image_create_bits(PixmanFormat(layout), kDW, kDH, reinterpret_cast<uint32_t*>(theirs.data()), stride);
      pixman_color_t fadeColour{0, 0, 0, static_cast<uint16_t>(fade * 257)};
      pixman_image_t* mask = pixman_image_create_solid_fill(&fadeColour);
      pixman_image_composite32(mode == 1 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kDW, kDH);
      pixman_image_unref(mask);
      pixman_image_unref(src);
      pixman_image_unref(dst);

      int worst = 0;
      int compared = 0;
      for (int y = 0; y < kDH; ++y)
        for (int x = 0; x < kDW; ++x) {
          const double u = c * x - s * y + cu;
          const double v = s * x + c * y + cv;
          const bool inside = u >= 1.1 && u <= kSW - 1.6 && v >= 1.1 && v <= kSH - 1.6;
          const bool outside = u < -1.5 || u > kSW + 0.5 || v < -1.5 || v > kSH + 0.5;
          const uint32_t ours = SurfaceDisplay::Pixel(*target, x, y);
          if (outside) {
            EXPECT_EQ(ours, before[y * kDW + x]) << x << ", " << y;
            continue;
          }
          if (!inside) continue;
          ++compared;
          uint32_t their = 0;
          std::memcpy(&their, theirs.data() + y * stride + x * bytes, static_cast<size_t>(bytes));
          worst = std::max(worst, StepsApart(layout, ours, their));
        }
      EXPECT_GT(compared, 100);
      EXPECT_LE(worst, !layout.Is16() ? 6 : opaqueLoop ? 4 : 2);
    }
}

// A window of a bigger picture, and the same picture as palette indices, draw what the plain
// picture of just that window draws.
TEST(RotateSources, WindowAndPaletteDrawLikeThePlainPicture) {
  SurfaceDisplay display(surface_testing::k565);
  std::vector<uint32_t> big(12 * 10);
  for (size_t i = 0; i < big.size(); ++i) big[i] = (i % 3 == 0 ? 0x80000000u : 0xFF000000u) | (i * 0x0A1733u);
  std::vector<uint32_t> window;
  for (int y = 2; y < 9; ++y)
    for (int x = 3; x < 11; ++x) window.push_back(big[static_cast<size_t>(y * 12 + x)]);
  auto draw = [&](Gleam::MemoryImage& source, const Rect& from) {
    auto target = display.Surface(30, 30, 0xFF204060);
    target->DrawImageRotated(&source, 9.3f, 8.6f, from, Rect(0, 0, 30, 30), Color::White, 0, 0.7, 4, 3.5f);
    std::vector<uint32_t> out;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) out.push_back(SurfaceDisplay::Pixel(*target, x, y));
    return out;
  };
  auto plain = PictureOfWidth(window, 8);
  auto whole = PictureOfWidth(big, 12);
  auto palette = PictureOfWidth(big, 12);
  ASSERT_TRUE(palette->ReduceToPalette());
  ASSERT_NE(palette->colourIndices, nullptr);
  const std::vector<uint32_t> expected = draw(*plain, Rect(0, 0, 8, 7));
  EXPECT_NE(expected, draw(*plain, Rect(0, 0, 1, 1)));
  EXPECT_EQ(draw(*whole, Rect(3, 2, 8, 7)), expected);
  EXPECT_EQ(draw(*palette, Rect(3, 2, 8, 7)), expected);
}

// The clip is kept, a source rectangle reaching outside its picture draws nothing, and a
// destination the processor may not touch is left alone.
TEST(RotateSources, ClipAndRefusals) {
  SurfaceDisplay display(surface_testing::k888);
  auto source = PictureOfWidth(std::vector<uint32_t>(64, W), 8);
  auto target = display.Surface(24, 24, 0xFF000000);
  target->DrawImageRotated(source.get(), 4, 4, Rect(0, 0, 8, 8), Rect(6, 0, 3, 24), Color::White, 0, 0.5, 4, 4);
  int drawn = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (SurfaceDisplay::Pixel(*target, x, y) != 0) {
        ++drawn;
        EXPECT_TRUE(x >= 6 && x < 9) << x;
      }
  EXPECT_GT(drawn, 6);

  auto untouched = display.Surface(24, 24, 0xFF000000);
  untouched->DrawImageRotated(source.get(), 4, 4, Rect(4, 4, 8, 8), Rect(0, 0, 24, 24), Color::White, 0, 0.5, 4, 4);
  untouched->hardwareOnly = true;
  untouched->DrawImageRotated(source.get(), 4, 4, Rect(0, 0, 8, 8), Rect(0, 0, 24, 24), Color::White, 0, 0.5, 4, 4);
  untouched->hardwareOnly = false;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) EXPECT_EQ(SurfaceDisplay::Pixel(*untouched, x, y), 0u);
}

// The memory copies of the destination go only once the surface was reached: a failed lock
// leaves them (and the surface) as they were, and a request that the clip leaves empty does not
// lock at all.
TEST(RotateSources, MemoryCopiesStayUntilTheSurfaceIsDrawn) {
  SurfaceDisplay display(surface_testing::k565);
  auto source = PictureOfWidth(std::vector<uint32_t>(64, W), 8);
  auto target = display.Surface(24, 24, 0xFF000000);
  ASSERT_NE(target->bits, nullptr);
  display.script.failures["Lock.Plain"] = {};
  target->DrawImageRotated(source.get(), 4, 4, Rect(0, 0, 8, 8), Rect(0, 0, 24, 24), Color::White, 0, 0.5, 4, 4);
  EXPECT_NE(target->bits, nullptr);
  display.script.failures.clear();
  display.script.calls.clear();
  target->DrawImageRotated(source.get(), 40, 4, Rect(0, 0, 8, 8), Rect(0, 0, 24, 24), Color::White, 0, 0.5, 4, 4);
  EXPECT_NE(target->bits, nullptr);
  EXPECT_EQ(display.script.Count("Lock."), 0u);
  target->DrawImageRotated(source.get(), 4, 4, Rect(0, 0, 8, 8), Rect(0, 0, 24, 24), Color::White, 0, 0.5, 4, 4);
  EXPECT_EQ(target->bits, nullptr);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 8, 8), 0xFFFFu);
}

// A window into an atlas is drawn from the atlas, and both count as drawn.
TEST(RotateSources, AnAtlasWindowDrawsFromItsAtlas) {
  SurfaceDisplay display(surface_testing::k888);
  std::vector<uint32_t> atlasPixels(16 * 8, B);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) atlasPixels[static_cast<size_t>(y * 16 + x)] = R;
  auto atlas = PictureOfWidth(atlasPixels, 16);
  Gleam::MemoryImage window(nullptr);
  window.CreateBlank(8, 8);
  window.SetAtlasSource(atlas.get(), Rect(8, 0, 8, 8));
  auto target = display.Surface(24, 24, 0xFF000000);
  target->DrawImageRotated(&window, 6, 6, Rect(0, 0, 8, 8), Rect(0, 0, 24, 24), Color::White, 0, 0.3, 4, 4);
  int red = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const uint32_t v = SurfaceDisplay::Pixel(*target, x, y);
      EXPECT_EQ(v & 0xFF, 0u) << "blue at " << x << ", " << y;
      red += v == 0xFC0000 || v == 0xFD0000 || v == 0xFE0000;
    }
  EXPECT_GT(red, 20);
  EXPECT_TRUE(window.drawn);
  EXPECT_TRUE(atlas->drawn);
}
