/*
 * Checks additive (mode 1) and multiply (mode 2) drawing onto display surfaces, plain and
 * mirrored, in 16- and 32-bit layouts. Random pictures go through the draw and through pixman from
 * equal starting surfaces, and the results may differ by a few field steps; single-pixel cases
 * with fixed words and an exact sum of opaque fields pin down the arithmetic that such a tolerance
 * would hide. Mirrored draws are held against hand-written rows, against a plain draw of a flipped
 * picture, and at a clipped edge. A target's memory pixels, bits, serve as the sign of whether a
 * draw reached the surface.
 */
#include "framework/surface/SurfaceSoftware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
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

// The same picture composited by pixman with `op` onto a copy of the target's surface; the
// largest difference of any channel in steps of its field.
int WorstAgainstPixman(const Layout& layout, const Gleam::DDImage& before, const Gleam::DDImage& after,
                       const std::vector<uint32_t>& sprite, int w, int h, pixman_op_t op) {
  // Pixman composites in place, so it needs its own copy of the surface as it was before the draw;
  // passing the drawn target here would apply the operation twice.
  PixmanCopy dest(layout, before, w, h);
  std::vector<uint32_t> premultiplied(sprite.size());
  // The framework takes colours not yet multiplied by their alpha, while pixman reads a8r8g8b8 as
  // premultiplied, so the sprite is converted for pixman only.
  std::transform(sprite.begin(), sprite.end(), premultiplied.begin(), Premultiplied);
  // Pixman neither copies nor frees a buffer handed to it. Both vectors must therefore outlive
  // their images, and the unrefs below release the image objects alone.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.data(), w * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PixmanFormat(layout), w, h, dest.Words(), dest.stride);
  pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return dest.WorstFrom(layout, after);
}

// Roughly a quarter of the pixels come out transparent even with opaqueOnly, which merely turns
// the partly transparent ones opaque. Callers that need a solid backdrop set the alpha themselves.
// The same generator state gives the same picture, so a failure can be repeated.
std::vector<uint32_t> Random(std::mt19937& random, int count, bool opaqueOnly) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<uint32_t> partial(1, 254);
  for (uint32_t& p : pixels) {
    const int k = kind(random);
    const uint32_t alpha = k == 0 ? 0 : (k == 1 || opaqueOnly) ? 255 : partial(random);
    // Opaque black is skipped by the multiply (see below), so the random colours avoid it.
    p = alpha << 24 | (any(random) | 0x010101);
  }
  return pixels;
}

class BlendMode : public ::testing::TestWithParam<Layout> {};

}  // namespace

// The suffix of each test comes from the layout's name, which therefore has to be unique in this
// list and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, BlendMode,
                         ::testing::Values(surface_testing::k565, surface_testing::k555, surface_testing::k888,
                                           surface_testing::kBgr565),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

// Additive drawing adds the premultiplied fields and saturates: pixman's ADD of premultiplied
// pixels within one step (the display words cut c x (a + 1) / 256 to the field where pixman
// rounds and widens) in 8-bit fields, two in 5- and 6-bit ones.
TEST_P(BlendMode, AdditiveIsPixmansAdd) {
  const Layout& layout = GetParam();
  SurfaceDisplay display(layout);
  std::mt19937 random(21);
  constexpr int kW = 33;
  constexpr int kH = 9;
  const std::vector<uint32_t> sprite = Random(random, kW * kH, false);
  const std::vector<uint32_t> backdrop = Random(random, kW * kH, true);
  std::vector<uint32_t> opaqueBackdrop(backdrop);
  // Random leaves some pixels at alpha 0 even here; the backdrop must be solid, because pixman's
  // side treats the destination as opaque.
  for (uint32_t& p : opaqueBackdrop) p |= 0xFF000000;
  // Two surfaces from the same pixels: one is drawn on, the other stays as the starting point for
  // pixman, already cut to the layout's fields in the same way.
  auto before = display.Picture(opaqueBackdrop, kW);
  auto target = display.Picture(opaqueBackdrop, kW);
  ASSERT_TRUE(before->BuildSurface());
  ASSERT_TRUE(target->BuildSurface());
  auto source = PictureOfWidth(sprite, kW);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, kW, kH), Color::White, 1);
  // A null bits shows that the draw went to the surface and dropped the memory copy, so the
  // comparison below reads what the blit wrote.
  EXPECT_EQ(target->bits, nullptr);
  EXPECT_LE(WorstAgainstPixman(layout, *before, *target, sprite, kW, kH, PIXMAN_OP_ADD), layout.Is16() ? 2 : 1);
}

