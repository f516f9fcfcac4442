/*
 * Gives images their shared base behaviour: size, a grid of cells, an optional animation, and the
 * option of being a window into a larger atlas image. The drawing operations here do nothing,
 * apart from DrawRect and FillSpans, which are built on FillRect. Before pixels are read,
 * ResolveAtlasSource turns a window into its atlas and shifts the source rectangle to match.
 */
#include "framework/graphics/Image.h"

#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/ImageAnimation.h"

namespace Gleam {

Image::Image() = default;

// The animation is cloned, so the two images never share one.
Image::Image(const Image& other)
    : atlasParent(other.atlasParent),
      filePath(other.filePath),
      width(other.width),
      height(other.height),
      rows(other.rows),
      columns(other.columns),
      animation(other.animation ? std::make_unique<ImageAnimation>(*other.animation) : nullptr) {}

Image::~Image() {
  // The image-link cache counts the windows onto each atlas and frees the atlas after the last.
  if (atlasParent != nullptr && GetGraphicsHost() != nullptr) {
    // An image destroyed after the host is gone finds a null host and skips this.
    GetGraphicsHost()->ForgetCachedImage(atlasParent);
  }
}

// A grid of no columns or rows has no cells; answering 0 keeps a damaged resource from dividing
// by zero.
int Image::CellWidth() const { return columns > 0 ? width / columns : 0; }

int Image::CellHeight() const { return rows > 0 ? height / rows : 0; }

// Cells are numbered row by row from the top left. With a 100 by 60 image in 5 columns and 3 rows,
// cell 7 is at (40, 20), sized 20 by 20. The number is not checked against the grid.
Rect Image::CellRect(int n) const {
  const int cellWidth = CellWidth();
  const int cellHeight = CellHeight();
  // Without columns the modulo and division below would divide by zero.
  if (columns <= 0) {
    return Rect(0, 0, cellWidth, cellHeight);
  }
  return Rect(cellWidth * (n % columns), cellHeight * (n / columns), cellWidth, cellHeight);
}

// The size becomes the window's, so the cell methods divide the window and not the atlas.
void Image::SetAtlasSource(Image* parent, const Rect& rect) {
  atlasParent = parent;
  atlasRect = rect;
  width = rect.width;
  height = rect.height;
}

// Size, pixels and atlas window stay as they were.
void Image::CopyAttributes(const Image& other) {
  columns = other.columns;
  rows = other.rows;
  animation = other.animation ? std::make_unique<ImageAnimation>(*other.animation) : nullptr;
}

// Changes sourceRect in place: for a window at (64, 32), a source at (10, 5) becomes (74, 37), its
// size unchanged. Only one level of parent is followed.
Image* Image::ResolveAtlasSource(Image* source, Rect& sourceRect) {
  if (source == nullptr) {
    return nullptr;
  }
  source->drawn = true;
  if (source->atlasParent == nullptr) {
    return source;
  }
  sourceRect.x += source->atlasRect.x;
  sourceRect.y += source->atlasRect.y;
  source->atlasParent->drawn = true;
  return source->atlasParent;
}

bool Image::FillPolygonAccelerated(const Point*, int, const Rect&, const Color&, int, int, int) { return false; }

void Image::LockBits(LockedRect&, const Rect&, int) {}

void Image::UnlockBits(LockedRect&) {}

Color Image::GetPixel(int, int) { return Color(0, 0, 0, 0); }

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& colour, int drawMode) {
  FillRect(Rect(rect.x, rect.y, rect.width + 1, 1), colour, drawMode);
  FillRect(Rect(rect.x, rect.y + rect.height, rect.width + 1, 1), colour, drawMode);
  // The sides leave out the corner pixels, which the rows above already cover; blended colours
  // would otherwise count twice there. A height of 3 at y 10 gives rows 10 and 13 and sides 11 to
  // 12.
  FillRect(Rect(rect.x, rect.y + 1, 1, rect.height - 1), colour, drawMode);
  FillRect(Rect(rect.x + rect.width, rect.y + 1, 1, rect.height - 1), colour, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAntiAliased(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const SpanRect* spans, int count, const Color& colour, int drawMode) {
  for (int i = 0; i < count; ++i) {
    FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), colour, drawMode);
  }
}

void Image::FillSpansWithCoverage(const SpanRect*, int, const Color&, int, const uint8_t*, int, int, int, int) {}

void Image::DrawImage(Image*, int, int, const Rect&, const Color&, int) {}

void Image::DrawImageSubpixel(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::DrawImageRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float,
                             float) {}

void Image::DrawImageStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::DrawImageTransformed(Image*, float, float, const Matrix3&, const Rect&, const Color&, int, const Rect&,
                                 bool) {}

void Image::DrawTexturedTriangles(Image*, const TriangleVertex (*)[3], int, const Rect&, const Color&, int, float,
                                  float, bool) {}

void Image::DrawImageMirrored(Image*, int, int, const Rect&, const Color&, int) {}

void Image::DrawImageStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

}  // namespace Gleam
