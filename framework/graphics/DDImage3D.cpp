/*
 * Carries out a surface image's drawing operations through the Direct3D device of its display. An
 * image source is first traced to the memory image that holds its pixels, with the source
 * rectangle moved along when it is a window into an atlas, and the device then draws from that
 * image. The device is looked up afresh on every call, and without one nothing is drawn. Coverage
 * spans take a detour: they are rendered in memory and re-enter through the target's own
 * DrawImage.
 */
#include "framework/graphics/DDImage3D.h"

#include <algorithm>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Point.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"

namespace Gleam {

namespace {

// Null when the image has no display device or that display has no Direct3D device. The display
// keeps ownership of the pointer.
D3DInterface* DeviceOf(DDImage& target) {
  return target.ddInterface != nullptr ? target.ddInterface->d3d.get() : nullptr;
}

// The atlas image behind a window, with the rectangle moved into it; only memory images have
// textures.
MemoryImage* TextureSource(Image* source, Rect& sourceRect) {
  // The rectangle is changed in place, so callers pass a copy of theirs. The cast gives null for a
  // source that is not a memory image, which callers must test.
  return dynamic_cast<MemoryImage*>(Image::ResolveAtlasSource(source, sourceRect));
}

}  // namespace

// The answer is true even when there is no device, so it does not tell whether anything was drawn.
bool FillPolygon3D(DDImage& target, const Point* points, int count, const Rect& clip, const Color& colour,
                   int drawMode, int translateX, int translateY) {
  if (D3DInterface* d3d = DeviceOf(target))
    d3d->FillPolygon(points, count, &clip, colour, drawMode, translateX, translateY);
  return true;
}

void FillRect3D(DDImage& target, const Rect& rect, const Color& colour, int drawMode) {
  if (D3DInterface* d3d = DeviceOf(target)) d3d->FillRect(rect, colour, drawMode);
}

void DrawLine3D(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour, int drawMode) {
  if (D3DInterface* d3d = DeviceOf(target)) d3d->DrawLine(x1, y1, x2, y2, colour, drawMode);
}

void FillSpansWithCoverage3D(DDImage& target, const SpanRect* spans, int count, const Color& colour, int drawMode,
                             const uint8_t* coverage, int coverageX, int coverageY, int coverageStride) {
  if (count <= 0 || spans == nullptr) return;
  // The bounds are inclusive and a span is one pixel high: x 10 with width 5 ends at 14. Hence the
  // + 1 when the picture is sized.
  int minX = spans[0].x;
  int maxX = spans[0].x + spans[0].width - 1;
  int minY = spans[0].y;
  int maxY = spans[0].y;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, spans[i].x);
    maxX = std::max(maxX, spans[i].x + spans[i].width - 1);
    minY = std::min(minY, spans[i].y);
    maxY = std::max(maxY, spans[i].y);
  }
  // A lone span of width 0 at x 10 gives maxX 9 and minX 10, which leaves no picture to make.
  if (maxX < minX) return;
  std::vector<SpanRect> moved(spans, spans + count);
  for (SpanRect& span : moved) {
    span.x -= minX;
    span.y -= minY;
  }
  // The device has no coverage spans: they are blended into a picture of their own, which the
  // device then draws like any image.
  MemoryImage picture(GetGraphicsHost());
  picture.CreateBlank(maxX - minX + 1, maxY - minY + 1);
  // The coverage origin moves by the same amount as the spans, so each pixel keeps its coverage
  // value. With minX 10 and coverageX 8, the pixel at x 10 becomes 0 and the origin -2, still 2
  // apart.
  picture.FillSpansWithCoverage(moved.data(), count, colour, drawMode, coverage, coverageX - minX, coverageY - minY,
                                coverageStride, 0);
  // The picture already contains the colour, so White is passed here to keep it from being applied
  // twice.
  target.DrawImage(&picture, minX, minY, Rect(0, 0, picture.width, picture.height), Color::White, drawMode);
}

void DrawImage3D(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                 int drawMode) {
  if (source == nullptr) return;
  Rect copy = sourceRect;
  Image* drawnFrom = source->atlasParent != nullptr ? source->atlasParent : source;
  if (source->atlasParent != nullptr) {
    copy.x += source->atlasRect.x;
    copy.y += source->atlasRect.y;
  }
  // There is no clip parameter, so the target's own bounds do the cutting. This comes before the
  // drawn flags are set, so a picture wholly outside the target is not marked.
  const Rect visible = Rect(x, y, copy.width, copy.height).Intersection(Rect(0, 0, target.width, target.height));
  if (visible.width == 0 || visible.height == 0) return;
  source->drawn = true;
  drawnFrom->drawn = true;
  // What was cut off at the left or top is skipped in the source too. Drawn at x -5 with width 20,
  // the visible part starts at 0, so copy.x grows by 5 and the width becomes 15.
  copy.x += visible.x - x;
  copy.y += visible.y - y;
  copy.width = visible.width;
  copy.height = visible.height;
  target.AnalyseBits();
  auto* picture = dynamic_cast<MemoryImage*>(drawnFrom);
  D3DInterface* d3d = DeviceOf(target);
  if (picture == nullptr || d3d == nullptr) return;
  d3d->DrawImage(picture, static_cast<float>(visible.x), static_cast<float>(visible.y), copy, colour, drawMode, false);
}

