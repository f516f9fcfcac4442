/*
 * Draws shapes, images and text onto a destination image, using a state of translation, scale,
 * clip rectangle, colour and font that the caller sets beforehand. A call moves its coordinates by
 * the translation, then either cuts the shape to the clip here or hands the clip on to the
 * destination image, which does the pixel work. Images first pass through the atlas lookup, which
 * settles the image and rectangle to read from. Text goes from wrapping to single lines to pieces
 * of one colour, and each piece is drawn by the font. The clip is held in destination coordinates,
 * so translating later does not move it.
 */
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Transform.h"

namespace Gleam {

namespace {

// Positions are summed in floating point and cut toward zero. A sum outside int (a wild
// translation) is pinned to the range instead of being undefined.
int TruncatePosition(double value) {
  // The test is negated so that NaN, which fails every comparison, lands here too and becomes 0.
  // Ordinary values lose their fraction toward zero: 3.7 gives 3 and -3.7 gives -3.
  if (!(value > std::numeric_limits<int>::min())) {
    return std::isnan(value) ? 0 : std::numeric_limits<int>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

// The sum is made in double because a float cannot hold every int exactly; large positions would
// otherwise shift before the cut.
int TruncatePosition(int position, float translation) { return TruncatePosition(static_cast<double>(position) + translation); }

// A negative origin would read before the image as surely as a rectangle past its right or
// bottom edge reads after it.
bool SourceInside(const Image& image, const Rect& source) {
  // The sums are made in 64 bits, since an origin near the top of int plus a width would overflow
  // and might seem to lie inside the image.
  return source.x >= 0 && source.y >= 0 && static_cast<int64_t>(source.x) + source.width <= image.width &&
         static_cast<int64_t>(source.y) + source.height <= image.height;
}

Rect WholeImage(const Image& image) { return Rect(0, 0, image.width, image.height); }

bool IsEmptyArea(const Rect& rect) { return rect.width < 1 || rect.height < 1; }

// The drawing context of no image: every operation lands here and does nothing.
Image* EmptyImage() {
  // One shared image serves every context made without a destination, so destImage can be used
  // without null checks.
  static Image empty;
  return &empty;
}

// Any other character counts as 0, so a malformed colour tag still yields a colour instead of an
// error.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

// The tag's colour; `at` is its caret and at least eight characters follow from there.
Color TagColour(const std::u16string& text, size_t at, int32_t previousColour) {
  // The letter o is no hex digit, so it cannot begin a colour value and marks the named form.
  // "oldclr" gives back the colour passed in; another word starting with o gives the colour built
  // from 0.
  if (text[at + 1] == u'o') {
    return text.compare(at + 1, 6, u"oldclr") == 0 ? Color(static_cast<uint32_t>(previousColour))
                                                   : Color(static_cast<uint32_t>(0));
  }
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    // Each channel is two hex digits, high digit first: in "^FF8000^" the pairs FF, 80 and 00
    // become 255, 128 and 0.
    channels[i] = HexDigit(text[at + 1 + 2 * i]) * 16 + HexDigit(text[at + 2 + 2 * i]);
  }
  return Color(channels[0], channels[1], channels[2]);
}

constexpr size_t kTagLength = 8;

}  // namespace

// The clip starts as the whole destination. Whether 3D draws the image is asked once here, and
// transformed draws rely on that answer later.
Graphics::Graphics(Image* image) {
  destImage = image != nullptr ? image : EmptyImage();
  clipRect = WholeDestination();
  is3D = IsImageDrawnBy3D(destImage);
}

// Only the GraphicsState part is taken over. Changes to the copy's clip or colour leave the
// original alone, which the nine-slice code uses to narrow the clip for one band at a time.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

std::unique_ptr<Graphics> Graphics::Clone() const { return std::make_unique<Graphics>(*this); }

// The cast stores just the state part of this context. PopState puts back the latest one saved,
// and does nothing when none is left, so an extra pop leaves the current state as it is.
void Graphics::PushState() { stateStack.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::PopState() {
  if (stateStack.empty()) {
    return;
  }
  static_cast<GraphicsState&>(*this) = stateStack.back();
  stateStack.pop_back();
}

void Graphics::Translate(int dx, int dy) {
  translateX += static_cast<float>(dx);
  translateY += static_cast<float>(dy);
}

void Graphics::TranslateF(float dx, float dy) {
  translateX += dx;
  translateY += dy;
}

Rect Graphics::WholeDestination() const { return WholeImage(*destImage); }

Rect Graphics::Translated(int x, int y, int width, int height) const {
  return Rect(TruncatePosition(x, translateX), TruncatePosition(y, translateY), width, height);
}

void Graphics::ClearClipRect() { clipRect = WholeDestination(); }

// Starts again from the whole destination, so it can widen an earlier clip, whereas ClipRect
// intersects with the current clip and can only narrow it. Both apply the translation in force at
// the time of the call.
void Graphics::SetClipRect(int x, int y, int width, int height) {
  clipRect = WholeDestination().Intersection(Translated(x, y, width, height));
}

void Graphics::SetClipRectOf(const Rect& rect) { SetClipRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::ClipRect(int x, int y, int width, int height) {
  clipRect = clipRect.Intersection(Translated(x, y, width, height));
}

void Graphics::ClipRect(const Rect& rect) { ClipRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::FillRect(int x, int y, int width, int height) {
  if (colour.alpha == 0) {
    return;
  }
  const Rect area = Translated(x, y, width, height).Intersection(clipRect);
  if (IsEmptyArea(area)) {
    return;
  }
  destImage->FillRect(area, colour, drawMode);
}

void Graphics::FillRect(const Rect& rect) { FillRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::DrawRect(int x, int y, int width, int height) {
  if (colour.alpha == 0) {
    return;
  }
  // The destination's outline is not clipped, so it may only have the outline when all of it is
  // visible. A negative size would put its far edges on the wrong side of the near ones.
  const Rect outline = Translated(x, y, width, height);
  // The outline covers one pixel more than the size each way: width 10 and height 5 touch 11
  // columns and 6 rows. Hence the + 1 in the far edge tests, made in 64 bits so that they cannot
  // overflow.
  const bool inside =
      width >= 0 && height >= 0 && outline.x >= clipRect.x && outline.y >= clipRect.y &&
      static_cast<int64_t>(outline.x) + width + 1 <= static_cast<int64_t>(clipRect.x) + clipRect.width &&
      static_cast<int64_t>(outline.y) + height + 1 <= static_cast<int64_t>(clipRect.y) + clipRect.height;
  if (inside) {
    destImage->DrawRect(outline, colour, drawMode);
    return;
  }
  // A partly hidden outline is built from four one-pixel fills, which FillRect clips one by one.
  // The sides start a row below the top edge and end above the bottom edge, so with a height of at
  // least 1 a translucent colour is not blended twice at the corners.
  FillRect(x, y, width + 1, 1);
  FillRect(x, y + height, width + 1, 1);
  FillRect(x, y + 1, 1, height - 1);
  FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawRect(const Rect& rect) { DrawRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  double ax = x1 + static_cast<double>(translateX);
  double ay = y1 + static_cast<double>(translateY);
  double bx = x2 + static_cast<double>(translateX);
  double by = y2 + static_cast<double>(translateY);
  // The end points stay fractional through clipping, so a cut line keeps its slope. ClipLine
  // changes them in place and returns false when nothing is left to draw.
  if (!ClipLine(ax, ay, bx, by, clipRect)) {
    return;
  }
  destImage->DrawLine(ax, ay, bx, by, colour, drawMode);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2, const Rect& clip) {
  const double left = clip.x;
  const double top = clip.y;
  const double right = static_cast<double>(clip.x) + clip.width;
  const double bottom = static_cast<double>(clip.y) + clip.height;
  // Each cut leaves x2 > x1 (or y2 > y1) whenever it divides, so no slope divides by zero.
  if (x2 < x1) {
    // Ordering the ends by x means only the first can lie left of the clip and only the second
    // right of it. Both coordinates swap together, so it remains the same line; the ends may come
    // back in a different order from the one given.
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (left > x1) {
    if (left > x2) return false;
    // Moves the end along the line to the clip edge. With left at 0, a line from (-10, 0) to (10,
    // 20) gets y1 = 0 + 10 * 20 / 20 = 10 and now starts at (0, 10).
    y1 += (left - x1) * (y2 - y1) / (x2 - x1);
    x1 = left;
  }
  if (x2 >= right) {
    if (right <= x1) return false;
    y2 += (right - 1 - x2) * (y2 - y1) / (x2 - x1);
    // The right edge itself is outside the clip, so the last column that may be drawn is right -
    // 1. The bottom cut below follows the same rule.
    x2 = right - 1;
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (top > y1) {
    if (top > y2) return false;
    x1 += (top - y1) * (x2 - x1) / (y2 - y1);
    y1 = top;
  }
  if (y2 >= bottom) {
    if (bottom <= y1) return false;
    x2 += (bottom - 1 - y2) * (x2 - x1) / (y2 - y1);
    y2 = bottom - 1;
  }
  return true;
}

void Graphics::DrawTexturedTriangles(Image* image, const TriangleVertex (*triangles)[3], int count) {
  // The destination resolves the atlas window: the texture coordinates need it, not a rectangle.
  destImage->DrawTexturedTriangles(image, triangles, count, clipRect, ImageTint(), drawMode, translateX, translateY,
                                   linearBlend);
}

void Graphics::DrawImage(Image* image, int x, int y) {
  if (image == nullptr) {
    return;
  }
  // With a scale set, the overload taking a source rectangle does the work, since it computes the
  // stretched destination. The rest of this method handles unscaled drawing only.
  if (scaleX != 1 || scaleY != 1) {
    DrawImage(image, x, y, WholeImage(*image));
    return;
  }
  const int left = TruncatePosition(x, translateX);
  const int top = TruncatePosition(y, translateY);
  const Rect visible = Rect(left, top, image->width, image->height).Intersection(clipRect);
  // What the clip removes from the destination is removed from the source too. An image 20 wide at
  // left -5, with the clip starting at 0, is drawn at 0 from source column 5 and is 15 wide.
  Rect source(visible.x - left, visible.y - top, visible.width, visible.height);
  if (IsEmptyArea(source)) {
    return;
  }
  Image* from = Image::ResolveAtlasSource(image, source);
  destImage->DrawImage(from, visible.x, visible.y, source, ImageTint(), drawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& source) {
  // A source rectangle reaching outside the image draws nothing at all; it is not trimmed to fit.
  if (image == nullptr || !SourceInside(*image, source)) {
    return;
  }
  const double px = x + static_cast<double>(translateX);
  const double py = y + static_cast<double>(translateY);
  if (scaleX == 1 && scaleY == 1) {
    const int left = TruncatePosition(px);
    const int top = TruncatePosition(py);
    const Rect visible = Rect(left, top, source.width, source.height).Intersection(clipRect);
    if (IsEmptyArea(visible)) {
      return;
    }
    Rect part(source.x + visible.x - left, source.y + visible.y - top, visible.width, visible.height);
    Image* from = Image::ResolveAtlasSource(image, part);
    destImage->DrawImage(from, visible.x, visible.y, part, ImageTint(), drawMode);
    return;
  }
  const double originX = scaleOriginX;
  const double originY = scaleOriginY;
  // The scale origin is compared with the translated position, so it is a point on the
  // destination, and it stays fixed while the rest moves away from or toward it. Scale 2, origin
  // 100 and position 110 give floor(2 * 10) + 100 = 120, and a source 15 wide becomes 30. Sizes
  // are rounded up, so a small image scaled down by a positive factor keeps at least one pixel.
  const Rect stretched(TruncatePosition(std::floor(scaleX * (TruncatePosition(px) - originX)) + originX),
                       TruncatePosition(std::floor(scaleY * (TruncatePosition(py) - originY)) + originY),
                       TruncatePosition(std::ceil(static_cast<double>(scaleX) * source.width)),
                       TruncatePosition(std::ceil(static_cast<double>(scaleY) * source.height)));
  Rect part = source;
  Image* from = Image::ResolveAtlasSource(image, part);
  // The clip goes along with the full stretched rectangle here. Cutting the source beforehand
  // would need fractions of source pixels and would alter the stretch.
  destImage->DrawImageStretched(from, stretched, part, clipRect, ImageTint(), drawMode, nearestStretch);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, const Rect& source, bool mirror) {
  if (!mirror) {
    DrawImage(image, x, y, source);
    return;
  }
  if (image == nullptr || !SourceInside(*image, source)) {
    return;
  }
  const int left = TruncatePosition(x, translateX);
  const int top = TruncatePosition(y, translateY);
  const Rect visible = Rect(left, top, source.width, source.height).Intersection(clipRect);
  if (IsEmptyArea(visible)) {
    return;
  }
  // The left edge on screen shows the source's right edge, so the visible part is counted from
  // the right.
  Rect part(source.x + source.width - visible.width - (visible.x - left), source.y + visible.y - top, visible.width,
            visible.height);
  // The part is worked out from the rectangle the caller gave, which is relative to the image, so
  // the atlas lookup has to come after it. Take a source at 0 that is 20 wide, drawn at left -5
  // with the clip starting at 0: 15 columns show, and part.x = 0 + 20 - 15 - 5 = 0. The five
  // hidden columns are the source's rightmost ones.
  Image* from = Image::ResolveAtlasSource(image, part);
  destImage->DrawImageMirrored(from, visible.x, visible.y, part, ImageTint(), drawMode);
}

void Graphics::DrawImageSized(Image* image, int x, int y, int width, int height) {
  if (image == nullptr) {
    return;
  }
  Rect part = WholeImage(*image);
  Image* from = Image::ResolveAtlasSource(image, part);
  destImage->DrawImageStretched(from, Translated(x, y, width, height), part, clipRect, ImageTint(), drawMode,
                                nearestStretch);
}

void Graphics::DrawImageStretched(Image* image, const Rect& dest, const Rect& source) {
  if (image == nullptr) {
    return;
  }
  // The lookup is given a local rectangle, and the draw uses that same rectangle with the image
  // the lookup returned. The two belong together; passing the caller's source with the returned
  // image would mix them up.
  Rect part = source;
  Image* from = Image::ResolveAtlasSource(image, part);
  destImage->DrawImageStretched(from, Translated(dest.x, dest.y, dest.width, dest.height), part, clipRect, ImageTint(),
                                drawMode, nearestStretch);
}

void Graphics::DrawImageStretchedMirror(Image* image, const Rect& dest, const Rect& source, bool mirror) {
  if (!mirror) {
    DrawImageStretched(image, dest, source);
    return;
  }
  // At equal sizes no stretching is needed, so the plain mirrored draw takes over. It does its own
  // null check, source check and clipping.
  if (dest.width == source.width && dest.height == source.height) {
    DrawImageMirror(image, dest.x, dest.y, source, true);
    return;
  }
  if (image == nullptr) {
    return;
  }
  Rect part = source;
  Image* from = Image::ResolveAtlasSource(image, part);
  destImage->DrawImageStretchedMirrored(from, Translated(dest.x, dest.y, dest.width, dest.height), part, clipRect,
                                        ImageTint(), drawMode, nearestStretch);
}

void Graphics::DrawImageSubpixel(Image* image, float x, float y) {
  if (image == nullptr) {
    return;
  }
  DrawImageSubpixelRect(image, x, y, WholeImage(*image));
}

void Graphics::DrawImageSubpixelRect(Image* image, float x, float y, const Rect& source) {
  if (image == nullptr) {
    return;
  }
  Rect part = source;
  Image* from = Image::ResolveAtlasSource(image, part);
  // The translated position is passed on with its fraction, which is the point of this variant;
  // nothing is truncated and the clipping is left to the destination.
  destImage->DrawImageSubpixel(from, x + translateX, y + translateY, part, clipRect, ImageTint(), drawMode);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centreX, int centreY,
                                const Rect* source) {
  DrawImageRotatedSubpixel(image, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(centreX),
                           static_cast<float>(centreY), source);
}

void Graphics::DrawImageRotatedSubpixel(Image* image, float x, float y, double angle, float centreX, float centreY,
                                        const Rect* source) {
  if (image == nullptr) {
    return;
  }
  // A null source stands for the whole image. The rotation centre is counted from the top-left
  // corner of this rectangle, not from the destination.
  Rect part = source != nullptr ? *source : WholeImage(*image);
  Image* from = Image::ResolveAtlasSource(image, part);
  destImage->DrawImageRotated(from, x + translateX, y + translateY, part, clipRect, ImageTint(), drawMode, angle,
                              centreX, centreY);
}

void Graphics::DrawImageRotatedCentered(Image* image, int x, int y, double angle, const Rect* source) {
  if (image == nullptr) {
    return;
  }
  const Rect part = source != nullptr ? *source : WholeImage(*image);
  // The halves are integer divisions, so a part 15 wide turns about column 7.
  DrawImageRotated(image, x, y, angle, part.width / 2, part.height / 2, source);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& source, float x, float y) {
  if (image == nullptr) {
    return;
  }
  Rect part = source;
  Image* from = Image::ResolveAtlasSource(image, part);
  destImage->DrawImageTransformed(from, x + translateX, y + translateY, matrix, clipRect, ImageTint(), drawMode, part,
                                  linearBlend);
}

void Graphics::DrawImageTransformed(Image* image, Transform& transform, float x, float y) {
  if (image == nullptr) {
    return;
  }
  DrawImageTransformedAt(image, transform, WholeImage(*image), x, y);
}

void Graphics::DrawImageTransformedRect(Image* image, Transform& transform, const Rect& source, float x, float y) {
  DrawImageTransformedAt(image, transform, source, x, y);
}

void Graphics::DrawImageTransformedAt(Image* image, Transform& transform, const Rect& source, float x, float y) {
  // Direct3D draws any matrix as cheaply as a plain blit; software takes the cheapest special case
  // that the transform's simple form allows.
  if (transform.matrixMode || is3D) {
    DrawImageMatrix(image, transform.GetMatrix(), source, x, y);
    return;
  }
  const float halfWidth = static_cast<float>(source.width) / 2;
  const float halfHeight = static_cast<float>(source.height) / 2;
  if (transform.hasRotation) {
    // The first translation shifts the pivot inside the image, the second moves the result. For a
    // source 20 wide with translate1X 4, translate2X 0 and x 100, the centre is 10 - 4 = 6 and the
    // left edge 100 - 6 + 0.5 = 94.5, so the pivot lands at 100.5.
    const float centreX = halfWidth - transform.translate1X;
    const float centreY = halfHeight - transform.translate1Y;
    DrawImageRotatedSubpixel(image, x + transform.translate2X - centreX + 0.5f,
                             y + transform.translate2Y - centreY + 0.5f, transform.angle, centreX, centreY, &source);
    return;
  }
  if (transform.hasScale) {
    // A pure horizontal flip keeps its size, so it is drawn as a mirrored blit at a whole pixel
    // position without stretching.
    if (transform.scaleX == -1 && transform.scaleY == 1) {
      DrawImageMirror(image, TruncatePosition(x + transform.translate1X + transform.translate2X - halfWidth + 0.5f),
                      TruncatePosition(y + transform.translate1Y + transform.translate2Y - halfHeight + 0.5f), source, true);
      return;
    }
    // The absolute value keeps the width positive when scaleX is -1; the flip itself is passed on
    // as the mirror flag. A source 20 wide at scale 1.5 and x 100, with no second translation, has
    // a scaled half of 15, so it starts at 85 and is 30 wide.
    const float scaledHalfWidth = halfWidth * std::fabs(transform.scaleX);
    const float scaledHalfHeight = halfHeight * transform.scaleY;
    const Rect dest(TruncatePosition(x + transform.translate2X - scaledHalfWidth),
                    TruncatePosition(y + transform.translate2Y - scaledHalfHeight), TruncatePosition(2 * scaledHalfWidth),
                    TruncatePosition(2 * scaledHalfHeight));
    DrawImageStretchedMirror(image, dest, source, transform.scaleX == -1);
    return;
  }
  DrawImageSubpixelRect(image, x + transform.translate1X + transform.translate2X - halfWidth + 0.5f,
                        y + transform.translate1Y + transform.translate2Y - halfHeight + 0.5f, source);
}

void Graphics::DrawNineSlice(const Rect& dest, Image* image) {
  if (image == nullptr) {
    return;
  }
  DrawNineSliceRect(WholeImage(*image), dest, image);
}

void Graphics::DrawNineSliceRect(const Rect& source, const Rect& dest, Image* image) {
  if (source.width <= 0 || source.height <= 0) {
    return;
  }
  // The remainder of the division goes to the middle: a source 32 wide splits into 10, 12 and 10.
  // The middle is therefore at least 1 for any non-empty source, and the tile counts below never
  // divide by zero.
  const int cornerW = source.width / 3;
  const int cornerH = source.height / 3;
  const int middleW = source.width - 2 * cornerW;
  const int middleH = source.height - 2 * cornerH;
  const int right = dest.x + dest.width - cornerW;
  const int bottom = dest.y + dest.height - cornerH;
  const int sourceRight = source.x + cornerW + middleW;
  const int sourceBottom = source.y + cornerH + middleH;

  DrawImage(image, dest.x, dest.y, Rect(source.x, source.y, cornerW, cornerH));
  DrawImage(image, right, dest.y, Rect(sourceRight, source.y, cornerW, cornerH));
  DrawImage(image, dest.x, bottom, Rect(source.x, sourceBottom, cornerW, cornerH));
  DrawImage(image, right, bottom, Rect(sourceRight, sourceBottom, cornerW, cornerH));

  // Tiles may overhang the span between the corners; each band is clipped to its span.
  const int columns = (dest.width - 2 * cornerW + middleW - 1) / middleW;
  const int rows = (dest.height - 2 * cornerH + middleH - 1) / middleH;
  {
    // The top and bottom edges share this copy, whose narrower clip ends with the block. The side
    // edges and the centre each start again from the unchanged context.
    Graphics band(*this);
    band.ClipRect(dest.x + cornerW, dest.y, dest.width - 2 * cornerW, dest.height);
    for (int j = 0; j < columns; ++j) {
      const int tileX = dest.x + cornerW + j * middleW;
      band.DrawImage(image, tileX, dest.y, Rect(source.x + cornerW, source.y, middleW, cornerH));
      band.DrawImage(image, tileX, bottom, Rect(source.x + cornerW, sourceBottom, middleW, cornerH));
    }
  }
  {
    Graphics band(*this);
    band.ClipRect(dest.x, dest.y + cornerH, dest.width, dest.height - 2 * cornerH);
    for (int i = 0; i < rows; ++i) {
      const int tileY = dest.y + cornerH + i * middleH;
      band.DrawImage(image, dest.x, tileY, Rect(source.x, source.y + cornerH, cornerW, middleH));
      band.DrawImage(image, right, tileY, Rect(sourceRight, source.y + cornerH, cornerW, middleH));
    }
  }
  Graphics centre(*this);
  centre.ClipRect(dest.x + cornerW, dest.y + cornerH, dest.width - 2 * cornerW, dest.height - 2 * cornerH);
  for (int j = 0; j < columns; ++j) {
    for (int i = 0; i < rows; ++i) {
      centre.DrawImage(image, dest.x + cornerW + j * middleW, dest.y + cornerH + i * middleH,
                       Rect(source.x + cornerW, source.y + cornerH, middleW, middleH));
    }
  }
}

void Graphics::DrawString(const std::u16string& text, int x, int y) {
  if (font != nullptr) {
    font->DrawString(this, x, y, text, colour, clipRect);
  }
}

int Graphics::DrawTextLine(const std::u16string& text, int x, int y, int width, int justification, bool draw,
                           int offset, int length, int32_t previousColour) {
  // -1 asks for the current colour. It is read before any tag is handled, so "oldclr" returns to
  // the colour the line began with.
  if (previousColour == -1) {
    previousColour = static_cast<int32_t>(colour.ToArgb());
  }
  if (draw && (justification == 0 || justification == 1)) {
    // Measuring is the same call with drawing off, which also leaves the current colour untouched
    // and cannot recurse further. With a width of 200 and a measured 80, justification 0 shifts x
    // by 60 and 1 shifts it by 120; other values keep the text at the left.
    const int measured = DrawTextLine(text, x, y, width, justification, false, offset, length, previousColour);
    x += justification == 0 ? (width - measured) / 2 : width - measured;
  }
  const size_t size = text.size();
  const size_t begin = std::min(static_cast<size_t>(std::max(offset, 0)), size);
  const int64_t end = static_cast<int64_t>(begin) + length;
  // A negative length, or one running past the end, means up to the end of the text. The sum is
  // 64-bit so that a huge length cannot wrap.
  const size_t stop = length < 0 || end > static_cast<int64_t>(size) ? size : static_cast<size_t>(end);
  return WalkTextLine(text, x, y, draw, draw, begin, stop, previousColour);
}

int Graphics::WalkTextLine(const std::u16string& text, int x, int y, bool draw, bool takeTagColours, size_t begin,
                           size_t end, int32_t previousColour) {
  if (font == nullptr) {
    return 0;
  }
  int width = 0;
  std::u16string piece;
  // Text collects in one piece until the colour changes, so the font sees whole runs and can kern
  // inside them. Each piece starts where the widths of the earlier ones end.
  const auto finishPiece = [&] {
    if (piece.empty()) {
      return;
    }
    if (draw) {
      DrawString(piece, x + width, y);
    }
    width += font->StringWidth(piece);
    piece.clear();
  };
  size_t i = begin;
  while (i < end) {
    const char16_t c = text[i];
    if (c != u'^' || !colourTags) {
      piece += c;
      ++i;
    } else if (i + 1 < end && text[i + 1] == u'^') {
      piece += u'^';
      i += 2;
    } else if (end - i < kTagLength) {
      // A tag cut short by the end: the rest is not text either.
      break;
    } else {
      const Color tag = TagColour(text, i, previousColour);
      // The collected text has to be drawn before the colour changes, or it would come out in the
      // new tag's colour. Only red, green and blue are taken from the tag; the alpha stays, so
      // faded text remains faded.
      finishPiece();
      if (takeTagColours) {
        colour = Color(tag.red, tag.green, tag.blue, colour.alpha);
      }
      i += kTagLength;
    }
  }
  finishPiece();
  return width;
}

int Graphics::DrawTextLineLimited(const std::u16string& text, int x, int y, int width, int justification, bool draw,
                                  int offset, int length, int32_t previousColour, int limit) {
  // "The rest of the text" is limited like any other length.
  if (length < 0) {
    length = static_cast<int>(std::min<size_t>(text.size(), std::numeric_limits<int>::max())) - offset;
  }
  if (static_cast<int64_t>(offset) + length > limit) {
    length = limit - offset;
    // An offset of 10 with length 8 and limit 15 leaves 5 characters. With limit 10 nothing is
    // left and the result is -1, which differs from the width 0 of an empty line and lets the
    // wrapping code stop.
    if (length <= 0) {
      return -1;
    }
  }
  return DrawTextLine(text, x, y, width, justification, draw, offset, length, previousColour);
}

int Graphics::DrawWrappedText(const Rect& rect, const std::u16string& text, int lineSpacing, int justification,
                              int* maxWidth, int charLimit, int* lineOffset) {
  if (font == nullptr) {
    if (maxWidth != nullptr) *maxWidth = 0;
    return 0;
  }
  const Color saved = colour;
  // Opaque white would pack to -1, which the lines would read as "the current colour".
  uint32_t packed = colour.ToArgb();
  if ((packed >> 24) == 0xFF) {
    packed &= 0x00FFFFFF;
  }
  // Tags use only red, green and blue of this value, so clearing the alpha byte does not alter
  // "oldclr". The same value goes to each line, so that tag returns to the colour at the start of
  // the whole text, not of the line.
  const auto startColour = static_cast<int32_t>(packed);
  const int size = static_cast<int>(std::min<size_t>(text.size(), std::numeric_limits<int>::max()));
  if (charLimit < 0) {
    charLimit = size;
  }
  if (lineSpacing == -1) {
    lineSpacing = font->GetLineSpacing();
  }
  int baseline = font->GetAscent() - font->GetAscentPadding();
  // lineOffset works both ways: it gives the indent of the first line and receives where the last
  // line ended, so a following text can continue on that line.
  int indent = lineOffset != nullptr ? *lineOffset : 0;
  int widest = 0;
  int lastLineEnd = indent;

  const auto drawLine = [&](int start, int count) {
    const int width = DrawTextLineLimited(text, rect.x + indent, rect.y + baseline, rect.width, justification, true,
                                          start, count, startColour, charLimit);
    if (width >= 0) {
      widest = std::max(widest, indent + width);
      lastLineEnd = indent + width;
    }
    return width;
  };

  int lineStart = 0;
  int lineWidth = indent;
  int breakAt = -1;
  char16_t previous = 0;
  char16_t last = 0;
  bool stopped = false;
  int pos = 0;
  while (pos < size) {
    const int charStart = pos;
    const char16_t c = text[pos];
    last = c;
    int next = pos + 1;
    bool lineFeed = false;
    if (c == u'^' && colourTags) {
      if (pos + 1 < size && text[pos + 1] == u'^') {
        next = pos + 2;
      } else {
        // A colour tag has no width and offers no place to break, so the scan jumps over it, or to
        // the end if it is cut short. A "^^" pair is measured as one caret.
        pos += static_cast<int>(std::min<size_t>(kTagLength, size - pos));
        continue;
      }
    } else if (c == u' ') {
      breakAt = pos;
    } else if (c == u'\n') {
      breakAt = pos;
      lineFeed = true;
    }
    lineWidth += font->CharWidthKerned(c, previous);
    previous = c;
    if (!lineFeed && lineWidth <= rect.width) {
      pos = next;
      continue;
    }
    if (breakAt < 0) {
      // A word wider than the line is cut before the character that overflows, but a line always
      // takes at least one character (a "^^" pair counts as one).
      const int end = charStart > lineStart ? charStart : next;
      if (drawLine(lineStart, end - lineStart) < 0) {
        stopped = true;
        break;
      }
      lineStart = pos = end;
    } else {
      // The baseline is compared in destination coordinates. The range reaches one line spacing
      // below the clip because letters rise above their baseline and may still be in view.
      const int top = TruncatePosition(rect.y + baseline, translateY);
      if (top >= clipRect.y &&
          static_cast<int64_t>(top) < static_cast<int64_t>(clipRect.y) + clipRect.height + lineSpacing) {
        drawLine(lineStart, breakAt - lineStart);
      } else {
        // Out of view, but its colour tags still colour the lines after it.
        const int width = WalkTextLine(text, 0, 0, false, true, static_cast<size_t>(lineStart),
                                       static_cast<size_t>(breakAt), startColour);
        widest = std::max(widest, indent + width);
      }
      // The scan goes back to just after the break, so characters of the word that did not fit are
      // measured again for the new line. Further spaces are dropped after a wrap at a space, but
      // kept after a line feed, where they indent the next line.
      pos = breakAt + 1;
      if (text[breakAt] != u'\n') {
        while (pos < size && text[pos] == u' ') ++pos;
      }
      lineStart = pos;
    }
    lineWidth = 0;
    previous = 0;
    // The indent belongs to the first line only; later lines start at the left edge of the
    // rectangle.
    indent = 0;
    lastLineEnd = 0;
    breakAt = -1;
    baseline += lineSpacing;
  }
  if (!stopped) {
    if (lineStart < size) {
      drawLine(lineStart, size - lineStart);
      // The baseline moves on even after the last line, and the return value takes that step back.
      // A final line feed adds an empty line, so "a\n" counts as two lines high.
      baseline += lineSpacing;
    } else if (last == u'\n') {
      baseline += lineSpacing;
    }
  }
  // Tags change the context's colour from line to line while drawing, so the caller's colour is
  // put back here.
  colour = saved;
  if (maxWidth != nullptr) *maxWidth = widest;
  if (lineOffset != nullptr) *lineOffset = lastLineEnd;
  // The height runs from the top of the rectangle to the descent of the last line. With ascent 12,
  // descent 3, no padding and spacing 15, two lines move the baseline from 12 to 42, and 3 + 42 -
  // 15 = 30.
  return font->GetDescent() + baseline - lineSpacing;
}

int Graphics::MeasureWrappedText(int width, const std::u16string& text, int lineSpacing, int* maxWidth) {
  // Runs the real drawing code on a context without an image, so measured and drawn text break at
  // the same places. The caller's colour and clip take no part.
  Graphics scratch(nullptr);
  scratch.font = font;
  // Measured as it will be drawn: with tags off, carets are text and have a width.
  scratch.colourTags = colourTags;
  return scratch.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr);
}

}  // namespace Gleam
