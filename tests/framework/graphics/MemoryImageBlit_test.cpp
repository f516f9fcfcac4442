#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "support/Pictures.h"

using Gleam::Color;
using Gleam::MemoryImage;
using Gleam::Rect;
using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::PixelsOf;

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

// The blend written out once per pixel, straight from the formulas, against which the run and
// four-pixel paths are held on random pictures.
uint32_t ReferenceNormal(uint32_t d, uint32_t s, const Color& tint, bool fast) {
  const uint32_t sa = s >> 24;
  if (fast) {
    if (sa == 255) return s;
    if (sa == 0) return d;
    const uint32_t a = sa;
    return 0xFF000000 | ((((d & 0xFF00FF) * (256 - a) >> 8) + (s & 0xFF00FF) * a / 256) & 0xFF00FF) |
           ((((d & 0xFF00) * (256 - a) >> 8) + ((s & 0xFF00) * a >> 8)) & 0xFF00);
  }
  const auto ca = static_cast<uint32_t>(tint.alpha);
  const auto cr = static_cast<uint32_t>(tint.red);
  const auto cg = static_cast<uint32_t>(tint.green);
  const auto cb = static_cast<uint32_t>(tint.blue);
  const uint32_t e = tint == Color::White ? sa : sa * ca / 255;
  if (e == 0) return d;
  const uint32_t da = d >> 24;
  const uint32_t na = (255 - da) * e / 255 + da;
  const uint32_t w = e * 255 / na;
  const uint32_t v = 256 - w;
  uint32_t colour;
  if (tint == Color::White) {
    colour = ((((d & 0xFF00FF) * v >> 8) + (s & 0xFF00FF) * w / 256) & 0xFF00FF) |
             ((((w * ((s >> 8) & 0xFF) + v * ((d >> 8) & 0xFF)) >> 8) & 0xFF) << 8);
  } else if (cr == cg && cg == cb) {
    colour = ((((d & 0xFF00FF) * v >> 8) + (((((s & 0xFF00FF) * cr) >> 8) & 0xFF00FF) * w >> 8)) & 0xFF00FF) |
             ((((d & 0xFF00) * v >> 8) + ((s & 0xFF00) * cr * w >> 16)) & 0xFF00);
  } else {
    colour = ((((d & 0xFF0000) * v >> 8) + (((s & 0xFF0000) * w >> 8) * cr >> 8)) & 0xFF0000) |
             (((d & 0xFF) * v >> 8) + (s & 0xFF) * w * cb / 65536) |
             ((((d & 0xFF00) * v >> 8) + ((s & 0xFF00) * w * cg >> 16)) & 0xFF00);
  }
  return na << 24 | colour;
}

uint32_t ReferenceAdditive(uint32_t d, uint32_t s, const Color& tint, bool weighted) {
  const uint32_t sa = s >> 24;
  const auto ca = static_cast<uint32_t>(tint.alpha);
  uint32_t result = d & 0xFF000000;
  const uint32_t channelTint[3] = {static_cast<uint32_t>(tint.red), static_cast<uint32_t>(tint.green),
                                   static_cast<uint32_t>(tint.blue)};
  for (int ch = 0; ch < 3; ++ch) {
    const int shift = 16 - 8 * ch;
    const uint32_t sc = (s >> shift) & 0xFF;
    const uint32_t k = ca * channelTint[ch] / 255;
    uint32_t add;
    if (tint == Color::White) {
      add = weighted ? sc * sa / 256 : sc;
    } else if (weighted) {
      add = ch < 2 ? sc * k * sa / 65536 : (sc * k / 256) * sa / 256;
    } else {
      add = sc * k / 256;
    }
    result |= std::min<uint32_t>(((d >> shift) & 0xFF) + add, 255) << shift;
  }
  return result;
}

// A sprite as games have them: a quarter transparent, a quarter opaque, the rest soft edges.
std::vector<uint32_t> RandomSprite(std::mt19937& random, int count) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  uint32_t alpha = 0;
  for (auto& p : pixels) {
    // Runs of equal alpha class, so that the run walk meets short and long runs.
    if (random() % 6 == 0) {
      const uint32_t kind = random() % 4;
      alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
    }
    const uint32_t a = alpha == 0 || alpha == 255 ? alpha : 1 + random() % 254;
    p = a << 24 | (random() & 0xFFFFFF);
  }
  return pixels;
}

// Every tint, mode and direction, over opaque ground (the run path) and ground with alpha (the
// general path), for rows shorter and longer than the vector blocks and at every alignment.
TEST(MemoryImageBlit, EveryPathMatchesThePerPixelFormulas) {
  std::mt19937 random(1234);
  const int w = 48;
  const int h = 3;
  const auto sprite = RandomSprite(random, w * h);
  auto src = MakePicture(w, h, sprite);
  std::vector<uint32_t> opaqueGround(static_cast<size_t>(w * h));
  std::vector<uint32_t> mixedGround(static_cast<size_t>(w * h));
  for (size_t i = 0; i < opaqueGround.size(); ++i) {
    opaqueGround[i] = 0xFF000000 | (random() & 0xFFFFFF);
    mixedGround[i] = random();
  }
  const Color tints[] = {Color::White, Color(77, 77, 77, 255), Color(200, 10, 99, 180), Color(255, 255, 255, 100)};
  for (const int partWidth : {1, 5, 15, 16, 17, 31, 33, 40}) {
    for (const int x0 : {0, 1, 3, 7}) {
      for (const auto& ground : {opaqueGround, mixedGround}) {
        for (const Color& tint : tints) {
          for (int mode : {0, 1}) {
            for (bool mirrored : {false, true}) {
              auto dest = MakePicture(w, h, ground);
              const bool fast = !dest->hasAlpha && !dest->hasTransparency && tint == Color::White;
              // Drawn from (5, 1) of the source, so that runs start in their middle.
              const Rect part(5, 1, partWidth, h - 1);
              if (mirrored) {
                dest->DrawImageMirrored(src.get(), x0, 0, part, tint, mode);
              } else {
                dest->DrawImage(src.get(), x0, 0, part, tint, mode);
              }
              const auto result = PixelsOf(*dest);
              for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                  const size_t i = static_cast<size_t>(y * w + x);
                  uint32_t expected = ground[i];
                  if (x >= x0 && x < x0 + part.width && y < part.height) {
                    const int column = mirrored ? part.width - 1 - (x - x0) : x - x0;
                    const uint32_t s = sprite[static_cast<size_t>((part.y + y) * w + part.x + column)];
                    expected = mode == 0 ? ReferenceNormal(ground[i], s, tint, fast)
                                         : ReferenceAdditive(ground[i], s, tint, src->hasAlpha);
                  }
                  ASSERT_EQ(result[i], expected)
                      << "(" << x << ", " << y << ") width " << partWidth << " at " << x0 << " mode " << mode
                      << " mirrored " << mirrored << " tint " << tint.red << "," << tint.green << "," << tint.blue
                      << "," << tint.alpha;
                }
              }
            }
          }
        }
      }
    }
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
