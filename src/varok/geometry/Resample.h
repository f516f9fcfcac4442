#pragma once
// Area-weighted resampling: the exact average of source pixels under a quadrilateral, and
// textured triangles drawn with exact coverage. Works on any image with Width(), Height()
// and GetBits() (32-bit 0xAARRGGBB pixels, rows top first, pixel (x, y) at x + y * width).
#include <array>
#include <cstddef>
#include <cstdint>

#include "src/varok/geometry/FloatColour.h"
#include "src/varok/geometry/Polygon.h"
#include "src/varok/geometry/TexelMap.h"

namespace varok::geometry {

using Quad = std::array<Point, 4>;

// The area-weighted average colour of the source pixels under the quadrilateral (in source pixel
// coordinates). Parts of the quadrilateral beyond the image count as transparent black. A
// quadrilateral without area gives the colour of the pixel under its centre.
template <typename Image>
FloatColour average_colour_under_quad(Image& source, const Quad& quad, UnitCellClipper& clipper) {
  const int width = static_cast<int>(source.Width());
  const int height = static_cast<int>(source.Height());
  const auto* bits = source.GetBits();
  FloatColour sum;
  if (width <= 0 || height <= 0 || !bits) return sum;
  const float area = polygon_area(quad);
  if (!(area > 0.0f)) {
    const float cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4.0f;
    const float cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4.0f;
    if (cx >= 0.0f && cy >= 0.0f && cx < static_cast<float>(width) && cy < static_cast<float>(height)) {
      sum = FloatColour::from_argb(bits[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(width)]);
    }
    return sum;
  }
  const PixelBox box = pixel_box(quad, width, height);
  const ConvexCells cells(quad);
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const Point corner{static_cast<float>(x), static_cast<float>(y)};
      const ConvexCells::Cover cover = cells.cover(corner);
      if (cover == ConvexCells::none) continue;
      const float c = cover == ConvexCells::whole ? 1.0f : clipper.area(corner, quad);
      if (c > 0.0f) sum += FloatColour::from_argb(bits[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)]) * c;
    }
  }
  return sum / area;
}

template <typename Image>
FloatColour average_colour_under_quad(Image& source, const Quad& quad) {
  UnitCellClipper clipper;
  return average_colour_under_quad(source, quad, clipper);
}

// Adds the triangle to the destination: each pixel it covers gains the source colour averaged
// over the pixel's footprint in the texture, weighted by the share of the pixel covered, every
// channel (alpha too) capped at 255. Triangles that share an edge together give its pixels their
// full weight. Pixels outside the triangle or the destination are not touched, and the caller
// marks the destination as changed.
template <typename Destination, typename Source>
void draw_textured_triangle(Destination& destination, Source& source, const Vertex& a, const Vertex& b,
                            const Vertex& c) {
  const std::array<Point, 3> triangle{a.pixel, b.pixel, c.pixel};
  const int width = static_cast<int>(destination.Width());
  const int height = static_cast<int>(destination.Height());
  const PixelBox box = pixel_box(triangle, width, height);
  if (box.empty()) return;
  const TexelMap texels(a, b, c);
  if (!texels.valid()) return;
  const float source_width = static_cast<float>(source.Width());
  const float source_height = static_cast<float>(source.Height());
  uint32_t* bits = destination.GetBits();
  if (!bits) return;

  UnitCellClipper cell_clipper;
  UnitCellClipper quad_clipper;
  const ConvexCells cells(triangle);
  const auto texture_point = [&](float x, float y) {
    const Point t = texels.map({x, y});
    return Point{t.x * source_width, t.y * source_height};
  };
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const float fx = static_cast<float>(x);
      const float fy = static_cast<float>(y);
      const ConvexCells::Cover cover = cells.cover({fx, fy});
      if (cover == ConvexCells::none) continue;
      const float coverage = cover == ConvexCells::whole ? 1.0f : cell_clipper.area({fx, fy}, triangle);
      if (!(coverage > 0.0f)) continue;
      const Quad footprint{texture_point(fx, fy), texture_point(fx + 1.0f, fy), texture_point(fx + 1.0f, fy + 1.0f),
                           texture_point(fx, fy + 1.0f)};
      const FloatColour average = average_colour_under_quad(source, footprint, quad_clipper);
      uint32_t& pixel = bits[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
      FloatColour result = FloatColour::from_argb(pixel) + average * coverage;
      result.cap();
      pixel = result.to_argb();
    }
  }
}

}  // namespace varok::geometry
