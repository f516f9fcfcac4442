/*
 * Checks what a rectangle fill leaves on an image's surface, pixel by pixel, and whether the
 * picture then lives in memory or on the surface. The image tests make a SurfaceDisplay, which
 * installs the software loops, take a picture from it, call FillRect and read raw pixels back. The
 * display is declared before its image so that the device outlives the image made from it. The
 * last test runs the row fillers directly on arrays.
 */
#include "framework/surface/SurfaceSoftware.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/surface/SurfaceRuns.h"
#include "SurfaceDisplay.h"
#include "support/VectorLevels.h"

using Gleam::Color;
using Gleam::Rect;
using surface_testing::Layout;
using surface_testing::SurfaceDisplay;

namespace {

// The pixel values before and after are raw, in the layout's own format. AddTopBits565 shows the
// arithmetic: 0x0841 holds red 1, green 2, blue 1, and the colour (16, 8, 8) cut to 5, 6 and 5
// bits is 2, 2, 1, so the sums 3, 4, 2 give 0x1882.
struct FillCase {
  const char* name;
  Layout layout;
  uint32_t before;  // the surface pixel under the fill
  Color colour;
  int drawMode;
  uint32_t after;
};

class SurfaceFill : public ::testing::TestWithParam<FillCase> {};

}  // namespace

// The fills' own arithmetic, one row per rule: full channels stay full at 16 bits and land one
// step short at 32; blends round with 128 at 16 bits and 127 at 32; adds saturate per channel.
INSTANTIATE_TEST_SUITE_P(
    Golden, SurfaceFill,
    ::testing::Values(FillCase{"White565", surface_testing::k565, 0, Color(255, 255, 255), 0, 0xFFFF},
                      FillCase{"White888", surface_testing::k888, 0, Color(255, 255, 255), 0, 0xFEFEFE},
                      FillCase{"White555", surface_testing::k555, 0, Color(255, 255, 255), 0, 0x7FFF},
                      FillCase{"HalfRedOverBlack565", surface_testing::k565, 0, Color(255, 0, 0, 128), 0, 0x7800},
                      FillCase{"HalfRedOverBlack888", surface_testing::k888, 0, Color(255, 0, 0, 128), 0, 0x7F0000},
                      FillCase{"HalfBlackOverWhite565", surface_testing::k565, 0xFFFF, Color(0, 0, 0, 128), 0,
                               0x7BEF},
                      FillCase{"HalfBlackOverWhite888", surface_testing::k888, 0xFFFFFF, Color(0, 0, 0, 128), 0,
                               0x7F7F7F},
                      FillCase{"TopByteCleared888", surface_testing::k888, 0xAB000000, Color(0, 0, 255), 0, 0xFE},
                      FillCase{"AddWhiteSaturates565", surface_testing::k565, 0x8410, Color(255, 255, 255), 1,
                               0xFFFF},
                      FillCase{"AddWhiteSaturates888", surface_testing::k888, 0x808080, Color(255, 255, 255), 1,
                               0xFFFFFF},
                      FillCase{"AddTopBits565", surface_testing::k565, 0x0841, Color(16, 8, 8), 1, 0x1882},
                      FillCase{"AddAlphaZeroLeaves565", surface_testing::k565, 0x1234, Color(255, 255, 255, 0), 1,
                               0x1234},
                      FillCase{"AddHalf888", surface_testing::k888, 0x102030, Color(100, 50, 0, 128), 1,
                               0x423930},
                      FillCase{"BlueOnTopLayout", surface_testing::kBgr565, 0, Color(255, 0, 0), 0, 0x001F}),
    [](const ::testing::TestParamInfo<FillCase>& param) { return std::string(param.param.name); });

TEST_P(SurfaceFill, GivesTheRulesPixel) {
  const FillCase& c = GetParam();
  SurfaceDisplay display(c.layout);
  ASSERT_TRUE(display.ok);
  auto image = display.Surface(4, 3, 0xFF000000);
  // Written straight to the surface after the build, past the memory copy, so a blend or an add
  // must start from the surface's own pixel to come out right.
  SurfaceDisplay::SetPixel(*image, 1, 1, c.before);
  SurfaceDisplay::SetPixel(*image, 2, 1, c.before);
  // Rect takes x, y, width and height, so this covers (1, 1) and (2, 1) and leaves untouched
  // pixels on all four sides to check.
  image->FillRect(Rect(1, 1, 2, 1), c.colour, c.drawMode);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 1, 1), c.after);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 2, 1), c.after);
  // Nothing outside the rectangle changes.
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 0, 1), 0u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 3, 1), 0u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 1, 0), 0u);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 1, 2), 0u);
  // The surface now holds the only picture.
  EXPECT_EQ(image->bits, nullptr);
}

TEST(SurfaceFills, AnImageWithATransparentPixelIsFilledInMemory) {
  SurfaceDisplay display(surface_testing::k565);
  auto image = display.Picture({0xFF000000, 0x00000000, 0xFF000000, 0xFF000000}, 2);
  // The clear pixel at (1, 0) lies outside the rectangle; its presence alone keeps the fill in
  // memory, and no surface is built.
  image->FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0), 0);
  EXPECT_EQ(image->surface, nullptr);
  ASSERT_NE(image->bits, nullptr);
  EXPECT_EQ(image->bits[0], 0xFFFF0000u);
}

