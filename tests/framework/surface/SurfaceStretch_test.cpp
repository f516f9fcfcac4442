#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/surface/SurfaceSoftware.h"
#include "PixmanCompare.h"
#include "support/Pictures.h"
#include "SurfaceDisplay.h"

using Gleam::Color;
using Gleam::Rect;
using surface_testing::Layout;
using surface_testing::SurfaceDisplay;
using surface_testing::PixmanCopy;
using surface_testing::PixmanFormat;
using surface_testing::Premultiplied;

using testing_support::PictureOfWidth;

namespace {

// Every surface pixel of the image, row by row, colour bits only (a white stretch leaves the
// source's alpha in the top byte of a 32-bit surface).
std::vector<uint32_t> SurfacePixels(const Gleam::DDImage& image) {
  std::vector<uint32_t> out;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) out.push_back(SurfaceDisplay::Pixel(image, x, y) & 0xFFFFFF);
  return out;
}

// Colours every layout here holds exactly, so that a copied pixel reads back as itself.
constexpr uint32_t A = 0xFFF80000;
constexpr uint32_t E = 0xFF00FC00;
constexpr uint32_t C = 0xFF0000F8;
constexpr uint32_t D = 0xFFF8FCF8;
constexpr uint32_t G = 0xFF404040;  // the ground the stretch lands on
constexpr uint32_t O = 0x00FFFFFF;  // fully transparent

struct PlaceCase {
  const char* name;
  std::vector<uint32_t> source;
  int sourceWidth;
  Rect dest;
  Rect clip;
  bool mirrored;
  Color colour;
  int targetWidth;
  std::vector<uint32_t> expected;  // the whole target afterwards, as ARGB
};

class StretchPlacement : public ::testing::TestWithParam<std::tuple<Layout, PlaceCase>> {};

const PlaceCase kPlaceCases[] = {
    {"TwoByTwoDoublesIntoBlocks", {A, E, C, D}, 2, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), false, Color::White, 4,
     {A, A, E, E, A, A, E, E, C, C, D, D, C, C, D, D}},
    {"FourShrinkToThreeSamplesTheFirstThree", {A, E, C, D}, 4, Rect(0, 0, 3, 1), Rect(0, 0, 4, 1), false,
     Color::White, 4, {A, E, C, G}},
    {"MirroredRowLandsFromTheRight", {A, E}, 2, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), true, Color::White, 4,
     {E, E, A, A}},
    {"MirroredClipOfTheRightHalfKeepsTheSourcesRightHalf", {A, E, C, D}, 4, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1),
     true, Color::White, 4, {D, C, G, G}},
    {"PlainClipOfTheRightHalfKeepsTheSourcesLeftHalf", {A, E, C, D}, 4, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), false,
     Color::White, 4, {A, E, G, G}},
    {"ClipAtTheLeftStartsInsideTheSource", {A, E}, 2, Rect(0, 0, 4, 1), Rect(1, 0, 3, 1), false, Color::White, 4,
     {G, A, E, E}},
    {"TransparentSourcePixelLeavesTheGround", {A, O}, 2, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), false, Color::White, 4,
     {A, A, G, G}},
    {"ColourAlphaZeroLeavesEverything", {A, E}, 2, Rect(0, 0, 4, 1), Rect(0, 0, 4, 1), false, Color(255, 255, 255, 0),
     4, {G, G, G, G}},
    {"OffsetDestination", {A, E}, 2, Rect(1, 0, 2, 1), Rect(0, 0, 4, 1), true, Color::White, 4, {G, E, A, G}},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Golden, StretchPlacement,
                         ::testing::Combine(::testing::Values(surface_testing::k565, surface_testing::k555,
                                                              surface_testing::k888, surface_testing::kBgr565),
                                            ::testing::ValuesIn(kPlaceCases)),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

TEST_P(StretchPlacement, SamplesByNearestPixel) {
  const auto& [layout, c] = GetParam();
  SurfaceDisplay display(layout);
  ASSERT_TRUE(display.ok);
  const int height = static_cast<int>(c.expected.size()) / c.targetWidth;
  auto target = display.Surface(c.targetWidth, height, G);
  auto expected = display.Picture(c.expected, c.targetWidth);
  ASSERT_TRUE(expected->BuildSurface());
  auto source = PictureOfWidth(c.source, c.sourceWidth);
  const Rect whole(0, 0, c.sourceWidth, static_cast<int>(c.source.size()) / c.sourceWidth);
  if (c.mirrored)
    target->DrawImageStretchedMirrored(source.get(), c.dest, whole, c.clip, c.colour, 0, true);
  else
    target->DrawImageStretched(source.get(), c.dest, whole, c.clip, c.colour, 0, true);
  EXPECT_EQ(SurfacePixels(*target), SurfacePixels(*expected));
  // Drawn on the surface, which now holds the only current picture.
  EXPECT_EQ(target->bits, nullptr);
}

