#include "framework/surface/SurfaceSoftware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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

// Random sprites as games draw them: runs of transparent, opaque and partly transparent pixels.
std::vector<uint32_t> Sprite(std::mt19937& random, int count) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
  std::uniform_int_distribution<int> run(1, 12);
  std::uniform_int_distribution<int> kind(0, 2);
  std::uniform_int_distribution<uint32_t> partial(1, 254);
  size_t i = 0;
  while (i < pixels.size()) {
    const int k = kind(random);
    for (int n = run(random); n > 0 && i < pixels.size(); --n, ++i) {
      const uint32_t alpha = k == 0 ? 0 : k == 1 ? 255 : partial(random);
      pixels[i] = alpha << 24 | any(random);
    }
  }
  return pixels;
}

std::vector<uint32_t> Opaque(std::mt19937& random, int count) {
  std::vector<uint32_t> pixels(static_cast<size_t>(count));
  std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
  for (uint32_t& p : pixels) p = 0xFF000000 | any(random);
  return pixels;
}

// A pixman image over a copy of the surface's pixels, rows packed.
struct PixmanSurface {
  PixmanSurface(const Layout& layout, int w, int h) : width(w), height(h), format(layout) {
    stride = (w * static_cast<int>(layout.bits / 8) + 3) / 4 * 4;
    bytes.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
    image = pixman_image_create_bits(PixmanFormat(layout), w, h, reinterpret_cast<uint32_t*>(bytes.data()), stride);
  }
  ~PixmanSurface() { pixman_image_unref(image); }
  PixmanSurface(const PixmanSurface&) = delete;
  PixmanSurface& operator=(const PixmanSurface&) = delete;

  uint32_t Pixel(int x, int y) const {
    const uint8_t* row = bytes.data() + static_cast<ptrdiff_t>(y) * stride;
    if (format.bits == 16) return static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
  }
  void SetPixel(int x, int y, uint32_t value) {
    uint8_t* row = bytes.data() + static_cast<ptrdiff_t>(y) * stride;
    std::memcpy(row + (format.bits / 8) * static_cast<size_t>(x), &value, format.bits / 8);
  }

  int width;
  int height;
  Layout format;
  int stride = 0;
  std::vector<uint8_t> bytes;
  pixman_image_t* image = nullptr;
};

struct PixmanArgb {
  PixmanArgb(std::vector<uint32_t> p, int w) : pixels(std::move(p)) {
    const int h = static_cast<int>(pixels.size()) / w;
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
  }
  ~PixmanArgb() { pixman_image_unref(image); }
  PixmanArgb(const PixmanArgb&) = delete;
  PixmanArgb& operator=(const PixmanArgb&) = delete;
  std::vector<uint32_t> pixels;
  pixman_image_t* image;
};

class Blit : public ::testing::TestWithParam<Layout> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Layouts, Blit,
                         ::testing::Values(surface_testing::k565, surface_testing::k555, surface_testing::k888,
                                           surface_testing::kBgr565),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

// Building a surface converts ARGB by keeping the top bits of each channel, as pixman's SRC
// composite does.
TEST_P(Blit, ConversionToTheSurfaceEqualsPixmansSource) {
  const Layout& layout = GetParam();
  SurfaceDisplay display(layout);
  ASSERT_TRUE(display.ok);
  std::mt19937 random(11);
  constexpr int kW = 37;
  constexpr int kH = 23;
  const std::vector<uint32_t> pixels = Opaque(random, kW * kH);
  auto image = display.Picture(pixels, kW);
  ASSERT_TRUE(image->BuildSurface());

  PixmanArgb source(pixels, kW);
  PixmanSurface expected(layout, kW, kH);
  pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, expected.image, 0, 0, 0, 0, 0, 0, kW, kH);
  const uint32_t colourBits = layout.red | layout.green | layout.blue;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(SurfaceDisplay::Pixel(*image, x, y), expected.Pixel(x, y) & colourBits) << x << "," << y;
}

