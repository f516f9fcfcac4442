#pragma once
// The span walkers of 32-bit destinations: 0x888 (alpha not kept, every written pixel opaque)
// and 0x8888 (alpha kept, blended with the "over" operation). Each is reached through the walker
// table; the names follow the features: Tex(ture), Alpha (texture alpha), VColor (vertex
// colours), Global (drawing colour), Linear (bilinear texels).
#include <cstdint>

#include "framework/raster/TriangleRecords.h"

namespace Gleam {

#define GLEAM_SPAN_WALKER(name)                                                                          \
  void name(const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch, const TriangleTexture* texture, \
            const TriangleColor* colour, const TriangleClip* clip)

// Shared by both 32-bit formats.
GLEAM_SPAN_WALKER(SpanWalker32_Flat);
GLEAM_SPAN_WALKER(SpanWalker32_Tex);
GLEAM_SPAN_WALKER(SpanWalker32_TexLinear);

GLEAM_SPAN_WALKER(SpanWalker888_VColor);
GLEAM_SPAN_WALKER(SpanWalker888_VColorGlobal);
GLEAM_SPAN_WALKER(SpanWalker888_TexGlobal);
GLEAM_SPAN_WALKER(SpanWalker888_TexGlobalLinear);
GLEAM_SPAN_WALKER(SpanWalker888_TexVColor);
GLEAM_SPAN_WALKER(SpanWalker888_TexVColorLinear);
GLEAM_SPAN_WALKER(SpanWalker888_TexVColorGlobal);
GLEAM_SPAN_WALKER(SpanWalker888_TexVColorGlobalLinear);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlpha);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlphaLinear);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlphaGlobal);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlphaGlobalLinear);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlphaVColor);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlphaVColorLinear);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlphaVColorGlobal);
GLEAM_SPAN_WALKER(SpanWalker888_TexAlphaVColorGlobalLinear);

GLEAM_SPAN_WALKER(SpanWalker8888_VColor);
GLEAM_SPAN_WALKER(SpanWalker8888_VColorGlobal);
GLEAM_SPAN_WALKER(SpanWalker8888_TexGlobal);
GLEAM_SPAN_WALKER(SpanWalker8888_TexGlobalLinear);
GLEAM_SPAN_WALKER(SpanWalker8888_TexVColor);
GLEAM_SPAN_WALKER(SpanWalker8888_TexVColorLinear);
GLEAM_SPAN_WALKER(SpanWalker8888_TexVColorGlobal);
GLEAM_SPAN_WALKER(SpanWalker8888_TexVColorGlobalLinear);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlpha);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlphaLinear);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlphaGlobal);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlphaGlobalLinear);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlphaVColor);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlphaVColorLinear);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlphaVColorGlobal);
GLEAM_SPAN_WALKER(SpanWalker8888_TexAlphaVColorGlobalLinear);

}  // namespace Gleam
