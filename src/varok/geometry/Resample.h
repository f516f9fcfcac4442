#pragma once
// Area-weighted resampling: the exact average of source pixels under a quadrilateral, and
// textured triangles drawn with exact coverage. Works on any image with Width(), Height()
// and GetBits() (32-bit 0xAARRGGBB pixels, rows top first, pixel (x, y) at x + y * width).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <utility>
#include <vector>

#include "src/varok/geometry/FloatColour.h"
#include "src/varok/geometry/Polygon.h"
#include "src/varok/geometry/RowIntegrals.h"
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
template <typename Destination>
void draw_textured_triangle(Destination& destination, const RowIntegrals& source, const Vertex& a, const Vertex& b,
                            const Vertex& c) {
  const std::array<Point, 3> triangle{a.pixel, b.pixel, c.pixel};
  const int width = static_cast<int>(destination.Width());
  const int height = static_cast<int>(destination.Height());
  const PixelBox box = pixel_box(triangle, width, height);
  if (box.empty()) return;
  const TexelMap texels(a, b, c);
  if (!texels.valid()) return;
  const float source_width = static_cast<float>(source.width());
  const float source_height = static_cast<float>(source.height());
  uint32_t* bits = destination.GetBits();
  if (!bits) return;

  UnitCellClipper cell_clipper;
  const ConvexCells cells(triangle);
  const auto texture_point = [&](float x, float y) {
    const Point t = texels.map({x, y});
    return Point{t.x * source_width, t.y * source_height};
  };
  // Every pixel's footprint is the same parallelogram moved along: its area, and the orientation
  // that signs the outline sums, hold for the whole triangle.
  const float left = static_cast<float>(box.left), top = static_cast<float>(box.top);
  const Point o = texture_point(left, top);
  const Point ex = texture_point(left + 1.0f, top) - o;
  const Point ey = texture_point(left, top + 1.0f) - o;
  const double twice_area = 2.0 * (static_cast<double>(ex.x) * ey.y - static_cast<double>(ex.y) * ey.x);
  const bool flat = !(std::fabs(twice_area) > 1e-12) || !std::isfinite(twice_area);

  // Neighbouring footprints share their sides, so each side is walked once: the top sides of a
  // row are the bottom sides of the row above.
  const auto columns = static_cast<size_t>(box.right - box.left);
  std::vector<Point> upper(columns + 1), lower(columns + 1);
  std::vector<RowIntegrals::Sums> top_sides(columns), bottom_sides(columns), left_sides(columns + 1);
  std::vector<char> has_top(columns, 0), has_bottom(columns, 0), has_left(columns + 1, 0);
  std::vector<float> coverages(columns);
  for (size_t i = 0; i <= columns; ++i) upper[i] = texture_point(left + static_cast<float>(i), top);
  for (int y = box.top; y < box.bottom; ++y) {
    const float fy = static_cast<float>(y);
    for (size_t i = 0; i <= columns; ++i) lower[i] = texture_point(left + static_cast<float>(i), fy + 1.0f);
    std::swap(top_sides, bottom_sides);
    std::swap(has_top, has_bottom);
    std::fill(has_bottom.begin(), has_bottom.end(), 0);
    std::fill(has_left.begin(), has_left.end(), 0);
    for (size_t i = 0; i < columns; ++i) {
      const float fx = left + static_cast<float>(i);
      const ConvexCells::Cover cover = cells.cover({fx, fy});
      coverages[i] = cover == ConvexCells::none  ? 0.0f
                     : cover == ConvexCells::whole ? 1.0f
                                                   : cell_clipper.area({fx, fy}, triangle);
    }
    for (size_t i = 0; i < columns; ++i) {
      const float coverage = coverages[i];
      if (!(coverage > 0.0f)) continue;
      FloatColour average;
      if (flat) {
        average = source.average(Quad{upper[i], upper[i + 1], lower[i + 1], lower[i]});
      } else {
        if (!has_top[i]) {
          top_sides[i] = {};
          source.add_edge(upper[i], upper[i + 1], top_sides[i]);
        }
        bottom_sides[i] = {};
        source.add_edge(lower[i], lower[i + 1], bottom_sides[i]);
        has_bottom[i] = 1;
        for (size_t j : {i, i + 1}) {
          if (has_left[j]) continue;
          left_sides[j] = {};
          source.add_edge(upper[j], lower[j], left_sides[j]);
          has_left[j] = 1;
        }
        // Around the footprint: along the top, down the right, back along the bottom, up the left.
        RowIntegrals::Sums sums = top_sides[i];
        sums += left_sides[i + 1];
        sums -= bottom_sides[i];
        sums -= left_sides[i];
        // The area of the corners as rounded, not of the ideal parallelogram: a uniform picture
        // then gives back its own colour.
        const Point* corners[4] = {&upper[i], &upper[i + 1], &lower[i + 1], &lower[i]};
        double twice = 0.0;
        for (int k = 0; k < 4; ++k) {
          const Point& p = *corners[k];
          const Point& q = *corners[(k + 1) % 4];
          twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
        }
        average = RowIntegrals::average_of(sums, twice);
      }
      uint32_t& pixel =
          bits[static_cast<size_t>(box.left) + i + static_cast<size_t>(y) * static_cast<size_t>(width)];
      FloatColour result = FloatColour::from_argb(pixel) + average * coverage;
      result.cap();
      pixel = result.to_argb();
    }
    std::swap(upper, lower);
  }
}

// The same from a picture whose running row sums are made for this one triangle; draw many
// triangles of one picture through one RowIntegrals instead.
template <typename Destination, typename Source>
void draw_textured_triangle(Destination& destination, Source& source, const Vertex& a, const Vertex& b,
                            const Vertex& c) {
  const RowIntegrals integrals(source);
  draw_textured_triangle(destination, integrals, a, b, c);
}

}  // namespace varok::geometry
