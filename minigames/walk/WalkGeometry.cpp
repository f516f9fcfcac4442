/*
 * Computes projections, crossings and containment tests for segments, lines and circles, and keeps
 * a directed circular arc that can be asked for a point, shortened or mapped to other axes. The
 * free functions hold no state and build on one another: the foot of a perpendicular gives the
 * crossings of a line with a circle, which are then filtered down to those on a segment. An arc
 * works in vectors from its circle's centre, and its ends must stay on the circle, because its
 * order test compares dot products that stand for angles only at equal lengths.
 */
#include "minigames/walk/WalkGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/varok/Error.h"

namespace varok::walk {

namespace {

constexpr float arc_radius_epsilon = 0.00001f;
constexpr float arc_point_epsilon = 0.0005f;

// dy/dx, infinite with the sign of dy for a vertical segment.
float slope(const Segment2& s) {
  const float dx = s.p1.x - s.p0.x;
  const float dy = s.p1.y - s.p0.y;
  if (dx == 0) return std::copysign(std::numeric_limits<float>::infinity(), dy);
  return dy / dx;
}

void check_on_circle(Vec2 v, float radius, const char* text) {
  if (!length_within(v, radius, arc_radius_epsilon)) expect_failed(text);
}

}  // namespace

Box segment_box(const Segment2& s) {
  const float left = std::min(s.p0.x, s.p1.x);
  const float top = std::min(s.p0.y, s.p1.y);
  return {left, top, left + std::fabs(s.p1.x - s.p0.x) + 1, top + std::fabs(s.p1.y - s.p0.y) + 1};
}

Vec2 segment_projection(Vec2 p, const Segment2& s) {
  const Vec2 d = s.vector();
  // t is the projection scaled by |d|^2, so both ends are settled before any division; a segment
  // of no length gives t = 0 and returns p0.
  const float t = (p - s.p0).dot(d);
  if (t <= 0) return s.p0;
  const float dd = d.length_squared();
  if (t >= dd) return s.p1;
  return s.p0 + d * (t / dd);
}

bool point_on_segment(Vec2 p, const Segment2& s, float tolerance) {
  const Vec2 d = s.vector();
  const Vec2 v = p - s.p0;
  const float along = v.dot(d);
  // Neither product is divided by the length: on a segment 10 long, a tolerance of 0.01 allows
  // 0.001 to the side and 0.001 past the ends.
  return std::fabs(cross(v, d)) <= tolerance && -tolerance <= along && along <= d.length_squared() + tolerance;
}

bool point_in_triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 x) {
  const float c1 = cross(b - a, x - a);
  const float c2 = cross(c - b, x - b);
  const float c3 = cross(a - c, x - c);
  constexpr float tolerance = -0.00001f;
  // Inside, the three crosses share a sign whichever way the corners wind, so pairs are
  // multiplied; on an edge one cross is zero, which the slightly negative bound still admits.
  return c1 * c2 > tolerance && c2 * c3 > tolerance && c1 * c3 > tolerance;
}

Vec2 line_point_projection(Vec2 p, const Ray2& line) {
  const float dd = line.direction.length_squared();
  // A line of no direction is its one point.
  if (dd == 0) return line.origin;
  return line.origin + line.direction * ((p - line.origin).dot(line.direction) / dd);
}

bool segment_intersects(const Segment2& p, const Segment2& q) {
  if (slope(p) == slope(q)) return false;
  const float e = (q.p1.y - q.p0.y) * (p.p1.x - p.p0.x) - (q.p1.x - q.p0.x) * (p.p1.y - p.p0.y);
  // Slopes that differ only in sign of an infinity: both segments on one vertical line.
  if (e == 0) return false;
  const float u = ((q.p1.x - q.p0.x) * (p.p0.y - q.p0.y) - (q.p1.y - q.p0.y) * (p.p0.x - q.p0.x)) / e;
  const float w = ((p.p0.y - q.p0.y) * (p.p1.x - p.p0.x) - (p.p0.x - q.p0.x) * (p.p1.y - p.p0.y)) / e;
  // u and w are the fractions along p and q at which their lines cross, so 0 and 1 are the ends
  // themselves.
  return u >= 0 && u <= 1 && w >= 0 && w <= 1;
}

