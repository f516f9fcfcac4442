#pragma once
// The surface image's software loops (see framework/graphics/SurfaceLoops.h for the door they
// are installed through). Each draws onto the destination's locked surface in its own layout,
// 16 or 32 bits per pixel, and answers whether it reached the surface.
#include "framework/graphics/SurfaceLoops.h"

namespace Gleam {

class Color;
class DDImage;
class Image;
class Rect;
class RectD;

// Installs every loop below; the application calls it once at start.
void InstallSurfaceSoftware();
const SurfaceLoops& SurfaceSoftwareLoops();

bool SurfaceFillNormal(DDImage& target, const Rect& rect, const Color& colour);
bool SurfaceFillAdditive(DDImage& target, const Rect& rect, const Color& colour);

bool SurfaceLineNormal(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour);
bool SurfaceLineAdditive(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour);
bool SurfaceLineAntiAliasedNormal(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour);

// The normal blit: a block transfer between surfaces, a copy, a run-length blend of the
// source's premultiplied display-format words, or, for sources whose pixels change between
// draws, a blend straight from their 32-bit pixels.
bool SurfaceBlitNormal(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
// Additive: each channel adds the source's premultiplied field (scaled by the tint) and saturates.
// Multiply: each channel is scaled by the source's field; the colour takes no part.
bool SurfaceBlitAdditive(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
bool SurfaceBlitMultiply(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour);
// The same three flipped left to right: the source's first column lands at the rectangle's right.
bool SurfaceBlitMirroredNormal(DDImage& target, Image* source, int x, int y, const Rect& sourceRect,
                               const Color& colour);
bool SurfaceBlitMirroredAdditive(DDImage& target, Image* source, int x, int y, const Rect& sourceRect,
                                 const Color& colour);
bool SurfaceBlitMirroredMultiply(DDImage& target, Image* source, int x, int y, const Rect& sourceRect,
                                 const Color& colour);

// The stretched draw by nearest pixel in 16.16 fixed point, plain or mirrored, normal or (any
// other mode) additive, from the source's premultiplied display-format words.
bool SurfaceStretchNearest(DDImage& target, Image* source, const Rect& destRect, const RectD& sourceRect,
                           const Color& colour, int drawMode, bool mirrored);

}  // namespace Gleam