// Multiply scales each destination field by the source's: pixman's MULTIPLY for opaque and
// transparent sources within two steps, always below it (the blit divides by 2^n rather than
// the field's maximum and cuts where pixman rounds, so full times full loses a step). On purpose
// it differs for partly transparent pixels, which multiply by their premultiplied colour without
// pixman's d x (1 - a) term, and for opaque black, which it skips as a black run.
TEST_P(BlendMode, MultiplyIsPixmansMultiplyForOpaqueSources) {
  const Layout& layout = GetParam();
  SurfaceDisplay display(layout);
  std::mt19937 random(22);
  constexpr int kW = 31;
  constexpr int kH = 7;
  // Only alpha 0 and 255 may occur here. Over an opaque destination pixman's MULTIPLY is d x (1 -
  // a) + s x d with s premultiplied, which leaves d for the one and s x d for the other, as the
  // blit does.
  const std::vector<uint32_t> sprite = Random(random, kW * kH, true);
  std::vector<uint32_t> backdrop = Random(random, kW * kH, true);
  for (uint32_t& p : backdrop) p |= 0xFF000000;
  auto before = display.Picture(backdrop, kW);
  auto target = display.Picture(backdrop, kW);
  ASSERT_TRUE(before->BuildSurface());
  ASSERT_TRUE(target->BuildSurface());
  auto source = PictureOfWidth(sprite, kW);
  // The colour takes no part.
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, kW, kH), Color(10, 200, 30, 77), 2);
  EXPECT_LE(WorstAgainstPixman(layout, *before, *target, sprite, kW, kH, PIXMAN_OP_MULTIPLY), 2);
}

// One pixel drawn over one pixel. The words before and after are raw surface words in the layout's
// own fields, while source is ARGB whatever the layout.
struct ModeCase {
  const char* name;
  Layout layout;
  uint32_t before;
  uint32_t source;
  Color colour;
  int drawMode;
  uint32_t after;
};

class BlendGolden : public ::testing::TestWithParam<ModeCase> {};

// Worked values: the half tint turns 80 40 20 into 40 20 10, and adding 10 to each gives 50 30 20.
// Full times full is 31 x 31 / 32 = 30 and 63 x 63 / 64 = 62 after cutting. Half grey over white
// is 255 x 128 / 256 = 127, or 7F; white at alpha 80 premultiplies to 255 x 129 / 256 = 128 and so
// ends at 7F as well.
INSTANTIATE_TEST_SUITE_P(
    Golden, BlendGolden,
    ::testing::Values(
        ModeCase{"AddTransparentChangesNothing", surface_testing::k565, 0x1234, 0x00FFFFFF, Color::White, 1, 0x1234},
        ModeCase{"AddWhiteReachesTheMaxima", surface_testing::k565, 0x1234, 0xFFFFFFFF, Color::White, 1, 0xFFFF},
        ModeCase{"AddHalfTintAddsHalf", surface_testing::k888, 0x101010, 0xFF804020, Color(255, 255, 255, 128), 1,
                 0x503020},
        ModeCase{"AddSaturatesPerChannel", surface_testing::k888, 0xF0F0F0, 0xFF20FF00, Color::White, 1, 0xFFFFF0},
        ModeCase{"MultiplyFullByFullLosesAStep", surface_testing::k565, 0xFFFF, 0xFFFFFFFF, Color::White, 2,
                 (30u << 11) | (62u << 5) | 30u},
        ModeCase{"MultiplyByHalfGrey", surface_testing::k888, 0xFFFFFF, 0xFF808080, Color::White, 2, 0x7F7F7F},
        ModeCase{"MultiplyOpaqueBlackIsSkipped", surface_testing::k888, 0x123456, 0xFF000000, Color::White, 2,
                 0x123456},
        ModeCase{"MultiplyTransparentIsSkipped", surface_testing::k888, 0x123456, 0x00FFFFFF, Color::White, 2,
                 0x123456},
        ModeCase{"MultiplyPartialUsesItsPremultipliedColour", surface_testing::k888, 0xFFFFFF, 0x80FFFFFF,
                 Color::White, 2, 0x7F7F7F},
        ModeCase{"MultiplyIgnoresTheColour", surface_testing::k888, 0xFFFFFF, 0xFF808080, Color(0, 0, 0, 10), 2,
                 0x7F7F7F}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

TEST_P(BlendGolden, FollowsTheRule) {
  const ModeCase& c = GetParam();
  SurfaceDisplay display(c.layout);
  // The second pixel is a guard: a one-pixel draw that runs on past its width would change it from
  // black.
  auto target = display.Surface(2, 1, 0xFF000000);
  // Written as a raw word, so the starting value does not pass through the ARGB conversion.
  SurfaceDisplay::SetPixel(*target, 0, 0, c.before);
  auto source = PictureOfWidth({c.source}, 1);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 1, 1), c.colour, c.drawMode);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), c.after);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 1, 0), 0u);
}

