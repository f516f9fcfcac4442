/*
 * Works out what a person can see, once as a shape to draw and once as a yes or no. For drawing, a
 * rectangle ahead of the person is split into triangles that meet at the eye; each wall that
 * blocks sight cuts them, and the result is sorted, stitched and textured with the vision picture.
 * All of this happens in one table shared by every person, so a build must be drawn or read before
 * the next one starts. sees() uses no triangles: it tests distance, angle and walls directly,
 * taking its reach and width from the same picture.
 */
#include "minigames/walk/WalkVision.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/TriangleVertex.h"
#include "logic/Report.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkPerson.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"

namespace varok::walk {

namespace {


using Triangle = Gleam::TriangleVertex[3];

// The process's table: the main thread alone draws.
Triangle g_triangles[WalkVision::triangles_num_max];
// Only the first g_triangles_num entries of the table are valid; the others may hold triangles of
// earlier builds.
int g_triangles_num = 0;
// One scratch list reused by each cut, with room for an index to every triangle so that it does
// not grow while drawing. The user must clear it first.
std::vector<int>& removals() {
  static std::vector<int> list = [] {
    std::vector<int> reserved;
    reserved.reserve(WalkVision::triangles_num_max);
    return reserved;
  }();
  return list;
}

Vec2 at(const Gleam::TriangleVertex& v) { return {v.x, v.y}; }
// The texture coordinates stay 0 until cut_triangles() fills them after the last cut.
Gleam::TriangleVertex vertex(Vec2 p) { return {p.x, p.y, 0, 0, 0}; }

float wrapped_angle_of(Vec2 v) { return wrap_angle(std::atan2(v.y, v.x)); }

// The rule of turn_sign() for angles already wrapped: from 6.0 to 0.2 the difference is -5.8, and
// the turn is positive.
bool positive_turn(float from, float to) {
  const float diff = to - from;
  return (diff >= 0) != (std::fabs(diff) > walk_pi);
}

// Rejects a side shorter than 0.1 pixel, or a sliver whose doubled area is below 0.01. Such pieces
// arise when a wall passes close to a corner.
bool degenerate(Vec2 a, Vec2 b, Vec2 c) {
  constexpr float side = 0.1f * 0.1f;
  if ((b - a).length_squared() < side || (c - b).length_squared() < side || (a - c).length_squared() < side)
    return true;
  return std::fabs(cross(c - a, b - a)) < 0.01f;
}

// Point a is the apex while walls are being cut, and b to c is the far edge. A degenerate piece is
// dropped silently; one that finds the table full is reported and dropped.
void add_triangle(Vec2 a, Vec2 b, Vec2 c) {
  if (degenerate(a, b, c)) return;
  if (g_triangles_num >= WalkVision::triangles_num_max) {
    game::logic::report("Треугольников понадобилось больше чем g_triangles_num_max = " +
                        std::to_string(WalkVision::triangles_num_max));
    return;
  }
  Triangle& t = g_triangles[g_triangles_num++];
  t[0] = vertex(a);
  t[1] = vertex(b);
  t[2] = vertex(c);
}

bool on_edge(Vec2 p, Vec2 e0, Vec2 e1) {
  const Vec2 d = e1 - e0;
  const Vec2 v = p - e0;
  const float along = v.dot(d);
  // Neither product is divided by the edge's length: the cross product is the distance from the
  // line times that length, and a point between the ends has its dot product between 0 and the
  // length squared.
  return std::fabs(cross(v, d)) <= 0.001f && -0.001f <= along && along <= d.length_squared() + 0.001f;
}

// Whether p lies in the triangle, and where the ray from k0 through p meets the far edge.
bool point_inside_triangle(Vec2 p, Vec2 k0, Vec2 k1, Vec2 k2, Vec2& far) {
  // On a side that starts at k0, the ray runs along the side and leaves the triangle at its other
  // end.
  if (on_edge(p, k0, k1)) {
    far = k1;
    return true;
  }
  if (on_edge(p, k0, k2)) {
    far = k2;
    return true;
  }
  if (on_edge(p, k1, k2)) {
    far = p;
    return true;
  }
  if (!point_in_triangle(k0, k1, k2, p)) return false;
  if (std::fabs(cross(p - k0, k1 - k2)) <= std::numeric_limits<float>::epsilon())
    expect_failed(
        "abs(cross(p - get_pixel(triangle[0]), get_pixel(triangle[1]) - get_pixel(triangle[2]))) > FLT_EPSILON");
  if (!line_intersection(Ray2{k0, p - k0}, Ray2{k1, k2 - k1}, far)) {
    expect_failed("is_point_inside_triangle: check_point_inside_triangle == true && intersect == false");
    far = p;
  }
  return true;
}

// The crossing of the wall's line with the line a-b, or `keep` when they are parallel.
Vec2 crossing(const Segment2& wall, Vec2 a, Vec2 b, Vec2 keep) {
  Vec2 x;
  if (!line_intersection(Ray2::of(wall), Ray2{a, b - a}, x)) {
    expect_failed("ok");
    return keep;
  }
  return x;
}

// One wall against every triangle present when its pass began.
void cut_by_wall(Segment2 wall) {
  std::vector<int>& removed = removals();
  removed.clear();
  // The count is fixed here because pieces added during the pass already lie to one side of this
  // wall or end on it, and need no second cut by it.
  const int present = g_triangles_num;
  for (int i = 0; i < present; ++i) {
    const Vec2 k0 = at(g_triangles[i][0]);
    const Vec2 k1 = at(g_triangles[i][1]);
    const Vec2 k2 = at(g_triangles[i][2]);
    // The wall runs the way the triangle's far edge does; the swap holds for its later triangles.
    if (positive_turn(wrapped_angle_of(k1 - k0), wrapped_angle_of(k2 - k0)) !=
        positive_turn(wrapped_angle_of(wall.p0 - k0), wrapped_angle_of(wall.p1 - k0)))
      wall = wall.reversed();
    // The sweep goes from k1 to k2: each step adds the piece just passed and moves start on, and
    // the rest up to end replaces the triangle. With k0 (0,0), k1 (10,-10), k2 (10,10) and a wall
    // from (5,-2) to (5,2), the pieces end on (10,-10)-(10,-4) and (5,-2)-(5,2), and the rest ends
    // on (10,4)-(10,10).
    Vec2 start = k1;
    Vec2 end = k2;
    bool cut = false;
    Vec2 far;
    if (segment_intersects(wall, {k0, k1})) {
      start = crossing(wall, k0, k1, start);
      cut = true;
    }
    if (point_inside_triangle(wall.p0, k0, k1, k2, far)) {
      cut = true;
      add_triangle(k0, start, far);
      start = wall.p0;
    }
    if (segment_intersects(wall, {k1, k2})) {
      cut = true;
      const Vec2 x = crossing(wall, k1, k2, start);
      add_triangle(k0, start, x);
      start = x;
    }
    if (point_inside_triangle(wall.p1, k0, k1, k2, far)) {
      cut = true;
      add_triangle(k0, start, wall.p1);
      start = far;
    }
    if (segment_intersects(wall, {k0, k2})) {
      end = crossing(wall, k0, k2, end);
      cut = true;
    }
    if (cut) {
      g_triangles[i][1] = vertex(start);
      g_triangles[i][2] = vertex(end);
      // Removal waits until the loop is over, since moving triangles now would upset the indices
      // still to be visited.
      if (degenerate(k0, start, end)) removed.push_back(i);
    }
  }
  // Each hole is filled with the last triangle. Going from the highest index down ensures that the
  // last one is not itself still waiting for removal.
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
    std::copy(std::begin(g_triangles[g_triangles_num - 1]), std::end(g_triangles[g_triangles_num - 1]),
              std::begin(g_triangles[*it]));
    --g_triangles_num;
  }
}

struct Frame {
  Vec2 apex, f, s;
  float width, height;
  // Maps texture coordinates to the room: v is 1 at the person and 0 at full reach, and u runs
  // from side to side. With the apex at (0,0), angle 0, width 40 and height 100, (0,0) maps to
  // (100,-20).
  Vec2 point(float u, float v) const { return apex + f * ((1 - v) * height) + s * ((u - 0.5f) * width); }
};

Frame frame_of(Vec2 apex, float angle, float width, float height) {
  const Vec2 f{std::cos(angle), std::sin(angle)};
  return {apex, f, {-f.y, f.x}, width, height};
}

}  // namespace

