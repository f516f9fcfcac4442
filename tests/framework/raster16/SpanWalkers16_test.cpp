/*
 * Pins exact 16-bit pixel values for the 565 and 555 span walkers, each run through a shared
 * harness that hands back one destination pixel. Most values come from Case tables that Check
 * feeds to PixelOf; the vertex colour test calls PixelOf directly. Many inputs sit on both sides
 * of the alpha limits where a walker changes from leaving the pixel to blending, or from blending
 * to writing opaque. The last test leaves the harness, fills the global walker table and draws a
 * strip through the front end, so it changes process-wide state and clears the chosen rasteriser
 * when it ends.
 */
#include "framework/raster16/SpanWalkers16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "framework/raster/WalkerHarness.h"

namespace {

using namespace Gleam;
using raster_test::Argb;
using raster_test::Channels;
using raster_test::Texture;

// Two by two texels let a linear sample at the centre take a share of four inside texels; as all
// are white, anything below full white comes from the arithmetic and not from the picture.
const Texture kWhite2x2{2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu)};
const Texture kWhite1{1, 1, {0xFFFFFFFFu}};
constexpr TriangleColor kWhite{255, 255, 255, 255};

// The defaults let a call leave out inputs that its walker does not use: the plain vertex colour
// calls, for instance, name no tint.
uint16_t PixelOf(TriangleSpanWalker walker, uint16_t dest, const Texture& texture, int32_t u, int32_t v,
                 Channels channels = {}, TriangleColor colour = kWhite) {
  return raster_test::WalkerPixel(walker, dest, texture, u, v, channels, colour);
}

// One table row. Texture coordinates and vertex channels are 16.16 fixed point, so 0x8000 is half
// a texel and 0xF08000 is an alpha of 240.5. The tint is in the order alpha, red, green, blue:
// {255, 128, 255, 255} halves red alone. The texture is held by pointer and must outlive the row.
struct Case {
  TriangleSpanWalker walker;
  const Texture* texture;
  int32_t u, v;
  Channels vertex;
  TriangleColor colour;
  uint16_t dest, expected;
};

// The reference to an array of unknown bound takes tables of different lengths (C++20) but loses
// their size, so n has to be passed. EXPECT_EQ keeps going after a wrong row, and the index in the
// message tells which row it was, counted from 0.
void Check(const Case (&cases)[], size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(PixelOf(c.walker, c.dest, *c.texture, c.u, c.v, c.vertex, c.colour), c.expected)
        << "case " << i << std::hex << " got vs expected";
  }
}

