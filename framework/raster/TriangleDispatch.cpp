/*
 * Maps the features of a draw and its destination format to one function pointer in a shared
 * table, so that the choice is made once per triangle and not per pixel. The fill writes the
 * 32-bit half, the index function packs flags and format into a slot number, and the dispatch
 * looks the slot up and calls it. Both sides rely on the same bit layout, so a change to a feature
 * bit must also reorder the walker lists. Fill the table before the first draw, or the draw is
 * silently skipped.
 */
#include "framework/raster/TriangleDispatch.h"

#include "framework/raster/SpanWalkers32.h"

namespace Gleam {

// Starts as all null pointers, which the dispatch takes as "draw nothing".
TriangleSpanWalker TriangleRasteriserTable[kTriangleRasteriserEntries] = {};

namespace {

// The low four bits double as the position in FormatWalkers::textured, so their values fix the
// order of the lists below.
constexpr int kLinear = 0x01;
constexpr int kGlobal = 0x02;
constexpr int kVertex = 0x04;
constexpr int kAlpha = 0x08;
constexpr int kTextured = 0x10;

// The walkers of one destination format.
struct FormatWalkers {
  // Used when there are no vertex colours, even if a drawing colour is set.
  TriangleSpanWalker flat;
  TriangleSpanWalker vertex;
  TriangleSpanWalker vertexGlobal;
  // Textured, by the low four feature bits.
  TriangleSpanWalker textured[16];
};

// Writes all 32 slots of one format: 16 untextured from base and 16 textured from base + 0x10.
// With base 0x20 and features 6 (vertex and global), slot 0x26 gets vertexGlobal and slot 0x36
// gets textured[6].
void FillFormat(int base, const FormatWalkers& walkers) {
  for (int features = 0; features < kTextured; ++features) {
    // Untextured walkers ignore linear blend and texture alpha.
    TriangleSpanWalker walker = walkers.flat;
    if ((features & kVertex) != 0) walker = (features & kGlobal) != 0 ? walkers.vertexGlobal : walkers.vertex;
    TriangleRasteriserTable[base + features] = walker;
    TriangleRasteriserTable[base + kTextured + features] = walkers.textured[features];
  }
}

}  // namespace

void FillTriangleRasteriserTable() {
  // The flat walker and the first two textured ones are shared with the 0x888 block, as their
  // result does not depend on the 32-bit format.
  FillFormat(0x00, {SpanWalker32_Flat,
                    SpanWalker8888_VColor,
                    SpanWalker8888_VColorGlobal,
                    {SpanWalker32_Tex, SpanWalker32_TexLinear, SpanWalker8888_TexGlobal,
                     SpanWalker8888_TexGlobalLinear, SpanWalker8888_TexVColor, SpanWalker8888_TexVColorLinear,
                     SpanWalker8888_TexVColorGlobal, SpanWalker8888_TexVColorGlobalLinear, SpanWalker8888_TexAlpha,
                     SpanWalker8888_TexAlphaLinear, SpanWalker8888_TexAlphaGlobal, SpanWalker8888_TexAlphaGlobalLinear,
                     SpanWalker8888_TexAlphaVColor, SpanWalker8888_TexAlphaVColorLinear,
                     SpanWalker8888_TexAlphaVColorGlobal, SpanWalker8888_TexAlphaVColorGlobalLinear}});
  FillFormat(0x20, {SpanWalker32_Flat,
                    SpanWalker888_VColor,
                    SpanWalker888_VColorGlobal,
                    {SpanWalker32_Tex, SpanWalker32_TexLinear, SpanWalker888_TexGlobal, SpanWalker888_TexGlobalLinear,
                     SpanWalker888_TexVColor, SpanWalker888_TexVColorLinear, SpanWalker888_TexVColorGlobal,
                     SpanWalker888_TexVColorGlobalLinear, SpanWalker888_TexAlpha, SpanWalker888_TexAlphaLinear,
                     SpanWalker888_TexAlphaGlobal, SpanWalker888_TexAlphaGlobalLinear, SpanWalker888_TexAlphaVColor,
                     SpanWalker888_TexAlphaVColorLinear, SpanWalker888_TexAlphaVColorGlobal,
                     SpanWalker888_TexAlphaVColorGlobalLinear}});
  // The 565 and 555 entries belong to the 16-bit walkers (FillTriangleRasteriserTable16); until
  // they are filled, triangles into 16-bit destinations draw nothing.
}

// A textured, texture-alpha, linear draw into 565 gives 0x10 + 0x08 + 0x01 + 0x40 = 0x59. The
// largest result is 0x60 + 0x1F = 127, so the index stays inside the table for any input.
int TriangleRasteriserIndex(int textured, int textureAlpha, int vertexColours, int globalColour, int32_t format,
                            int linearBlend) {
  // Only the low byte counts: 0x100 is taken as unset, 0x101 as set.
  auto set = [](int flag) { return (flag & 0xFF) != 0; };
  int index = (set(linearBlend) ? kLinear : 0) | (set(globalColour) ? kGlobal : 0) |
              (set(vertexColours) ? kVertex : 0) | (set(textureAlpha) ? kAlpha : 0) | (set(textured) ? kTextured : 0);
  // An unknown format adds nothing and so lands in the 0x8888 block; the front end turns such
  // formats away before it gets here.
  if (format == kRasterFormat888) {
    index |= 0x20;
  } else if (format == kRasterFormat565) {
    index |= 0x40;
  } else if (format == kRasterFormat555) {
    index |= 0x60;
  }
  return index;
}

void DispatchTriangleRasteriser(int textured, int textureAlpha, int vertexColours, int globalColour,
                                const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                                const TriangleTexture* texture, const TriangleColor* colour, int32_t format,
                                int linearBlend, const TriangleClip* clip) {
  const int index = TriangleRasteriserIndex(textured, textureAlpha, vertexColours, globalColour, format, linearBlend);
  // Covers a format whose walkers have not been filled in yet.
  if (const TriangleSpanWalker walker = TriangleRasteriserTable[index]) {
    walker(vertices, pixels, pitch, texture, colour, clip);
  }
}

}  // namespace Gleam