// Where the blit's arithmetic differs from pixman's OVER on purpose, and by how much at most
// (in steps of the channel's field; the blit is never more than one step above pixman):
//
// | difference                                                         | 32-bit | 16-bit |
// |--------------------------------------------------------------------|--------|--------|
// | display words keep c x (a + 1) / 256 cut, pixman rounds c x a / 255 | 1      | 1      |
// | the destination keeps d x (256 - a) / 256 cut, pixman rounds         | 1      | 1      |
// | spread kernels weigh with (256 - a) / 8, a 32nd of the range         | -      | 1      |
// | pixman widens 5- and 6-bit fields by repeating their top bits        | -      | (1)    |
//
// Each row costs at most a step and they add up; the last two rows never reach a full step
// together, so 16-bit layouts stay within three.
struct OverTolerance {
  int wide;    // 32-bit pair kernel
  int narrow;  // 16-bit spread and mask kernels
};
constexpr OverTolerance kOverTolerance{2, 3};

// The difference of the blit from pixman, checked against the table: at most `below` steps
// under pixman's value and one over.
void ExpectNear(const Layout& layout, uint32_t ours, uint32_t theirs, int below, int x, int y) {
  for (uint32_t mask : {layout.red, layout.green, layout.blue}) {
    const int shift = __builtin_ctz(mask);
    const int difference = static_cast<int>((ours & mask) >> shift) - static_cast<int>((theirs & mask) >> shift);
    ASSERT_GE(difference, -below) << layout.name << " at " << x << "," << y << std::hex << " ours " << ours
                                  << " pixman " << theirs;
    ASSERT_LE(difference, 1) << layout.name << " at " << x << "," << y << std::hex << " ours " << ours << " pixman "
                             << theirs;
  }
}

TEST_P(Blit, TheNormalBlitIsPixmansOverOfPremultipliedSources) {
  const Layout& layout = GetParam();
  SurfaceDisplay display(layout);
  std::mt19937 random(5);
  constexpr int kW = 61;
  constexpr int kH = 17;
  const std::vector<uint32_t> sprite = Sprite(random, kW * kH);
  auto source = PictureOfWidth(sprite, kW);
  auto target = display.Picture(Opaque(random, kW * kH), kW);
  ASSERT_TRUE(target->BuildSurface());
  PixmanSurface expected(layout, kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) expected.SetPixel(x, y, SurfaceDisplay::Pixel(*target, x, y));

  target->DrawImage(source.get(), 0, 0, Rect(0, 0, kW, kH), Color::White, 0);
  std::vector<uint32_t> premultiplied(sprite.size());
  std::transform(sprite.begin(), sprite.end(), premultiplied.begin(), Premultiplied);
  PixmanArgb pixmanSource(premultiplied, kW);
  pixman_image_composite32(PIXMAN_OP_OVER, pixmanSource.image, nullptr, expected.image, 0, 0, 0, 0, 0, 0, kW, kH);

  const int tolerance = layout.Is16() ? kOverTolerance.narrow : kOverTolerance.wide;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t ours = SurfaceDisplay::Pixel(*target, x, y);
      const uint32_t theirs = expected.Pixel(x, y);
      const uint32_t alpha = sprite[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] >> 24;
      // Transparent pixels leave the destination and opaque ones replace it, exactly.
      if (alpha == 0 || alpha == 255) {
        ASSERT_EQ(ours & 0xFFFFFF, theirs & 0xFFFFFF) << x << "," << y;
      }
      ExpectNear(layout, ours, theirs, tolerance, x, y);
    }
}