// Covers the walkers that draw from vertex colour alone or with a tint. Results are mostly split
// into their fields, so that a failure shows which channel is off and by how many steps.
TEST(SpanWalker16, VertexColourGoldenTable) {
  // Splits a pixel into red, green and blue field values; green has six bits here, hence the mask
  // 63, while the 555 version below takes five bits for each and ignores bit 15.
  auto fields565 = [](uint16_t p) { return std::vector<int>{p >> 11, (p >> 5) & 63, p & 31}; };
  auto fields555 = [](uint16_t p) { return std::vector<int>{(p >> 10) & 31, (p >> 5) & 31, p & 31}; };
  // Half alpha over pure blue. Red gives 31 * 128 >> 8 = 15, and green 0x80 becomes 32 in six bits
  // and then 16. The blue ground falls from 31 to 14, which is 31 * 15 >> 5: a weight in 32nds,
  // coarser than that of the colour.
  EXPECT_EQ(fields565(PixelOf(SpanWalker565_VColor, 0x001F, kWhite1, 0, 0, Argb(0x80FF8000))),
            (std::vector<int>{15, 16, 14}));
  EXPECT_EQ(fields555(PixelOf(SpanWalker555_VColor, 0x001F, kWhite1, 0, 0, Argb(0x80FF8000))),
            (std::vector<int>{15, 8, 14}));
  // White over white does not stay white at half alpha: red is 15 + 14 = 29 and green 31 + 29 =
  // 60, because both parts are cut down separately.
  EXPECT_EQ(fields565(PixelOf(SpanWalker565_VColor, 0xFFFF, kWhite1, 0, 0, Argb(0x80FFFFFF))),
            (std::vector<int>{29, 60, 29}));
  // Alpha of exactly 240.0 still blends: 31 * 240 >> 8 = 29 and 63 * 240 >> 8 = 59.
  EXPECT_EQ(fields565(PixelOf(SpanWalker565_VColor, 0x0000, kWhite1, 0, 0, Argb(0xF0FFFFFF))),
            (std::vector<int>{29, 59, 29}));
  // The smallest fraction above 240.0 already writes opaque, so the comparison is made on the full
  // 16.16 value and not on its integer part.
  EXPECT_EQ(PixelOf(SpanWalker565_VColor, 0x0000, kWhite1, 0, 0, {0xF00001, 0xFF0000, 0xFF0000, 0xFF0000}), 0xFFFF);
  // The lower limit works the same way: 8.0 leaves the pixel as it was, and the next fixed-point
  // step draws. Over black that leaves only green 63 * 8 >> 8 = 1, as 31 * 8 >> 8 is 0.
  EXPECT_EQ(PixelOf(SpanWalker565_VColor, 0x1234, kWhite1, 0, 0, {0x80000, 0xFF0000, 0xFF0000, 0xFF0000}), 0x1234);
  EXPECT_EQ(fields565(PixelOf(SpanWalker565_VColor, 0x0000, kWhite1, 0, 0, {0x80001, 0xFF0000, 0xFF0000, 0xFF0000})),
            (std::vector<int>{0, 1, 0}));
  // Opaque colours are cut to their fields without rounding: 200 >> 3 = 25, 100 >> 2 = 25 and 50
  // >> 3 = 6; in 555 the green is 100 >> 3 = 12.
  EXPECT_EQ(fields565(PixelOf(SpanWalker565_VColor, 0, kWhite1, 0, 0, Argb(0xFFC86432))), (std::vector<int>{25, 25, 6}));
  EXPECT_EQ(fields555(PixelOf(SpanWalker555_VColor, 0, kWhite1, 0, 0, Argb(0xFFC86432))), (std::vector<int>{25, 12, 6}));
  // Bit 15 of a 555 pixel is cleared by a blend and by a write.
  EXPECT_EQ(PixelOf(SpanWalker555_VColor, 0x8000, kWhite1, 0, 0, Argb(0x80000000)) & 0x8000, 0);
  EXPECT_EQ(PixelOf(SpanWalker555_VColor, 0xFFFF, kWhite1, 0, 0, Argb(0xFFFFFFFF)), 0x7FFF);
  // The flat walker leaves the destination alone.
  EXPECT_EQ(PixelOf(SpanWalker16_Flat, 0x1234, kWhite1, 0, 0), 0x1234);
  // Global colour: 255 under 255 stays opaque, under 128 blends.
  EXPECT_EQ(PixelOf(SpanWalker565_VColorGlobal, 0, kWhite1, 0, 0, Argb(0xFFFFFFFF), kWhite), 0xFFFF);
  EXPECT_EQ(PixelOf(SpanWalker565_VColorGlobal, 0, kWhite1, 0, 0, Argb(0xFFFFFFFF), {128, 255, 255, 255}), 0x7BEF);
}

