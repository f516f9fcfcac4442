/*
 * Checks how an image moves between its forms: 32-bit pixels in bits, palette indices with
 * colourTable, and nativeData in a display format, with run lengths derived from them. SetBits or
 * CreateBlank fills an image, Build... calls derive data, DropBitsIfCopied releases the pixels,
 * and reading the picture rebuilds them from the form that is left. A change of the pixels must
 * raise changeCount and discard what was derived. The first suite works on images without a host;
 * the second registers images with a test host and gives some of them a display device.
 */
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/NativeDisplay.h"
#include "support/GraphicsTestHost.h"
#include "support/Pictures.h"

using Gleam::Color;
using Gleam::LockedRect;
using Gleam::MemoryImage;
using Gleam::NativeDisplay;
using Gleam::Rect;
using testing_support::PixelsOf;

namespace {

// For each channel, mask, bit count and shift describe the same bits and must agree: red mask
// 0xF800 is 5 bits shifted by 11.
NativeDisplay Format(uint32_t bits, uint32_t rMask, uint32_t rBits, uint32_t rShift, uint32_t gMask, uint32_t gBits,
                     uint32_t gShift, uint32_t bMask, uint32_t bBits, uint32_t bShift) {
  NativeDisplay format;
  format.rgbBits = bits;
  format.redMask = rMask;
  format.redBits = rBits;
  format.redShift = rShift;
  format.greenMask = gMask;
  format.greenBits = gBits;
  format.greenShift = gShift;
  format.blueMask = bMask;
  format.blueBits = bBits;
  format.blueShift = bShift;
  return format;
}

const NativeDisplay k8888 = Format(32, 0xFF0000, 8, 16, 0xFF00, 8, 8, 0xFF, 8, 0);
const NativeDisplay k565 = Format(16, 0xF800, 5, 11, 0x7E0, 6, 5, 0x1F, 5, 0);
const NativeDisplay k555 = Format(16, 0x7C00, 5, 10, 0x3E0, 5, 5, 0x1F, 5, 0);

// No application: the image stays unregistered.
struct TestPicture {
  // A width of 0 makes a single row of all the pixels. The list must not be empty, and its size
  // should be a multiple of the width, as the height is the integer quotient: 6 pixels at width 3
  // give 2 rows. The final true has SetBits analyse alpha at once, so the flags are valid when the
  // constructor returns.
  explicit TestPicture(const std::vector<uint32_t>& pixels, int width = 0) : image(nullptr) {
    const int w = width > 0 ? width : static_cast<int>(pixels.size());
    image.SetBits(pixels.data(), w, static_cast<int>(pixels.size()) / w, true);
  }
  MemoryImage image;
};

// Widens the bytes to int, so that a failed comparison prints numbers instead of characters. The
// caller must know the count, since a run buffer carries no length.
std::vector<int> Bytes(const uint8_t* bytes, int count) { return {bytes, bytes + count}; }

}  // namespace

TEST(MemoryImage, NewImageHoldsNothing) {
  MemoryImage image(nullptr);
  EXPECT_EQ(image.bits, nullptr);
  EXPECT_EQ(image.changeCount, 0);
  EXPECT_EQ(image.flags, MemoryImage::FlagA8R8G8B8);
  EXPECT_FALSE(image.hasTransparency);
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_EQ(image.app, nullptr);
}

// The buffer holds one entry more than width * height, so the sentinel sits at index 3 * 2 = 6,
// then at 7 * 5 = 35. After CreateBlank the test must go through GetBits, because bits is still
// null until the pixels are asked for.
TEST(MemoryImage, SentinelFollowsTheLastPixel) {
  TestPicture picture({1, 2, 3, 4, 5, 6}, 3);
  EXPECT_EQ(picture.image.bits[6], MemoryImage::kSentinel);
  picture.image.CreateBlank(7, 5);
  EXPECT_EQ(picture.image.GetBits()[35], MemoryImage::kSentinel);
}

// A blank image allocates its pixels late and sets both flags as the cautious assumption. Analysis
// then narrows them: alpha 0 everywhere counts as transparency, but not as partial alpha.
TEST(MemoryImage, CreateBlankGivesZerosAndAssumesTransparency) {
  MemoryImage image(nullptr);
  image.CreateBlank(10, 10);
  EXPECT_EQ(image.bits, nullptr);
  EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(100, 0));
  EXPECT_TRUE(image.hasTransparency);
  EXPECT_TRUE(image.hasAlpha);
  image.AnalyseBits();
  EXPECT_TRUE(image.hasTransparency);
  EXPECT_FALSE(image.hasAlpha);
}

