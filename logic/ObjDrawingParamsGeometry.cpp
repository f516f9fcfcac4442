// The geometry of a drawing quad: the perspective map of the unit square onto its corners, fitting
// it to a picture, turning and scaling the picture inside it, and moving its edges.
#include <cmath>
#include <optional>

#include "logic/ObjDrawingParams.h"
#include "logic/Report.h"
#include "src/varok/Log.h"

namespace varok::game::logic {

namespace {

using Line = ObjDrawingParams::Line;

// Each row gives the first and second corner of edge k. Edges k and k + 2 are opposite, and their
// rows are ordered so that first - second points the same way on both: c1 - c0 matches c2 - c3,
// and c1 - c2 matches c0 - c3.
constexpr int edge_corners[4][2] = {{1, 0}, {1, 2}, {2, 3}, {0, 3}};

float cross(const Vector2F& a, const Vector2F& b) { return a.x * b.y - a.y * b.x; }

// The lines are unbounded, so the crossing may lie far outside both segments. The parallel test is
// absolute and the directions are not normalised, so it depends on segment length as well as on
// the angle. An empty result can stand for a crossing at infinity, as vanishing_line takes it.
std::optional<Vector2F> crossing(const Line& a, const Line& b) {
  const float d = cross(a.direction, b.direction);
  if (std::fabs(d) < 1e-6f) return std::nullopt;
  const float t = cross(b.point - a.point, b.direction) / d;
  return a.point + a.direction * t;
}

Line through(const Vector2F& a, const Vector2F& b) { return {a, b - a}; }

// Which side of the line the point lies on.
bool same_side(const Line& line, const Vector2F& p, const Vector2F& q) {
  // The sign of the cross product tells the side. Both tests are strict, so a point exactly on the
  // line, or a NaN, counts as not on the same side.
  const float sp = cross(line.direction, p - line.point);
  const float sq = cross(line.direction, q - line.point);
  return (sp > 0.0f && sq > 0.0f) || (sp < 0.0f && sq < 0.0f);
}

float sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// Fills the distances from the turned pivot to the left, right, top and bottom sides, in that
// order, as shares of the quad. Each opposite pair adds up to 1, which fit_extents relies on.
void current_extents(const ObjDrawingParams& q, float extents[4]) {
  const Vector2F p = ObjDrawingParams::rotated_pivot(q.size, q.angle, q.pivot);
  extents[0] = p.x;
  extents[1] = 1.0f - p.x;
  extents[2] = p.y;
  extents[3] = 1.0f - p.y;
}

LogCategory& info_log() {
  static LogCategory category("Logic", log_information_bit);
  return category;
}

}  // namespace

// Measures the box around the turned picture: 4x2 at a quarter turn gives 2x4. Callers divide by
// these sums, so zero, infinite and NaN results are all refused here.
bool ObjDrawingParams::has_extent(const Vector2F& size, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float w = std::fabs(c * size.x) + std::fabs(s * size.y);
  const float h = std::fabs(c * size.y) + std::fabs(s * size.x);
  return std::isfinite(w) && std::isfinite(h) && w > 0.0f && h > 0.0f;
}

// Turns a pivot given as a share of the picture into a share of the box around the turned picture.
// For size 4x2, a quarter turn and pivot (1, 0.5), the offset from the centre is (2, 0) and the
// box is 2x4, so the result is (0.5, 0).
Vector2F ObjDrawingParams::rotated_pivot(const Vector2F& size, float angle, const Vector2F& pivot) {
  if (angle == 0.0f || !has_extent(size, angle)) return pivot;
  const float e = (pivot.x - 0.5f) * size.x;
  const float f = (pivot.y - 0.5f) * size.y;
  const float r = std::sqrt(e * e + f * f);
  // atan2 takes x first here, so the angle is measured from the y axis; that is why sin gives x
  // and cos gives y below.
  const float t = angle + std::atan2(e, f);
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  return {r * std::sin(t) / (std::fabs(c * size.x) + std::fabs(s * size.y)) + 0.5f,
          r * std::cos(t) / (std::fabs(c * size.y) + std::fabs(s * size.x)) + 0.5f};
}

bool ObjDrawingParams::is_rectangle() const {
  const Vector2F* c = corners;
  return std::fabs((c[1] - c[0]).length() - (c[2] - c[3]).length()) < 0.1f &&
         std::fabs((c[3] - c[0]).length() - (c[2] - c[1]).length()) < 0.1f &&
         std::fabs((c[2] - c[0]).length() - (c[3] - c[1]).length()) < 0.1f;
}

// The limit is the square of a shortest side of 0.5, the same length that move_edge keeps.
bool ObjDrawingParams::sides_valid(const Vector2F& c0, const Vector2F& c1, const Vector2F& c2, const Vector2F& c3) {
  // Written as "at least" so that a NaN corner never passes.
  return (c1 - c0).length_squared() >= 0.25f && (c2 - c1).length_squared() >= 0.25f &&
         (c3 - c2).length_squared() >= 0.25f && (c0 - c3).length_squared() >= 0.25f;
}

// Maps (0,0), (1,0), (1,1) and (0,1) to corners 0 to 3. With corners (0,0), (4,0), (3,2), (1,2), g
// is 0 and h is 1, so (0.5, 0.5) has w = 1.5 and lands on (2, 1.33), where the diagonals cross.
Vector2F ObjDrawingParams::relative_pos(const Vector2F& uv) const {
  const Vector2F* c = corners;
  if (is_rectangle()) return c[0] + (c[1] - c[0]) * uv.x + (c[3] - c[0]) * uv.y;
  // The rectangle path above is linear and works outside the unit square too. Here an outside
  // point is reported, yet still computed.
  if (uv.x < -0.00001f || uv.x > 1.00001f || uv.y < -0.00001f || uv.y > 1.00001f) {
    report("Не поддержано для relative_pos за пределами [0,1]x[0,1]");
  }
  // The projective map of the unit square onto the corners, solved in closed form: it is the
  // point that halving the quad along the lines toward its vanishing points closes in on.
  const double x0 = c[0].x, y0 = c[0].y, x1 = c[1].x, y1 = c[1].y;
  const double x2 = c[2].x, y2 = c[2].y, x3 = c[3].x, y3 = c[3].y;
  // Both sums are zero for a parallelogram. Then g and h stay 0, w is 1 and the map is linear.
  const double sx = x0 - x1 + x2 - x3;
  const double sy = y0 - y1 + y2 - y3;
  double g = 0.0;
  double h = 0.0;
  if (sx != 0.0 || sy != 0.0) {
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    // Zero when corners 1, 2 and 3 lie on one line; the division is skipped and the linear terms
    // alone are used.
    const double det = dx1 * dy2 - dx2 * dy1;
    if (det != 0.0) {
      g = (sx * dy2 - dx2 * sy) / det;
      h = (dx1 * sy - sx * dy1) / det;
    }
  }
  const double u = uv.x;
  const double v = uv.y;
  const double w = g * u + h * v + 1.0;
  if (w == 0.0) return c[0] + (c[1] - c[0]) * uv.x + (c[3] - c[0]) * uv.y;
  const double x = (x1 - x0 + g * x1) * u + (x3 - x0 + h * x3) * v + x0;
  const double y = (y1 - y0 + g * y1) * u + (y3 - y0 + h * y3) * v + y0;
  return {static_cast<float>(x / w), static_cast<float>(y / w)};
}

// Takes a point as a share of the unturned w by h picture, finds its share of the turned box and
// maps that onto the quad.
Vector2F ObjDrawingParams::picture_point(const Vector2F& p, float w, float h) const {
  return relative_pos(rotated_pivot({w, h}, angle, p));
}

// The mask wraps k, so callers may pass k + 2 for the opposite edge. The line starts at the second
// corner and points to the first.
Line ObjDrawingParams::edge_line(int k) const {
  const Vector2F& first = corners[edge_corners[k & 3][0]];
  const Vector2F& second = corners[edge_corners[k & 3][1]];
  return {second, first - second};
}

// An edge carries the lower of its two corner numbers, except the closing edge between 3 and 0.
// The corners must be neighbours: a diagonal pair such as 0 and 2 would still return 0.
int ObjDrawingParams::edge_of_corners(int a, int b) {
  if ((a == 0 && b == 3) || (a == 3 && b == 0)) return 3;
  return a < b ? a : b;
}

std::pair<int, int> ObjDrawingParams::diagonal(int i) { return i == 0 ? std::pair{1, 3} : std::pair{0, 2}; }

// Lines meeting at the vanishing point of two opposite edges look parallel to them in perspective.
// When the edges are truly parallel there is no such point, and the edge's own direction is used.
Line ObjDrawingParams::vanishing_line(int pair, const Vector2F& point) const {
  const Line first = edge_line(pair == 0 ? 0 : 1);
  const Line second = edge_line(pair == 0 ? 2 : 3);
  if (const auto x = crossing(first, second)) return {point, point - *x};
  return {point, first.direction};
}

// Moves the sides so that their distances from the pivot change from the old extents to the new
// ones, while the pivot stays put. On failure the corners are as they were before the call.
bool ObjDrawingParams::fit_extents(const float old_extents[4], const float new_extents[4]) {
  if (is_rectangle()) {
    const Vector2F u = corners[1] - corners[0];
    const Vector2F v = corners[2] - corners[1];
    const float dl = new_extents[0] - old_extents[0];
    const float dr = new_extents[1] - old_extents[1];
    const float dt = new_extents[2] - old_extents[2];
    const float db = new_extents[3] - old_extents[3];
    // Each side shifts by its difference times the full side vector. A quad from 0 to 10 going
    // from extents 0.5, 0.5 to 1, 1 ends up from -5 to 15.
    const Vector2F c0 = corners[0] - u * dl - v * dt;
    const Vector2F c1 = corners[1] + u * dr - v * dt;
    const Vector2F c2 = corners[2] + u * dr + v * db;
    const Vector2F c3 = corners[3] - u * dl + v * db;
    if (!sides_valid(c0, c1, c2, c3)) return false;
    corners[0] = c0;
    corners[1] = c1;
    corners[2] = c2;
    corners[3] = c3;
    return true;
  }
  const ObjDrawingParams before = *this;
  float old_e[4] = {old_extents[0], old_extents[1], old_extents[2], old_extents[3]};
  float f = 1.0f;
  auto larger = [&] {
    for (int i = 0; i < 4; ++i) {
      if (new_extents[i] > old_e[i]) return true;
    }
    return false;
  };
  // relative_pos wants points inside the unit square, so the quad is first grown until it covers
  // the wanted area. A growth adds one current quad on each side: extents of 0.5 become 1.5, and
  // then 4.5 because f has tripled.
  while (larger()) {
    if (!grow()) {
      *this = before;
      return false;
    }
    for (float& e : old_e) e += f;
    f *= 3.0f;
  }
  const float w = old_e[0] + old_e[1];
  const float h = old_e[2] + old_e[3];
  // Expresses the wanted area as shares of the grown quad. For a wanted 1 on each side after one
  // growth, w is 3, so ua is 0.5 / 3 = 0.167 and ub is 0.833.
  const float ua = (old_e[0] - new_extents[0]) / w;
  const float va = (old_e[2] - new_extents[2]) / h;
  const float ub = 1.0f - (old_e[1] - new_extents[1]) / w;
  const float vb = 1.0f - (old_e[3] - new_extents[3]) / h;
  // All four points are computed before any corner is written, because relative_pos reads the
  // corners.
  const Vector2F c0 = relative_pos({ua, va});
  const Vector2F c1 = relative_pos({ub, va});
  const Vector2F c2 = relative_pos({ub, vb});
  const Vector2F c3 = relative_pos({ua, vb});
  if (!sides_valid(c0, c1, c2, c3)) {
    *this = before;
    return false;
  }
  corners[0] = c0;
  corners[1] = c1;
  corners[2] = c2;
  corners[3] = c3;
  return true;
}

// Scales the quad so that the anchor, a share of the new box, lands where the current pivot is
// now. Size, angle and pivot must still hold their old values here, so callers store new ones
// afterwards.
bool ObjDrawingParams::scale_extents(float sx, float sy, const Vector2F& anchor) {
  if (!has_extent(size, angle)) return false;
  float old_extents[4];
  current_extents(*this, old_extents);
  const float new_extents[4] = {anchor.x * sx, (1.0f - anchor.x) * sx, anchor.y * sy, (1.0f - anchor.y) * sy};
  const ObjDrawingParams before = *this;
  if (!fit_extents(old_extents, new_extents)) return false;
  // Corners the markup's reader refuses as damage would make the next save of the level one that
  // no load takes: such a scale or angle is refused here, as the reader would.
  if (!plausible(*this)) {
    *this = before;
    return false;
  }
  return true;
}

// Replaces the quad by the outline of a 3 by 3 grid of perspective cells with the old quad in the
// middle. Corners are written only at the end, so a false return leaves them untouched.
bool ObjDrawingParams::grow() {
  const Vector2F* c = corners;
  const Line top = through(c[0], c[1]);
  const Line right = through(c[1], c[2]);
  const Line bottom = through(c[2], c[3]);
  const Line left = through(c[3], c[0]);
  const auto centre = crossing(through(c[0], c[2]), through(c[1], c[3]));
  if (!centre) return false;
  const Line v0 = vanishing_line(0, *centre);
  const Line v1 = vanishing_line(1, *centre);
  // These four are the perspective midpoints of the sides.
  const auto t = crossing(v1, top);
  const auto r = crossing(v0, right);
  const auto b = crossing(v1, bottom);
  const auto l = crossing(v0, left);
  if (!t || !r || !b || !l) return false;
  // A line from a corner through the midpoint of a far side reaches the extended neighbouring side
  // one cell further out. In unit square terms, (1,1) through (0.5,0) meets the left line at
  // (0,-1).
  const auto p1 = crossing(through(c[2], *t), left);
  const auto p2 = crossing(through(c[3], *t), right);
  const auto p3 = crossing(through(c[3], *r), top);
  const auto p4 = crossing(through(c[0], *r), bottom);
  const auto p5 = crossing(through(c[1], *b), left);
  const auto p6 = crossing(through(c[0], *b), right);
  const auto p7 = crossing(through(c[2], *l), top);
  const auto p8 = crossing(through(c[1], *l), bottom);
  if (!p1 || !p2 || !p3 || !p4 || !p5 || !p6 || !p7 || !p8) return false;
  // A point beyond the vanishing line would fold the grown quad over itself.
  if (!same_side(bottom, *p2, c[1]) || !same_side(left, *p3, c[1]) || !same_side(left, *p4, c[2]) ||
      !same_side(top, *p5, c[2]) || !same_side(top, *p6, c[3]) || !same_side(right, *p7, c[3]) ||
      !same_side(right, *p8, c[0]) || !same_side(bottom, *p1, c[0])) {
    return false;
  }
  const Line l12 = through(*p1, *p2);
  const Line l34 = through(*p3, *p4);
  const Line l56 = through(*p5, *p6);
  const Line l78 = through(*p7, *p8);
  const auto n0 = crossing(l78, l12);
  const auto n1 = crossing(l12, l34);
  const auto n2 = crossing(l34, l56);
  const auto n3 = crossing(l56, l78);
  if (!n0 || !n1 || !n2 || !n3) return false;
  corners[0] = *n0;
  corners[1] = *n1;
  corners[2] = *n2;
  corners[3] = *n3;
  return true;
}

// Fits the quad to a new picture size and pivot. At angle 0, going from 100x50 to 200x50 gives sx
// = 2 and sy = 1.
bool ObjDrawingParams::set_image_params(const ObjDrawingImageParams& params) {
  // A picture without extent would divide the quad by zero and leave NaN corners to be saved.
  if (!has_extent(params.size, angle) || !has_extent(size, angle)) return false;
  sized = true;
  if (params.size == size && params.pivot == pivot) return true;
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  const float sx = (std::fabs(s * params.size.y) + std::fabs(c * params.size.x)) /
                   (std::fabs(s * size.y) + std::fabs(c * size.x));
  const float sy = (std::fabs(s * params.size.x) + std::fabs(c * params.size.y)) /
                   (std::fabs(s * size.x) + std::fabs(c * size.y));
  // When the new scale is refused, the quad keeps its size and is only shifted to the new pivot,
  // using the old size. Size and pivot are stored whether or not that shift succeeds.
  if (!scale_extents(sx, sy, rotated_pivot(params.size, angle, params.pivot))) {
    scale_extents(1.0f, 1.0f, rotated_pivot(size, angle, params.pivot));
  }
  size = params.size;
  pivot = params.pivot;
  return true;
}

bool ObjDrawingParams::set_angle(float a) {
  if (a == angle) return true;
  if (!has_extent(size, angle) || !has_extent(size, a)) return false;
  const float w = size.x;
  const float h = size.y;
  // The scale is the ratio of the turned boxes: 4x2 going from 0 to a quarter turn gives sx = 0.5
  // and sy = 2.
  const float sx = (std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a))) /
                   (std::fabs(w * std::cos(angle)) + std::fabs(h * std::sin(angle)));
  const float sy = (std::fabs(h * std::cos(a)) + std::fabs(w * std::sin(a))) /
                   (std::fabs(h * std::cos(angle)) + std::fabs(w * std::sin(angle)));
  if (!scale_extents(sx, sy, rotated_pivot(size, angle, pivot))) return false;
  angle = a;
  return true;
}