// Nearest sampling with the texel's own alpha ignored. The combined alpha is a product cut by >>
// 8, and it writes opaque from 240 up: a tint alpha of 241 gives 241 * 255 >> 8 = 240, while 240
// gives 239 and blends.
TEST(SpanWalker16, NearestTexelGoldenTable) {
  // The alpha of 0x12 must have no effect in the untinted rows. The colour packs to 6, 25, 19 in
  // 565, which is 0x3333.
  const Texture colour{1, 1, {0x12336699u}};
  // A coordinate one texel past the edge reads as zero and is still written, so 0x1234 turns to
  // 0x0000. A tint alpha of 0 is not skipped either: white ground drops to 30, 61, 30 (0xF7BE),
  // the weight being 31 of 32.
  const Case cases[] = {
      {SpanWalker565_Tex, &colour, 0, 0, {}, kWhite, 0, 0x3333},
      {SpanWalker555_Tex, &colour, 0, 0, {}, kWhite, 0, 0x1993},
      {SpanWalker565_Tex, &kWhite1, 0, 0, {}, kWhite, 0, 0xFFFF},
      {SpanWalker555_Tex, &kWhite1, 0, 0, {}, kWhite, 0, 0x7FFF},
      {SpanWalker565_Tex, &kWhite1, 0, 0x10000, {}, kWhite, 0x1234, 0x0000},
      {SpanWalker565_TexGlobal, &kWhite1, 0, 0, {}, {240, 255, 255, 255}, 0, 0xEF7D},
      {SpanWalker555_TexGlobal, &kWhite1, 0, 0, {}, {240, 255, 255, 255}, 0, 0x77BD},
      {SpanWalker565_TexGlobal, &kWhite1, 0, 0, {}, {241, 255, 255, 255}, 0, 0xFFFF},
      {SpanWalker555_TexGlobal, &kWhite1, 0, 0, {}, {241, 255, 255, 255}, 0, 0x7FFF},
      {SpanWalker565_TexGlobal, &kWhite1, 0, 0, {}, {128, 255, 255, 255}, 0, 0x7BEF},
      {SpanWalker565_TexGlobal, &kWhite1, 0, 0, {}, {128, 255, 255, 255}, 0xFFFF, 0xF7DE},
      {SpanWalker555_TexGlobal, &kWhite1, 0, 0, {}, {128, 255, 255, 255}, 0, 0x3DEF},
      {SpanWalker555_TexGlobal, &kWhite1, 0, 0, {}, {128, 255, 255, 255}, 0x7FFF, 0x7BDE},
      {SpanWalker565_TexGlobal, &colour, 0, 0, {}, {0, 255, 255, 255}, 0xFFFF, 0xF7BE},
      {SpanWalker555_TexGlobal, &colour, 0, 0, {}, {0, 255, 255, 255}, 0x7FFF, 0x7BDE},
      {SpanWalker565_TexGlobal, &kWhite1, 0, 0, {}, {255, 255, 128, 0}, 0, 0xFBE0},
      {SpanWalker555_TexGlobal, &kWhite1, 0, 0, {}, {255, 255, 128, 0}, 0, 0x7DE0},
      {SpanWalker565_TexVColorGlobal, &kWhite1, 0, 0, Argb(0xFFFFFFFF), {255, 128, 255, 255}, 0, 0x7FFF},
      {SpanWalker555_TexVColorGlobal, &kWhite1, 0, 0, Argb(0xFFFFFFFF), {255, 128, 255, 255}, 0, 0x3FFF},
      // 240.5 blends with a = 239; 241.0 writes opaque.
      {SpanWalker565_TexVColor, &kWhite1, 0, 0, {0xF08000, 0xFF0000, 0xFF0000, 0xFF0000}, kWhite, 0, 0xEF7D},
      {SpanWalker565_TexVColor, &kWhite1, 0, 0, {0xF10000, 0xFF0000, 0xFF0000, 0xFF0000}, kWhite, 0, 0xFFFF},
  };
  Check(cases, std::size(cases));
}