// The blank image is larger than the old one, 64 pixels against 4, so leftover indices or colours
// would show up as wrong pixels or reach past the old data.
TEST(MemoryImage, CreateBlankForgetsAnEarlierPalette) {
  TestPicture picture({0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF0000FF});
  ASSERT_TRUE(picture.image.ReduceToPalette());
  picture.image.CreateBlank(8, 8);
  EXPECT_EQ(PixelsOf(picture.image), std::vector<uint32_t>(64, 0));
}

// Alpha 0 sets hasTransparency and alpha 1 to 254 sets hasAlpha, independently of each other. The
// cases use the borders 0x00, 0x01, 0xFE and 0xFF.
TEST(MemoryImage, AnalysisFindsTransparencyAndPartialAlpha) {
  struct Case {
    std::vector<uint32_t> pixels;
    bool transparency, alpha;
  } cases[] = {
      {{0xFF000000, 0xFFFFFFFF}, false, false},
      {{0xFF000000, 0x00FFFFFF}, true, false},
      {{0xFE000000, 0xFFFFFFFF}, false, true},
      {{0x01000000, 0x00000000}, true, true},
  };
  for (const Case& c : cases) {
    TestPicture picture(c.pixels);
    EXPECT_EQ(picture.image.hasTransparency, c.transparency);
    EXPECT_EQ(picture.image.hasAlpha, c.alpha);
    // The analysis made by SetBits also clears the changed mark.
    EXPECT_FALSE(picture.image.bitsChanged);
  }
}

// These pixels would normally set both flags, one through alpha 0 and the other through alpha
// 0x80. Once forced, AnalyseBits leaves the flags alone and does not clear bitsChanged either.
TEST(MemoryImage, ForcedFlagsSurviveEveryChange) {
  MemoryImage image(nullptr);
  image.ForceAlphaFlags(false, false);
  const uint32_t pixels[] = {0x00000000, 0x80FFFFFF};
  image.SetBits(pixels, 2, 1, true);
  image.MarkBitsChanged();
  image.AnalyseBits();
  EXPECT_FALSE(image.hasTransparency);
  EXPECT_FALSE(image.hasAlpha);
  EXPECT_TRUE(image.bitsChanged);
}