struct RuleCase {
  const char* name;
  uint32_t before;
  uint32_t source;
  Color colour;
  int drawMode;
  uint32_t after;
};

class StretchRule : public ::testing::TestWithParam<RuleCase> {};

INSTANTIATE_TEST_SUITE_P(
    Golden, StretchRule,
    ::testing::Values(
        // The whole premultiplied word is added: its alpha ends up in the top byte.
        RuleCase{"NormalWhiteKeepsTheRestAndAddsTheWord", 0x204060, 0x80FF0000, Color::White, 0, 0x80902030},
        RuleCase{"NormalTintedScalesBothSides", 0x204060, 0xFFFF8040, Color(255, 128, 0, 128), 0, 0x8F4030},
        RuleCase{"AdditiveWhiteSaturates", 0xF0F0F0, 0xFF20FF00, Color::White, 1, 0xFFFFF0},
        RuleCase{"AdditiveHalfTintAddsHalf", 0x101010, 0xFF804020, Color(255, 255, 255, 128), 1, 0x503020},
        RuleCase{"AdditiveBlackSourceIsSkipped", 0x123456, 0x00000000, Color::White, 1, 0x123456},
        RuleCase{"OtherModesAdd", 0xF0F0F0, 0xFF20FF00, Color::White, 7, 0xFFFFF0}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

TEST_P(StretchRule, BlendsEveryCopy) {
  const RuleCase& c = GetParam();
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(3, 1, 0xFF000000);
  SurfaceDisplay::SetPixel(*target, 0, 0, c.before);
  SurfaceDisplay::SetPixel(*target, 1, 0, c.before);
  auto source = PictureOfWidth({c.source}, 1);
  target->DrawImageStretched(source.get(), Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), Rect(0, 0, 3, 1), c.colour,
                             c.drawMode, true);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), c.after);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 1, 0), c.after);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 2, 0), 0u);
}

TEST(Stretch, AClipThatLeavesNothingDrawsAndDropsNothing) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Picture(std::vector<uint32_t>(16, G), 4);
  auto source = PictureOfWidth({A, E}, 2);
  target->DrawImageStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 1), Rect(4, 0, 2, 2), Color::White, 0,
                             true);
  EXPECT_NE(target->bits, nullptr);
  EXPECT_EQ(target->surface, nullptr);
}

// A fade drawn through the filtered stretch darkens once: half the colour's alpha gives half.
TEST(Stretch, FilteredAppliesTheColourOnce) {
  for (const int alpha : {255, 128, 64}) {
    SurfaceDisplay display(surface_testing::k888);
    auto target = display.Surface(4, 4, 0xFF000000);
    auto source = PictureOfWidth(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    target->DrawImageStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4),
                               Color(255, 255, 255, alpha), 0, false);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const int red = static_cast<int>((SurfaceDisplay::Pixel(*target, x, y) >> 16) & 0xFF);
        EXPECT_NEAR(red, alpha, 1) << alpha << " at " << x << "," << y;
      }
    EXPECT_EQ(target->bits, nullptr);
  }
}

TEST(Stretch, FastWhiteNormalBetweenSurfacesIsOneStretchingTransfer) {
  SurfaceDisplay display(surface_testing::k565);
  auto target = display.Surface(8, 8, G);
  // The source has transparent pixels: the transfer leaves its key colour out.
  auto source = display.Picture({A, O, E, C}, 2);
  ASSERT_TRUE(source->BuildSurface());
  target->DrawImageStretched(source.get(), Rect(2, 2, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0,
                             true);
  ASSERT_EQ(display.script.calls.empty(), false);
  std::string blits;
  for (const std::string& call : display.script.calls)
    if (call.rfind("Blt.", 0) == 0) blits += call + ";";
  EXPECT_EQ(blits, "Blt.Plain 2,2,6,6 <- Plain 0,0,2,2;");
  EXPECT_EQ(target->bits, nullptr);

  // A tinted, mirrored or additive draw from the same source goes through the loops instead.
  const size_t before = display.script.calls.size();
  target->DrawImageStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                             Color(255, 255, 255, 200), 0, true);
  target->DrawImageStretchedMirrored(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                                     Color::White, 0, true);
  target->DrawImageStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 1,
                             true);
  for (size_t i = before; i < display.script.calls.size(); ++i)
    EXPECT_NE(display.script.calls[i].rfind("Blt.", 0), 0u) << display.script.calls[i];
}

