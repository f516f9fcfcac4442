#pragma once
// Span walkers of the additive draw mode for 32-bit destinations: the source colour, weighted by
// its alpha and scaled by the tint's channels times its alpha, is added to each destination
// channel with saturation, and the destination's alpha byte is kept. The rule is the memory
// image's additive transformed draw, so a rotated image and the same image drawn as triangles
// add the same light.
#include "framework/raster/TriangleRecords.h"

namespace Gleam {

// The walker of an additive draw; vertex colours scale the tint per pixel.
TriangleSpanWalker AdditiveSpanWalker(bool textured, bool linearBlend, bool vertexColours, bool whiteTint);

}  // namespace Gleam
