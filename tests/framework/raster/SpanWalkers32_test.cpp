/*
 * Pins down, to the exact bit, the pixels that the bilinear sampler and the 32-bit span walkers
 * produce. The walker checks go through PixelOf, which has the harness draw one triangle with the
 * same texture coordinates and colour at each vertex and returns a single pixel, so an expected
 * value reflects one blend and no gradient. The 888 walkers force the alpha byte to 0xFF whenever
 * they write, while the 8888 cases also check the alpha kept in the destination. Expected values
 * include the loss of truncating integer maths: 255 * 255 >> 8 is 254, so white often comes back
 * as 0xFE or less.
 */
#include "framework/raster/SpanWalkers32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/raster/PixelStages.h"
#include "framework/raster/WalkerHarness.h"

namespace {

using namespace Gleam;
using raster_test::Argb;
using raster_test::Channels;
using raster_test::Texture;

// White in every texel, so any weight that a sample loses or takes from outside the array shows
// directly as a darker result. Two rows are needed to tell a neighbour in the adjacent row from
// one beyond the array.
const Texture kWhite2x2{2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu)};

// Coordinates are 16.16 texels, so the default 0x8000 is the middle of the first texel. Default
// channels and colour are full white, which still costs a step of truncation in the walkers that
// multiply by them.
uint32_t PixelOf(TriangleSpanWalker walker, uint32_t dest, const Texture& texture = kWhite2x2, int32_t u = 0x8000,
                 int32_t v = 0x8000, Channels channels = {}, TriangleColor colour = {255, 255, 255, 255}) {
  return raster_test::WalkerPixel(walker, dest, texture, u, v, channels, colour);
}

TEST(BilinearSample, GoldenTable) {
  const Texture redBlue{2, 1, {0xFFFF0000u, 0xFF0000FFu}};
  const Texture halfClear{2, 1, {0xFFFFFFFFu, 0x00FFFFFFu}};
  struct Case {
    const Texture* texture;
    uint32_t u, v, sample;
  };
  // Texel centres lie at half coordinates: u = 0xC000 is a quarter of the way from the first
  // centre to the second, giving 3/4 red (0xBE) and 1/4 blue (0x3E). Samples are premultiplied, so
  // halfClear drops to 0x7E although both of its texels have white colour bytes. Neighbours are
  // found by array position: at u = 0 the second row borrows the end of the first and stays full,
  // while the first row has nothing before it and loses half its weight.
  const Case cases[] = {
      {&kWhite2x2, 0x18000, 0x18000, 0xFEFDFDFD}, {&kWhite2x2, 0x10000, 0x10000, 0xFCFBFBFB},
      {&redBlue, 0x10000, 0x8000, 0xFE7E007E},    {&redBlue, 0xC000, 0x8000, 0xFEBE003E},
      {&halfClear, 0x10000, 0x8000, 0x7F7E7E7E},  {&kWhite2x2, 0x18000, 0, 0x7F7E7E7E},
      {&kWhite2x2, 0x8000, 0x8000, 0xFEFDFDFD},   {&kWhite2x2, 0, 0x18000, 0xFEFDFDFD},
      {&kWhite2x2, 0, 0x8000, 0x7F7E7E7E},        {&kWhite2x2, 0x20000, 0x8000, 0xFEFDFDFD},
      {&kWhite2x2, 0x20000, 0x18000, 0x7F7E7E7E},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raster::BilinearSample(c.texture->Record(), c.u, c.v), c.sample) << std::hex << c.u << " " << c.v;
  }
}

TEST(SpanWalker32, PlainCopiesWriteOpaque) {
  // The texel's alpha of 0 is ignored and replaced by 0xFF; its colour is copied without loss.
  EXPECT_EQ(PixelOf(SpanWalker32_Tex, 0x12345678u, Texture{1, 1, {0x00ABCDEFu}}), 0xFFABCDEFu);
  // Out of range: opaque black.
  EXPECT_EQ(PixelOf(SpanWalker32_Tex, 0x12345678u, kWhite2x2, 0x8000, 0x28000), 0xFF000000u);
  // The sample is 0xFEFDFDFD, so only the alpha byte is raised to 0xFF and the colour keeps the
  // sampler's truncation.
  EXPECT_EQ(PixelOf(SpanWalker32_TexLinear, 0u, kWhite2x2, 0x8000, 0x8000), 0xFFFDFDFDu);
  // A fully transparent sample is not skipped: the destination is overwritten with opaque black.
  EXPECT_EQ(PixelOf(SpanWalker32_TexLinear, 0x12345678u, Texture{2, 2, std::vector<uint32_t>(4, 0)}, 0x8000, 0x8000),
            0xFF000000u);
}