// Each byte tells how many pixels, itself included, remain in the run of the same kind: opaque,
// fully transparent or partial. Three clear pixels before an opaque one give 3, 2, 1, 1, so a
// reader may enter a run at any pixel, not just at its start.
TEST(MemoryImage, AlphaRunsCountToTheEndOfEachRun) {
  struct Case {
    std::vector<uint32_t> pixels;
    int width;
    std::vector<int> runs;
  } cases[] = {
      {{0xFF000000, 0x00000000}, 2, {1, 1}},
      {{0x00000000, 0x00000000, 0x00000000, 0xFF000000}, 4, {3, 2, 1, 1}},
      {{0xFF000000, 0x80000000, 0x80000000, 0xFF000000}, 4, {1, 2, 1, 1}},
      // Runs stop at the row end.
      {{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 2, {2, 1, 2, 1}},
      {{0xFF000000, 0xFF000000, 0x00000000}, 1, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    TestPicture picture(c.pixels, c.width);
    EXPECT_EQ(Bytes(picture.image.BuildAlphaRunLengths(), static_cast<int>(c.pixels.size())), c.runs);
  }
}

// A count has to fit a byte. With 300 equal pixels, index 0 has 300 left and is capped to 255,
// index 45 has exactly 300 - 45 = 255, and index 46 is the first below the cap. A count of 255
// therefore does not prove that the run ends there.
TEST(MemoryImage, LongRunsAreCappedAt255) {
  TestPicture picture(std::vector<uint32_t>(300, 0xFF123456));
  const uint8_t* runs = picture.image.BuildAlphaRunLengths();
  EXPECT_EQ(runs[0], 255);
  EXPECT_EQ(runs[45], 255);
  EXPECT_EQ(runs[46], 254);
  EXPECT_EQ(runs[298], 2);
  EXPECT_EQ(runs[299], 1);
}

// After the reduction bits is gone, so alpha must be looked up through index and colour table.
// Comparing indices alone would not do, as different colours can share a kind of alpha.
TEST(MemoryImage, AlphaRunsOfAPaletteImageComeThroughItsIndices) {
  TestPicture picture({0x00000000, 0x00000000, 0xFFFFFFFF, 0x80FFFFFF});
  ASSERT_TRUE(picture.image.ReduceToPalette());
  EXPECT_EQ(Bytes(picture.image.BuildAlphaRunLengths(), 4), (std::vector<int>{2, 1, 1, 1}));
}

// The result keeps alpha in the top byte and the packed colour below it. For 0x80FF0000, red
// becomes 255 * 129 / 256 = 128; in 565 that is cut to 128 >> 3 = 16 and shifted by 11 to 0x8000,
// giving 0x80008000.
TEST(MemoryImage, NativeFormatPremultipliesAndCutsTheChannels) {
  struct Case {
    const NativeDisplay* format;
    uint32_t pixel, native;
  } cases[] = {
      {&k8888, 0xFFFFFFFF, 0xFFFFFFFF}, {&k8888, 0xFF123456, 0xFF123456}, {&k8888, 0x80FF0000, 0x80800000},
      {&k8888, 0x00123456, 0x00000000}, {&k565, 0xFFFFFFFF, 0xFF00FFFF},  {&k565, 0x80FF0000, 0x80008000},
      {&k565, 0xFF00FF00, 0xFF0007E0},  {&k555, 0xFF00FF00, 0xFF0003E0},  {&k555, 0xFFFFFFFF, 0xFF007FFF},
  };
  for (const Case& c : cases) {
    TestPicture picture({c.pixel});
    EXPECT_EQ(picture.image.BuildNativeFormatBits(*c.format)[0], c.native) << std::hex << c.pixel;
  }
}

// Pictures are converted eight pixels at a time with the rest one by one: every pixel of a long
// row, in the vector part and the rest alike, is each channel times (alpha + 1) / 256.
TEST(MemoryImage, NativeFormatOfALongRowPremultipliesEveryPixel) {
  std::vector<uint32_t> pixels;
  uint32_t state = 12345;
  // 301 pixels make 37 full groups of eight and a rest of five, so both ways of converting are
  // exercised.
  for (int i = 0; i < 8 * 37 + 5; ++i) {
    state = state * 1103515245u + 12345u;
    // The first 256 pixels run through each alpha value once, with the shift by 8 keeping the
    // random colour out of the alpha byte. The others take all 32 bits from the generator.
    pixels.push_back(i < 256 ? (static_cast<uint32_t>(i) << 24) | (state >> 8) : state);
  }
  TestPicture picture(pixels);
  const uint32_t* native = picture.image.BuildNativeFormatBits(k8888);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    // Adding 1 lets alpha 255 multiply by 256 / 256, which leaves opaque colours exact. The price
    // is that alpha 0 still multiplies by 1 / 256, which rounds every channel down to 0.
    const uint32_t k = (p >> 24) + 1;
    const uint32_t expected = (p & 0xFF000000) | ((((p >> 16) & 0xFF) * k >> 8) << 16) |
                              ((((p >> 8) & 0xFF) * k >> 8) << 8) | ((p & 0xFF) * k >> 8);
    ASSERT_EQ(native[i], expected) << i << " " << std::hex << p;
  }
}

// For a palette image the result is indexed by palette entry, not by pixel: green is entry 0 and
// white entry 1, although the picture has three pixels.
TEST(MemoryImage, NativeFormatOfAPaletteImageIsThePaletteConverted) {
  TestPicture picture({0xFF00FF00, 0xFFFFFFFF, 0xFF00FF00});
  ASSERT_TRUE(picture.image.ReduceToPalette());
  const uint32_t* native = picture.image.BuildNativeFormatBits(k565);
  EXPECT_EQ(native[0], 0xFF0007E0u);
  EXPECT_EQ(native[1], 0xFF00FFFFu);
}

// Going through a display format can lose colour. White in 565 has 31, 63 and 31 as channels,
// which return as 31 << 3 = 0xF8 and 63 << 2 = 0xFC with the low bits left at zero.
TEST(MemoryImage, PixelsComeBackFromTheNativeFormat) {
  struct Case {
    const NativeDisplay* format;
    uint32_t pixel, back;
  } cases[] = {
      {&k8888, 0xFF123456, 0xFF123456},
      // Premultiplied by 129 / 256 and divided again, red loses its lowest bit.
      {&k8888, 0x80FF0000, 0x80FE0000},
      // Without alpha nothing of the colour is left.
      {&k8888, 0x00FFFFFF, 0x00000000},
      {&k565, 0xFFFFFFFF, 0xFFF8FCF8},
  };
  for (const Case& c : cases) {
    TestPicture picture({c.pixel, c.pixel});
    picture.image.BuildNativeFormatBits(*c.format);
    // The pixels can go because the native copy exists by now. Without this step PixelsOf would
    // read the original pixels and prove nothing about the way back.
    picture.image.DropBitsIfCopied();
    ASSERT_EQ(picture.image.bits, nullptr);
    EXPECT_EQ(PixelsOf(picture.image), (std::vector<uint32_t>{c.back, c.back})) << std::hex << c.pixel;
    // Rebuilding the pixels must not discard the native data they came from.
    EXPECT_NE(picture.image.nativeData, nullptr);
  }
}

// With no native copy, dropping bits would lose the picture. The wish is merely remembered in
// wantsBitsDropped.
TEST(MemoryImage, WithoutADisplayThePixelsAreNotDropped) {
  TestPicture picture({0xFF123456});
  picture.image.DropBitsIfCopied();
  EXPECT_TRUE(picture.image.wantsBitsDropped);
  EXPECT_NE(picture.image.bits, nullptr);
}

// Runs are split by whether the converted colour is zero, not by alpha. In the second row blue 1
// gives 1 * 129 / 256 = 0 and the transparent white also becomes 0, so the two form one run of
// length 2.
TEST(MemoryImage, AdditiveRunsSeparateBlackFromColour) {
  // Alpha 128 premultiplies blue 1 to 0: that pixel adds nothing either.
  TestPicture picture({0xFF000000, 0xFF000000, 0xFF010000, 0x80000001, 0x00FFFFFF, 0xFF0000FF}, 3);
  EXPECT_EQ(Bytes(picture.image.BuildAdditiveRunLengths(k8888), 6), (std::vector<int>{2, 1, 1, 2, 1, 1}));
}

TEST(MemoryImage, AdditiveRunsOfAPaletteImageComeThroughItsIndices) {
  TestPicture picture({0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000});
  ASSERT_TRUE(picture.image.ReduceToPalette());
  EXPECT_EQ(Bytes(picture.image.BuildAdditiveRunLengths(k565), 4), (std::vector<int>{1, 2, 1, 1}));
}

// Reduction frees the 32-bit pixels. Reading them afterwards expands the indices again and
// releases the colour table, so an image ends up in one of the two forms; the new buffer gets its
// sentinel as well.
TEST(MemoryImage, PaletteHoldsUpTo256ColoursExactly) {
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 256; ++i) {
    colours.push_back(0xFF000000 | i * 0x010101);
  }
  TestPicture picture(colours, 16);
  ASSERT_TRUE(picture.image.ReduceToPalette());
  EXPECT_EQ(picture.image.bits, nullptr);
  EXPECT_TRUE(picture.image.wantsPalette);
  EXPECT_EQ(PixelsOf(picture.image), colours);
  EXPECT_EQ(picture.image.colourTable, nullptr);
  EXPECT_EQ(picture.image.GetBits()[256], MemoryImage::kSentinel);
}

