#pragma once
// The image font's own route for glyphs into a plain memory image. Tinted glyphs and glyphs
// over a destination with alpha take the memory image's per-pixel blend, one pixel at a time;
// text is almost all such glyphs, so the font blends them here eight pixels at a time with the
// very same integer formulas, and leaves every other case to the drawing context.
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

class Graphics;
class Image;
class MemoryImage;

// The destination of the context when glyphs may take the direct route: a memory image itself
// (not a display or 3D image that draws its own way) in a context that does not scale.
MemoryImage* GlyphTarget(Graphics& g);

// Draws part `source` of `image` at (x, y) of the context, tinted by `tint` in normal mode, to
// the bit as Graphics::DrawImage would. False, having drawn nothing, when the context must draw
// it: the image is not a plain memory image, or the destination's own fast path applies.
bool DrawGlyphDirect(Graphics& g, MemoryImage& dest, Image* image, int x, int y, const Rect& source,
                     const Color& tint);

}  // namespace Gleam