int WalkVision::cut_triangles(Vec2 apex, float angle, float width, float height,
                              const std::vector<WallSegment>& walls) {
  const Frame fr = frame_of(apex, angle, width, height);
  g_triangles_num = 0;
  const Vec2 c00 = fr.point(0, 0), c01 = fr.point(0, 1), c10 = fr.point(1, 0), c11 = fr.point(1, 1);
  // Three triangles from the apex cover the whole rectangle: one side, the far part, the other
  // side. The apex is the middle of the near edge, so the box of the four corners contains it too.
  add_triangle(apex, c01, c00);
  add_triangle(apex, c00, c10);
  add_triangle(apex, c10, c11);
  Box box{c00.x, c00.y, c00.x, c00.y};
  for (Vec2 c : {c01, c10, c11}) box.extend_box(c.x, c.y, c.x, c.y);
  {
    ProfileBlock profile("cycle for segments");
    for (const WallSegment& wall : walls) {
      if (!wall.blocks_sight) continue;
      const Segment2& s = wall.segment;
      const Box wall_box{std::min(s.p0.x, s.p1.x), std::min(s.p0.y, s.p1.y), std::max(s.p0.x, s.p1.x),
                         std::max(s.p0.y, s.p1.y)};
      if (wall_box.right < box.left || wall_box.left > box.right || wall_box.bottom < box.top ||
          wall_box.top > box.bottom)
        continue;
      ProfileBlock segment_profile("segment intersect triangles");
      // Walls cut one after another, each working on the pieces left by those before it.
      cut_by_wall(wall.segment);
    }
  }
  for (int i = 0; i < g_triangles_num; ++i) {
    for (Gleam::TriangleVertex& v : g_triangles[i]) {
      const Vec2 n = at(v) - apex;
      // The inverse of Frame::point(), done once for all corners: with width 40, a corner 10 to
      // the side gets u 0.75. The clamp takes off rounding at the borders.
      v.u = std::clamp(0.5f + n.dot(fr.s) / width, 0.0f, 1.0f);
      v.v = std::clamp(1 - n.dot(fr.f) / height, 0.0f, 1.0f);
    }
  }
  return g_triangles_num;
}

