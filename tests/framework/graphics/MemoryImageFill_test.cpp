/*
 * Checks the exact pixels that fills, plain and anti-aliased lines and coverage spans leave in a
 * MemoryImage. The tests draw on a small image of known pixels, then compare the whole buffer,
 * single pixels or the list of pixels that differ from the background. Expected values include the
 * losses of the integer blends, such as 254 where 255 might be expected, so a change in rounding
 * fails here even if it cannot be seen. A closing picture combines the drawing calls and is
 * compared with a stored image.
 */
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/Pictures.h"

using Gleam::Color;
using Gleam::MemoryImage;
using Gleam::Rect;
using Gleam::SpanRect;
using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::PixelsOf;

namespace {

constexpr uint32_t kMemoryImageFillBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Destination and expected are packed as 0xAARRGGBB, while Color takes red, green, blue, alpha:
// Color(255, 0, 0, 128) is 0x80FF0000.
struct FillCase {
  const char* name;
  uint32_t destination;
  Color colour;
  uint32_t expected;
};

class FillPixel : public ::testing::TestWithParam<FillCase> {};

// Every case is checked on a row long enough for the four-pixel path and its tail.
TEST_P(FillPixel, BlendsTheColourByItsAlpha) {
  const FillCase& c = GetParam();
  // Only the first row is filled. The second, at indices 7 to 13, is a guard that shows a fill
  // running past its rectangle.
  auto image = MakeFilled(7, 2, c.destination);
  image->FillRect(Rect(0, 0, 7, 1), c.colour, 0);
  const auto pixels = PixelsOf(*image);
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(pixels[static_cast<size_t>(x)], c.expected) << "x " << x;
    EXPECT_EQ(pixels[static_cast<size_t>(7 + x)], c.destination) << "outside, x " << x;
  }
}

// The name of a case becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    MemoryImageFill, FillPixel,
    ::testing::Values(
        // Red at half alpha over white: w = 128, so green and blue keep 127 of 255.
        FillCase{"HalfRedOverWhite", kWhite, Color(255, 0, 0, 128), 0xFFFF7F7F},
        // Opaque colours replace the pixel exactly.
        FillCase{"OpaqueReplaces", 0x12345678, Color(1, 2, 3, 255), 0xFF010203},
        // Over nothing the colour keeps its alpha and is weighed fully (w = 255): 255 becomes 254.
        FillCase{"HalfRedOverNothing", 0x00000000, Color(255, 0, 0, 128), 0x80FE0000},
        // Alpha 0 leaves an opaque pixel as it was, and a transparent one becomes 0.
        FillCase{"ClearOverOpaqueKeepsIt", 0xFF405060, Color(255, 255, 255, 0), 0xFF405060},
        FillCase{"ClearOverTransparentZeroes", 0x00405060, Color(255, 255, 255, 0), 0x00000000},
        // Over half alpha: na = 128 + 127 * 128 / 255 = 191, and w = 128 * 255 / 191 = 170.
        FillCase{"HalfBlueOverHalfBlack", 0x80000000, Color(0, 0, 255, 128), 0xBF0000A9}),
    [](const ::testing::TestParamInfo<FillCase>& param) { return std::string(param.param.name); });

TEST(MemoryImageFill, OnlyTheRectangleChangesAndTheImageCountsAChange) {
  auto image = MakeFilled(4, 3, kMemoryImageFillBlack);
  const int changes = image->changeCount;
  image->FillRect(Rect(1, 1, 2, 1), Color(9, 8, 7, 255), 0);
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack,  //
                                                     kMemoryImageFillBlack, 0xFF090807, 0xFF090807, kMemoryImageFillBlack,  //
                                                     kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack}));
  // One call counts as one change, however many pixels it writes.
  EXPECT_EQ(image->changeCount, changes + 1);
  EXPECT_TRUE(image->bitsChanged);
}

