#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "support/AdditiveBlend.h"
#include "support/Pictures.h"

using Gleam::Color;
using Gleam::MemoryImage;
using Gleam::Rect;
using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::PixelsOf;
using testing_support::ReferenceAdditive;

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// The destination's flags choose the path: opaque ground takes the run-length path, ground
// with alpha the general one.
std::unique_ptr<MemoryImage> Ground(int width, int height, uint32_t value) { return MakeFilled(width, height, value); }

uint32_t BlitOnePixel(uint32_t destination, uint32_t source, const Color& tint, int mode) {
  auto dest = Ground(1, 1, destination);
  auto src = MakePicture(1, 1, {source});
  dest->DrawImage(src.get(), 0, 0, Rect(0, 0, 1, 1), tint, mode);
  return dest->GetBits()[0];
}

struct BlitCase {
  const char* name;
  uint32_t destination;
  uint32_t source;
  Color tint;
  int mode;
  uint32_t expected;
};

class BlitPixel : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitPixel, Blends) {
  const BlitCase& c = GetParam();
  EXPECT_EQ(BlitOnePixel(c.destination, c.source, c.tint, c.mode), c.expected) << std::hex << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    MemoryImageBlit, BlitPixel,
    ::testing::Values(
        BlitCase{"OpaqueOverOpaqueCopies", 0xFF102030, 0xFFA0B0C0, Color::White, 0, 0xFFA0B0C0},
        BlitCase{"HalfRedOverBlue", 0xFF0000FF, 0x80FF0000, Color::White, 0, 0xFF7F007F},
        // Red and blue share one product: the fractions of red's terms, both 128/256, carry into
        // red, which per channel would have stayed 1.
        BlitCase{"RedBlueCarry", 0xFF030000, 0x80010000, Color::White, 0, 0xFF020000},
        // Over alpha 254 the general path runs: na = 254, w = 128.
        BlitCase{"HalfRedOverAlmostOpaqueBlue", 0xFE0000FF, 0x80FF0000, Color::White, 0, 0xFE7F007F},
        // The general path weighs even an opaque source by w = 255, so 255 becomes 254.
        BlitCase{"OpaqueOverTranslucent", 0x80000000, 0xFFFFFFFF, Color::White, 0, 0xFFFEFEFE},
        BlitCase{"TransparentOverTranslucentStays", 0x80123456, 0x00FFFFFF, Color::White, 0, 0x80123456},
        // Grey tint: red and blue go through a shifted product, green through one product of three.
        BlitCase{"GreyTint", kBlack, 0xFFFFFFFF, Color(128, 128, 128, 255), 0, 0xFF7E7F7E},
        BlitCase{"OtherTint", kBlack, 0xFFFFFFFF, Color(255, 0, 0, 255), 0, 0xFFFD0000},
        BlitCase{"TintAlphaHalvesTheSource", kBlack, 0xFFFFFFFF, Color(255, 255, 255, 128), 0, 0xFF7F7F7F},
        BlitCase{"TintedTransparentSkipped", 0x00123456, 0x00FFFFFF, Color(255, 0, 0, 255), 0, 0x00123456},
        // Additive: a source without partial alpha adds its colour whole; the destination keeps
        // its alpha.
        BlitCase{"AddSaturates", 0x40808080, 0xFF808080, Color::White, 1, 0x40FFFFFF},
        BlitCase{"AddWithoutPartialAlphaAddsUnderAlphaZero", kBlack, 0x00404040, Color::White, 1, 0xFF404040},
        BlitCase{"AddWeighedByAlpha", 0xFF102030, 0x80FF8040, Color::White, 1, 0xFF8F6050},
        // Tinted and weighed: red and green are one product, blue two steps, 122 against 121.
        BlitCase{"AddTintedWeighed", kBlack, 0xC8C8C8C8, Color(200, 200, 200, 255), 1, 0xFF7A7A79},
        BlitCase{"AddTintedWhole", 0xFF010101, 0xFFFFFFFF, Color(128, 64, 255, 255), 1, 0xFF8040FF},
        BlitCase{"MultiplyDrawsNothing", 0xFF102030, 0xFFFFFFFF, Color::White, 2, 0xFF102030}),
    [](const ::testing::TestParamInfo<BlitCase>& param) { return param.param.name; });