TEST(SpanWalker888, TexturedWithColourGoldenTable) {
  const Texture white{1, 1, {0xFFFFFFFFu}};
  const Texture clearWhite{1, 1, {0x00FFFFFFu}};
  struct Case {
    TriangleSpanWalker walker;
    const Texture* texture;
    Channels vertex;
    TriangleColor colour;
    uint32_t dest, expected;
  };
  // Texture alpha plays no part here, as the clearWhite row shows. The global or vertex alpha is
  // first scaled by 255 >> 8, and from 240 up the pixel is written without blending. So 241
  // becomes 240 and gives 0xFE, while 240 becomes 239 and gives 254 * 239 >> 8 = 237 = 0xED over
  // black. Alpha 0 still rewrites the pixel: 255 * 255 >> 8 turns white into 0xFE. A second colour
  // factor costs a further step, hence 0xFD.
  const Case cases[] = {
      {SpanWalker888_TexGlobal, &white, {}, {240, 255, 255, 255}, 0xFF000000, 0xFFEDEDED},
      {SpanWalker888_TexGlobal, &white, {}, {241, 255, 255, 255}, 0xFF000000, 0xFFFEFEFE},
      {SpanWalker888_TexGlobal, &white, {}, {0, 255, 255, 255}, 0x00FFFFFF, 0xFFFEFEFE},
      {SpanWalker888_TexGlobal, &white, {}, {128, 255, 255, 255}, 0xFF0080FF, 0xFF7EBEFD},
      {SpanWalker888_TexGlobal, &white, {}, {255, 128, 255, 255}, 0xFF000000, 0xFF7FFEFE},
      {SpanWalker888_TexGlobal, &clearWhite, {}, {255, 128, 255, 255}, 0xFF000000, 0xFF7FFEFE},
      {SpanWalker888_TexVColor, &white, Argb(0xFF80FFFF), {255, 255, 255, 255}, 0, 0xFF7FFEFE},
      {SpanWalker888_TexVColor, &white, Argb(0x80FFFFFF), {255, 255, 255, 255}, 0, 0xFF7E7E7E},
      {SpanWalker888_TexVColor, &white, Argb(0xF0FFFFFF), {255, 255, 255, 255}, 0, 0xFFEDEDED},
      {SpanWalker888_TexVColor, &white, Argb(0xF1FFFFFF), {255, 255, 255, 255}, 0, 0xFFFEFEFE},
      {SpanWalker888_TexVColorGlobal, &white, Argb(0xFFFFFFFF), {255, 128, 255, 255}, 0, 0xFF7EFDFD},
      {SpanWalker888_TexVColorGlobal, &white, Argb(0xFFFFFFFF), {128, 255, 255, 255}, 0, 0xFF7C7C7C},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelOf(c.walker, c.dest, *c.texture, 0, 0, c.vertex, c.colour), c.expected)
        << std::hex << c.colour.alpha << " " << c.vertex.a;
  }
}

TEST(SpanWalker888, VertexColourThresholdsAndBlend) {
  struct Case {
    TriangleSpanWalker walker;
    Channels vertex;
    TriangleColor colour;
    uint32_t dest, expected;
  };
  // Channels are 8.16, so 0x100000 is 16.0 and lands in the pixel as 0x10. For 0x80FF8000 over
  // blue the alpha is 128: red is 255 * 128 >> 8 = 0x7F, green 128 * 128 >> 8 = 0x40, and the blue
  // left from the destination is 255 * 127 >> 8 = 0x7E.
  const Case cases[] = {
      // 240.0 blends with a = 240; just above writes opaque.
      {SpanWalker888_VColor, {0xF00000, 0, 0, 0}, {}, 0x00FFFFFF, 0xFF0E0E0E},
      {SpanWalker888_VColor, {0xF00001, 0x100000, 0x200000, 0x300000}, {}, 0x00FFFFFF, 0xFF102030},
      // 8.0 leaves the pixel alone (alpha byte too); just above blends with a = 8.
      {SpanWalker888_VColor, {0x80000, 0xFF0000, 0xFF0000, 0xFF0000}, {}, 0x12345678, 0x12345678},
      {SpanWalker888_VColor, {0x88000, 0xFF0000, 0xFF0000, 0xFF0000}, {}, 0x00000000, 0xFF070707},
      {SpanWalker888_VColor, Argb(0x80FFFFFF), {}, 0xFFFFFFFF, 0xFFFDFDFD},
      {SpanWalker888_VColor, Argb(0x80FF8000), {}, 0xFF0000FF, 0xFF7F407E},
      {SpanWalker888_VColor, Argb(0x00FFFFFF), {}, 0x12345678, 0x12345678},
      {SpanWalker888_VColor, Argb(0xFF102030), {}, 0x12345678, 0xFF102030},
      {SpanWalker888_VColorGlobal, Argb(0xFFFFFFFF), {255, 255, 255, 255}, 0, 0xFFFEFEFE},
      // 255 under 128 is 127.5: blends with a = 127.
      {SpanWalker888_VColorGlobal, Argb(0xFFFFFFFF), {128, 255, 255, 255}, 0, 0xFF7E7E7E},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelOf(c.walker, c.dest, kWhite2x2, 0, 0, c.vertex, c.colour), c.expected) << std::hex << c.vertex.a;
  }
}