// The four-pixel path over opaque pixels and the per-pixel path over the others must agree with
// the one formula for every destination alpha.
TEST(MemoryImageFill, MixedDestinationAlphasFollowTheFormulaExactly) {
  // The fixed seed gives the same pixels on each run, so a failing index can be reproduced.
  std::mt19937 random(7);
  std::vector<uint32_t> pixels(64 * 4);
  for (auto& p : pixels) {
    p = random();
    // Making about half the pixels opaque yields some groups of four that are opaque throughout
    // and many that are mixed, so both paths are taken.
    if (random() % 2 == 0) p |= 0xFF000000;
  }
  // 1 and 254 are the ends of the translucent range; alphas 0 and 255 are covered by the table of
  // cases above.
  for (uint32_t ca : {1u, 77u, 128u, 254u}) {
    auto image = MakePicture(64, 4, pixels);
    const Color colour(200, 30, 99, static_cast<int32_t>(ca));
    // Mode 1 adds when a line is drawn, yet the values expected below are those of the normal
    // blend.
    image->FillRect(Rect(0, 0, 64, 4), colour, 1);
    const uint32_t c = colour.ToArgb();
    const auto result = PixelsOf(*image);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t d = pixels[i];
      const uint32_t da = d >> 24;
      const uint32_t na = da + (255 - da) * ca / 255;
      // na is at least ca, so w stays within 255 and v is at least 1: over an empty pixel with ca
      // = 77, na = 77, w = 255 and v = 1. The test for 0 avoids a division by zero.
      const uint32_t w = na == 0 ? 0 : ca * 255 / na;
      const uint32_t v = na == 0 ? 0 : 256 - w;
      // Red and blue are blended in one multiplication. As v + w = 256, blue's sum is at most 255
      // * 256 = 65280, which fits the 16 bits below red.
      const uint32_t expected = na << 24 | ((v * (d & 0xFF00FF) + w * (c & 0xFF00FF)) >> 8 & 0xFF00FF) |
                                (((d & 0xFF00) * v + (c & 0xFF00) * w) >> 8 & 0xFF00);
      ASSERT_EQ(result[i], expected) << "pixel " << i << " alpha " << ca;
    }
  }
}

// Lists the pixels that differ from the background, row by row from the top and left to right
// within a row. Expected lists must be in that order, whichever way the line was drawn; a pixel
// drawn in the background's own colour is not listed.
std::vector<std::pair<int, int>> LitPixels(MemoryImage& image, uint32_t background) {
  std::vector<std::pair<int, int>> lit;
  const auto pixels = PixelsOf(image);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (pixels[static_cast<size_t>(y * image.Width() + x)] != background) lit.emplace_back(x, y);
    }
  }
  return lit;
}

using Points = std::vector<std::pair<int, int>>;

