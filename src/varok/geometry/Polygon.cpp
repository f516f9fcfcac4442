/*
 * Measures how much of a unit pixel cell a polygon covers. The bounding box gives the candidate
 * cells, the convex test settles many of them without clipping, and the clipper handles the rest.
 * Clipping cuts the shape against the cell's four sides in turn, each pass reading one buffer and
 * filling the other before the two swap. The outline that remains is measured as a fan of
 * triangles.
 */
#include "src/varok/geometry/Polygon.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varok::geometry {
namespace {

// Points closer than this (squared: 0.0001^2) count as one; they appear where a vertex lies on a
// cell edge, and the clip leaves the vertex and its own crossing behind.
constexpr double same_point_squared = 1e-8;

double distance(const Point& a, const Point& b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

double triangle_area(const Point& p0, const Point& p1, const Point& p2) {
  const double a = distance(p0, p1);
  const double b = distance(p1, p2);
  const double c = distance(p2, p0);
  const double s = (a + b + c) / 2.0;
  const double q = s * (s - a) * (s - b) * (s - c);
  // Rounding can push the product slightly below zero for a sliver, and its square root would be
  // NaN. For sides 3, 4 and 5, s is 6 and q is 36, so the area is 6.
  return q > 0.0 ? std::sqrt(q) : 0.0;
}

// Spans with start and end clamped to the image before converting, so that far-off or huge
// coordinates cannot overflow an int.
int low_edge(float minimum, int limit) {
  // NaN also fails this test and gives 0.
  if (!(minimum > 0.0f)) return 0;
  const float f = std::floor(minimum);
  return f >= static_cast<float>(limit) ? limit : static_cast<int>(f);
}

// Rounds up to an exclusive end: a shape from x = 1.2 to 3.5 in an image 10 wide gets 1 and 4, so
// columns 1 to 3.
int high_edge(float maximum, int limit) {
  if (!(maximum > 0.0f)) return 0;
  const float c = std::ceil(maximum);
  return c >= static_cast<float>(limit) ? limit : static_cast<int>(c);
}

}  // namespace

int ClipEdge::side(const Point& p) const {
  const float d = horizontal ? p.y - point.y : p.x - point.x;
  return (d > 0.0f) - (d < 0.0f);
}

// The coordinate across the line is copied from the line itself, so side() gives exactly 0 for the
// new point. Ends on different sides keep the divisor from being zero. For a = (0,0), b = (4,2)
// and the line y = 1, x is 2.
Point ClipEdge::intersection(const Point& a, const Point& b) const {
  if (horizontal) {
    const double e = point.y;
    const double x = a.x + (e - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
    return {static_cast<float>(x), point.y};
  }
  const double e = point.x;
  const double y = a.y + (e - a.x) * (static_cast<double>(b.y) - a.y) / (static_cast<double>(b.x) - a.x);
  return {point.x, static_cast<float>(y)};
}

float polygon_area(std::span<const Point> points) {
  if (points.size() < 3) return 0.0f;
  double sum = 0.0;
  for (size_t i = 2; i < points.size(); ++i) sum += triangle_area(points[0], points[i - 1], points[i]);
  return static_cast<float>(sum);
}

void UnitCellClipper::clip(const Point& corner, std::span<const Point> points) {
  // The points must not be a view of this clipper's own result, since assign overwrites that
  // storage.
  m_work.assign(points.begin(), points.end());
  const Point far_corner{corner.x + 1.0f, corner.y + 1.0f};
  const ClipEdge edges[4] = {
      {corner, {1.0f, 0.0f}, false},       // left
      {corner, {0.0f, 1.0f}, true},        // top
      {far_corner, {-1.0f, 0.0f}, false},  // right
      {far_corner, {0.0f, -1.0f}, true},   // bottom
  };
  for (const ClipEdge& edge : edges) {
    if (m_work.size() < 3) break;
    // A shape wholly on the inner side keeps every point: most shapes cross two sides at most.
    const int inner_side = (edge.horizontal ? edge.normal.y : edge.normal.x) > 0.0f ? 1 : -1;
    if (std::all_of(m_work.begin(), m_work.end(), [&](const Point& p) { return edge.side(p) == inner_side; })) continue;
    clip_edge(edge);
    // A shape wholly outside this side leaves nothing for the remaining sides to cut.
    if (m_work.size() < 3) break;
    drop_repeats();
  }
}

void UnitCellClipper::clip_edge(const ClipEdge& edge) {
  m_scratch.clear();
  const size_t n = m_work.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = m_work[i];
    const Point& b = m_work[(i + 1) % n];
    if (edge.inside(a)) m_scratch.push_back(a);
    // An end on the line has side 0 and so differs from a neighbour off the line; the crossing
    // then falls on that end, and drop_repeats removes the copy.
    if (edge.side(a) != edge.side(b)) m_scratch.push_back(edge.intersection(a, b));
  }
  std::swap(m_work, m_scratch);
}

void UnitCellClipper::drop_repeats() {
  m_scratch.clear();
  const size_t n = m_work.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a = m_work[i];
    const Point& b = m_work[(i + 1) % n];
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    // Of a run of coinciding points the last one stays; the wrap to the first point covers the
    // closing pair.
    if (dx * dx + dy * dy >= same_point_squared) m_scratch.push_back(a);
  }
  std::swap(m_work, m_scratch);
}