TEST(MemoryImageBlit, MirroredRowIsWrittenFromTheRight) {
  auto dest = Ground(3, 1, kBlack);
  auto src = MakePicture(3, 1, {0xFF000001, 0xFF000002, 0xFF000003});
  dest->DrawImageMirrored(src.get(), 0, 0, Rect(0, 0, 3, 1), Color::White, 0);
  EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{0xFF000003, 0xFF000002, 0xFF000001}));
  auto additive = Ground(3, 1, kBlack);
  additive->DrawImageMirrored(src.get(), 0, 0, Rect(0, 0, 3, 1), Color::White, 1);
  EXPECT_EQ(PixelsOf(*additive), (std::vector<uint32_t>{0xFF000003, 0xFF000002, 0xFF000001}));
}

TEST(MemoryImageBlit, ClipsToTheDestinationAndMovesTheSource) {
  auto dest = Ground(3, 2, kBlack);
  auto src = MakePicture(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  dest->DrawImage(src.get(), -1, 1, Rect(0, 0, 2, 2), Color::White, 0);
  EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{kBlack, kBlack, kBlack, 0xFF000002, kBlack, kBlack}));
}

TEST(MemoryImageBlit, PaletteSourceDrawsItsColours) {
  std::vector<uint32_t> pixels = {0xFF0000FF, 0x00000000, 0x80FF0000, 0xFF0000FF};
  auto src = MakePicture(4, 1, pixels);
  ASSERT_TRUE(src->ReduceToPalette());
  auto fromPalette = Ground(4, 1, kBlack);
  fromPalette->DrawImage(src.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
  auto plain = MakePicture(4, 1, pixels);
  auto fromPixels = Ground(4, 1, kBlack);
  fromPixels->DrawImage(plain.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
  EXPECT_EQ(PixelsOf(*fromPalette), PixelsOf(*fromPixels));
  EXPECT_NE(src->colourTable, nullptr);
}

TEST(MemoryImageBlit, AtlasWindowDrawsFromItsParentAndMarksBothDrawn) {
  auto atlas = MakePicture(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  MemoryImage window(nullptr);
  window.SetAtlasSource(atlas.get(), Rect(2, 0, 2, 1));
  auto dest = Ground(2, 1, kBlack);
  dest->DrawImage(&window, 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
  EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{0xFF000003, 0xFF000004}));
  EXPECT_TRUE(window.drawn);
  EXPECT_TRUE(atlas->drawn);
}

TEST(MemoryImageBlit, TransparentSourcePixelsLeaveTheDestinationOnEveryPath) {
  auto src = MakePicture(5, 1, {0x00FFFFFF, 0x00000000, 0x00808080, 0x00FF00FF, 0x80FFFFFF});
  for (uint32_t ground : {kBlack, 0x80102030u, 0x00000000u}) {
    for (const Color& tint : {Color::White, Color(128, 128, 128, 255), Color(10, 200, 30, 90)}) {
      for (bool mirrored : {false, true}) {
        auto dest = Ground(5, 1, ground);
        if (mirrored) {
          dest->DrawImageMirrored(src.get(), 0, 0, Rect(0, 0, 4, 1), tint, 0);
        } else {
          dest->DrawImage(src.get(), 0, 0, Rect(0, 0, 4, 1), tint, 0);
        }
        EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(5, ground)) << std::hex << ground;
      }
    }
    // A source with partial alpha weighs its colour by alpha when adding: alpha 0 adds nothing.
    auto dest = Ground(4, 1, ground);
    dest->DrawImage(src.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 1);
    EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(4, ground));
  }
}

// Flags forced to call a picture opaque leave its pixels' alpha to the normal blit: over opaque
// ground the pixels still blend, as they do without the flags. Only flags worked out from the
// pixels let the picture be copied as it stands.
TEST(MemoryImageBlit, ForcedOpaqueFlagsStillBlendByThePixels) {
  for (int width : {1, 40}) {
    auto src = MakePicture(width, 2, std::vector<uint32_t>(static_cast<size_t>(width) * 2, 0x80FF0000));
    src->ForceAlphaFlags(false, false);
    auto dest = Ground(width, 2, 0xFF0000FF);
    dest->DrawImage(src.get(), 0, 0, Rect(0, 0, width, 2), Color::White, 0);
    EXPECT_EQ(PixelsOf(*dest), std::vector<uint32_t>(static_cast<size_t>(width) * 2, 0xFF7F007F)) << width;
  }
}