TEST(MemoryImageLine, OpaqueWhiteDiagonalStores254ButAHorizontalLineIsAFill) {
  auto image = MakeFilled(6, 6, kMemoryImageFillBlack);
  image->DrawLine(0, 0, 3, 3, Color::White, 0);
  image->DrawLine(0, 5, 5, 5, Color::White, 0);
  EXPECT_EQ(LitPixels(*image, kMemoryImageFillBlack), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
  const auto pixels = PixelsOf(*image);
  // Index 7 is (1, 1) on the diagonal, which is blended and loses one step; index 30 is (0, 5) on
  // the horizontal line, which is stored exactly.
  EXPECT_EQ(pixels[7], 0xFFFEFEFE);
  EXPECT_EQ(pixels[30], 0xFFFFFFFF);
}

TEST(MemoryImageLine, NormalAndAdditiveWalksDifferOnlyInTheStartingFraction) {
  auto integer = MakeFilled(8, 4, kMemoryImageFillBlack);
  integer->DrawLine(0, 0, 5, 2, Color::White, 0);
  // The line drops 0.4 rows a column: 0, 0.4, 0.8, 1.2, 1.6 and 2 round to rows 0, 0, 1, 1, 2 and
  // 2.
  EXPECT_EQ(LitPixels(*integer, kMemoryImageFillBlack), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));

  // Starting half a pixel down, the normal line steps at once; the additive one ignores it.
  auto normal = MakeFilled(8, 4, kMemoryImageFillBlack);
  normal->DrawLine(0.5, 0.5, 5.5, 2.5, Color::White, 0);
  EXPECT_EQ(LitPixels(*normal, kMemoryImageFillBlack), (Points{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  auto additive = MakeFilled(8, 4, kMemoryImageFillBlack);
  additive->DrawLine(0.5, 0.5, 5.5, 2.5, Color::White, 1);
  EXPECT_EQ(LitPixels(*additive, kMemoryImageFillBlack), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
}

TEST(MemoryImageLine, SteepLinesWalkDownTheRows) {
  auto image = MakeFilled(4, 8, kMemoryImageFillBlack);
  // Given from bottom to top. It is the line of slope 0.4 again with the axes exchanged, so the
  // columns go 0, 0, 1, 1, 2, 2.
  image->DrawLine(2, 5, 0, 0, Color::White, 0);
  EXPECT_EQ(LitPixels(*image, kMemoryImageFillBlack), (Points{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}));
}

TEST(MemoryImageLine, TranslucentColourIsPremultipliedAndRounded) {
  auto image = MakePicture(2, 1, {kMemoryImageFillBlack, kWhite});
  // Half-alpha white: k = 128 is packed as 127; white underneath keeps (255 * 128 + 127) >> 8.
  image->DrawLine(0, 0, 1, 0.5, Color(255, 255, 255, 128), 0);
  // Ending at y = 0.5 stays in row 0 but keeps the line from being horizontal, which would make it
  // a fill. Over black only the packed 127 remains; over white the kept 127 is added to it, giving
  // 254, where a fill would give 255.
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{0xFF7F7F7F, 0xFFFEFEFE}));
}

TEST(MemoryImageLine, AdditiveLineSaturatesAndMakesThePixelOpaque) {
  auto image = MakePicture(2, 2, {0x80C80000, 0x10203040, 0, 0});
  image->DrawLine(0, 0, 1, 1, Color(100, 0, 0, 255), 1);
  // Red 200 + 100 stops at 255, and the alpha of 0x80 is raised to 0xFF.
  EXPECT_EQ(image->GetBits()[0], 0xFFFF0000);
  EXPECT_EQ(image->GetBits()[3], 0xFF640000);
  // The colour is weighed by its alpha first: 200 * 128 / 255 = 100.
  auto half = MakePicture(2, 2, {kMemoryImageFillBlack, 0, 0, kMemoryImageFillBlack});
  half->DrawLine(0, 0, 1, 1, Color(200, 255, 0, 128), 1);
  EXPECT_EQ(half->GetBits()[0], 0xFF648000);
}

TEST(MemoryImageLine, MultiplyModeDrawsNothingButStillCountsAChange) {
  auto image = MakeFilled(4, 4, kMemoryImageFillBlack);
  const int changes = image->changeCount;
  image->DrawLine(0, 0, 3, 2, Color::White, 2);
  EXPECT_EQ(LitPixels(*image, kMemoryImageFillBlack), Points{});
  // The change is counted per call, even though no pixel differs.
  EXPECT_EQ(image->changeCount, changes + 1);
  // A horizontal line is a fill in every mode.
  image->DrawLine(0, 3, 3, 3, Color::White, 2);
  EXPECT_EQ(LitPixels(*image, kMemoryImageFillBlack).size(), 4u);
}

TEST(MemoryImageAntiAliasedLine, EndPointsInOnePixelPlotOnlyThatPixelTwice) {
  auto image = MakeFilled(3, 3, kMemoryImageFillBlack);
  image->DrawLineAntiAliased(1.2, 1.2, 1.7, 1.6, Color::White, 0);
  // f = trunc(0.2 * 0.2 * 65536) gives coverage 245: 244 after the start, 254 after the end.
  EXPECT_EQ(LitPixels(*image, kMemoryImageFillBlack), (Points{{1, 1}}));
  // f is 2621, and 255 - (2621 >> 8) = 245; (255 * 245) >> 8 = 244 is what the first plot leaves
  // on black.
  EXPECT_EQ(image->GetBits()[4], 0xFFFEFEFE);
}

TEST(MemoryImageAntiAliasedLine, FlatLineSharesEachStepBetweenTwoRows) {
  auto image = MakeFilled(5, 3, kMemoryImageFillBlack);
  image->DrawLineAntiAliased(0, 0, 4, 1, Color::White, 0);
  auto grey = [](uint32_t v) { return 0xFF000000 | v << 16 | v << 8 | v; };
  // In column 1, f is a quarter of 65536, so the lower row has coverage 64 and the upper 191;
  // white stores them as (255 * 64) >> 8 = 63 and (255 * 191) >> 8 = 190. The two need not add up
  // to 254.
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{grey(254), grey(190), grey(126), grey(62), kMemoryImageFillBlack,  //
                                                     kMemoryImageFillBlack, grey(63), grey(127), grey(191), grey(62),    //
                                                     kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack}));
}

TEST(MemoryImageAntiAliasedLine, SteepLineSharesEachStepBetweenTwoColumns) {
  auto image = MakeFilled(3, 5, kMemoryImageFillBlack);
  // The line moves half a column a row: rows 1 and 3 are split between two columns, and row 2
  // falls wholly on column 1.
  image->DrawLineAntiAliased(2, 4, 0, 0, Color::White, 0);
  auto grey = [](uint32_t v) { return 0xFF000000 | v << 16 | v << 8 | v; };
  // Swapped to run downward from (0, 0); the walk moves right once f passes 0xFFFF, and the end
  // pixel takes the coverage left in f.
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{grey(254), kMemoryImageFillBlack, kMemoryImageFillBlack,  //
                                                     grey(126), grey(127), kMemoryImageFillBlack,  //
                                                     kMemoryImageFillBlack, grey(254), kMemoryImageFillBlack,     //
                                                     kMemoryImageFillBlack, grey(126), grey(127),  //
                                                     kMemoryImageFillBlack, kMemoryImageFillBlack, grey(126)}));
}