bool ObjDrawingParams::set_scale(float k) {
  if (k == scale) return true;
  (info_log().begin_line() << "set_scale(" << static_cast<double>(k) << ")").end();
  // The quad already includes the old scale, so only the ratio is applied: 1.5 to 3 doubles it. A
  // refused change leaves scale as it was.
  if (!scale_extents(k / scale, k / scale, rotated_pivot(size, angle, pivot))) return false;
  scale = k;
  return true;
}

// Slides the edge's two corners along the edge's own line, the first by m1 and the second by m2.
// Positive moves point from second to first, so the new length is length + m1 - m2.
void ObjDrawingParams::move_edge(int k, float m1, float m2) {
  k &= 3;
  Vector2F& a = corners[edge_corners[k][0]];
  Vector2F& b = corners[edge_corners[k][1]];
  const float length = (a - b).length();
  if (length == 0.0f) return;
  const Vector2F h = (a - b) / length;
  // Shrinks both moves by one factor so the edge ends 0.5 long. Length 2 with m1 = -3 and m2 = 0
  // gives f = 0.5, so m1 becomes -1.5.
  if (std::fabs(m1 - m2) > 1e-6f && length + (m1 - m2) < 0.5f) {
    const float f = (0.5f - length) / (m1 - m2);
    m1 *= f;
    m2 *= f;
  }
  // If the opposite edge's line crosses this one, neither corner may slide up to that point. The
  // distances to it are signed along h; parallel edges have no such limit.
  if (const auto x = crossing(edge_line(k), edge_line(k + 2))) {
    const float ga = (*x - a).dot(h);
    const float gb = (*x - b).dot(h);
    const bool b_nearer = std::fabs(gb) <= std::fabs(ga);
    float& near_move = b_nearer ? m2 : m1;
    float& other_move = b_nearer ? m1 : m2;
    const float near_g = b_nearer ? gb : ga;
    float other_g = b_nearer ? ga : gb;
    auto toward = [](float move, float g) { return move != 0.0f && (move > 0.0f) == (g > 0.0f); };
    // The nearer corner stops 1 short of the crossing. The other distance is then reduced by 1, so
    // the check below stops that corner 2 short: distances 5 and 8 with moves of 10 become moves
    // of 4 and 6, one unit apart.
    if (toward(near_move, near_g) && std::fabs(near_move) > std::fabs(near_g) - 1.0f) {
      near_move = sign(near_g) * (std::fabs(near_g) - 1.0f);
      if (std::fabs(other_g) < 1.0f) {
        other_move = sign(other_g) * (std::fabs(other_g) - 2.0f);
      } else {
        other_g = sign(other_g) * (std::fabs(other_g) - 1.0f);
      }
    }
    if (toward(other_move, other_g) && std::fabs(other_move) > std::fabs(other_g) - 1.0f) {
      other_move = sign(other_g) * (std::fabs(other_g) - 1.0f);
    }
  }
  a += h * m1;
  b += h * m2;
}

}  // namespace varok::game::logic