TEST(Stretch, WithoutLoopsTheSurfaceIsStillDrawnOn) {
  SurfaceDisplay display(surface_testing::k888, false);
  auto target = display.Surface(4, 1, G);
  auto source = PictureOfWidth({A, E}, 2);
  target->DrawImageStretchedMirrored(source.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1),
                                     Color::White, 0, true);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), E & 0xFFFFFF);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 3, 0), A & 0xFFFFFF);
}

namespace {

std::vector<uint32_t> RandomPixels(std::mt19937& random, int count, bool opaque) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<uint32_t> partial(1, 254);
  for (uint32_t& p : pixels) {
    const int k = kind(random);
    const uint32_t alpha = opaque || k == 1 ? 255 : k == 0 ? 0 : partial(random);
    p = alpha << 24 | any(random);
  }
  return pixels;
}

// pixman's OVER of the source scaled onto a copy of `before`, sampled at
// trunc(x x step) >> 16 for nearest (the stretch's own stepping) or at the pixel centres for
// bilinear; the largest difference of any channel from `after`, in steps of its field.
int WorstAgainstPixman(const Layout& layout, const Gleam::DDImage& before, const Gleam::DDImage& after,
                       const std::vector<uint32_t>& sprite, int sw, int sh, int dw, int dh, bool bilinear) {
  PixmanCopy dest(layout, before, dw, dh);
  std::vector<uint32_t> premultiplied(sprite.size());
  std::transform(sprite.begin(), sprite.end(), premultiplied.begin(), Premultiplied);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, premultiplied.data(), sw * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PixmanFormat(layout), dw, dh, dest.Words(), dest.stride);
  const auto xStep = static_cast<pixman_fixed_t>(static_cast<int64_t>(sw) * 65536 / dw);
  const auto yStep = static_cast<pixman_fixed_t>(static_cast<int64_t>(sh) * 65536 / dh);
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  transform.matrix[0][0] = xStep;
  transform.matrix[1][1] = yStep;
  if (!bilinear) {
    // pixman samples at (x + 1/2) x step and then steps back by its smallest unit; moving by
    // half a step and one unit makes that exactly x x step.
    transform.matrix[0][2] = -(xStep / 2) + 1;
    transform.matrix[1][2] = -(yStep / 2) + 1;
  }
  pixman_image_set_transform(src, &transform);
  pixman_image_set_filter(src, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return dest.WorstFrom(layout, after);
}

class StretchAgainstPixman : public ::testing::TestWithParam<Layout> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Layouts, StretchAgainstPixman,
                         ::testing::Values(surface_testing::k565, surface_testing::k555, surface_testing::k888,
                                           surface_testing::kBgr565),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

// Nearest stretching of random pictures up and down by whole and uneven ratios: with opaque and
// transparent pixels only it is pixman's nearest OVER exactly, so every sample comes from the
// same source pixel. With partly transparent ones it stays within two steps: the premultiplied
// source c x (a + 1) / 256 and the kept destination d x (256 - a) / 256 are each cut to whole
// steps where pixman rounds the exact product once.
TEST_P(StretchAgainstPixman, NearestIsPixmansNearestOver) {
  const Layout& layout = GetParam();
  struct Size {
    int sw, sh, dw, dh;
  };
  std::mt19937 random(34);
  for (const bool partial : {false, true}) {
    for (const Size& size : {Size{7, 5, 14, 10}, Size{16, 12, 8, 6}, Size{9, 7, 23, 11}, Size{31, 13, 10, 29}}) {
      SurfaceDisplay display(layout);
      std::vector<uint32_t> sprite = RandomPixels(random, size.sw * size.sh, false);
      if (!partial)
        for (uint32_t& p : sprite) p = (p >> 24) >= 128 ? p | 0xFF000000 : p & 0xFFFFFF;
      std::vector<uint32_t> ground = RandomPixels(random, size.dw * size.dh, true);
      auto before = display.Picture(ground, size.dw);
      auto target = display.Picture(ground, size.dw);
      ASSERT_TRUE(before->BuildSurface());
      ASSERT_TRUE(target->BuildSurface());
      auto source = PictureOfWidth(sprite, size.sw);
      target->DrawImageStretched(source.get(), Rect(0, 0, size.dw, size.dh), Rect(0, 0, size.sw, size.sh),
                                 Rect(0, 0, size.dw, size.dh), Color::White, 0, true);
      EXPECT_LE(WorstAgainstPixman(layout, *before, *target, sprite, size.sw, size.sh, size.dw, size.dh, false),
                partial ? 2 : 0)
          << size.sw << "x" << size.sh << " to " << size.dw << "x" << size.dh;
    }
  }
}