TEST(MemoryImageAntiAliasedLine, OnlyTheNormalModeDraws) {
  auto image = MakeFilled(4, 4, kMemoryImageFillBlack);
  // Mode 1, with which DrawLine adds, leaves the image untouched here.
  image->DrawLineAntiAliased(0, 0, 3, 2, Color::White, 1);
  EXPECT_EQ(LitPixels(*image, kMemoryImageFillBlack), Points{});
}

TEST(MemoryImageCoverage, CoverageWeighsTheColourPerPixel) {
  auto image = MakeFilled(6, 3, kMemoryImageFillBlack);
  // Coverage origin (2, 1), three bytes a row.
  const uint8_t coverage[] = {255, 0, 127,  //
                              64, 128, 255};
  // A span is row, first column, width. Coverage is looked up from the origin, not from the span's
  // start: pixel (3, 2) reads index (2 - 1) * 3 + (3 - 2) = 4, which is 128. The 64 lies outside
  // both spans and is not used.
  const SpanRect spans[] = {{1, 2, 3}, {2, 3, 2}};
  image->FillSpansWithCoverage(spans, 2, Color(0, 0, 255, 255), 1, coverage, 2, 1, 3, 0);
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack,  //
                                                     kMemoryImageFillBlack, kMemoryImageFillBlack, 0xFF0000FE, kMemoryImageFillBlack, 0xFF00007E, kMemoryImageFillBlack,  //
                                                     kMemoryImageFillBlack, kMemoryImageFillBlack, kMemoryImageFillBlack, 0xFF00007F, 0xFF0000FE, kMemoryImageFillBlack}));
}

TEST(MemoryImageCoverage, ColourAlphaAndCoverageCombineBeforeTheBlend) {
  auto image = MakePicture(2, 1, {0x00000000, 0xFF00FF00});
  const uint8_t coverage[] = {255, 255};
  const SpanRect span{0, 0, 2};
  // k = 128 * 256 >> 8 = 128: over nothing the pixel takes alpha 128 and the whole colour.
  image->FillSpansWithCoverage(&span, 1, Color(255, 0, 0, 128), 0, coverage, 0, 0, 2, 0);
  // Over nothing the colour is weighed by 255, so red is (255 * 255) >> 8 = 254; over opaque green
  // both colours weigh 128, giving 127 each.
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{0x80FE0000, 0xFF7F7F00}));
}

// Fills, the three kinds of line and coverage spans together, on opaque and on transparent
// ground.
TEST(MemoryImageFill, GoldenPicture) {
  auto image = MakeFilled(64, 48, 0xFF203040);
  // Clears the right half, so that what follows falls on opaque ground left of column 32 and on
  // empty ground right of it.
  image->ClearRect(Rect(32, 0, 32, 48));
  for (int i = 0; i < 4; ++i) {
    // Alpha rises through 60, 120, 180 and 240; the first two boxes lie on the opaque half and the
    // last two on the cleared one.
    image->FillRect(Rect(4 + i * 14, 4, 12, 10), Color(255, 200 - 50 * i, 40 * i, 60 + 60 * i), 0);
  }
  // Two fans of eight lines over half a turn, plain on the left and anti-aliased on the right. At
  // i = 0 the plain line is horizontal and so drawn as a fill.
  for (int i = 0; i < 8; ++i) {
    const double angle = i * 3.14159265 / 8;
    const double x = 16 + 12 * std::cos(angle);
    const double y = 30 + 12 * std::sin(angle);
    image->DrawLine(16, 30, x, y, Color(255, 255, 255, 255 - 24 * i), 0);
    image->DrawLineAntiAliased(48, 30, 48 + 12 * std::cos(angle), 30 + 12 * std::sin(angle), Color(255, 220, 80, 255), 0);
  }
  image->DrawLine(2, 46, 61, 20, Color(0, 120, 255, 200), 1);
  uint8_t disc[12 * 12];
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const double r = std::hypot(x - 5.5, y - 5.5);
      // Full coverage up to radius 5, falling to 0 at radius 6: at (0, 5) r is about 5.52, which
      // gives 121. The clamp must come before the cast, since converting a double outside the
      // byte's range is undefined.
      disc[y * 12 + x] = static_cast<uint8_t>(std::clamp(255.0 * (6 - r), 0.0, 255.0));
    }
  }
  SpanRect rows[12];
  for (int y = 0; y < 12; ++y) rows[y] = {34 + y, 26, 12};
  // The spans cover columns 26 to 37, across the border at 32. The origin (26, 34) must match the
  // first span, or the disc would be read from the wrong place.
  image->FillSpansWithCoverage(rows, 12, Color(80, 255, 120, 220), 0, disc, 26, 34, 12, 0);
  testing_support::ExpectMatchesGolden(*image, "memory_image_fills.png");
}

}  // namespace