// One colour more than a byte index can address makes the reduction fail as a whole. The image
// must keep the very same buffer and no half-built table.
TEST(MemoryImage, PaletteRefuses257Colours) {
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 257; ++i) {
    colours.push_back(0xFF000000 | i);
  }
  TestPicture picture(colours);
  const uint32_t* before = picture.image.bits.get();
  EXPECT_FALSE(picture.image.ReduceToPalette());
  EXPECT_EQ(picture.image.bits.get(), before);
  EXPECT_EQ(picture.image.colourTable, nullptr);
  EXPECT_FALSE(picture.image.wantsPalette);
}

// Both outputs belong to the caller: one index per pixel, and a table with room for all 256
// entries, since the unused ones are filled too. Here 5, 3 and 9 become 0, 1 and 2.
TEST(MemoryImage, PaletteListsColoursInOrderOfFirstAppearance) {
  const uint32_t pixels[] = {5, 3, 5, 9, 3, 3};
  uint8_t indices[6];
  uint32_t table[256];
  ASSERT_TRUE(Gleam::BuildExactPalette(pixels, 3, 2, indices, table));
  EXPECT_EQ(Bytes(indices, 6), (std::vector<int>{0, 1, 0, 2, 1, 1}));
  EXPECT_EQ(table[0], 5u);
  EXPECT_EQ(table[1], 3u);
  EXPECT_EQ(table[2], 9u);
  // The unused entries repeat a colour of the picture, so analysing the table sees no others.
  EXPECT_EQ(table[3], 5u);
  EXPECT_EQ(table[255], 5u);
}