// The direct blend (sources whose pixels change between draws) against the same OVER.
TEST_P(Blit, TheDirectBlendIsPixmansOverToo) {
  const Layout& layout = GetParam();
  SurfaceDisplay display(layout);
  std::mt19937 random(9);
  constexpr int kW = 29;
  constexpr int kH = 13;
  const std::vector<uint32_t> sprite = Sprite(random, kW * kH);
  auto source = PictureOfWidth(sprite, kW);
  source->SetLockedFlag(true);
  auto target = display.Picture(Opaque(random, kW * kH), kW);
  ASSERT_TRUE(target->BuildSurface());
  PixmanSurface expected(layout, kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) expected.SetPixel(x, y, SurfaceDisplay::Pixel(*target, x, y));

  target->DrawImage(source.get(), 0, 0, Rect(0, 0, kW, kH), Color::White, 0);
  EXPECT_EQ(source->nativeData, nullptr) << "a direct-blend source builds no display words";
  std::vector<uint32_t> premultiplied(sprite.size());
  std::transform(sprite.begin(), sprite.end(), premultiplied.begin(), Premultiplied);
  PixmanArgb pixmanSource(premultiplied, kW);
  pixman_image_composite32(PIXMAN_OP_OVER, pixmanSource.image, nullptr, expected.image, 0, 0, 0, 0, 0, 0, kW, kH);
  // The ordered 16-bit kernels blend with the top five bits of alpha: an opaque pixel moves the
  // destination 31/32 of the way, which leaves up to a 32nd of the difference behind (two steps
  // of a 6-bit field). At 32 bits the interpolation cuts (s - d) x a / 256 where pixman rounds
  // s + d x (255 - a) / 255 twice.
  int worst = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      worst = std::max(worst, StepsApart(layout, SurfaceDisplay::Pixel(*target, x, y), expected.Pixel(x, y)));
  EXPECT_LE(worst, 2);
}

TEST(SurfaceBlits, AnOpaqueSourceIsCopiedAndTransparentPixelsAreSkipped) {
  SurfaceDisplay display(surface_testing::k565);
  auto target = display.Surface(4, 2, 0xFF000000);
  auto source = PictureOfWidth({0xFFFF0000, 0x00FFFFFF, 0xFF00FF00, 0xFF0000FF}, 4);
  target->DrawImage(source.get(), 0, 1, Rect(0, 0, 4, 1), Color::White, 0);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 1), 0xF800u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 1, 1), 0u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 2, 1), 0x07E0u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 3, 1), 0x001Fu);
  EXPECT_EQ(target->bits, nullptr);
  EXPECT_TRUE(source->drawn);
}

// Keyed rows on a 32-bit surface go four pixels at a time, from the pixels or through a palette:
// groups all transparent, all opaque and mixed, and the pixels after the last whole group, each
// where a plain loop would put them. Seed 8 has no transparent pixel at all (a plain copy).
TEST(SurfaceBlits, AKeyedSourceOnAWideSurfaceSkipsExactlyItsTransparentPixels) {
  constexpr int kW = 23;
  constexpr int kH = 3;
  for (const bool palette : {false, true}) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      SurfaceDisplay display(surface_testing::k888);
      auto target = display.Surface(kW + 2, kH, 0xFF000000);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW + 2; ++x) SurfaceDisplay::SetPixel(*target, x, y, 0x010203u * static_cast<uint32_t>(x + 7 * y));
      std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH);
      uint32_t state = seed * 2654435761u;
      for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // Long stretches of one kind, so that whole groups of each come up.
        const bool clear =
            seed < 8 && (((state >> 28) & 3) == 0 ? (state >> 20 & 1) != 0 : (i / 4 + seed) % 3 == 0);
        // A palette holds at most 256 colours.
        pixels[i] = (clear ? 0x00000000u : 0xFF000000u) | (palette ? (state >> 8 & 0x3F) * 0x030507u : state & 0xFFFFFF);
      }
      auto source = PictureOfWidth(pixels, kW);
      if (palette) ASSERT_TRUE(source->ReduceToPalette());
      // From the source's second column, two pixels into the target: neither row is aligned.
      target->DrawImage(source.get(), 2, 0, Rect(1, 0, kW - 1, kH), Color::White, 0);
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW + 2; ++x) {
          uint32_t expected = 0x010203u * static_cast<uint32_t>(x + 7 * y);
          if (x >= 2 && x < kW + 1) {
            const uint32_t word = pixels[static_cast<size_t>(y) * kW + static_cast<size_t>(x - 1)];
            if ((word >> 24) != 0) expected = word;
          }
          ASSERT_EQ(SurfaceDisplay::Pixel(*target, x, y), expected)
              << (palette ? "palette, " : "") << "seed " << seed << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST(SurfaceBlits, ADrawWhollyOutsideDoesNothingAndLeavesTheSourceUndrawn) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(4, 4, 0xFF000000);
  auto source = PictureOfWidth(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
  target->DrawImage(source.get(), 4, 0, Rect(0, 0, 2, 2), Color::White, 0);
  target->DrawImage(source.get(), -2, -2, Rect(0, 0, 2, 2), Color::White, 0);
  EXPECT_FALSE(source->drawn);
  EXPECT_NE(target->bits, nullptr);
}

TEST(SurfaceBlits, ACutOnTheLeftAndTopMovesTheSourceAlike) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(4, 4, 0xFF000000);
  auto source = PictureOfWidth({0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444}, 2);
  target->DrawImage(source.get(), -1, -1, Rect(0, 0, 2, 2), Color::White, 0);
  // A white opaque copy takes the whole source word, its alpha included.
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), 0xFF444444u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 1, 0), 0u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 1), 0u);
}