int WalkVision::build_triangles(Vec2 apex, float angle, float width, float height,
                                const std::vector<WallSegment>& walls) {
  cut_triangles(apex, angle, width, height, walls);
  const Frame fr = frame_of(apex, angle, width, height);
  // In the order of their first edges' directions across the field, from its left side: the
  // signed angle from the facing orders them strictly (the field spans less than a half turn).
  const auto key = [&fr](const Triangle& t) {
    const Vec2 d = at(t[1]) - fr.apex;
    return std::atan2(d.dot(fr.s), d.dot(fr.f));
  };
  // An insertion sort in place; the stitching below relies on neighbours in the table being
  // neighbours in the field.
  for (int i = 1; i < g_triangles_num; ++i) {
    for (int j = i; j > 0 && key(g_triangles[j]) < key(g_triangles[j - 1]); --j)
      std::swap_ranges(std::begin(g_triangles[j]), std::end(g_triangles[j]), std::begin(g_triangles[j - 1]));
  }
  // Fixed before stitching, because the pieces appended below do not start at the apex and have no
  // place in the sorted run.
  const int count = g_triangles_num;
  for (int i = 0; i + 1 < count; ++i) {
    const Gleam::TriangleVertex b = g_triangles[i][2];
    const Gleam::TriangleVertex c = g_triangles[i + 1][1];
    if (at(b) == at(c)) continue;
    // Neighbours share a ray from the apex but may end at different distances along it. The longer
    // triangle is split at the nearer end, so both get a common corner there: with c at 50 and b
    // at 100, triangle i keeps the part up to c, and the part beyond becomes a triangle of its
    // own.
    if ((at(c) - apex).length_squared() < (at(b) - apex).length_squared()) {
      const Gleam::TriangleVertex a = g_triangles[i][1];
      g_triangles[i][2] = c;
      if (g_triangles_num < triangles_num_max) {
        Triangle& t = g_triangles[g_triangles_num++];
        t[0] = a;
        t[1] = c;
        t[2] = b;
      }
    } else {
      const Gleam::TriangleVertex d = g_triangles[i + 1][2];
      g_triangles[i + 1][1] = b;
      if (g_triangles_num < triangles_num_max) {
        Triangle& t = g_triangles[g_triangles_num++];
        t[0] = b;
        t[1] = d;
        t[2] = c;
      }
    }
  }
  return g_triangles_num;
}