// Here the texel's alpha decides. Used alone, 8 leaves the pixel, 9 draws and 240 is already
// opaque. Each further factor of 255 costs one step through its >> 8, so the first opaque texel
// alpha moves to 241 with a tint and to 242 with vertex colour and tint together.
TEST(SpanWalker16, TextureAlphaGoldenTable) {
  auto texel = [](uint32_t alpha) { return Texture{1, 1, {alpha << 24 | 0xFFFFFFu}}; };
  const Texture t8 = texel(8), t9 = texel(9), t240 = texel(240), t241 = texel(241), t242 = texel(242), t255 = texel(255);
  // A tint of 128 in all four members counts twice, once on the colour and once through alpha, so
  // white over black ends near a quarter: 7, 15, 7, or 0x39E7.
  const Case cases[] = {
      {SpanWalker565_TexAlpha, &t8, 0, 0, {}, kWhite, 0x1234, 0x1234},
      {SpanWalker565_TexAlpha, &t9, 0, 0, {}, kWhite, 0, 0x0841},
      {SpanWalker565_TexAlpha, &t240, 0, 0, {}, kWhite, 0, 0xFFFF},
      {SpanWalker565_TexAlphaGlobal, &t240, 0, 0, {}, kWhite, 0, 0xEF7D},
      {SpanWalker565_TexAlphaGlobal, &t241, 0, 0, {}, kWhite, 0, 0xFFFF},
      {SpanWalker565_TexAlphaGlobal, &t255, 0, 0, {}, {255, 255, 128, 0}, 0, 0xFBE0},
      {SpanWalker555_TexAlphaGlobal, &t255, 0, 0, {}, {255, 255, 128, 0}, 0, 0x7DE0},
      {SpanWalker565_TexAlphaVColor, &t255, 0, 0, Argb(0x80FFFFFF), kWhite, 0, 0x7BEF},
      {SpanWalker565_TexAlphaVColor, &t255, 0, 0, Argb(0x80FFFFFF), kWhite, 0xFFFF, 0xF7DE},
      {SpanWalker555_TexAlphaVColor, &t255, 0, 0, Argb(0x80FFFFFF), kWhite, 0, 0x3DEF},
      {SpanWalker555_TexAlphaVColor, &t255, 0, 0, Argb(0x80FFFFFF), kWhite, 0x7FFF, 0x7BDE},
      {SpanWalker565_TexAlphaVColorGlobal, &t255, 0, 0, Argb(0xFFFFFFFF), {128, 128, 128, 128}, 0, 0x39E7},
      {SpanWalker555_TexAlphaVColorGlobal, &t255, 0, 0, Argb(0xFFFFFFFF), {128, 128, 128, 128}, 0, 0x1CE7},
      {SpanWalker565_TexAlphaVColorGlobal, &t255, 0, 0, Argb(0xFFFFFFFF), {255, 128, 255, 255}, 0, 0x7FFF},
      {SpanWalker555_TexAlphaVColorGlobal, &t255, 0, 0, Argb(0xFFFFFFFF), {255, 128, 255, 255}, 0, 0x3FFF},
      {SpanWalker565_TexAlphaVColorGlobal, &t241, 0, 0, Argb(0xFFFFFFFF), kWhite, 0, 0xEF7D},
      {SpanWalker565_TexAlphaVColorGlobal, &t242, 0, 0, Argb(0xFFFFFFFF), kWhite, 0, 0xFFFF},
  };
  Check(cases, std::size(cases));
}

