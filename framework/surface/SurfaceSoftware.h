#pragma once
// The surface image's software loops (see framework/graphics/SurfaceLoops.h for the door they
// are installed through). Each draws onto the destination's locked surface in its own layout,
// 16 or 32 bits per pixel, and answers whether it reached the surface.
#include <cstdint>

#include "framework/graphics/SurfaceLoops.h"

namespace Gleam {

class Color;
class DDImage;
class Image;
class Matrix3;
class MemoryImage;
class Rect;
class RectD;
struct SpanRect;
struct TriangleVertex;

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

// The turned blit, bilinearly filtered with the texels' alpha, normal (plain or tinted) or, for
// any other mode, additive.
bool SurfaceBlitRotated(DDImage& target, Image* source, float x, float y, const Rect& sourceRect, const RectD& box,
                        const Color& colour, int drawMode, double angle, float centreX, float centreY);

// The triangle rasteriser's format code of a locked surface: 0x888 at 32 bits, 0x565 and 0x555
// for those two 16-bit layouts, 0 for any other (the rasteriser has no walkers for it, and those
// surfaces get no triangles).
int SurfaceTriangleFormat(uint32_t bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue);
// The matrix blit and the textured triangles through the rasteriser. The rasteriser adds light
// only into 32-bit pixels, so an additive draw onto a 16-bit surface goes through a widened copy
// of the clip.
bool SurfaceDrawTransformed(DDImage& target, MemoryImage* source, float x, float y, const Matrix3& matrix,
                            const Rect& clip, const Color& colour, int drawMode, const Rect& sourceRect,
                            bool linearBlend);
bool SurfaceDrawTriangles(DDImage& target, MemoryImage* texture, const TriangleVertex (*triangles)[3], int count,
                          const Rect& clip, const Color& colour, int drawMode, float translateX, float translateY,
                          bool linearBlend, float uOffset, float vOffset, float uScale, float vScale);
// Coverage spans: t = (coverage + 1) * alpha / 256 of the colour over 256 - t of the pixel.
bool SurfaceFillCoverageSpans(DDImage& target, const SpanRect* spans, int count, const Color& colour,
                              const uint8_t* coverage, int coverageX, int coverageY, int coverageStride);

}  // namespace Gleam