struct TintCase {
  const char* name;
  Layout layout;
  uint32_t before;
  uint32_t source;
  Color colour;
  uint32_t after;
};

class TintedBlit : public ::testing::TestWithParam<TintCase> {};

// The worked rules of the tinting kernels.
INSTANTIATE_TEST_SUITE_P(
    Golden, TintedBlit,
    ::testing::Values(
        // Alpha 254 is not white: even an opaque pixel is blended, with a2 = 254 and w2 = 2.
        TintCase{"AlmostWhitePair", surface_testing::k888, 0x808080, 0xFFFFFFFF, Color(255, 255, 255, 254), 0xFEFEFE},
        // An opaque run with an opaque tint never reads the destination.
        TintCase{"OpaqueGreyPair", surface_testing::k888, 0x123456, 0xFF808080, Color(128, 128, 128), 0x404040},
        TintCase{"OpaqueColourMasks", surface_testing::k888, 0x123456, 0xFFFFFFFF, Color(255, 0, 128), 0xFE007F},
        TintCase{"OpaqueGreySpread565", surface_testing::k565, 0x1234, 0xFFFFFFFF, Color(128, 128, 128), 0x7BEF},
        TintCase{"OpaqueColourMasks565", surface_testing::k565, 0x1234, 0xFFFFFFFF, Color(255, 0, 0), 0xF000},
        TintCase{"HalfGreyOverWhite565", surface_testing::k565, 0xFFFF, 0x80000000 | 0x808080, Color(255, 255, 255, 128),
                 0xDEFB}),
    [](const ::testing::TestParamInfo<TintCase>& param) { return std::string(param.param.name); });

TEST_P(TintedBlit, FollowsItsKernel) {
  const TintCase& c = GetParam();
  SurfaceDisplay display(c.layout);
  auto target = display.Surface(2, 1, 0xFF000000);
  SurfaceDisplay::SetPixel(*target, 0, 0, c.before);
  auto source = PictureOfWidth({c.source}, 1);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 1, 1), c.colour, 0);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), c.after);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 1, 0), 0u);
}

TEST(SurfaceBlits, LongRunsAreTakenInPiecesOfAtMost255) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(300, 1, 0xFF000000);
  std::vector<uint32_t> row(300, 0x80FFFFFF);
  row[299] = 0xFF00FF00;
  auto source = PictureOfWidth(row, 300);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 300, 1), Color::White, 0);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 260, 0) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 299, 0), 0xFF00FF00u);
}

TEST(SurfaceBlits, ASourceTransparentEverywhereLeavesTheDestination) {
  SurfaceDisplay display(surface_testing::k565);
  auto target = display.Surface(3, 1, 0xFF336699);
  const uint32_t before = SurfaceDisplay::Pixel(*target, 1, 0);
  for (const Color& colour : {Color::White, Color(200, 100, 50)}) {
    auto source = PictureOfWidth(std::vector<uint32_t>(3, 0x00FFFFFF), 3);
    target->DrawImage(source.get(), 0, 0, Rect(0, 0, 3, 1), colour, 0);
    EXPECT_EQ(SurfaceDisplay::Pixel(*target, 1, 0), before);
  }
}