// Linear sampling puts texel centres at half coordinates: (0x8000, 0x8000) is texel (0, 0) alone,
// and (0x10000, 0x10000) is the corner shared by all four. The four cut products there may cost
// one step of six-bit green, giving 0xFFDF, which five-bit green does not show.
TEST(SpanWalker16, LinearBlendGoldenTable) {
  const Texture grey{2, 2, std::vector<uint32_t>(4, 0xFF808080u)};
  const Texture halfWhite{2, 2, std::vector<uint32_t>(4, 0x80FFFFFFu)};
  // Without a texture alpha walker a clear texture still overwrites: the colour is scaled by texel
  // alpha, but the ground is not kept, so white ground turns black.
  const Texture clear{2, 2, std::vector<uint32_t>(4, 0)};
  // The fourth texel is white with zero alpha and must add no light. At the shared corner each of
  // the others gives its channel a quarter, 7, 15, 7, and a white ground adds its own remaining
  // quarter to reach 14, 30, 14 (0x73CE).
  const Texture mixed{2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00FFFFFFu}};
  const Texture alpha9{2, 2, std::vector<uint32_t>(4, 0x09FFFFFFu)};
  const Texture alpha10{2, 2, std::vector<uint32_t>(4, 0x0AFFFFFFu)};
  // At (0x18000, 0x20000) the sample lies halfway over the lower edge, where outside texels count
  // as zero, so white is halved to 0x7BEF. With a tint alpha of 241 the ground is dropped but the
  // colour stays scaled, hence 0xEF7D even over 0x1234.
  const Case cases[] = {
      {SpanWalker565_TexLinear, &kWhite2x2, 0x8000, 0x8000, {}, kWhite, 0, 0xFFFF},
      {SpanWalker555_TexLinear, &kWhite2x2, 0x8000, 0x8000, {}, kWhite, 0, 0x7FFF},
      {SpanWalker565_TexLinear, &kWhite2x2, 0x10000, 0x10000, {}, kWhite, 0, 0xFFDF},
      {SpanWalker555_TexLinear, &kWhite2x2, 0x10000, 0x10000, {}, kWhite, 0, 0x7FFF},
      {SpanWalker565_TexLinear, &grey, 0x8000, 0x8000, {}, kWhite, 0, 0x7BEF},
      {SpanWalker555_TexLinear, &grey, 0x8000, 0x8000, {}, kWhite, 0, 0x3DEF},
      {SpanWalker565_TexLinear, &halfWhite, 0x8000, 0x8000, {}, kWhite, 0xFFFF, 0x7BEF},
      {SpanWalker565_TexLinear, &clear, 0x8000, 0x8000, {}, kWhite, 0xFFFF, 0x0000},
      {SpanWalker565_TexLinear, &kWhite2x2, 0x18000, 0x20000, {}, kWhite, 0, 0x7BEF},
      {SpanWalker555_TexLinear, &kWhite2x2, 0x18000, 0x20000, {}, kWhite, 0, 0x3DEF},
      {SpanWalker565_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {255, 255, 128, 0}, 0, 0xFBE0},
      {SpanWalker555_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {255, 255, 128, 0}, 0, 0x7DE0},
      {SpanWalker565_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {241, 255, 255, 255}, 0x1234, 0xEF7D},
      {SpanWalker555_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {241, 255, 255, 255}, 0x1234, 0x77BD},
      {SpanWalker565_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {240, 255, 255, 255}, 0, 0xEF7D},
      {SpanWalker565_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {240, 255, 255, 255}, 0xFFFF, 0xF7DE},
      {SpanWalker555_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {240, 255, 255, 255}, 0x7FFF, 0x7BDE},
      {SpanWalker565_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {128, 255, 255, 255}, 0, 0x7BEF},
      {SpanWalker565_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {128, 255, 255, 255}, 0xFFFF, 0xF7DE},
      {SpanWalker565_TexGlobalLinear, &grey, 0x8000, 0x8000, {}, {0, 255, 255, 255}, 0xFFFF, 0xF7BE},
      {SpanWalker555_TexGlobalLinear, &grey, 0x8000, 0x8000, {}, {0, 255, 255, 255}, 0x7FFF, 0x7BDE},
      {SpanWalker565_TexVColorLinear, &kWhite2x2, 0x8000, 0x8000, {0xF10000, 0xFF0000, 0xFF0000, 0xFF0000}, kWhite,
       0x1234, 0xEF7D},
      {SpanWalker565_TexVColorLinear, &kWhite2x2, 0x8000, 0x8000, {0xF08000, 0xFF0000, 0xFF0000, 0xFF0000}, kWhite,
       0xFFFF, 0xF7DE},
      {SpanWalker565_TexVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {255, 128, 255, 255}, 0,
       0x7FDF},
      {SpanWalker555_TexVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {255, 128, 255, 255}, 0,
       0x3FFF},
      {SpanWalker565_TexVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {128, 255, 255, 255}, 0,
       0x7BEF},
      // With texture alpha.
      {SpanWalker565_TexAlphaLinear, &kWhite2x2, 0x8000, 0x8000, {}, kWhite, 0, 0xFFFF},
      {SpanWalker565_TexAlphaLinear, &kWhite2x2, 0x10000, 0x10000, {}, kWhite, 0, 0xFFDF},
      {SpanWalker555_TexAlphaLinear, &kWhite2x2, 0x10000, 0x10000, {}, kWhite, 0, 0x7FFF},
      {SpanWalker565_TexAlphaLinear, &halfWhite, 0x8000, 0x8000, {}, kWhite, 0x0000, 0x7BEF},
      {SpanWalker565_TexAlphaLinear, &halfWhite, 0x8000, 0x8000, {}, kWhite, 0xFFFF, 0xF7DE},
      {SpanWalker555_TexAlphaLinear, &halfWhite, 0x8000, 0x8000, {}, kWhite, 0x0000, 0x3DEF},
      {SpanWalker555_TexAlphaLinear, &halfWhite, 0x8000, 0x8000, {}, kWhite, 0x7FFF, 0x7BDE},
      {SpanWalker565_TexAlphaLinear, &mixed, 0x10000, 0x10000, {}, kWhite, 0x0000, 0x39E7},
      {SpanWalker565_TexAlphaLinear, &mixed, 0x10000, 0x10000, {}, kWhite, 0xFFFF, 0x73CE},
      {SpanWalker565_TexAlphaLinear, &alpha9, 0x8000, 0x8000, {}, kWhite, 0x1234, 0x1234},
      {SpanWalker565_TexAlphaGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {241, 255, 255, 255}, 0xFFFF, 0xF7DE},
      {SpanWalker565_TexAlphaGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {242, 255, 255, 255}, 0x1234, 0xEF7D},
      {SpanWalker565_TexAlphaVColorLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0x00FFFFFF), kWhite, 0xFFFF, 0xF7BE},
      {SpanWalker555_TexAlphaVColorLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0x00FFFFFF), kWhite, 0x7FFF, 0x7BDE},
      {SpanWalker565_TexAlphaVColorLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), kWhite, 0, 0xFFDF},
      {SpanWalker565_TexAlphaVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {128, 255, 255, 255}, 0,
       0x7BEF},
      {SpanWalker565_TexAlphaVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {128, 255, 255, 255},
       0xFFFF, 0xF7DE},
      {SpanWalker555_TexAlphaVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {128, 255, 255, 255}, 0,
       0x3DEF},
  };
  Check(cases, std::size(cases));
  // Alpha 9 is left undrawn in the table above and 10 must draw, so the linear limit is one step
  // higher than the nearest one. Only the change is checked, not the value.
  EXPECT_NE(PixelOf(SpanWalker565_TexAlphaLinear, 0x1234, alpha10, 0x8000, 0x8000), 0x1234);
}

