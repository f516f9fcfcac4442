/*
 * Defines the 32-bit span walkers by instantiating two templates, one for textured triangles and
 * one for vertex colours alone, once per feature combination. Nothing is chosen here: the dispatch
 * finds a function by its table slot, and the function passes its arguments unchanged to a
 * template whose parameters fix the destination format, the sampling, the use of texture alpha and
 * the source of the tint. The walkers defined here keep no state between calls. A new combination
 * needs a definition here, a declaration in the header and a slot in the table.
 */
#include "framework/raster/SpanWalkers32.h"

#include "framework/raster/PixelStages.h"

namespace Gleam {

using raster::Dest888;
using raster::Dest8888;
using raster::TexturedWalker;
using raster::Tint;
using raster::VertexColourWalker;

// Untextured triangles without vertex colours leave the destination as it is: with no colour of
// their own they are transparent black.
GLEAM_SPAN_WALKER(SpanWalker32_Flat) {
  (void)vertices, (void)pixels, (void)pitch, (void)texture, (void)colour, (void)clip;
}

// The body relies on the parameter names that GLEAM_SPAN_WALKER declares, so renaming one there
// breaks this macro. The arguments must agree with the name, because the table is filled by name
// and a swapped flag still compiles. SpanWalker888_TexAlphaGlobalLinear, for instance, passes
// true, true and Tint::Global and sits in textured slot 11: linear 1 + global 2 + alpha 8.
#define GLEAM_TEXTURED(name, dest, linear, alpha, tint) \
  GLEAM_SPAN_WALKER(name) { TexturedWalker<dest, linear, alpha, tint>(vertices, pixels, pitch, texture, colour, clip); }
// Takes no linear or alpha argument: without a texture neither feature has a meaning, and the
// table maps those bits onto the same walkers. The texture pointer is still passed on, since all
// walkers share one signature.
#define GLEAM_VERTEX(name, dest, global) \
  GLEAM_SPAN_WALKER(name) { VertexColourWalker<dest, global>(vertices, pixels, pitch, texture, colour, clip); }

// The plain copies write the texel (or the sample) opaque and never read the destination, the same
// pixels into either 32-bit format.
GLEAM_TEXTURED(SpanWalker32_Tex, Dest888, false, false, Tint::None)
GLEAM_TEXTURED(SpanWalker32_TexLinear, Dest888, true, false, Tint::None)

GLEAM_VERTEX(SpanWalker888_VColor, Dest888, false)
GLEAM_VERTEX(SpanWalker888_VColorGlobal, Dest888, true)
GLEAM_TEXTURED(SpanWalker888_TexGlobal, Dest888, false, false, Tint::Global)
GLEAM_TEXTURED(SpanWalker888_TexGlobalLinear, Dest888, true, false, Tint::Global)
GLEAM_TEXTURED(SpanWalker888_TexVColor, Dest888, false, false, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker888_TexVColorLinear, Dest888, true, false, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker888_TexVColorGlobal, Dest888, false, false, Tint::VertexGlobal)
GLEAM_TEXTURED(SpanWalker888_TexVColorGlobalLinear, Dest888, true, false, Tint::VertexGlobal)
GLEAM_TEXTURED(SpanWalker888_TexAlpha, Dest888, false, true, Tint::None)
GLEAM_TEXTURED(SpanWalker888_TexAlphaLinear, Dest888, true, true, Tint::None)
GLEAM_TEXTURED(SpanWalker888_TexAlphaGlobal, Dest888, false, true, Tint::Global)
GLEAM_TEXTURED(SpanWalker888_TexAlphaGlobalLinear, Dest888, true, true, Tint::Global)
GLEAM_TEXTURED(SpanWalker888_TexAlphaVColor, Dest888, false, true, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker888_TexAlphaVColorLinear, Dest888, true, true, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker888_TexAlphaVColorGlobal, Dest888, false, true, Tint::VertexGlobal)
GLEAM_TEXTURED(SpanWalker888_TexAlphaVColorGlobalLinear, Dest888, true, true, Tint::VertexGlobal)

GLEAM_VERTEX(SpanWalker8888_VColor, Dest8888, false)
GLEAM_VERTEX(SpanWalker8888_VColorGlobal, Dest8888, true)
GLEAM_TEXTURED(SpanWalker8888_TexGlobal, Dest8888, false, false, Tint::Global)
GLEAM_TEXTURED(SpanWalker8888_TexGlobalLinear, Dest8888, true, false, Tint::Global)
GLEAM_TEXTURED(SpanWalker8888_TexVColor, Dest8888, false, false, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker8888_TexVColorLinear, Dest8888, true, false, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker8888_TexVColorGlobal, Dest8888, false, false, Tint::VertexGlobal)
GLEAM_TEXTURED(SpanWalker8888_TexVColorGlobalLinear, Dest8888, true, false, Tint::VertexGlobal)
GLEAM_TEXTURED(SpanWalker8888_TexAlpha, Dest8888, false, true, Tint::None)
GLEAM_TEXTURED(SpanWalker8888_TexAlphaLinear, Dest8888, true, true, Tint::None)
GLEAM_TEXTURED(SpanWalker8888_TexAlphaGlobal, Dest8888, false, true, Tint::Global)
GLEAM_TEXTURED(SpanWalker8888_TexAlphaGlobalLinear, Dest8888, true, true, Tint::Global)
GLEAM_TEXTURED(SpanWalker8888_TexAlphaVColor, Dest8888, false, true, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker8888_TexAlphaVColorLinear, Dest8888, true, true, Tint::Vertex)
GLEAM_TEXTURED(SpanWalker8888_TexAlphaVColorGlobal, Dest8888, false, true, Tint::VertexGlobal)
GLEAM_TEXTURED(SpanWalker8888_TexAlphaVColorGlobalLinear, Dest8888, true, true, Tint::VertexGlobal)

}  // namespace Gleam