TEST(SurfaceFills, AnEmptyRectangleStillLocksAndLeavesOnlyTheSurface) {
  SurfaceDisplay display(surface_testing::k888);
  auto image = display.Picture(std::vector<uint32_t>(4, 0xFF102030), 2);
  // Picture sets the bits and builds no surface, so FillRect has to build one before the loop can
  // lock it.
  image->FillRect(Rect(1, 1, 0, 0), Color(255, 0, 0), 0);
  ASSERT_NE(image->surface, nullptr);
  EXPECT_EQ(SurfaceDisplay::SurfaceOf(*image).lockCalls, 2);  // the build, then the fill
  // Reaching the surface is what drops the memory copy, even when no pixel is written.
  EXPECT_EQ(image->bits, nullptr);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 1, 1), 0x102030u);
}

// The memory copies go only after a loop reached the surface: a fill that drew nothing leaves
// the picture where it was.
struct KeepCase {
  const char* name;
  int drawMode;
  // When set, the surface's lock fails and no loop gets to the pixels; otherwise it is the unknown
  // draw mode that stops the fill.
  bool failLock;
};

class FillThatDrawsNothing : public ::testing::TestWithParam<KeepCase> {};

INSTANTIATE_TEST_SUITE_P(Mends, FillThatDrawsNothing,
                         ::testing::Values(KeepCase{"FailedLock", 0, true}, KeepCase{"FailedLockAdditive", 1, true},
                                           KeepCase{"UnknownMode", 7, false}),
                         [](const ::testing::TestParamInfo<KeepCase>& param) { return std::string(param.param.name); });

TEST_P(FillThatDrawsNothing, KeepsTheMemoryCopies) {
  SurfaceDisplay display(surface_testing::k565);
  if (GetParam().failLock) display.script.failures["Lock.Plain"] = {};
  auto image = display.Picture(std::vector<uint32_t>(4, 0xFF336699), 2);
  image->FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0), GetParam().drawMode);
  ASSERT_NE(image->bits, nullptr);
  // 0xFF336699 does not survive 5-6-5 bits (0x33 would lose its low three), so the exact value
  // shows that the original copy was kept, not read back from the surface.
  EXPECT_EQ(image->GetBits()[3], 0xFF336699u);
}

TEST(SurfaceFills, AMultiplyFillOnASurfaceOnlyImageGoesToItsPixels) {
  SurfaceDisplay display(surface_testing::k888);
  auto image = display.Surface(2, 2, 0xFF808080);
  // With the copy gone the surface holds the only picture, so the grey found below must have come
  // from there.
  image->DropBitsIfCopied();
  ASSERT_EQ(image->bits, nullptr);
  image->FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0), 2);
  const uint32_t* pixels = image->GetBits();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[3] & 0xFFFFFFu, 0x808080u);
}

TEST(SurfaceFills, AHardwareOnlySurfaceIsNotWrittenAndKeepsItsCopies) {
  SurfaceDisplay display(surface_testing::k565);
  auto image = display.Surface(2, 2, 0xFF000000);
  image->hardwareOnly = true;
  image->FillRect(Rect(0, 0, 2, 2), Color(255, 255, 255), 0);
  EXPECT_EQ(SurfaceDisplay::Pixel(*image, 0, 0), 0u);
  EXPECT_NE(image->bits, nullptr);
}

// Solid rows are filled thirty-two bytes at a time and the rest pixel by pixel: every length
// around those steps, from any start, fills exactly its pixels and nothing beside them.
// At every vector level this processor runs.
TEST(SurfaceFills, SolidRowsOfEveryLengthFillExactlyTheirPixels) {
  for (const auto level : testing_support::VectorLevels()) {
    testing_support::AtVectorLevel at(level);
    const std::string name = testing_support::NameOf(level);
    for (int start = 0; start < 3; ++start) {
      // Thirty-two bytes are 8 wide or 16 narrow pixels, so 0 to 40 runs from an empty row through
      // whole steps with every possible remainder.
      for (int count = 0; count <= 40; ++count) {
        // The furthest fill ends at 2 + 40 = 42, so at least 6 wide and 14 narrow pixels stay
        // behind it as a guard.
        std::vector<uint32_t> wide(48, 0xDEADBEEFu);
        Gleam::surface::FillRow32(wide.data() + start, count, 0x00123456u);
        std::vector<uint16_t> narrow(56, 0xBEEF);
        Gleam::surface::FillRow16(narrow.data() + start, count, 0x1234);
        for (int i = 0; i < 48; ++i)
          ASSERT_EQ(wide[i], i >= start && i < start + count ? 0x00123456u : 0xDEADBEEFu)
              << name << " " << start << " " << count;
        for (int i = 0; i < 56; ++i)
          ASSERT_EQ(narrow[i], i >= start && i < start + count ? 0x1234 : 0xBEEF) << name << " " << start << " " << count;
      }
    }
  }
}