// An image drawn additively keeps what it adds until its pixels change; a change must be seen.
TEST(MemoryImageBlit, AdditiveDrawSeesTheSourceChange) {
  auto src = MakePicture(20, 1, std::vector<uint32_t>(20, 0x80404040));
  auto first = Ground(20, 1, kBlack);
  first->DrawImage(src.get(), 0, 0, Rect(0, 0, 20, 1), Color::White, 1);
  EXPECT_EQ(first->GetBits()[0], 0xFF202020);
  src->FillRect(Rect(0, 0, 20, 1), Color(128, 128, 128, 128), 0);
  auto second = Ground(20, 1, kBlack);
  second->DrawImage(src.get(), 0, 0, Rect(0, 0, 20, 1), Color::White, 1);
  EXPECT_EQ(second->GetBits()[19], ReferenceAdditive(kBlack, src->GetBits()[19], Color::White, true));
  EXPECT_NE(second->GetBits()[19], 0xFF202020);
}

// The additive blit weighs by the source's flags as they stand, even when the pixels changed
// since they were last analysed: a caller may set them to choose how the source adds.
TEST(MemoryImageBlit, AdditiveBlitTakesTheSourceFlagsAsSet) {
  struct Case {
    uint32_t source;
    bool hasAlpha;
    uint32_t expected;
  } cases[] = {
      {0x80404040, false, 0xFF505050},  // partial alpha, flag off: the colour is added whole
      {0xFF404040, true, 0xFF4F4F4F},   // opaque, flag on: weighed by 255 / 256
  };
  for (const Case& c : cases) {
    for (int width : {1, 20}) {  // the per-pixel and the run-wise rows
      auto src = std::make_unique<MemoryImage>(nullptr);
      const std::vector<uint32_t> pixels(static_cast<size_t>(width), c.source);
      src->SetBits(pixels.data(), width, 1, false);
      src->hasAlpha = c.hasAlpha;
      auto dest = Ground(width, 1, 0xFF101010);
      dest->DrawImage(src.get(), 0, 0, Rect(0, 0, width, 1), Color::White, 1);
      EXPECT_EQ(dest->GetBits()[0], c.expected) << std::hex << c.source << " width " << std::dec << width;
      EXPECT_EQ(src->hasAlpha, c.hasAlpha);
    }
  }
}

// A sprite drawn normally, mirrored, tinted and added, over opaque and over transparent ground.
TEST(MemoryImageBlit, GoldenPicture) {
  const int size = 16;
  std::vector<uint32_t> sprite(size * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x - 5.5, y - 7.5);
      const auto a = static_cast<uint32_t>(std::clamp(255.0 * (7.5 - r) / 3, 0.0, 255.0));
      sprite[static_cast<size_t>(y * size + x)] =
          a << 24 | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(255 - y * 16) << 8 | 0x60;
    }
  }
  auto src = MakePicture(size, size, sprite);
  auto image = MakeFilled(80, 40, 0xFF304050);
  image->ClearRect(Rect(0, 20, 80, 20));
  // The blits choose their path by the flags as last analysed.
  image->AnalyseBits();
  const Rect whole(0, 0, size, size);
  for (int row = 0; row < 2; ++row) {
    const int y = 2 + row * 20;
    image->DrawImage(src.get(), 0, y, whole, Color::White, 0);
    image->DrawImageMirrored(src.get(), 16, y, whole, Color::White, 0);
    image->DrawImage(src.get(), 32, y, whole, Color(160, 160, 160, 255), 0);
    image->DrawImage(src.get(), 48, y, whole, Color(255, 120, 40, 200), 0);
    image->DrawImage(src.get(), 64, y, whole, Color::White, 1);
    image->DrawImageMirrored(src.get(), 60, y + 4, Rect(0, 0, 12, 12), Color(100, 255, 100, 255), 1);
  }
  testing_support::ExpectMatchesGolden(*image, "memory_image_blits.png");
}

// A nine-part box through the drawing context: corners as they are, edges and centre repeated,
// with a soft-edged frame so that the blits blend.
TEST(MemoryImageBlit, NineSliceGoldenPicture) {
  std::vector<uint32_t> box(12 * 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const int band = std::min({x, y, 11 - x, 11 - y});
      const uint32_t alpha = band == 0 ? 0x60 : band == 1 ? 0xC0 : 0xFF;
      const uint32_t colour = band < 4 ? 0x3070C0 + static_cast<uint32_t>((x * 13 + y * 7) % 32) : 0xE0D0A0;
      box[static_cast<size_t>(y * 12 + x)] = alpha << 24 | colour;
    }
  }
  auto src = MakePicture(12, 12, box);
  auto image = MakeFilled(48, 32, 0xFF202020);
  Gleam::Graphics g(image.get());
  g.DrawNineSlice(Rect(2, 2, 43, 27), src.get());
  testing_support::ExpectMatchesGolden(*image, "memory_image_nine_slice.png");
}

}  // namespace