float clip_to_unit_square(const Point& corner, Polygon polygon) {
  UnitCellClipper clipper;
  return clipper.area(corner, polygon);
}

PixelBox pixel_box(std::span<const Point> points, int width, int height) {
  if (points.empty() || width <= 0 || height <= 0) return {};
  float min_x = points[0].x;
  float max_x = points[0].x;
  float min_y = points[0].y;
  float max_y = points[0].y;
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    min_x = std::fmin(min_x, p.x);
    max_x = std::fmax(max_x, p.x);
    min_y = std::fmin(min_y, p.y);
    max_y = std::fmax(max_y, p.y);
  }
  return {low_edge(min_x, width), low_edge(min_y, height), high_edge(max_x, width), high_edge(max_y, height)};
}

ConvexCells::ConvexCells(std::span<const Point> points) {
  const size_t n = points.size();
  // Each early return leaves m_count at 0, which makes cover() answer part. Eight is the size of
  // the edge arrays.
  if (n < 3 || n > 8) return;
  double twice_area = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % n];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    twice_area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  if (!(std::fabs(twice_area) > 1e-9)) return;
  const double orientation = twice_area > 0.0 ? 1.0 : -1.0;
  Edge edges[8];
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % n];
    const Point& r = points[(i + 2) % n];
    const double turn = (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.y) - q.y) -
                        (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - q.x);
    // A corner turning the other way makes the polygon concave: the edge lines no longer bound it.
    if (turn * orientation < 0.0) return;
    // The normal (a, b) points inward for either winding: in the square (0,0), (1,0), (1,1), (0,1)
    // the first edge gives a = 0, b = 1, c = 0, that is y >= 0.
    const double a = -(static_cast<double>(q.y) - p.y) * orientation;
    const double b = (static_cast<double>(q.x) - p.x) * orientation;
    // A repeated point has no edge line.
    if (a != 0.0 || b != 0.0) edges[count++] = {a, b, -(a * p.x + b * p.y)};
  }
  std::copy(edges, edges + count, m_edges);
  m_count = count;
}

ConvexCells::Cover ConvexCells::cover(const Point& corner) const {
  if (m_count == 0) return part;
  bool inside = true;
  for (int i = 0; i < m_count; ++i) {
    const Edge& e = m_edges[i];
    const double at = e.a * corner.x + e.b * corner.y + e.c;
    // The cell's corners farthest inside and farthest outside of this edge.
    const double most = at + std::fmax(e.a, 0.0) + std::fmax(e.b, 0.0);
    const double least = at + std::fmin(e.a, 0.0) + std::fmin(e.b, 0.0);
    // A cell that only touches the line shares no area with the shape, hence the equality. A cell
    // just beyond a sharp corner may pass all these tests and come out as part; clipping then
    // finds no area.
    if (most <= 0.0) return none;
    // The loop goes on, because a later edge may still rule the cell out.
    if (least < 0.0) inside = false;
  }
  return inside ? whole : part;
}

}  // namespace varok::geometry
