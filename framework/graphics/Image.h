#pragma once
// The abstract picture: its size, its grid of animation cells, an optional animation
// description, the file it came from, and whether it is a window into a larger atlas image.
// Every drawing primitive is a virtual operation of the image drawn on; the defaults here do
// nothing, and the memory image and the surface image implement them. The drawing context has
// already translated and clipped every request when it calls them.
//
// Draw modes: 0 normal (alpha blending), 1 additive (saturating add), 2 multiply.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

class ImageAnimation;
class Matrix3;
class Point;
struct LockedRect;
struct TriangleVertex;

class Image {
 public:
  Image();
  // A copy starts undrawn and outside any atlas window (its atlasRect is all zero) but keeps the
  // atlas parent; nothing copies atlas windows, so the window itself is not carried over.
  Image(const Image& other);
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  int Width() const { return width; }
  int Height() const { return height; }
  int CellWidth() const;
  int CellHeight() const;
  // Cells count left to right, then top to bottom.
  Rect CellRect(int n) const;
  void SetAtlasSource(Image* parent, const Rect& rect);
  // Takes the other's cell grid and a copy of its animation description.
  void CopyAttributes(const Image& other);

  // Every drawing operation that reads an image calls this first: a window into an atlas gives
  // the atlas image and a source rectangle moved into it. Both images count as drawn.
  static Image* ResolveAtlasSource(Image* source, Rect& sourceRect);

  // Returns false: nothing here can fill a polygon faster than the context's own span fill.
  virtual bool FillPolygonAccelerated(const Point* points, int count, const Rect& clip, const Color& colour,
                                      int drawMode, int translateX, int translateY);
  virtual void LockBits(LockedRect& record, const Rect& rect, int mode);
  virtual void UnlockBits(LockedRect& record);
  // (0, 0, 0, 0) for an image with no pixels of its own.
  virtual Color GetPixel(int x, int y);
  virtual void FillRect(const Rect& rect, const Color& colour, int drawMode);
  // A one-pixel outline covering rect.width + 1 by rect.height + 1 pixels, as four fills.
  virtual void DrawRect(const Rect& rect, const Color& colour, int drawMode);
  virtual void ClearRect(const Rect& rect);
  virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& colour, int drawMode);
  virtual void DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& colour, int drawMode);
  // One FillRect per span, in order.
  virtual void FillSpans(const SpanRect* spans, int count, const Color& colour, int drawMode);
  // The coverage bytes weigh the colour per pixel; coverage (x, y) sits at
  // coverage[(y - coverageY) * coverageStride + x - coverageX]. The last argument is a spare
  // that the memory image does not read.
  virtual void FillSpansWithCoverage(const SpanRect* spans, int count, const Color& colour, int drawMode,
                                     const uint8_t* coverage, int coverageX, int coverageY, int coverageStride,
                                     int spare);
  virtual void DrawImage(Image* source, int x, int y, const Rect& sourceRect, const Color& colour, int drawMode);
  virtual void DrawImageSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                 const Color& colour, int drawMode);
  // The centre is relative to the source rectangle's top-left corner; the angle is in radians.
  virtual void DrawImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                const Color& colour, int drawMode, double angle, float centreX, float centreY);
  virtual void DrawImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                  const Color& colour, int drawMode, bool fastStretch);
  virtual void DrawImageTransformed(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                                    const Color& colour, int drawMode, const Rect& sourceRect, bool linearBlend);
  // Each triangle is three vertices; a vertex colour of 0 means none.
  virtual void DrawTexturedTriangles(Image* source, const TriangleVertex (*triangles)[3], int count,
                                     const Rect& clip, const Color& colour, int drawMode, float translateX,
                                     float translateY, bool linearBlend);
  virtual void DrawImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                                 int drawMode);
  virtual void DrawImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                          const Rect& clip, const Color& colour, int drawMode, bool fastStretch);

  // The atlas image this one is a window into, not owned; null otherwise.
  Image* atlasParent = nullptr;
  Rect atlasRect;
  // Set by every drawing operation that reads this image.
  bool drawn = false;
  // Empty for an image made in memory.
  std::string filePath;
  int width = 0;
  int height = 0;
  int rows = 1;
  int columns = 1;
  std::unique_ptr<ImageAnimation> animation;
};

}  // namespace Gleam