TEST(SpanWalker888, TextureAlphaGoldenTable) {
  // Red, green and blue differ so that swapped channels cannot pass.
  auto texel = [](uint32_t alpha) { return Texture{1, 1, {alpha << 24 | 0xFF8040u}}; };
  struct Case {
    TriangleSpanWalker walker;
    uint32_t texelAlpha;
    Channels vertex;
    TriangleColor colour;
    uint32_t expected;
  };
  // Texel alpha up to 8 leaves the pixel alone, 9 to 239 blends and 240 up copies. With alpha 9,
  // red is (255 * 9 >> 8) + (16 * 246 >> 8) = 8 + 15 = 0x17. A global factor moves the upper
  // limit, since 240 shrinks to 239 and blends again. It also removes the skip for an opaque texel
  // under global alpha 0, where 0x10 becomes 0x0F.
  const Case cases[] = {
      {SpanWalker888_TexAlpha, 0, {}, {}, 0xFF102030},
      {SpanWalker888_TexAlpha, 8, {}, {}, 0xFF102030},
      {SpanWalker888_TexAlpha, 9, {}, {}, 0xFF172230},
      {SpanWalker888_TexAlpha, 128, {}, {}, 0xFF864F37},
      {SpanWalker888_TexAlpha, 239, {}, {}, 0xFFEF793E},
      {SpanWalker888_TexAlpha, 240, {}, {}, 0xFFFF8040},
      {SpanWalker888_TexAlpha, 255, {}, {}, 0xFFFF8040},
      {SpanWalker888_TexAlphaGlobal, 255, {}, {255, 255, 255, 255}, 0xFFFE7F3F},
      {SpanWalker888_TexAlphaGlobal, 241, {}, {255, 255, 255, 255}, 0xFFFE7F3F},
      {SpanWalker888_TexAlphaGlobal, 240, {}, {255, 255, 255, 255}, 0xFFEE783D},
      {SpanWalker888_TexAlphaGlobal, 255, {}, {255, 255, 128, 0}, 0xFFFE4000},
      {SpanWalker888_TexAlphaGlobal, 255, {}, {128, 255, 255, 255}, 0xFF864F37},
      {SpanWalker888_TexAlphaGlobal, 255, {}, {0, 255, 255, 255}, 0xFF0F1F2F},
      {SpanWalker888_TexAlphaVColor, 255, Argb(0x80FFFFFF), {}, 0xFF864F37},
      {SpanWalker888_TexAlphaVColor, 255, Argb(0xFFFF8000), {}, 0xFFFE4000},
      {SpanWalker888_TexAlphaVColorGlobal, 255, Argb(0xFFFFFFFF), {128, 255, 255, 255}, 0xFF844E37},
      {SpanWalker888_TexAlphaVColorGlobal, 255, Argb(0xFFFFFF80), {255, 255, 128, 0}, 0xFFFD3F00},
  };
  for (const Case& c : cases) {
    // A row that gives no colour is drawn with opaque white, recognised by alpha and red both
    // being 0. A new row that really wants global alpha 0 should keep red nonzero, as {0, 255,
    // 255, 255} does, or the substitution may replace it.
    const TriangleColor colour = c.colour.alpha == 0 && c.colour.red == 0 && c.walker != SpanWalker888_TexAlphaGlobal
                                     ? TriangleColor{255, 255, 255, 255}
                                     : c.colour;
    EXPECT_EQ(PixelOf(c.walker, 0xFF102030, texel(c.texelAlpha), 0, 0, c.vertex, colour), c.expected)
        << c.texelAlpha << " " << std::hex << c.vertex.a;
  }
  // Out of the texture: left alone.
  EXPECT_EQ(PixelOf(SpanWalker888_TexAlpha, 0xFF102030, texel(255), 0, 0x30000), 0xFF102030u);
}

