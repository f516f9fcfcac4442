#pragma once
// Span walkers of the additive draw mode for 32-bit destinations: the source colour, scaled by
// the tint's channels times its alpha, is added to each destination channel with saturation, and
// the destination's alpha byte is kept. A nearest texel adds as the memory image's additive blit
// adds a pixel (weighted by its alpha only when the texture has partial alpha), a bilinear sample
// its premultiplied sum as the additive rotated draw does; so an image drawn through a matrix
// adds the light that a blit of it adds.
#include "framework/raster/TriangleRecords.h"

namespace Gleam {

// The walker of an additive draw; vertex colours scale the tint per pixel. `partialAlpha` is the
// texture's has-alpha flag.
TriangleSpanWalker AdditiveSpanWalker(bool textured, bool linearBlend, bool vertexColours, bool whiteTint,
                                      bool partialAlpha);

}  // namespace Gleam
