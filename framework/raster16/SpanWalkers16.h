#pragma once
// The span walkers of 16-bit destinations: 565 (red 15-11, green 10-5, blue 4-0) and 555 (red
// 14-10, green 9-5, blue 4-0, bit 15 always written as 0). They compute what their opaque 32-bit
// twins compute up to the write; colours are packed by keeping each channel's top bits, and a
// blend scales the packed destination by the 5-bit inverse alpha (255 - a) >> 3 thirty-seconds.
#include <cstdint>

#include "framework/raster/SpanWalkers32.h"
#include "framework/raster/TriangleRecords.h"

namespace Gleam {

// Untextured triangles without vertex colours: nothing is written.
GLEAM_SPAN_WALKER(SpanWalker16_Flat);

#define GLEAM_SIXTEEN_BIT_WALKERS(format)                          \
  GLEAM_SPAN_WALKER(SpanWalker##format##_VColor);                  \
  GLEAM_SPAN_WALKER(SpanWalker##format##_VColorGlobal);            \
  GLEAM_SPAN_WALKER(SpanWalker##format##_Tex);                     \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexLinear);               \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexGlobal);               \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexGlobalLinear);         \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexVColor);               \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexVColorLinear);         \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexVColorGlobal);         \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexVColorGlobalLinear);   \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlpha);                \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlphaLinear);          \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlphaGlobal);          \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlphaGlobalLinear);    \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlphaVColor);          \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlphaVColorLinear);    \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlphaVColorGlobal);    \
  GLEAM_SPAN_WALKER(SpanWalker##format##_TexAlphaVColorGlobalLinear)

GLEAM_SIXTEEN_BIT_WALKERS(565);
GLEAM_SIXTEEN_BIT_WALKERS(555);

// Writes the table entries of the 565 (0x40 to 0x5F) and 555 (0x60 to 0x7F) destinations.
void FillTriangleRasteriserTable16();

// Fills the whole walker table and installs the front end in the graphics core: what the
// application does once at start.
void InstallSoftwareTriangles();

}  // namespace Gleam