TEST(SpanWalker888, LinearBlendGoldenTable) {
  const Texture clear{2, 2, std::vector<uint32_t>(4, 0)};
  const Texture halfWhite{2, 2, std::vector<uint32_t>(4, 0x80FFFFFFu)};
  struct Case {
    TriangleSpanWalker walker;
    const Texture* texture;
    int32_t u, v;
    Channels vertex;
    TriangleColor colour;
    uint32_t dest, expected;
  };
  // The TexGlobalLinear rows ignore the sample's alpha, so the clear texture paints opaque black.
  // There the global colour is scaled by its own alpha before it meets the sample: 241 becomes
  // 240, and 253 * 240 >> 8 = 0xED is written with no share of the destination. TexAlphaLinear
  // adds its premultiplied sample to the scaled destination: halfWhite over white is 126 + (255 *
  // 128 >> 8) = 253 = 0xFD. A clear sample there leaves the pixel untouched.
  const Case cases[] = {
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x18000, 0x18000, {}, {255, 255, 128, 0}, 0, 0xFFFB7D00},
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {255, 255, 255, 255}, 0, 0xFFFBFBFB},
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {241, 255, 255, 255}, 0x12345678, 0xFFEDEDED},
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {240, 255, 255, 255}, 0xFFFFFFFF, 0xFFFBFBFB},
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {240, 255, 255, 255}, 0, 0xFFECECEC},
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {128, 255, 255, 255}, 0, 0xFF7E7E7E},
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {0, 255, 255, 255}, 0xFFFFFFFF, 0xFFFEFEFE},
      {SpanWalker888_TexGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {0, 255, 255, 255}, 0, 0xFF000000},
      {SpanWalker888_TexGlobalLinear, &clear, 0x8000, 0x8000, {}, {255, 255, 255, 254}, 0x12345678, 0xFF000000},
      {SpanWalker888_TexAlphaLinear, &kWhite2x2, 0x8000, 0x8000, {}, {}, 0x12345678, 0xFFFDFDFD},
      {SpanWalker888_TexAlphaLinear, &kWhite2x2, 0x10000, 0x10000, {}, {}, 0x12345678, 0xFFFBFBFB},
      {SpanWalker888_TexAlphaLinear, &clear, 0x10000, 0x10000, {}, {}, 0x12345678, 0x12345678},
      {SpanWalker888_TexAlphaLinear, &halfWhite, 0x8000, 0x8000, {}, {}, 0xFF000000, 0xFF7E7E7E},
      {SpanWalker888_TexAlphaLinear, &halfWhite, 0x8000, 0x8000, {}, {}, 0xFFFFFFFF, 0xFFFDFDFD},
      // The bottom edge: half the weight lies below the last row.
      {SpanWalker888_TexAlphaLinear, &kWhite2x2, 0x8000, 0x20000, {}, {}, 0xFF000000, 0xFF7E7E7E},
      {SpanWalker888_TexAlphaGlobalLinear, &kWhite2x2, 0x8000, 0x8000, {}, {128, 255, 255, 255}, 0xFF000000, 0xFF7E7E7E},
      {SpanWalker888_TexAlphaVColorLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {}, 0, 0xFFFBFBFB},
      {SpanWalker888_TexAlphaVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {255, 255, 255, 255}, 0,
       0xFFF9F9F9},
      {SpanWalker888_TexAlphaVColorGlobalLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0xFFFFFFFF), {128, 255, 255, 255},
       0xFF000000, 0xFF7C7C7C},
      // Vertex alpha 0 still rewrites: d becomes d - 1.
      {SpanWalker888_TexAlphaVColorLinear, &kWhite2x2, 0x8000, 0x8000, Argb(0x00FFFFFF), {}, 0x00FF0100, 0xFFFE0000},
  };
  for (const Case& c : cases) {
    // Alpha and red both 0 mean that the row gave no colour; the rows for global alpha 0 keep red
    // at 255 so that they are not replaced by white.
    const TriangleColor colour =
        c.colour.alpha == 0 && c.colour.red == 0 ? TriangleColor{255, 255, 255, 255} : c.colour;
    EXPECT_EQ(PixelOf(c.walker, c.dest, *c.texture, c.u, c.v, c.vertex, colour), c.expected)
        << std::hex << c.u << " " << c.v << " " << c.colour.alpha;
  }
}

