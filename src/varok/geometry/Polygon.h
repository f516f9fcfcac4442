#pragma once
// Polygons clipped against unit pixel cells: the exact share of a pixel that a shape covers.
#include <cstddef>
#include <span>
#include <vector>

#include "src/varok/math/Vector.h"

namespace varok::geometry {

using Point = math::Vector2<float>;
// The points in order; the last connects back to the first.
using Polygon = std::vector<Point>;

// One side of a clip region: the points P with (P - point) . normal >= 0 lie inside.
struct ClipEdge {
  Point point;
  Point normal;
  // The line runs along x (the normal's x is 0); sides and crossings are then decided by y.
  bool horizontal = false;

  bool inside(const Point& p) const { return (p - point).dot(normal) >= 0.0f; }
  // -1, 0 or +1: where p lies against the line. A point on the line differs from both sides.
  int side(const Point& p) const;
  // Where the segment a-b meets the line; a and b must lie on different sides.
  Point intersection(const Point& a, const Point& b) const;
};

// The area, as a fan of triangles from the first point, each by Heron's formula (so every
// triangle counts positively); 0 for fewer than 3 points.
float polygon_area(std::span<const Point> points);

// Clips a polygon to unit cells, reusing its storage from call to call.
class UnitCellClipper {
 public:
  // Clips the points to the cell whose top-left corner is given; the result stays in result().
  void clip(const Point& corner, std::span<const Point> points);
  // The area of the points' part inside the cell.
  float area(const Point& corner, std::span<const Point> points) {
    clip(corner, points);
    return polygon_area(m_work);
  }
  // What the last clip left; fewer than 3 points when nothing of the shape is inside.
  const Polygon& result() const { return m_work; }

 private:
  void clip_edge(const ClipEdge& edge);
  void drop_repeats();

  Polygon m_work;
  Polygon m_scratch;
};

// Tells, without clipping, the unit cells that a convex polygon covers whole or not at all; only
// the cells its edges pass through need the clipper.
class ConvexCells {
 public:
  enum Cover { none, whole, part };

  // A polygon that is not convex, has no area or is not finite gets no test: every cell is
  // reported as partly covered.
  explicit ConvexCells(std::span<const Point> points);
  Cover cover(const Point& corner) const;

 private:
  struct Edge {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;  // a x + b y + c >= 0 inside
  };
  Edge m_edges[8];
  int m_count = 0;
};

// The area of the polygon's part inside the unit cell at the corner; the polygon is consumed.
float clip_to_unit_square(const Point& corner, Polygon polygon);

// The cells a shape can touch within an image: columns left to right - 1, rows top to
// bottom - 1. Empty when the shape lies outside or has a coordinate that is not finite.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
};
PixelBox pixel_box(std::span<const Point> points, int width, int height);

}  // namespace varok::geometry
