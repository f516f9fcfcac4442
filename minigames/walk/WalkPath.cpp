/*
 * Shortens a move, straight or along a circle, to where it runs into an obstacle. Path::intersect
 * picks the overload for the obstacle's kind, and each overload returns true when it has set a new
 * end; the start is not moved. The new end stays in the path, so a later call with another
 * obstacle works on the shortened move. Direction matters as much as position: a move that starts
 * inside an obstacle is stopped on the spot when it leads further in, but passes when it leads
 * out, so a person who stands too deep can still leave.
 */
#include "minigames/walk/WalkPath.h"

#include <cmath>

#include "minigames/walk/WalkObstacles.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"

namespace varok::walk {

namespace {

Factory<PathSegment> path_segment_factory("varok::walk::PathSegment");
Factory<PathCircleArc> path_circle_arc_factory("varok::walk::PathCircleArc");

constexpr float path_eps = walk_epsilon;
constexpr float path_eps2 = walk_epsilon * walk_epsilon;

// Whether the path's direction runs into the edge from its open side.
bool path_heads_into(Vec2 d, Vec2 normal, Vec2 edge) {
  const float dn = d.dot(normal);
  if (dn < -path_eps) return true;
  const float de = std::fabs(d.dot(edge));
  if (de == 0) return dn < 0;
  // The depth the move would reach over the edge's whole length, so that a short, shallow step is
  // still caught. For an edge 100 long and a step of 0.5 along and 0.0008 inward, -0.0008 * 10000
  // / 50 = -0.16 counts as heading in; on an edge 10 long the same step gives -0.016 and passes.
  return dn * edge.length_squared() / de < -0.1f;
}

// Whether p lies strictly inside the band between the edge and the wall `radius` behind it.
bool point_in_edge_band(Vec2 p, const Segment2& edge, Vec2 normal, float radius) {
  const Vec2 e = edge.vector();
  const float length = e.length();
  const float h = (edge.p0 - p).dot(normal);
  const float s = (p - edge.p0).dot(e);
  // h is the depth behind the edge and needs a unit normal. s is a distance times the edge's
  // length, which is why its margins carry that factor.
  return path_eps < h && h < radius - path_eps && path_eps * length < s && s < e.length_squared() - path_eps * length;
}

bool touches(Vec2 p, const Segment2& s) { return (segment_projection(p, s) - p).length_squared() <= path_eps2; }

// The circle's pieces inside the rectangle [u0, u1] x [bottom, top] of the frame whose origin
// is the circle's centre, on the side u <= 0; appended to `out`.
void band_arcs(float radius, float u0, float u1, float top, float bottom, CircleArc* out, int& count) {
  if (u0 >= 0) return;
  if (!(u1 > -radius && top > -radius && radius > bottom)) return;
  const float r2 = radius * radius;
  const auto root = [r2](float x) { return std::sqrt(std::max(0.0f, r2 - x * x)); };
  const Circle2 circle{{0, 0}, radius};
  // Stops at the centre line: the caller covers the other half with a second, mirrored call, and
  // the halves must not overlap.
  const float g = std::min(0.0f, u1);
  Vec2 pieces[2][2];
  int n = 0;
  // A rectangle reaching past the circle's leftmost point leaves one unbroken arc; otherwise u0
  // cuts that point off and an upper and a lower piece remain.
  if (u0 <= -radius) {
    pieces[n][0] = {g, root(g)};
    pieces[n++][1] = {g, -root(g)};
  } else {
    pieces[n][0] = {g, root(g)};
    pieces[n++][1] = {u0, root(u0)};
    pieces[n][0] = {u0, -root(u0)};
    pieces[n++][1] = {g, -root(g)};
  }
  for (int i = 0; i < n; ++i) {
    Vec2 start = pieces[i][0];
    Vec2 end = pieces[i][1];
    // Clipped to the band: a piece that never enters it is dropped.
    if (!(start.y > bottom && end.y < top)) continue;
    // Each piece runs from top to bottom, so only its start can need lowering and only its end
    // raising. With radius 5, u from -10 to 10, top 3 and bottom -4, the piece (0, 5) to (0, -5)
    // becomes (-4, 3) to (-3, -4).
    if (start.y > top) start = {-root(top), top};
    if (end.y < bottom) end = {-root(bottom), bottom};
    const CircleArc arc(circle, start, end, Vec2{-start.y, start.x});
    if (!arc.is_empty()) out[count++] = arc;
  }
}

}  // namespace

bool Path::intersect(const Obstacle& obstacle, float radius) {
  ProfileBlock profile("Path::intersect()");
  switch (obstacle.kind()) {
    case Obstacle::segment_kind:
      // The cast relies on kind() alone, so an obstacle class must pass its own kind to the
      // Obstacle constructor.
      return intersect(static_cast<const ObstacleSegment&>(obstacle), radius);
    case Obstacle::circle_kind:
      return intersect(static_cast<const ObstacleCircle&>(obstacle), radius);
    default:
      expect_failed("Path::intersect: unknown obstacle type");
      return true;
  }
}

bool Path::is_empty() const { return (end_point() - start_point()).length_squared() < path_eps2; }

std::shared_ptr<Path> Path::clone() const {
  // The copy comes back as a void pointer, so m_kind has to name its class before the cast.
  void* copy = clone_object(this, type_name_of(*this));
  // Both kinds derive from Path alone, so the copy's full address is its Path.
  if (m_kind == segment_kind) return std::shared_ptr<Path>(static_cast<PathSegment*>(copy));
  return std::shared_ptr<Path>(static_cast<PathCircleArc*>(copy));
}

Box PathSegment::box() const {
  ProfileBlock profile("PathSegment::box()");
  return segment_box(m_segment);
}

bool PathSegment::intersect(const ObstacleSegment& obstacle, float radius) {
  ProfileBlock profile("PathSegment::intersect(ObstacleSegment)");
  const Vec2 p0 = m_segment.p0;
  const Segment2& edge = obstacle.segment();
  const Vec2 normal = obstacle.normal();
  if (!path_heads_into(m_segment.vector(), normal, edge.vector())) return false;
  // Already between edge and wall and heading further in: the move ends where it starts.
  if (point_in_edge_band(p0, edge, normal, radius)) {
    m_segment.p1 = p0;
    return true;
  }
  const bool start_touches = touches(p0, edge);
  const bool end_touches = touches(m_segment.p1, edge);
  // A move that ends on the edge has not gone past it and is left whole.
  if (end_touches || !(start_touches || segment_intersects(m_segment, edge))) return false;
  Vec2 x;
  // The crossing is taken with the carrier's line, which cuts do not change, so its direction does
  // not lose precision as m_segment gets shorter.
  if (!line_intersection(Ray2::of(m_carrier), Ray2::of(edge), x)) {
    expect_failed("ok");
    return false;
  }
  // Near an end of the edge the cap decides.
  if ((x - edge.p0).length_squared() < path_eps2 || (x - edge.p1).length_squared() < path_eps2) return false;
  if ((x - p0).length_squared() < path_eps2) {
    // A person standing on the edge and heading into it goes no further: letting the move pass
    // would take it a whole step into the wall's band.
    if (!start_touches) return false;
    m_segment.p1 = p0;
    return true;
  }
  m_segment.p1 = x;
  return true;
}

bool PathSegment::intersect(const ObstacleCircle& obstacle, float /*radius*/) {
  ProfileBlock profile("PathSegment::intersect(ObstacleCircle)");
  const Circle2& circle = obstacle.circle();
  const Vec2 c = circle.centre;
  const float r = circle.radius;
  const Vec2 p0 = m_segment.p0;
  const Vec2 f = line_point_projection(c, Ray2::of(m_carrier));
  // A line that only grazes the cap passes, so a move along a tangent is not caught by the cap it
  // leaves.
  if (!(r > path_eps && (f - c).length_squared() < (r - path_eps) * (r - path_eps))) return false;
  const Vec2 d = m_segment.vector();
  // The point nearest to the centre must lie ahead of the start; otherwise the move already leads
  // away from the cap.
  if (!((f - p0).length_squared() > path_eps2 && (f - p0).dot(d) > 0)) return false;
  const float d2 = (p0 - c).length_squared();
  if (d2 <= r * r || ((r - path_eps) * (r - path_eps) < d2 && d2 < (r + path_eps) * (r + path_eps))) {
    m_segment.p1 = p0;
    return true;
  }
  Vec2 points[2];
  const int n = segment_circle_intersection(circle, m_segment, 0, points);
  bool cut = false;
  for (int i = 0; i < n; ++i) {
    const Vec2 now = m_segment.vector();
    // Compared with the end as cut so far, so the nearer crossing wins. From (0, 0) to (10, 0)
    // with crossings at 4 and 8, the first cuts the move to 4, and then 8 * 4 < 16 fails.
    if ((points[i] - p0).dot(now) < now.length_squared()) {
      m_segment.p1 = points[i];
      cut = true;
    }
  }
  return cut;
}

CircleArc PathCircleArc::arc() const {
  // The path keeps its ends as points in the room, while CircleArc wants them relative to the
  // centre and fits them to the circle.
  return CircleArc(m_circle, m_start - m_circle.centre, m_end - m_circle.centre, m_direction);
}

Box PathCircleArc::box() const {
  ProfileBlock profile("PathCircleArc::box()");
  const Vec2 c = m_circle.centre;
  const float r = m_circle.radius;
  // The whole circle's box, which holds the arc whatever its ends and turning sense.
  return {c.x - r, c.y - r, c.x + r, c.y + r};
}

bool PathCircleArc::intersect(const ObstacleSegment& obstacle, float radius) {
  ProfileBlock profile("PathCircleArc::intersect(ObstacleSegment)");
  const Vec2 c = m_circle.centre;
  const float r = m_circle.radius;
  const Segment2& edge = obstacle.segment();
  const Vec2 n = obstacle.normal();
  const Vec2 u = edge.vector().normalized();
  const Vec2 f = line_point_projection(c, Ray2::of(edge));
  // The edge's height above the circle's centre along the normal; the band to avoid runs from a
  // down to a - radius.
  const float a = (f - c).dot(n);
  if (!(path_eps - r < a && a < r + radius - path_eps)) return false;
  const float u0 = (edge.p0 - f).dot(u);
  const float u1 = (edge.p1 - f).dot(u);
  if (!(r >= u0 && u1 >= -r)) return false;
  CircleArc pieces[4];
  // Each band_arcs call adds at most two pieces, which is what the four places are for.
  int count = 0;
  band_arcs(r, u0, u1, a, a - radius, pieces, count);
  const int first_mirrored = count;
  band_arcs(r, -u1, -u0, a, a - radius, pieces, count);
  // Mirrored pieces still run from the open side toward the wall, but with the opposite turning
  // sense.
  for (int i = first_mirrored; i < count; ++i) pieces[i].transform({-1, 0}, {0, 1});
  CircleArc path = arc();
  bool cut = false;
  for (int i = 0; i < count && !path.is_empty(); ++i) {
    CircleArc& piece = pieces[i];
    // From the edge's frame, u along it and n out of it, back to the room's axes.
    piece.transform({u.x, n.x}, {u.y, n.y});
    // Pieces run inward, so a path of the other sense is on its way out there and is not stopped.
    if (piece.is_empty() || piece.counter_clockwise() != path.counter_clockwise()) continue;
    if (piece.contains(path.v0())) {
      path.collapse();
      m_end = m_start;
      return true;
    }
    // The piece's start is where the circle enters the band. The path is cut there, and later
    // pieces are tested against what is left of it.
    if (path.contains(piece.v0())) {
      path.set_end(piece.v0());
      if (!length_within(path.v1(), r, 0.00001f))
        expect_failed("equal_with_epsilon(path.v1(), circle().radius(), 0.00001f)");
      m_end = c + path.v1();
      cut = true;
    }
  }
  return cut;
}

bool PathCircleArc::intersect(const ObstacleCircle& obstacle, float /*radius*/) {
  ProfileBlock profile("PathCircleArc::intersect(ObstacleCircle)");
  const Circle2& other = obstacle.circle();
  if (!circles_differ(m_circle, other) || !circles_intersect(m_circle, other)) return false;
  const Vec2 c1 = m_circle.centre;
  const Vec2 c2 = other.centre;
  // For a start inside or on the other circle only the first direction decides: toward its centre
  // stops the move, anything else lets it pass.
  if (other.radius * other.radius >= (c2 - m_start).length_squared()) {
    if ((c2 - m_start).dot(m_direction) > 0) {
      m_end = m_start;
      return true;
    }
    return false;
  }
  Vec2 points[2];
  const int n = circle_circle_intersection(m_circle, other, points);
  VAROK_EXPECT(n > 0);
  CircleArc path = arc();
  bool cut = false;
  for (int i = 0; i < n; ++i) {
    // Rounding can leave the crossing slightly off this circle, and contains() expects a vector on
    // it.
    const Vec2 v = vector_with_length(points[i] - c1, m_circle.radius);
    if (!path.contains(v)) continue;
    const int sign = sign_of(perp(m_start - c1).dot(m_direction));
    VAROK_EXPECT(sign != 0);
    const Vec2 travel = perp(points[i] - c1) * static_cast<float>(sign);
    // Travel toward the other centre marks the crossing as an entry. On radius 5 round (0, 0),
    // from (-5, 0) heading (0, -1), against radius 5 round (6, 0), the crossing (3, -4) has travel
    // (4, 3) and product 24, so it cuts; (3, 4) gives -24 and is the way out.
    if ((c2 - points[i]).dot(travel) > 0) {
      path.set_end(v);
      cut = true;
    }
  }
  // Written only after a cut, so that fitting the arc does not shift the end of an unhindered
  // move.
  if (cut) m_end = c1 + path.v1();
  return cut;
}

}  // namespace varok::walk