// The "over" operation of destinations that keep alpha.
TEST(SpanWalker8888, OverGoldenTable) {
  auto texel = [](uint32_t alpha) { return Texture{1, 1, {alpha << 24 | 0xFF8040u}}; };
  // Onto a fully transparent destination the source comes back un-premultiplied, alpha S - 1.
  for (uint32_t s : {9u, 64u, 128u, 239u}) {
    const uint32_t p = PixelOf(SpanWalker8888_TexAlpha, 0x00000000, texel(s), 0, 0);
    EXPECT_EQ(p >> 24, s - 1);
    // Red is truncated when multiplied by alpha and again when divided by it. For s = 128 that is
    // 255 * 128 >> 8 = 127, then 256 * 127 / 128 = 254; for s = 9 it is 8, then 227, so low alphas
    // lose visibly more.
    EXPECT_EQ((p >> 16) & 0xFF, (256 * ((255 * s) >> 8)) / s & 0xFF) << s;
  }
  // Onto an opaque destination alpha stays 255.
  for (uint32_t s : {9u, 100u, 239u}) EXPECT_EQ(PixelOf(SpanWalker8888_TexAlpha, 0xFF102030, texel(s), 0, 0) >> 24, 255u);
  // Alpha 8 is still below the blend range, and the destination keeps its own alpha of 0x40.
  EXPECT_EQ(PixelOf(SpanWalker8888_TexAlpha, 0x40102030, texel(8), 0, 0), 0x40102030u);
  // From 240 the texel is copied and alpha becomes 0xFF, whatever the destination held.
  EXPECT_EQ(PixelOf(SpanWalker8888_TexAlpha, 0x40102030, texel(240), 0, 0), 0xFFFF8040u);
  // A source alpha of 0 still rewrites the pixel.
  const Texture white{1, 1, {0xFFFFFFFFu}};
  // Global alpha 1 shrinks to 255 * 1 >> 8 = 0. With a transparent destination the combined alpha
  // is 0 too, which leaves nothing to divide the colour by; the pixel must come out as 0.
  EXPECT_EQ(PixelOf(SpanWalker8888_TexGlobal, 0x00000000, white, 0, 0, {}, {1, 255, 255, 255}), 0u);
  // The destination's alpha takes the same truncation as a colour: 255 * 255 >> 8 = 254.
  EXPECT_EQ(PixelOf(SpanWalker8888_TexGlobal, 0xFF102030, white, 0, 0, {}, {0, 255, 255, 255}) >> 24, 254u);
  // Out of the texture: texture alpha skips.
  EXPECT_EQ(PixelOf(SpanWalker8888_TexAlpha, 0x40102030, texel(255), 0, 0x30000), 0x40102030u);
  // Vertex colours: thresholds on the 8.16 alpha.
  EXPECT_EQ(PixelOf(SpanWalker8888_VColor, 0x40102030, kWhite2x2, 0, 0, {0x80000, 0, 0, 0}), 0x40102030u);
  // 241.0 lies above the 240.0 limit, so the vertex colour is written unblended and the
  // destination alpha of 0x40 has no effect.
  EXPECT_EQ(PixelOf(SpanWalker8888_VColor, 0x40102030, kWhite2x2, 0, 0, Argb(0xF1ABCDEF)), 0xFFABCDEFu);
  // A bilinear sample at the right-hand edge mixes in the next row's first texel; at the very
  // last texel it mixes in transparent black.
  const Texture rows{2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u}};
  // Half white from the first row and half black from the second gives 0x7E. Both texels are
  // opaque, so the sample's alpha is high enough to hide the white destination.
  EXPECT_EQ(PixelOf(SpanWalker8888_TexAlphaLinear, 0xFFFFFFFF, rows, 0x20000, 0x8000), 0xFF7E7E7Eu | 0xFF000000u);
  // Only half of this sample has any alpha, so it blends, and an opaque destination must still end
  // with alpha 255.
  EXPECT_EQ(PixelOf(SpanWalker8888_TexAlphaLinear, 0xFF0000FF, rows, 0x20000, 0x18000) >> 24, 0xFFu);
}

TEST(SpanWalker32, FlatWalkerLeavesTheDestination) {
  EXPECT_EQ(PixelOf(SpanWalker32_Flat, 0x12345678u), 0x12345678u);
}

}  // namespace