bool line_intersection(const Ray2& a, const Ray2& b, Vec2& point) {
  const float denominator = cross(a.direction, b.direction);
  if (std::fabs(denominator) < 0.000001f) return false;
  // Crossing a.origin + s * a.direction = b.origin + t * b.direction with a.direction removes s.
  // For a through (0, 0) along (1, 0) and b through (3, -2) along (0, 1), t = 2 / 1 and the point
  // is (3, 0).
  const float t = cross(b.origin - a.origin, a.direction) / denominator;
  point = b.origin + b.direction * t;
  return true;
}

int line_circle_intersection(const Circle2& circle, const Ray2& line, Vec2 points[2]) {
  if (line.direction.length_squared() == 0) return 0;
  const Vec2 q = line_point_projection(circle.centre, line);
  const float d2 = (circle.centre - q).length_squared();
  const float r2 = circle.radius * circle.radius;
  if (r2 < d2) return 0;
  if (r2 == d2) {
    points[0] = q;
    return 1;
  }
  const Vec2 u = line.direction.normalized();
  const float c = std::sqrt(r2 - d2);
  points[0] = q - u * c;
  points[1] = q + u * c;
  return 2;
}

int segment_circle_intersection(const Circle2& circle, const Segment2& s, float tolerance, Vec2 points[2]) {
  Vec2 found[2];
  const int n = line_circle_intersection(circle, Ray2::of(s), found);
  const Vec2 d = s.vector();
  const float dd = d.length_squared();
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const float along = (found[i] - s.p0).dot(d);
    if (-tolerance <= along && along <= dd + tolerance) points[kept++] = found[i];
  }
  return kept;
}

int circle_circle_intersection(const Circle2& a, const Circle2& b, Vec2 points[2]) {
  const Vec2 s = b.centre - a.centre;
  const float ss = s.length_squared();
  const float r1 = a.radius;
  // Subtracting the two circle equations leaves the line s . x = c, with x measured from a's
  // centre. Radii 5 and 5 with centres 6 apart along x give c = 18, then x = 3 and h = 4.
  const float c = (r1 * r1 - b.radius * b.radius + ss) / 2;
  if (s.y != 0) {
    float x0 = 0, x1 = 0;
    // The line gives y from x, which put into a's circle leaves a quadratic in x. This divides by
    // s.y, so centres at equal height take the branch below.
    const int n = solve_quadratic(ss, -2 * c * s.x, c * c - s.y * s.y * r1 * r1, x0, x1);
    const float xs[2] = {x0, x1};
    for (int i = 0; i < n; ++i) points[i] = a.centre + Vec2{xs[i], (c - s.x * xs[i]) / s.y};
    return std::max(n, 0);
  }
  if (s.x != 0) {
    const float x = c / s.x;
    if (x * x < r1 * r1) {
      const float h = std::sqrt(r1 * r1 - x * x);
      points[0] = a.centre + Vec2{x, -h};
      points[1] = a.centre + Vec2{x, h};
      return 2;
    }
    if (x * x == r1 * r1) {
      points[0] = a.centre + Vec2{x, 0};
      return 1;
    }
    return 0;
  }
  return a.radius == b.radius ? -1 : 0;
}

bool circles_intersect(const Circle2& a, const Circle2& b) {
  const float d2 = (a.centre - b.centre).length_squared();
  const float inner = a.radius - b.radius;
  const float outer = a.radius + b.radius;
  // The distance must lie between the difference and the sum of the radii, so a circle wholly
  // inside the other does not intersect it.
  return inner * inner <= d2 && d2 <= outer * outer;
}

bool circles_differ(const Circle2& a, const Circle2& b) { return !(a.centre == b.centre && a.radius == b.radius); }

int solve_quadratic(float a, float b, float c, float& x0, float& x1) {
  if (a != 0) {
    const float discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return 0;
    if (discriminant > 0) {
      const float root = std::sqrt(discriminant);
      x0 = (-b - root) / (2 * a);
      x1 = (root - b) / (2 * a);
      return 2;
    }
    x0 = -b / (2 * a);
    return 1;
  }
  if (b != 0) {
    x0 = -c / b;
    return 1;
  }
  return c == 0 ? -1 : 0;
}