TEST(SurfaceBlits, TheDirect565BlendMovesAnOpaquePixel31Of32) {
  SurfaceDisplay display(surface_testing::k565);
  auto target = display.Surface(1, 1, 0xFF000000);
  auto source = PictureOfWidth({0xFFFFFFFF}, 1);
  source->SetLockedFlag(true);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
  // 31 x 31 / 32 is 30 in the 5-bit fields, 63 x 31 / 32 is 61 in the 6-bit one.
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), (30u << 11) | (61u << 5) | 30u);
}

TEST(SurfaceBlits, ATintedDirectBlendSourceTakesTheRunLengthPath) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(1, 1, 0xFF000000);
  auto source = PictureOfWidth({0xFFFFFFFF}, 1);
  source->SetLockedFlag(true);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 1, 1), Color(128, 128, 128), 0);
  EXPECT_NE(source->nativeData, nullptr);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), 0x7F7F7Fu);
}

TEST(SurfaceBlits, APaletteSourceIsDrawnThroughItsPaletteWords) {
  SurfaceDisplay display(surface_testing::k565);
  auto target = display.Surface(4, 1, 0xFF000000);
  auto source = PictureOfWidth({0xFFFF0000, 0x00000000, 0x80FFFFFF, 0xFFFF0000}, 4);
  ASSERT_TRUE(source->ReduceToPalette());
  ASSERT_NE(source->colourTable, nullptr);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), 0xF800u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 1, 0), 0u);
  // Half-transparent white premultiplies to 128 in each channel.
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 2, 0), 0x8410u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 3, 0), 0xF800u);
  // The palette stays: the blit read its words, not the 32-bit pixels.
  EXPECT_NE(source->colourTable, nullptr);
}

TEST(SurfaceBlits, SurfaceToSurfaceCopiesGoToTheBlockTransferWithTheKey) {
  SurfaceDisplay display(surface_testing::k565);
  auto target = display.Surface(8, 8, 0xFF000000);
  auto opaque = display.Surface(4, 4, 0xFFFFFFFF);
  std::vector<uint32_t> keyed(16, 0xFFFFFFFF);
  keyed[0] = 0;
  auto sprite = display.Picture(keyed, 4);
  ASSERT_TRUE(sprite->BuildSurface());
  display.script.calls.clear();
  target->DrawImage(opaque.get(), 2, 3, Rect(1, 1, 2, 2), Color::White, 0);
  target->DrawImage(sprite.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0);
  EXPECT_EQ(display.script.Count("Blt.Plain 2,3,4,5 <- Plain 1,1,3,3"), 1u);
  EXPECT_EQ(display.script.Count("Blt.Plain 0,0,4,4 <- Plain 0,0,4,4"), 1u);
  EXPECT_EQ(target->bits, nullptr);
}

// The memory copies stay when no loop reached the surface.
TEST(SurfaceBlits, BlitsThatDrawNothingKeepTheMemoryCopies) {
  SurfaceDisplay display(surface_testing::k565);
  display.script.failures["Lock.Plain"] = {};
  auto target = display.Picture(std::vector<uint32_t>(4, 0xFF204060), 2);
  auto source = PictureOfWidth(std::vector<uint32_t>(4, 0x80FFFFFF), 2);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
  ASSERT_NE(target->bits, nullptr);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 9);
  Gleam::Image notMemory;
  target->DrawImage(&notMemory, 0, 0, Rect(0, 0, 0, 0), Color::White, 0);
  ASSERT_NE(target->bits, nullptr);
  EXPECT_EQ(target->bits[3], 0xFF204060u);
}

TEST(SurfaceBlits, AHardwareOnlyDestinationTakesOnlyBlockTransfers) {
  SurfaceDisplay display(surface_testing::k888);
  auto target = display.Surface(2, 2, 0xFF000000);
  target->hardwareOnly = true;
  auto source = PictureOfWidth(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
  target->DrawImage(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
  EXPECT_EQ(SurfaceDisplay::Pixel(*target, 0, 0), 0u);
}
