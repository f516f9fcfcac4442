/*
 * Checks that the direct glyph route writes the same pixels as the general drawing context, bit
 * for bit. Each comparison draws one request twice on fresh copies of a destination, once through
 * Graphics::DrawImage and once through GlyphTarget and DrawGlyphDirect, at each vector level that
 * the processor offers. The pictures cover all alpha pairs, clipping, translation and palette
 * images. The final test pins down when the direct route declines, since the caller then has to
 * use the context.
 */
#include "framework/media/GlyphBlit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/Pictures.h"
#include "support/VectorLevels.h"

using Gleam::Color;
using Gleam::Graphics;
using Gleam::MemoryImage;
using Gleam::Rect;

namespace {

// Every source alpha across the columns and every destination alpha down the rows, in mixed
// colours, so that each (source alpha, destination alpha) pair meets at least once.
std::unique_ptr<MemoryImage> Sweep(uint32_t seed, bool alongRows) {
  // A fixed seed repeats the same picture on each run, so a reported mismatch can be reproduced.
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(256u * 256u);
  // Alpha sits in the top eight bits. With a column sweep laid over a row sweep at 0,0, pixel
  // (200, 30) blends source alpha 200 onto destination alpha 30.
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x) pixels[y * 256 + x] = (alongRows ? y : x) << 24 | (random() & 0xFFFFFFu);
  return testing_support::MakePicture(256, 256, pixels);
}

// The result of one run: the pixels, and by how much the destination's change count rose while
// drawing.
struct Drawn {
  std::vector<uint32_t> pixels;
  int changes;
};

// The same request drawn by the context and by the glyph route, on copies of one destination.
void ExpectSameAsContextAtLevel(const MemoryImage& destination, MemoryImage& source, int x, int y, const Rect& part,
                                const Color& tint, const Rect& clip, float tx, float ty, const std::string& what) {
  auto draw = [&](bool direct) {
    // Each run gets its own copy; blending onto the result of the other run would spoil the
    // comparison.
    MemoryImage dest(destination);
    Graphics g(&dest);
    g.translateX = tx;
    g.translateY = ty;
    g.ClipRect(clip.x, clip.y, clip.width, clip.height);
    // DrawImage takes the tint from the context, while the direct route receives it as an
    // argument. Both are given the same colour here.
    g.SetColor(tint);
    g.SetTintImages(true);
    const int before = dest.changeCount;
    if (!direct) {
      g.DrawImage(&source, x, y, part);
    } else {
      // GlyphTarget returns the image behind the context if it can be written directly, and null
      // otherwise, so it has to be asked before DrawGlyphDirect.
      MemoryImage* target = Gleam::GlyphTarget(g);
      EXPECT_EQ(target, &dest) << what;
      EXPECT_TRUE(target && Gleam::DrawGlyphDirect(g, *target, &source, x, y, part, tint)) << what;
    }
    const uint32_t* bits = dest.GetBits();
    // The pixels are copied out because dest ends with this call.
    return Drawn{std::vector<uint32_t>(bits, bits + dest.width * dest.height), dest.changeCount - before};
  };
  const Drawn expected = draw(false);
  const Drawn actual = draw(true);
  // The direct route has to mark the image as changed exactly as often as the context does, not
  // merely produce equal pixels.
  EXPECT_EQ(actual.changes, expected.changes) << what;
  ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    if (actual.pixels[i] == expected.pixels[i]) continue;
    // Three mismatches are printed in full and the rest only counted, as one wrong formula could
    // fail at 65,536 pixels. The position is worked out for a destination 256 wide, which every
    // caller passes.
    if (++mismatches <= 3)
      ADD_FAILURE() << what << ": pixel " << i % 256 << "," << i / 256 << " is " << std::hex << actual.pixels[i]
                    << " instead of " << expected.pixels[i];
  }
  EXPECT_EQ(mismatches, 0u) << what;
}

// The same at every vector level this processor runs, the context's and the glyph route's alike.
void ExpectSameAsContext(const MemoryImage& destination, MemoryImage& source, int x, int y, const Rect& part,
                         const Color& tint, const Rect& clip, float tx, float ty, const std::string& what) {
  for (const auto level : testing_support::VectorLevels()) {
    // The level holds while this object lives, which is one turn of the loop.
    testing_support::AtVectorLevel at(level);
    ExpectSameAsContextAtLevel(destination, source, x, y, part, tint, clip, tx, ty,
                               what + " at level " + testing_support::NameOf(level));
  }
}