TEST(SpanWalker16, InstallFillsEveryEntryAndDrawsIntoSixteenBitImages) {
  // Clearing first makes the null check below prove that the install wrote each entry, whatever an
  // earlier test left in the table.
  std::fill(std::begin(TriangleRasteriserTable), std::end(TriangleRasteriserTable), nullptr);
  InstallSoftwareTriangles();
  EXPECT_TRUE(std::none_of(std::begin(TriangleRasteriserTable), std::end(TriangleRasteriserTable),
                           [](TriangleSpanWalker w) { return w == nullptr; }));
  EXPECT_EQ(TriangleRasteriserTable[0x5B], SpanWalker565_TexAlphaGlobalLinear);
  EXPECT_EQ(TriangleRasteriserTable[0x7F], SpanWalker555_TexAlphaVColorGlobalLinear);
  EXPECT_EQ(TriangleRasteriserTable[0x49], SpanWalker16_Flat);
  EXPECT_EQ(TriangleRasteriserTable[0x6D], SpanWalker555_VColor);
  // Through the front end into a 565 destination with a padded pitch.
  MemoryImage texture;
  texture.CreateBlank(1, 1);
  texture.GetBits()[0] = 0xFFFF0000u;
  // The texel was written directly through GetBits, so the image has to be told that its pixels
  // changed.
  texture.MarkBitsChanged();
  // Rows are six pixels long but only four are drawn; the last two keep 0x1234 unless the walker
  // steps by width instead of by pitch. The pitch is passed in bytes, 6 * 2 = 12.
  std::vector<uint16_t> pixels(6 * 4, 0x1234);
  // Four strip vertices make two triangles that share a diagonal and together cover the 4 x 4
  // square, so a gap along that diagonal would show as a leftover 0x1234.
  const TriangleVertex quad[4] = {{0, 0, 0, 0}, {4, 0, 1, 0}, {0, 4, 0, 1}, {4, 4, 1, 1}};
  RasteriseTriangleStrip(quad, 4, &texture, Color::White, 0, Rect(0, 0, 4, 4),
                         reinterpret_cast<uint32_t*>(pixels.data()), 6 * 2, kRasterFormat565, false, false);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(pixels[static_cast<size_t>(y * 6 + x)], x < 4 ? 0xF800 : 0x1234);
  }
  // The chosen rasteriser is global; clearing it keeps this test's choice from reaching later
  // ones.
  SetTriangleRasteriser(nullptr);
}

}  // namespace
