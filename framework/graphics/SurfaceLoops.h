#pragma once
// The door to the surface image's software loops: the fills, lines and blits that write straight
// into a surface image's locked surface in the display's own layout, one loop per draw mode. The
// application installs them once at start; until then (and in programs that install none) each
// surface operation draws on a memory copy of the part it touches, which then goes back onto the
// surface.
//
// Every loop answers whether it reached the surface: false when the surface could not be built
// or locked, when the destination may not be drawn on by the processor (hardwareOnly), or when
// the locked surface is of neither 16 nor 32 bits per pixel. The dispatchers drop an image's
// memory copies only after a loop answered true, so a loop that drew nothing never leaves an
// image without pixels.
#include <cstdint>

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

struct SurfaceLoops {
  using Fill = bool (*)(DDImage& target, const Rect& rect, const Color& colour);
  using Line = bool (*)(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour);
  // The rectangle lies inside the target; sourceRect inside the source.
  using Blit = bool (*)(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour);

  // Nearest-pixel stretch of sourceRect (already cut to the visible part, in the source's own
  // coordinates) onto destRect, which lies inside the target; mirrored walks the destination from
  // its right edge to the left. Any mode other than 0 adds. Unlike the others it draws even when
  // the destination is hardwareOnly: the processor writes into the locked surface all the same.
  using Stretch = bool (*)(DDImage& target, Image* source, const Rect& destRect, const RectD& sourceRect,
                           const Color& colour, int drawMode, bool mirrored);

  // The source rectangle turned by the angle about the centre, placed at (x, y) and sampled
  // bilinearly; box is the part of the destination that the turned rectangle covers, already cut
  // to the clip. Any mode other than 0 adds. False only when the surface could not be locked.
  using Rotated = bool (*)(DDImage& target, Image* source, float x, float y, const Rect& sourceRect, const RectD& box,
                           const Color& colour, int drawMode, double angle, float centreX, float centreY);
  // The source rectangle through the matrix, and textured triangles (their texture coordinates
  // placed by scale and offset), drawn by the software rasteriser into the locked surface.
  using Transformed = bool (*)(DDImage& target, MemoryImage* source, float x, float y, const Matrix3& matrix,
                               const Rect& clip, const Color& colour, int drawMode, const Rect& sourceRect,
                               bool linearBlend);
  using Triangles = bool (*)(DDImage& target, MemoryImage* texture, const TriangleVertex (*triangles)[3], int count,
                             const Rect& clip, const Color& colour, int drawMode, float translateX, float translateY,
                             bool linearBlend, float uOffset, float vOffset, float uScale, float vScale);
  // The colour blended into each span's pixels by the coverage byte of the pixel; always the
  // normal blend.
  using CoverageSpans = bool (*)(DDImage& target, const SpanRect* spans, int count, const Color& colour,
                                 const uint8_t* coverage, int coverageX, int coverageY, int coverageStride);

  Fill fillNormal = nullptr;
  Fill fillAdditive = nullptr;
  Line lineNormal = nullptr;
  Line lineAdditive = nullptr;
  Line lineAntiAliasedNormal = nullptr;
  Blit blitNormal = nullptr;
  Blit blitAdditive = nullptr;
  Blit blitMultiply = nullptr;
  Blit blitMirroredNormal = nullptr;
  Blit blitMirroredAdditive = nullptr;
  Blit blitMirroredMultiply = nullptr;
  Stretch stretch = nullptr;
  Rotated rotated = nullptr;
  Transformed transformed = nullptr;
  Triangles triangles = nullptr;
  CoverageSpans coverageSpans = nullptr;
};

// Null removes them again. The record must outlive its installation.
void SetSurfaceLoops(const SurfaceLoops* loops);
const SurfaceLoops* GetSurfaceLoops();

}  // namespace Gleam
