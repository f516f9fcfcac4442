#pragma once
// The plain geometry of the walk: segments, lines, circles and arcs in the walk's screen space
// (x to the right, y downwards), single precision throughout, with the tolerances the paths and
// obstacles agree on. Points and vectors are both float vectors here.
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace varok::walk {

using Vec2 = math::Vector2<float>;
using Box = math::Rect2<float>;

inline constexpr float walk_pi = 3.14159265f;
inline constexpr float walk_two_pi = 6.2831853f;

// Below this two points count as one, a path as empty.
inline constexpr float walk_epsilon = 0.001f;

constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// The vector turned a quarter counterclockwise on the screen.
constexpr Vec2 perp(Vec2 v) { return {v.y, -v.x}; }

struct Segment2 {
  Vec2 p0;
  Vec2 p1;

  constexpr Vec2 vector() const { return p1 - p0; }
  constexpr Segment2 reversed() const { return {p1, p0}; }
  friend constexpr bool operator==(const Segment2&, const Segment2&) = default;
};

// A whole line through origin along direction.
struct Ray2 {
  Vec2 origin;
  Vec2 direction;

  static constexpr Ray2 of(const Segment2& s) { return {s.p0, s.p1 - s.p0}; }
};

struct Circle2 {
  Vec2 centre;
  float radius = 0;
};

// The segment's box, one unit larger than exact on the right and at the bottom.
Box segment_box(const Segment2& s);
// The point of the segment nearest to p (an end when p projects beyond it).
Vec2 segment_projection(Vec2 p, const Segment2& s);
// Whether p lies on the segment, the tolerance in the unnormalised scale of its vector.
bool point_on_segment(Vec2 p, const Segment2& s, float tolerance);
// Either winding; points on an edge count as inside.
bool point_in_triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 x);
// The foot of the perpendicular from p on the line.
Vec2 line_point_projection(Vec2 p, const Ray2& line);
// Whether the segments cross, ends included; parallel segments never do.
bool segment_intersects(const Segment2& p, const Segment2& q);
// The crossing of two lines, computed on the second; false when they are parallel.
bool line_intersection(const Ray2& a, const Ray2& b, Vec2& point);
// The points where the line meets the circle, 0 to 2 of them, along the line's direction.
int line_circle_intersection(const Circle2& circle, const Ray2& line, Vec2 points[2]);
// The line's points that lie on the segment (within `tolerance` of its parameter range).
int segment_circle_intersection(const Circle2& circle, const Segment2& s, float tolerance, Vec2 points[2]);
// 0 to 2 points; -1 for two equal circles.
int circle_circle_intersection(const Circle2& a, const Circle2& b, Vec2 points[2]);
bool circles_intersect(const Circle2& a, const Circle2& b);
bool circles_differ(const Circle2& a, const Circle2& b);
// The real roots of a x^2 + b x + c, 0 to 2 of them ascending for a > 0; -1 when every x is one.
int solve_quadratic(float a, float b, float c, float& x0, float& x1);
int sign_of(float x);
// Unchanged when already of that length, else scaled to it.
Vec2 vector_with_length(Vec2 v, float length);
// (a - b)^2 <= |v|^2 <= (a + b)^2.
bool length_within(Vec2 v, float a, float b);

// A directed arc of a circle: the vectors from the centre to its start and end, and the
// direction of travel at the start, which fixes the turning sense. It holds its start, not its end.
class CircleArc {
 public:
  CircleArc() = default;
  // The two vectors are moved radially onto the circle.
  CircleArc(const Circle2& circle, Vec2 v0, Vec2 v1, Vec2 direction);

  const Circle2& circle() const { return m_circle; }
  Vec2 v0() const { return m_v0; }
  Vec2 v1() const { return m_v1; }
  Vec2 direction() const { return m_direction; }

  // Whether the centre-relative vector lies on the arc.
  bool contains(Vec2 v) const;
  void set_end(Vec2 v);
  void collapse();
  bool is_empty() const;
  bool counter_clockwise() const;
  // Each of the two vectors and the direction w becomes (w . x, w . y).
  void transform(Vec2 x, Vec2 y);

 private:
  void fit_ends();

  Circle2 m_circle;
  Vec2 m_v0;
  Vec2 m_v1;
  Vec2 m_direction;
};

}  // namespace varok::walk