// The tints include zero and full channels, and alpha values down to 1, where rounding differences
// would show.
const Color kTints[] = {Color::White,          Color(128, 128, 128),      Color(240, 230, 200),
                        Color(255, 0, 17, 90), Color(200, 200, 200, 1),   Color(0, 0, 0, 255),
                        Color(255, 255, 255, 128)};

TEST(GlyphBlitTest, EveryAlphaPairAndTintBlendsToTheBitAsTheContextDoes) {
  auto source = Sweep(1, false);
  auto dest = Sweep(2, true);
  // 256 x 256 pixels hold each of the 65,536 alpha pairs exactly once, and the loop repeats them
  // for every tint.
  const Rect whole(0, 0, 256, 256);
  for (const Color& tint : kTints) {
    const std::string what = "tint " + std::to_string(tint.red) + "," + std::to_string(tint.green) + "," +
                             std::to_string(tint.blue) + "," + std::to_string(tint.alpha);
    ExpectSameAsContext(*dest, *source, 0, 0, whole, tint, whole, 0, 0, what);
  }
}

TEST(GlyphBlitTest, ClippingAndTranslationPickTheSamePixels) {
  auto source = Sweep(3, false);
  auto dest = Sweep(4, true);
  struct Case {
    int x, y;
    Rect part, clip;
    float tx, ty;
  };
  // In the fractional case the origin becomes 10 + 2.75 = 12.75 and 10 - 1.5 = 8.5, so both routes
  // must round alike. The source case asks for columns 250 to 258 of an image that ends at 255.
  const Case cases[] = {
      {-7, -3, Rect(5, 9, 40, 30), Rect(0, 0, 256, 256), 0, 0},         // off the top left
      {240, 250, Rect(0, 0, 33, 17), Rect(0, 0, 256, 256), 0, 0},        // off the bottom right
      {10, 10, Rect(1, 1, 77, 5), Rect(20, 0, 13, 256), 0, 0},           // cut by the clip
      {10, 10, Rect(0, 0, 31, 9), Rect(0, 0, 256, 256), 2.75f, -1.5f},  // fractional translation
      {10, 10, Rect(250, 0, 9, 9), Rect(0, 0, 256, 256), 0, 0},          // source past its image
      {300, 10, Rect(0, 0, 9, 9), Rect(0, 0, 256, 256), 0, 0},           // wholly outside
  };
  for (const Case& c : cases)
    ExpectSameAsContext(*dest, *source, c.x, c.y, c.part, Color(90, 180, 45), c.clip, c.tx, c.ty,
                        "at " + std::to_string(c.x) + "," + std::to_string(c.y));
}

TEST(GlyphBlitTest, APaletteGlyphSheetBlendsAsItsPixels) {
  std::vector<uint32_t> pixels(64u * 16u);
  // The alpha is one of 0, 60, 120, 180 and 240 over white, for example 37 % 5 = 2 gives 120 at i
  // = 1. Five distinct colours fit a palette.
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 37 % 5) * 60u << 24 | 0xFFFFFFu;
  auto sheet = testing_support::MakePicture(64, 16, pixels);
  // Without a colour table the comparison would run on plain pixels and pass without testing the
  // palette path, hence the hard assertions.
  ASSERT_TRUE(sheet->ReduceToPalette());
  ASSERT_TRUE(sheet->colourTable);
  auto dest = Sweep(5, true);
  ExpectSameAsContext(*dest, *sheet, 3, 4, Rect(2, 1, 50, 14), Color(10, 200, 30), Rect(0, 0, 256, 256), 0, 0,
                      "palette");
}

TEST(GlyphBlitTest, LeavesTheCasesItDoesNotServeToTheContext) {
  auto source = Sweep(6, false);
  auto opaque = testing_support::MakeFilled(16, 16, 0xFF102030);
  Graphics g(opaque.get());
  ASSERT_NE(Gleam::GlyphTarget(g), nullptr);
  // A false result means that nothing was handled here and the caller must draw through the
  // context. The same call with a tint is accepted two lines on.
  EXPECT_FALSE(Gleam::DrawGlyphDirect(g, *opaque, source.get(), 0, 0, Rect(0, 0, 8, 8), Color::White))
      << "an untinted glyph over an opaque image takes the image's own copy loop";
  EXPECT_TRUE(Gleam::DrawGlyphDirect(g, *opaque, source.get(), 0, 0, Rect(0, 0, 8, 8), Color(1, 2, 3)));
  g.scaleX = 2;
  EXPECT_EQ(Gleam::GlyphTarget(g), nullptr) << "a scaling context draws its own way";
}

}  // namespace