int sign_of(float x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

Vec2 vector_with_length(Vec2 v, float length) {
  const float ll = v.length_squared();
  // A zero vector has no direction to scale along and comes back as zero.
  if (ll == length * length || ll == 0) return v;
  return v * (length / std::sqrt(ll));
}

bool length_within(Vec2 v, float a, float b) {
  const float ll = v.length_squared();
  return (a - b) * (a - b) <= ll && ll <= (a + b) * (a + b);
}

CircleArc::CircleArc(const Circle2& circle, Vec2 v0, Vec2 v1, Vec2 direction)
    : m_circle(circle), m_v0(v0), m_v1(v1), m_direction(direction) {
  fit_ends();
}

void CircleArc::fit_ends() {
  const float r = m_circle.radius;
  // Ends already within the tolerance are left alone, so repeated fitting does not shift them. A
  // zero vector cannot be fitted, and the checks below hand it to expect_failed.
  if (!length_within(m_v0, r, arc_radius_epsilon)) m_v0 = vector_with_length(m_v0, r);
  if (!length_within(m_v1, r, arc_radius_epsilon)) m_v1 = vector_with_length(m_v1, r);
  check_on_circle(m_v0, r, "equal_with_epsilon(m_v0, circle().radius(), eps)");
  check_on_circle(m_v1, r, "equal_with_epsilon(m_v1, circle().radius(), eps)");
}

bool CircleArc::contains(Vec2 v) const {
  const float r = m_circle.radius;
  check_on_circle(m_v0, r, "equal_with_epsilon(m_v0, circle().radius(), eps)");
  check_on_circle(m_v1, r, "equal_with_epsilon(m_v1, circle().radius(), eps)");
  check_on_circle(v, r, "equal_with_epsilon(v, circle().radius(), eps)");
  const float near = arc_point_epsilon * arc_point_epsilon;
  // The start is tested before the end, so an arc whose ends coincide still contains its start.
  if ((v - m_v0).length_squared() <= near) return true;
  if ((v - m_v1).length_squared() <= near) return false;
  // Ahead: in the half turn that the direction of travel points into.
  const auto ahead = [this](Vec2 x) { return x.dot(m_direction) >= 0; };
  const bool v_ahead = ahead(v);
  // With v and the end in different halves, the one ahead is met first.
  if (v_ahead != ahead(m_v1)) return v_ahead;
  // Ahead, the dot product with the start falls along the way; behind, it rises again. From (1, 0)
  // toward (0, 1) with the end at (0, 1), (0.6, 0.8) gives 0 <= 0.6 and is on the arc, while
  // (-0.6, 0.8) is not.
  if (v_ahead) return m_v1.dot(m_v0) <= v.dot(m_v0);
  return m_v1.dot(m_v0) >= v.dot(m_v0);
}

void CircleArc::set_end(Vec2 v) {
  // Unlike the constructor, this does not fit the vector: the caller must bring one that is
  // already on the circle.
  m_v1 = v;
  check_on_circle(m_v1, m_circle.radius, "equal_with_epsilon(m_v1, circle().radius(), eps)");
}

void CircleArc::collapse() { set_end(m_v0); }

bool CircleArc::is_empty() const { return (m_v0 - m_v1).length_squared() < walk_epsilon * walk_epsilon; }

// A start of (1, 0) travelling toward (0, 1) gives true. Mirroring an arc through transform flips
// the answer, since the direction is mapped along with the ends.
bool CircleArc::counter_clockwise() const { return cross(m_v0, m_direction) > 0; }

void CircleArc::transform(Vec2 x, Vec2 y) {
  const auto map = [x, y](Vec2 w) { return Vec2{w.dot(x), w.dot(y)}; };
  m_v0 = map(m_v0);
  m_v1 = map(m_v1);
  m_direction = map(m_direction);
  // Rounding in the dot products can lift the ends off the circle, which contains() would refuse.
  fit_ends();
}

}  // namespace varok::walk