TEST(MemoryImage, PaletteOnlyImageAnalysesItsColours) {
  TestPicture picture({0xFF102030, 0xFF405060});
  ASSERT_TRUE(picture.image.ReduceToPalette());
  // Set by hand, so that AnalyseBits has work to do while bits is null and must examine the colour
  // table. Table entries left at zero would make this opaque picture look transparent.
  picture.image.bitsChanged = true;
  picture.image.AnalyseBits();
  EXPECT_FALSE(picture.image.hasTransparency);
  EXPECT_FALSE(picture.image.hasAlpha);
}

// The wish for a palette outlives the palette itself. GetBits brings the image back to 32-bit
// pixels, and RestoreAfterModeChange then reduces it again without being told to.
TEST(MemoryImage, RestoreAfterModeChangeRepeatsThePaletteReduction) {
  TestPicture picture({0xFF102030, 0xFF405060});
  ASSERT_TRUE(picture.image.ReduceToPalette());
  picture.image.FreeDerivedAndTextureData();
  picture.image.GetBits();
  picture.image.RestoreAfterModeChange();
  EXPECT_NE(picture.image.colourTable, nullptr);
  EXPECT_EQ(picture.image.bits, nullptr);
}

// The pixels are the source of the other forms, so they stay while both run tables and the native
// data go. BuildAdditiveRunLengths creates the native data on its way, which is why no separate
// conversion is called.
TEST(MemoryImage, MarkBitsChangedDropsDerivedData) {
  TestPicture picture({0xFF000000, 0x80FFFFFF});
  picture.image.BuildAdditiveRunLengths(k8888);
  picture.image.BuildAlphaRunLengths();
  const int before = picture.image.changeCount;
  picture.image.MarkBitsChanged();
  EXPECT_EQ(picture.image.changeCount, before + 1);
  EXPECT_TRUE(picture.image.bitsChanged);
  EXPECT_EQ(picture.image.nativeData, nullptr);
  EXPECT_EQ(picture.image.alphaRuns, nullptr);
  EXPECT_EQ(picture.image.additiveRuns, nullptr);
  EXPECT_NE(picture.image.bits, nullptr);
}

// When the native data is the sole form left, FreeNativeData has to restore the pixels before
// releasing it. An opaque colour in a format with 8 bits per channel returns unchanged.
TEST(MemoryImage, FreeingTheNativeFormatNeverLosesThePicture) {
  TestPicture picture({0xFF123456});
  picture.image.BuildNativeFormatBits(k8888);
  picture.image.DropBitsIfCopied();
  ASSERT_EQ(picture.image.bits, nullptr);
  picture.image.FreeNativeData();
  EXPECT_EQ(picture.image.nativeData, nullptr);
  EXPECT_EQ(PixelsOf(picture.image), std::vector<uint32_t>{0xFF123456});
}