// The shared table itself, not a copy: the next build overwrites it, and the count comes from the
// build's return value.
const Gleam::TriangleVertex (*WalkVision::triangles())[3] { return g_triangles; }

float WalkVision::range() const {
  Walk* game = m_person->game();
  const std::shared_ptr<Gleam::Image> picture = game ? game->vision_picture() : nullptr;
  if (!picture) {
    expect_failed("image");
    return 0;
  }
  return static_cast<float>(picture->Height());
}

// The picture's height is the radius and its width the chord of the sector: height 100 and width
// 120 give sqrt(10000 - 3600) / 100 = 0.8. Infinity, which no cosine reaches, stands for "sees
// nothing".
float WalkVision::cos_half_angle() const {
  Walk* game = m_person->game();
  const std::shared_ptr<Gleam::Image> picture = game ? game->vision_picture() : nullptr;
  if (!picture) return std::numeric_limits<float>::infinity();
  const float r = static_cast<float>(picture->Height());
  const float w_half = static_cast<float>(picture->Width()) / 2;
  if (w_half > r || r <= 0) {
    expect_failed("r >= w_half");
    return std::numeric_limits<float>::infinity();
  }
  return std::sqrt(r * r - w_half * w_half) / r;
}

bool WalkVision::sees(Vec2 point) const {
  const Vec2 a = m_person->position();
  const float r = range();
  if (r * r < (point - a).length_squared()) return false;
  const Vec2 d = (point - a).normalized();
  const Vec2 f{std::cos(m_person->angle()), std::sin(m_person->angle())};
  if (cos_half_angle() > f.dot(d)) return false;
  // Sight is tried along two lines, 0.001 pixel to either side of the direct one, and both must be
  // free.
  const Vec2 n = perp(d) * 0.001f;
  Walk* game = m_person->game();
  if (game == nullptr) return true;
  const WalkCollisions& walls = game->collisions();
  return !walls.collision_exists({a + n, point + n}) && !walls.collision_exists({a - n, point - n});
}

void WalkVision::draw(Gleam::Graphics& g) const {
  ProfileBlock profile("WalkVision::draw()");
  Walk* game = m_person->game();
  const std::shared_ptr<Gleam::Image> picture = game ? game->vision_picture() : nullptr;
  if (!picture) {
    expect_failed("image");
    return;
  }
  // A picture can only have come from a game, so game needs no check of its own here.
  const int count = build_triangles(m_person->position(), m_person->angle(), static_cast<float>(picture->Width()),
                                    static_cast<float>(picture->Height()), game->collisions().segments());
  g.DrawTexturedTriangles(picture.get(), g_triangles, count);
}

}  // namespace varok::walk