TEST(MirroredBlits, ARowLandsRightToLeftInEveryMode) {
  for (int mode = 0; mode < 3; ++mode) {
    SurfaceDisplay display(surface_testing::k888);
    // Normal and additive over black show the source; multiply over white scales by 255 / 256.
    const uint32_t ground = mode == 2 ? 0xFFFFFF : 0;
    // One column of ground is left on either side of the three drawn ones, to catch a mirrored row
    // that starts or ends a pixel off.
    auto target = display.Surface(5, 1, 0xFF000000 | ground);
    auto source = PictureOfWidth({0xFF404040, 0xFF808080, 0xFFC0C0C0}, 3);
    target->DrawImageMirrored(source.get(), 1, 0, Rect(0, 0, 3, 1), Color::White, mode);
    // The source runs 40, 80, C0, so the flipped row begins with C0. For multiply, 192 x 255 / 256
    // cuts to 191 (BF), 128 to 127 (7F) and 64 to 63 (3F).
    const uint32_t shown[3] = {mode == 2 ? 0xBFBFBFu : 0xC0C0C0u, mode == 2 ? 0x7F7F7Fu : 0x808080u,
                               mode == 2 ? 0x3F3F3Fu : 0x404040u};
    const uint32_t expected[5] = {ground, shown[0], shown[1], shown[2], ground};
    // The top byte is masked off because an opaque copy at 32 bits may carry the source's alpha
    // into the surface word.
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(SurfaceDisplay::Pixel(*target, x, 0) & 0xFFFFFF, expected[x]) << "mode " << mode << " x " << x;
    EXPECT_EQ(target->bits, nullptr);
  }
}

TEST(MirroredBlits, AMirroredSpriteIsTheUnmirroredOneFlipped) {
  std::mt19937 random(4);
  constexpr int kW = 19;
  constexpr int kH = 5;
  const std::vector<uint32_t> sprite = Random(random, kW * kH, false);
  std::vector<uint32_t> flipped(sprite.size());
  // Each row is reversed on its own: column 0 takes column 18, and column 18 takes column 0.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) flipped[static_cast<size_t>(y * kW + x)] = sprite[static_cast<size_t>(y * kW + kW - 1 - x)];
  for (const Layout& layout : {surface_testing::k565, surface_testing::k888}) {
    for (int mode = 0; mode < 3; ++mode) {
      // White, an opaque grey and a translucent colour, since tints of these kinds are drawn by
      // different kernels.
      for (const Color& colour : {Color::White, Color(100, 100, 100), Color(255, 128, 0, 200)}) {
        SurfaceDisplay display(layout);
        auto mirrored = display.Surface(kW, kH, 0xFF406080);
        auto plain = display.Surface(kW, kH, 0xFF406080);
        auto source = PictureOfWidth(sprite, kW);
        auto flippedSource = PictureOfWidth(flipped, kW);
        // Both draws must agree exactly, without a tolerance: mirroring may change where a pixel
        // lands but not how it is rounded.
        mirrored->DrawImageMirrored(source.get(), 0, 0, Rect(0, 0, kW, kH), colour, mode);
        plain->DrawImage(flippedSource.get(), 0, 0, Rect(0, 0, kW, kH), colour, mode);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            ASSERT_EQ(SurfaceDisplay::Pixel(*mirrored, x, y), SurfaceDisplay::Pixel(*plain, x, y))
                << layout.name << " mode " << mode << " at " << x << "," << y;
      }
    }
  }
}