// Unlike DrawImage3D, this passes the position and rectangle on uncut. Skipping source columns in
// the same way would be wrong here, since the left edge of a mirrored picture shows the right edge
// of its source.
void DrawImageMirrored3D(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                         int drawMode) {
  Rect copy = sourceRect;
  MemoryImage* picture = TextureSource(source, copy);
  target.AnalyseBits();
  D3DInterface* d3d = DeviceOf(target);
  if (picture == nullptr || d3d == nullptr) return;
  d3d->DrawImageMirrored(picture, static_cast<float>(x), static_cast<float>(y), copy, colour, drawMode, false);
}

void DrawImageSubpixel3D(DDImage& target, Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                         const Color& colour, int drawMode) {
  Rect copy = sourceRect;
  MemoryImage* picture = TextureSource(source, copy);
  D3DInterface* d3d = DeviceOf(target);
  if (picture == nullptr || d3d == nullptr) return;
  const RectD drawn(x, y, copy.width, copy.height);
  const RectD visible = drawn.Intersection(RectD(clip.x, clip.y, clip.width, clip.height));
  // The intersection lies within the drawn rectangle, so equal sizes mean nothing is cut and the
  // plain draw will do. At x 1.5 with width 10 and a clip from 0 to 8, only 6.5 remains, so the
  // clipped draw is used.
  if (visible.width == drawn.width && visible.height == drawn.height)
    d3d->DrawImage(picture, x, y, copy, colour, drawMode, true);
  else if (visible.width != 0 && visible.height != 0)
    d3d->DrawImageClipped(picture, x, y, copy, clip, colour, drawMode);
}

void DrawImageRotated3D(DDImage& target, Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                        const Color& colour, int drawMode, double angle, float centreX, float centreY) {
  Rect copy = sourceRect;
  MemoryImage* picture = TextureSource(source, copy);
  target.AnalyseBits();
  D3DInterface* d3d = DeviceOf(target);
  if (picture == nullptr || d3d == nullptr) return;
  d3d->DrawImageRotated(picture, x, y, &clip, colour, drawMode, angle, centreX, centreY, copy);
}

// Serves both the plain and the mirrored stretch; mirror selects which.
void DrawImageStretched3D(DDImage& target, Image* source, const Rect& destRect, const Rect& sourceRect,
                          const Rect& clip, const Color& colour, int drawMode, bool fastStretch, bool mirror) {
  Rect copy = sourceRect;
  MemoryImage* picture = TextureSource(source, copy);
  target.AnalyseBits();
  D3DInterface* d3d = DeviceOf(target);
  if (picture == nullptr || d3d == nullptr || copy.width == 0 || copy.height == 0) return;
  d3d->DrawImageStretched(picture, destRect, copy, &clip, colour, drawMode, fastStretch, mirror);
}

void DrawImageTransformed3D(DDImage& target, Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                            const Color& colour, int drawMode, const Rect& sourceRect, bool linearBlend) {
  Rect copy = sourceRect;
  MemoryImage* picture = TextureSource(source, copy);
  D3DInterface* d3d = DeviceOf(target);
  if (picture == nullptr || d3d == nullptr) return;
  // The matrix turns the picture about its middle, as the software path draws it.
  d3d->DrawImageTransformed(picture, &clip, colour, drawMode, copy, matrix, linearBlend, x, y, true);
}

bool DrawTexturedTriangles3D(DDImage& target, Image* texture, const TriangleVertex (*triangles)[3], int count,
                             const Color& colour, int drawMode, float translateX, float translateY, bool linearBlend) {
  float uOffset = 0;
  float vOffset = 0;
  float uScale = 1;
  float vScale = 1;
  Image* drawnFrom = texture;
  if (texture != nullptr) {
    texture->drawn = true;
    // A window into an atlas keeps its own 0..1 coordinates, placed inside the atlas image.
    if (Image* parent = texture->atlasParent; parent != nullptr && parent->width > 0 && parent->height > 0) {
      // A 64 by 32 window at (128, 64) in a 256 by 256 atlas gets scales 0.25 and 0.125 and
      // offsets 0.5 and 0.25. Its u of 1 then falls at 0.75, which is atlas column 192, the
      // window's right edge.
      const auto parentWidth = static_cast<float>(parent->width);
      const auto parentHeight = static_cast<float>(parent->height);
      uScale = static_cast<float>(texture->width) / parentWidth;
      vScale = static_cast<float>(texture->height) / parentHeight;
      uOffset = static_cast<float>(texture->atlasRect.x) / parentWidth;
      vOffset = static_cast<float>(texture->atlasRect.y) / parentHeight;
      parent->drawn = true;
      drawnFrom = parent;
    }
  }
  // No texture: the device draws the vertex colours.
  auto* picture = dynamic_cast<MemoryImage*>(drawnFrom);
  D3DInterface* d3d = DeviceOf(target);
  // A null picture tells the device to use vertex colours alone, so a texture that was given but
  // is not a memory image must stop here rather than be drawn untextured.
  if (d3d == nullptr || (texture != nullptr && picture == nullptr)) return false;
  return d3d->DrawTexturedTriangles(triangles, count, colour, drawMode, picture, translateX, translateY, linearBlend,
                                    uOffset, vOffset, uScale, vScale);
}

}  // namespace Gleam