// Pitch is in bytes, not pixels: 4 pixels of 4 bytes give 16. The rectangle starts in column 1 of
// row 2, at index 2 * 4 + 1 = 9.
TEST(MemoryImage, LockGivesTheRectanglesFirstPixelAndPitch) {
  TestPicture picture({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 4);
  LockedRect lock;
  picture.image.LockBits(lock, Rect(1, 2, 2, 1), 1);
  EXPECT_EQ(lock.rect, Rect(1, 2, 2, 1));
  EXPECT_EQ(lock.pitch, 16);
  EXPECT_EQ(*static_cast<uint32_t*>(lock.bits), 9u);
}

TEST(MemoryImage, UnlockAfterAWriteLockCountsTheChange) {
  // These modes count as writing; mode 1 is the reading one.
  for (int mode : {0, 2, 3}) {
    SCOPED_TRACE(mode);
    TestPicture picture({0xFF000000, 0xFF000000});
    picture.image.BuildAdditiveRunLengths(k8888);
    picture.image.BuildAlphaRunLengths();
    const int before = picture.image.changeCount;
    LockedRect lock;
    // UnlockBits receives nothing but the lock, so the mode is stored there as well as passed to
    // LockBits.
    lock.mode = mode;
    picture.image.LockBits(lock, Rect(0, 0, 2, 1), mode);
    static_cast<uint32_t*>(lock.bits)[1] = 0x80FFFFFF;
    picture.image.UnlockBits(lock);
    EXPECT_EQ(picture.image.changeCount, before + 1);
    EXPECT_EQ(picture.image.nativeData, nullptr);
    EXPECT_EQ(picture.image.alphaRuns, nullptr);
    EXPECT_EQ(picture.image.additiveRuns, nullptr);
    // The flag is right as soon as UnlockBits returns, with no call of AnalyseBits in between.
    EXPECT_TRUE(picture.image.hasAlpha);
    // Before the write the runs were 2, 1. Stale data would still say so and treat the translucent
    // pixel as opaque.
    EXPECT_EQ(Bytes(picture.image.BuildAlphaRunLengths(), 2), (std::vector<int>{1, 1}));
  }
}

// Derived data survives a read lock: the run table is even the same allocation, which the pointer
// comparison shows.
TEST(MemoryImage, UnlockAfterAReadLockChangesNothing) {
  TestPicture picture({0xFF000000, 0xFF000000});
  const uint8_t* runs = picture.image.BuildAlphaRunLengths();
  const int before = picture.image.changeCount;
  LockedRect lock;
  lock.mode = 1;
  picture.image.LockBits(lock, Rect(0, 0, 2, 1), 1);
  picture.image.UnlockBits(lock);
  EXPECT_EQ(picture.image.changeCount, before);
  EXPECT_EQ(picture.image.alphaRuns.get(), runs);
  EXPECT_FALSE(picture.image.bitsChanged);
}

// Pixels are packed as alpha, red, green, blue from the top byte down, while Color takes red,
// green, blue, alpha. The image is one pixel wide, so the second pixel is at x 0, y 1, and swapped
// coordinates would be noticed.
TEST(MemoryImage, GetPixelReadsThePackedColour) {
  TestPicture picture({0x11223344, 0x80FF0000}, 1);
  EXPECT_EQ(picture.image.GetPixel(0, 1), Color(255, 0, 0, 128));
  EXPECT_EQ(picture.image.GetPixel(0, 0), Color(0x22, 0x33, 0x44, 0x11));
}

// Columns 1 and 2 of rows 1 and 2 are cleared, that is indices 5, 6, 9 and 10. The whole rectangle
// counts as a single change.
TEST(MemoryImage, ClearRectZeroesOnlyTheRectangle) {
  TestPicture picture(std::vector<uint32_t>(16, 0xFFFFFFFF), 4);
  const int before = picture.image.changeCount;
  picture.image.ClearRect(Rect(1, 1, 2, 2));
  const uint32_t W = 0xFFFFFFFF;
  EXPECT_EQ(PixelsOf(picture.image),
            (std::vector<uint32_t>{W, W, W, W, W, 0, 0, W, W, 0, 0, W, W, W, W, W}));
  EXPECT_EQ(picture.image.changeCount, before + 1);
  EXPECT_EQ(picture.image.bits[16], MemoryImage::kSentinel);
}

// The image is 4 by 3, and the rectangle is cut to it on all sides. Rect(-2, -1, 4, 3) spans
// columns -2 to 1 and rows -1 to 1, which leaves columns 0 and 1 of rows 0 and 1. Moving the
// origin to 0 without shortening the size would clear too much.
TEST(MemoryImage, ClearRectKeepsToTheImage) {
  const uint32_t W = 0xFFFFFFFF;
  struct Case {
    Rect rect;
    std::vector<uint32_t> after;
  } cases[] = {
      {Rect(-2, -1, 4, 3), {0, 0, W, W, 0, 0, W, W, W, W, W, W}},
      {Rect(3, 1, 10, 10), {W, W, W, W, W, W, W, 0, W, W, W, 0}},
      {Rect(-5, 0, 100, 1), {0, 0, 0, 0, W, W, W, W, W, W, W, W}},
      {Rect(4, 0, 2, 2), std::vector<uint32_t>(12, W)},  // beside the image
      {Rect(0, -3, 4, 2), std::vector<uint32_t>(12, W)},  // above it
  };
  for (const Case& c : cases) {
    TestPicture picture(std::vector<uint32_t>(12, W), 4);
    picture.image.ClearRect(c.rect);
    EXPECT_EQ(PixelsOf(picture.image), c.after) << c.rect.x << "," << c.rect.y;
    // Catches a clear that runs past the last row.
    EXPECT_EQ(picture.image.bits[12], MemoryImage::kSentinel);
  }
}

TEST(MemoryImage, ClearAllZeroesEverything) {
  TestPicture picture(std::vector<uint32_t>(6, 0xFFFFFFFF), 3);
  picture.image.ClearAll();
  EXPECT_EQ(PixelsOf(picture.image), std::vector<uint32_t>(6, 0));
  EXPECT_EQ(picture.image.bits[6], MemoryImage::kSentinel);
}

// Handing an image its own buffer must be noticed before anything is replaced; the unchanged count
// shows that the call was skipped.
TEST(MemoryImage, SetBitsOfItsOwnPixelsDoesNothing) {
  TestPicture picture({1, 2, 3});
  const int before = picture.image.changeCount;
  picture.image.SetBits(picture.image.bits.get(), 3, 1, true);
  EXPECT_EQ(picture.image.changeCount, before);
}

TEST(MemoryImage, SetBitsTakesTheNewSize) {
  TestPicture picture({1, 2, 3});
  const uint32_t pixels[] = {9, 8, 7, 6};
  // With false as the last argument the analysis is put off, so bitsChanged stays set.
  picture.image.SetBits(pixels, 2, 2, false);
  EXPECT_EQ(picture.image.Width(), 2);
  EXPECT_EQ(picture.image.Height(), 2);
  EXPECT_EQ(PixelsOf(picture.image), (std::vector<uint32_t>{9, 8, 7, 6}));
  EXPECT_EQ(picture.image.bits[4], MemoryImage::kSentinel);
  EXPECT_TRUE(picture.image.bitsChanged);
}

// The copy takes over state and derived data, but in buffers of its own, so that either image can
// change or be destroyed alone. Flags and count get unusual values first, because defaults would
// match even if they were not copied.
TEST(MemoryImage, CopyHasEveryFormOfItsOwn) {
  TestPicture picture({0xFF000000, 0x80FFFFFF, 0x00000000, 0xFF0000FF}, 2);
  picture.image.BuildAdditiveRunLengths(k8888);
  picture.image.BuildAlphaRunLengths();
  picture.image.flags |= MemoryImage::FlagA4R4G4B4;
  picture.image.changeCount = 7;

  MemoryImage copy(picture.image);
  EXPECT_EQ(copy.Width(), 2);
  EXPECT_EQ(copy.changeCount, 7);
  EXPECT_EQ(copy.flags, picture.image.flags);
  EXPECT_EQ(copy.hasAlpha, picture.image.hasAlpha);
  EXPECT_EQ(copy.hasTransparency, picture.image.hasTransparency);
  ASSERT_NE(copy.bits, nullptr);
  EXPECT_NE(copy.bits.get(), picture.image.bits.get());
  EXPECT_EQ(PixelsOf(copy), PixelsOf(picture.image));
  EXPECT_EQ(copy.bits[4], MemoryImage::kSentinel);
  EXPECT_EQ(Bytes(copy.alphaRuns.get(), 4), Bytes(picture.image.alphaRuns.get(), 4));
  EXPECT_EQ(Bytes(copy.additiveRuns.get(), 4), Bytes(picture.image.additiveRuns.get(), 4));
  ASSERT_NE(copy.nativeData, nullptr);
  EXPECT_EQ(copy.nativeData[1], picture.image.nativeData[1]);
  EXPECT_EQ(copy.textureData, nullptr);
}

// The copy needs pixels, and the source has just its native form. They are rebuilt for the copy
// alone; the const source must not regain bits as a side effect.
TEST(MemoryImage, CopyOfANativeOnlyImageLeavesTheSourceAsItWas) {
  TestPicture picture({0xFF123456, 0xFF654321});
  picture.image.BuildNativeFormatBits(k8888);
  picture.image.DropBitsIfCopied();
  ASSERT_EQ(picture.image.bits, nullptr);

  MemoryImage copy(picture.image);
  EXPECT_EQ(picture.image.bits, nullptr);
  EXPECT_NE(picture.image.nativeData, nullptr);
  ASSERT_NE(copy.bits, nullptr);
  EXPECT_EQ(PixelsOf(copy), (std::vector<uint32_t>{0xFF123456, 0xFF654321}));
}

TEST(MemoryImage, CopyOfAPaletteImageKeepsThePalette) {
  TestPicture picture({0xFF123456, 0xFF654321, 0xFF123456});
  ASSERT_TRUE(picture.image.ReduceToPalette());
  MemoryImage copy(picture.image);
  EXPECT_EQ(copy.bits, nullptr);
  // Has to be checked before PixelsOf, since reading the pixels gives up the colour table.
  ASSERT_NE(copy.colourTable, nullptr);
  EXPECT_EQ(PixelsOf(copy), (std::vector<uint32_t>{0xFF123456, 0xFF654321, 0xFF123456}));
}

namespace {

// A host with a display device whose format the test chooses.
class HostWithDisplay : public testing_support::GraphicsTestHost {
 public:
  // The base class's device pointer owns the new device, and images bound to this host find it
  // there.
  HostWithDisplay(const NativeDisplay& format, bool use3D) {
    device = std::make_unique<Gleam::DDInterface>(this);
    // Assigns just the format part of the device and leaves its other members as constructed.
    static_cast<NativeDisplay&>(*device) = format;
    device->use3D = use3D;
  }
};

}  // namespace

// An image made without an argument binds to the current host, and a copy joins the same host.
// Both leave the set on destruction, so the host must outlive them; the inner block ends their
// lives before the final count.
TEST(MemoryImageRegistration, ImageLivesInItsHostsSet) {
  testing_support::GraphicsTestHost app;
  const size_t before = app.images.size();
  {
    MemoryImage bound;
    EXPECT_EQ(bound.app, &app);
    EXPECT_TRUE((app.images.count(&bound) != 0));
    MemoryImage copy(bound);
    EXPECT_EQ(copy.app, &app);
    EXPECT_TRUE((app.images.count(&copy) != 0));
    EXPECT_EQ(app.images.size(), before + 2);
  }
  EXPECT_EQ(app.images.size(), before);
}

// An explicit null keeps the image unregistered even while a host exists.
TEST(MemoryImageRegistration, ImageWithoutHostStaysOutside) {
  testing_support::GraphicsTestHost app;
  const size_t before = app.images.size();
  MemoryImage loose(nullptr);
  EXPECT_FALSE((app.images.count(&loose) != 0));
  EXPECT_EQ(app.images.size(), before);
}

// With a display available, DropBitsIfCopied makes the native copy itself before it lets the
// pixels go. What comes back has the precision of 565, and the colour under alpha 0 is lost.
TEST(MemoryImageRegistration, DroppedPixelsComeBackFromTheDisplayFormat) {
  HostWithDisplay app(k565, false);
  MemoryImage image;
  const uint32_t pixels[] = {0xFFFFFFFF, 0x00FFFFFF};
  image.SetBits(pixels, 2, 1, true);
  image.DropBitsIfCopied();
  EXPECT_EQ(image.bits, nullptr);
  ASSERT_NE(image.nativeData, nullptr);
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFFF8FCF8, 0x00000000}));
}

// With use3D set, no native copy is made to stand in for the pixels. As no texture exists yet,
// they stay and the request remains pending.
TEST(MemoryImageRegistration, WithDirect3DPixelsStayUntilATextureHoldsThem) {
  HostWithDisplay app(k8888, true);
  MemoryImage image;
  const uint32_t pixels[] = {0xFF123456};
  image.SetBits(pixels, 1, 1, true);
  image.DropBitsIfCopied();
  EXPECT_TRUE(image.wantsBitsDropped);
  EXPECT_NE(image.bits, nullptr);
  EXPECT_EQ(image.nativeData, nullptr);
}