TEST(MirroredBlits, ThroughTheDrawingContextTheClippedPartComesFromTheOtherSide) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(4, 1, 0xFF000000);
  auto source = PictureOfWidth({0xFF010101, 0xFF020202, 0xFF030303}, 3);
  Gleam::Graphics g(target.get());
  // The sprite covers columns 2 to 4 and the target ends at 3, so the flipped row 3, 2, 1 loses
  // its last pixel, the source's first. Cutting the source rectangle on the right, as for a plain
  // draw, would show 2 and 1 instead.
  g.DrawImageMirror(source.get(), 2, 0, Rect(0, 0, 3, 1), true);
  // Columns 2 and 3 show the source's last two pixels flipped: 3 then 2.
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 2, 0) & 0xFFFFFF, 0x030303u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 3, 0) & 0xFFFFFF, 0x020202u);
}

TEST(BlendModeBlits, AHardwareOnlyOrUnlockableDestinationKeepsItsPicture) {
  SurfaceDisplay display(surface_testing::k565);
  // With locking made to fail, the loops have no surface memory to write to.
  display.script.failures["Lock.Plain"] = {};
  auto target = display.Picture(std::vector<uint32_t>(4, 0xFF204060), 2);
  auto source = PictureOfWidth(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
  for (int mode = 1; mode < 3; ++mode) {
    target->DrawImage(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, mode);
    target->DrawImageMirrored(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, mode);
  }
  // Asserted rather than expected, because the next line reads through the pointer. The full
  // 32-bit value there also shows that the pixels were not read back from a 565 surface, which
  // would have lost their low bits.
  ASSERT_NE(target->bits, nullptr);
  EXPECT_EQ(target->bits[3], 0xFF204060u);
}

// With opaque sources the display words are the colours' top bits, so every field must be
// exactly the saturated sum of the two fields, whichever way the loop adds them.
TEST_P(BlendMode, AdditiveOfOpaquePixelsSaturatesEachFieldExactly) {
  const Layout& layout = GetParam();
  SurfaceDisplay display(layout);
  std::mt19937 random(23);
  constexpr int kW = 37;
  constexpr int kH = 5;
  std::vector<uint32_t> sprite = Random(random, kW * kH, true);
  std::vector<uint32_t> backdrop = Random(random, kW * kH, true);
  for (uint32_t& p : backdrop) p |= 0xFF000000;
  for (bool mirrored : {false, true}) {
    auto target = display.Picture(backdrop, kW);
    ASSERT_TRUE(target->BuildSurface());
    // The starting fields are read back from the built surface, so the expected sums rest on what
    // the blit really found there and not on a second conversion of the backdrop.
    std::vector<uint32_t> before(backdrop.size());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) before[static_cast<size_t>(y * kW + x)] = SurfaceDisplay::Pixel(*target, x, y);
    auto source = PictureOfWidth(sprite, kW);
    if (mirrored)
      target->DrawImageMirrored(source.get(), 0, 0, Rect(0, 0, kW, kH), Color::White, 1);
    else
      target->DrawImage(source.get(), 0, 0, Rect(0, 0, kW, kH), Color::White, 1);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Only the source column is mirrored; the destination word stays at x.
        const uint32_t s = sprite[static_cast<size_t>(y * kW + (mirrored ? kW - 1 - x : x))];
        const uint32_t d = before[static_cast<size_t>(y * kW + x)];
        const uint32_t ours = SurfaceDisplay::Pixel(*target, x, y);
        const uint32_t channels[3] = {s >> 16 & 0xFF, s >> 8 & 0xFF, s & 0xFF};
        // In the same order as the channels above, so a layout with red and blue exchanged needs
        // no case of its own.
        const uint32_t masks[3] = {layout.red, layout.green, layout.blue};
        for (int c = 0; c < 3; ++c) {
          const int shift = __builtin_ctz(masks[c]);
          const int width = Layout::Width(masks[c]);
          const uint32_t max = (1u << width) - 1;
          // At alpha 255 the factor (a + 1) / 256 is one, so the field is just the channel's top
          // bits: C8 in a 5-bit field is 200 >> 3 = 25. A transparent pixel adds nothing, whatever
          // its colour.
          const uint32_t sf = (s >> 24) == 0 ? 0 : channels[c] >> (8 - width);
          // A field of 20 plus 25 makes 45, which is held at 31; without the limit the sum would
          // carry into the neighbouring channel.
          const uint32_t expected = std::min(((d & masks[c]) >> shift) + sf, max);
          ASSERT_EQ((ours & masks[c]) >> shift, expected) << layout.name << " at " << x << "," << y << " channel " << c;
        }
      }
  }
}
