/*
 * Supplies the walkers of 16-bit destinations and completes the walker table with them. One layout
 * template, set up for 565 and for 555, gives the shared walker templates their ways of writing a
 * pixel, and macros stamp out the same feature combinations for both formats. The fill then places
 * them in slots 0x40 to 0x7F, which the 32-bit fill leaves alone. Blending works on the packed
 * value with two multiplies, so the masks and shifts of a layout must agree with one another.
 */
#include "framework/raster16/SpanWalkers16.h"

#include "framework/raster/PixelStages.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleFrontEnd.h"

namespace Gleam {

namespace {

using raster::ScaleRgb;
using raster::TexturedWalker;
using raster::Tint;
using raster::VertexColourWalker;

// A 16-bit layout: where red and green land in the pack, and the two groups of fields the blend
// scales with one multiply each.
template <uint32_t kRedShift, uint32_t kRedMask, uint32_t kGreenShift, uint32_t kGreenMask, uint32_t kRedBlue,
          uint32_t kGreen>
struct Dest16 {
  using Pixel = uint16_t;
  // Keeps the top bits of each channel and drops the rest; bits above red are masked away. In 565,
  // 0xFF8040 becomes 0xF800 + 0x0400 + 0x0008 = 0xFC08, and in 555 it becomes 0x7E08.
  [[gnu::always_inline]] static uint32_t Pack(uint32_t c) {
    return ((c >> kRedShift) & kRedMask) | ((c >> kGreenShift) & kGreenMask) | ((c >> 3) & 0x1Fu);
  }
  // The destination scaled by (255 - a) >> 3 thirty-seconds, field by field, without unpacking.
  [[gnu::always_inline]] static uint32_t Faded(uint32_t d, uint32_t a) {
    // Ranges from 0 at a = 255 to 31 at a = 0. Red and blue can share a multiply because blue's
    // product, at most 31 x 31 = 961, needs ten bits and stays below red in the gap left by green.
    // The masks after the shift remove what spilled into that gap.
    const uint32_t ia = (255 - a) >> 3;
    return ((((d & kRedBlue) * ia) >> 5) & kRedBlue) | ((((d & kGreen) * ia) >> 5) & kGreen);
  }
  [[gnu::always_inline]] static void Opaque(Pixel* p, uint32_t rgb) { *p = static_cast<Pixel>(Pack(rgb)); }
  // For a colour not yet multiplied by its alpha: it is scaled first, then added to the faded
  // destination.
  [[gnu::always_inline]] static void Straight(Pixel* p, uint32_t rgb, uint32_t a) {
    *p = static_cast<Pixel>(Pack(ScaleRgb(rgb, a)) + Faded(*p, a));
  }
  // The fields are added without unpacking, which needs every channel of rgb to be no greater than
  // a; otherwise a field could carry into its neighbour. White at a = 128 over white in 565 gives
  // red 16 + 14 = 30 and green 32 + 29 = 61, within 31 and 63.
  [[gnu::always_inline]] static void Premultiplied(Pixel* p, uint32_t rgb, uint32_t a) {
    *p = static_cast<Pixel>(Pack(rgb) + Faded(*p, a));
  }
};

using Dest565 = Dest16<8, 0xF800u, 5, 0x07E0u, 0xF81Fu, 0x07E0u>;
using Dest555 = Dest16<9, 0x7C00u, 6, 0x03E0u, 0x7C1Fu, 0x03E0u>;

}  // namespace

// Serves both 16-bit formats, since a walker that writes nothing does not depend on the layout.
GLEAM_SPAN_WALKER(SpanWalker16_Flat) {
  (void)vertices, (void)pixels, (void)pitch, (void)texture, (void)colour, (void)clip;
}

#define GLEAM_TEXTURED(name, dest, linear, alpha, tint) \
  GLEAM_SPAN_WALKER(name) { TexturedWalker<dest, linear, alpha, tint>(vertices, pixels, pitch, texture, colour, clip); }
#define GLEAM_VERTEX(name, dest, global) \
  GLEAM_SPAN_WALKER(name) { VertexColourWalker<dest, global>(vertices, pixels, pitch, texture, colour, clip); }

// Pastes the format into each name, so one list yields the full set for 565 and for 555 and the
// two cannot drift apart.
#define GLEAM_SIXTEEN_BIT_DEFINITIONS(format, dest)                                                 \
  GLEAM_VERTEX(SpanWalker##format##_VColor, dest, false)                                            \
  GLEAM_VERTEX(SpanWalker##format##_VColorGlobal, dest, true)                                       \
  GLEAM_TEXTURED(SpanWalker##format##_Tex, dest, false, false, Tint::None)                          \
  GLEAM_TEXTURED(SpanWalker##format##_TexLinear, dest, true, false, Tint::None)                     \
  GLEAM_TEXTURED(SpanWalker##format##_TexGlobal, dest, false, false, Tint::Global)                  \
  GLEAM_TEXTURED(SpanWalker##format##_TexGlobalLinear, dest, true, false, Tint::Global)             \
  GLEAM_TEXTURED(SpanWalker##format##_TexVColor, dest, false, false, Tint::Vertex)                  \
  GLEAM_TEXTURED(SpanWalker##format##_TexVColorLinear, dest, true, false, Tint::Vertex)             \
  GLEAM_TEXTURED(SpanWalker##format##_TexVColorGlobal, dest, false, false, Tint::VertexGlobal)      \
  GLEAM_TEXTURED(SpanWalker##format##_TexVColorGlobalLinear, dest, true, false, Tint::VertexGlobal) \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlpha, dest, false, true, Tint::None)                      \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlphaLinear, dest, true, true, Tint::None)                 \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlphaGlobal, dest, false, true, Tint::Global)              \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlphaGlobalLinear, dest, true, true, Tint::Global)         \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlphaVColor, dest, false, true, Tint::Vertex)              \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlphaVColorLinear, dest, true, true, Tint::Vertex)         \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlphaVColorGlobal, dest, false, true, Tint::VertexGlobal)  \
  GLEAM_TEXTURED(SpanWalker##format##_TexAlphaVColorGlobalLinear, dest, true, true, Tint::VertexGlobal)

GLEAM_SIXTEEN_BIT_DEFINITIONS(565, Dest565)
GLEAM_SIXTEEN_BIT_DEFINITIONS(555, Dest555)

namespace {

// The order is the contract with the index: position = linear 1 + global 2 + vertex colours 4 +
// alpha 8, so TexAlphaVColorLinear stands at 13. All entries have the same type, so a swapped pair
// compiles and draws with the wrong features.
#define GLEAM_TEXTURED_LIST(format)                                                                                  \
  {                                                                                                                   \
    SpanWalker##format##_Tex, SpanWalker##format##_TexLinear, SpanWalker##format##_TexGlobal,                         \
        SpanWalker##format##_TexGlobalLinear, SpanWalker##format##_TexVColor, SpanWalker##format##_TexVColorLinear,   \
        SpanWalker##format##_TexVColorGlobal, SpanWalker##format##_TexVColorGlobalLinear,                             \
        SpanWalker##format##_TexAlpha, SpanWalker##format##_TexAlphaLinear, SpanWalker##format##_TexAlphaGlobal,      \
        SpanWalker##format##_TexAlphaGlobalLinear, SpanWalker##format##_TexAlphaVColor,                               \
        SpanWalker##format##_TexAlphaVColorLinear, SpanWalker##format##_TexAlphaVColorGlobal,                         \
        SpanWalker##format##_TexAlphaVColorGlobalLinear                                                               \
  }

// Taking the array by reference fixes its length at 16, so one of another size does not compile.
void FillFormat(int base, TriangleSpanWalker vertex, TriangleSpanWalker vertexGlobal,
                const TriangleSpanWalker (&textured)[16]) {
  for (int features = 0; features < 16; ++features) {
    // Untextured walkers ignore linear blend (bit 0) and texture alpha (bit 3).
    TriangleSpanWalker walker = SpanWalker16_Flat;
    // The drawing colour matters here only together with vertex colours; alone it leaves the flat
    // walker in place.
    if ((features & 0x04) != 0) walker = (features & 0x02) != 0 ? vertexGlobal : vertex;
    TriangleRasteriserTable[base + features] = walker;
    TriangleRasteriserTable[base + 0x10 + features] = textured[features];
  }
}

}  // namespace

void FillTriangleRasteriserTable16() {
  const TriangleSpanWalker textured565[16] = GLEAM_TEXTURED_LIST(565);
  const TriangleSpanWalker textured555[16] = GLEAM_TEXTURED_LIST(555);
  // The bases must match the blocks that TriangleRasteriserIndex adds for 565 and 555.
  FillFormat(0x40, SpanWalker565_VColor, SpanWalker565_VColorGlobal, textured565);
  FillFormat(0x60, SpanWalker555_VColor, SpanWalker555_VColorGlobal, textured555);
}

// Sets up drawing for all four formats. The two fills write separate halves of the table, so
// neither undoes the other; a 16-bit triangle drawn before the second has run would simply be
// skipped.
void InstallSoftwareTriangles() {
  InstallTriangleRasteriser();
  FillTriangleRasteriserTable16();
}

}  // namespace Gleam