// Halving, the area-weighted filter averages each 2 x 2 block, as pixman's bilinear filter does
// at the block's centre.
TEST_P(StretchAgainstPixman, FilteredHalvingIsPixmansBilinearOver) {
  const Layout& layout = GetParam();
  std::mt19937 random(35);
  constexpr int kSw = 24;
  constexpr int kSh = 14;
  SurfaceDisplay display(layout);
  const std::vector<uint32_t> sprite = RandomPixels(random, kSw * kSh, true);
  std::vector<uint32_t> ground = RandomPixels(random, kSw * kSh / 4, true);
  auto before = display.Picture(ground, kSw / 2);
  auto target = display.Picture(ground, kSw / 2);
  ASSERT_TRUE(before->BuildSurface());
  ASSERT_TRUE(target->BuildSurface());
  auto source = PictureOfWidth(sprite, kSw);
  target->DrawImageStretched(source.get(), Rect(0, 0, kSw / 2, kSh / 2), Rect(0, 0, kSw, kSh),
                             Rect(0, 0, kSw / 2, kSh / 2), Color::White, 0, false);
  EXPECT_LE(WorstAgainstPixman(layout, *before, *target, sprite, kSw, kSh, kSw / 2, kSh / 2, true),
            layout.Is16() ? 2 : 1);
}

// A picture kept as a palette is stretched through its palette's display words, in every mode,
// to the same result as the same picture kept as pixels.
TEST(Stretch, PaletteSourceDrawsLikeItsPixels) {
  std::mt19937 random(36);
  std::vector<uint32_t> picture(5 * 4);
  const uint32_t colours[] = {A, E, 0x80FF8040, O, 0xC0102030};
  std::uniform_int_distribution<int> pick(0, 4);
  for (uint32_t& p : picture) p = colours[pick(random)];
  for (const int mode : {0, 1}) {
    for (const Color& colour : {Color::White, Color(200, 100, 50, 150)}) {
      SurfaceDisplay display(surface_testing::k565);
      auto plain = display.Surface(11, 7, G);
      auto viaPalette = display.Surface(11, 7, G);
      auto pixels = PictureOfWidth(picture, 5);
      auto palette = PictureOfWidth(picture, 5);
      ASSERT_TRUE(palette->ReduceToPalette());
      ASSERT_NE(palette->colourIndices, nullptr);
      plain->DrawImageStretchedMirrored(pixels.get(), Rect(1, 0, 9, 7), Rect(0, 0, 5, 4), Rect(0, 0, 11, 7), colour,
                                        mode, true);
      viaPalette->DrawImageStretchedMirrored(palette.get(), Rect(1, 0, 9, 7), Rect(0, 0, 5, 4), Rect(0, 0, 11, 7),
                                             colour, mode, true);
      EXPECT_EQ(SurfacePixels(*plain), SurfacePixels(*viaPalette)) << mode;
      EXPECT_NE(SurfacePixels(*plain), SurfacePixels(*display.Surface(11, 7, G))) << mode;
    }
  }
}

// Clipped to a sliver narrower than one source pixel there is no whole-pixel rectangle to hand
// to the transfer; the loop draws the sliver instead of leaving it out.
TEST(Stretch, ASliverOfASourcePixelIsDrawnByTheLoop) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(40, 1, G);
  auto source = display.Picture({A, E}, 2);
  ASSERT_TRUE(source->BuildSurface());
  target->DrawImageStretched(source.get(), Rect(0, 0, 40, 1), Rect(0, 0, 2, 1), Rect(25, 0, 1, 1), Color::White, 0,
                             true);
  for (const std::string& call : display.script.calls) EXPECT_NE(call.rfind("Blt.", 0), 0u) << call;
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 25, 0) & 0xFFFFFF, E & 0xFFFFFF);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 24, 0) & 0xFFFFFF, G & 0xFFFFFF);
}
