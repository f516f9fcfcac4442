#include "minigames/walk/WalkObstacles.h"

#include <algorithm>
#include <cmath>

#include "minigames/walk/WalkPath.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"

namespace varok::walk {

namespace {

std::shared_ptr<Path> empty_arc_at(const Circle2& circle, Vec2 hit) {
  return std::make_shared<PathCircleArc>(circle, hit, hit, Vec2{1, 0});
}

}  // namespace

SlidePath ObstacleSegment::slide_path(Vec2 hit, Vec2 target, float /*radius*/) const {
  const Vec2 p = segment_projection(target, m_segment);
  SlidePath slide;
  slide.path = std::make_shared<PathSegment>(Segment2{hit, p}, m_segment);
  slide.ends_inside = !(p == m_segment.p0) && !(p == m_segment.p1);
  return slide;
}

Box ObstacleSegment::box(float radius) const {
  ProfileBlock profile("ObstacleSegment::box()");
  Box b = segment_box(m_segment);
  const Vec2 back = m_normal * -radius;
  b.extend_box(segment_box({m_segment.p0 + back, m_segment.p1 + back}));
  return b;
}

SlidePath ObstacleCircle::slide_path(Vec2 hit, Vec2 target, float /*radius*/) const {
  const Vec2 c = m_circle.centre;
  const float r = m_circle.radius;
  const Vec2 to_target = target - c;
  const float eps2 = walk_epsilon * walk_epsilon;
  SlidePath slide;
  if (to_target.length_squared() <= eps2) {
    slide.path = empty_arc_at(m_circle, hit);
    slide.ends_inside = true;
    return slide;
  }
  // The arc from the hit to a goal on the circle, turning the way that leads toward `toward`.
  const auto arc_to = [&](Vec2 goal, Vec2 toward) -> std::shared_ptr<Path> {
    if ((goal - hit).length_squared() <= eps2) return empty_arc_at(m_circle, hit);
    Vec2 w = perp(hit - c);
    if (w.dot(toward) < 0) w = w * -1.0f;
    return std::make_shared<PathCircleArc>(m_circle, hit, goal, w);
  };
  const float inside = r + 0.00001f;
  if (to_target.length_squared() <= inside * inside) {
    const Vec2 p = c + to_target * (r / to_target.length());
    slide.path = arc_to(p, p - hit);
    slide.ends_inside = true;
    return slide;
  }
  Vec2 tangents[2];
  const int n = circle_tangent_points(m_circle, target, tangents);
  VAROK_EXPECT(n == 2);
  if (n >= 1 && (target - tangents[0]).length_squared() < (target - hit).length_squared()) {
    // Both tangent points lie equally far from the target, so nearness to it cannot choose
    // between them (rounding would, sending the person round the far side, often through its
    // own wall): the one nearer to the hit is the short way round.
    const Vec2 goal = n == 2 && (hit - tangents[1]).length_squared() < (hit - tangents[0]).length_squared()
                          ? tangents[1]
                          : tangents[0];
    slide.path = arc_to(goal, goal - c);
  } else {
    slide.path = empty_arc_at(m_circle, hit);
  }
  slide.ends_inside = false;
  return slide;
}

Box ObstacleCircle::box(float /*radius*/) const {
  ProfileBlock profile("ObstacleCircle::box()");
  const Vec2 c = m_circle.centre;
  const float r = m_circle.radius;
  return {c.x - r, c.y - r, c.x + r, c.y + r};
}

int circle_tangent_points(const Circle2& circle, Vec2 p, Vec2 points[2]) {
  const Vec2 q = circle.centre - p;
  const float d2 = q.length_squared();
  const float r = circle.radius;
  if (r * r < d2) {
    const float d = std::sqrt(d2);
    const float t = std::sqrt(d2 - r * r);
    const float h = r * t / d;
    // Not t^2 / d: the points may lie off the circle, and every arc made from them moves its ends
    // radially onto it.
    const float a = (t - r + d) / 2;
    const Vec2 u = q / d;
    const Vec2 w{u.y, -u.x};
    const Vec2 m = p + u * a;
    points[0] = m - w * h;
    points[1] = m + w * h;
    return 2;
  }
  if (r * r == d2) {
    points[0] = p;
    return 1;
  }
  return 0;
}

int ObstacleGridLevel::row_of(float y) const {
  // Truncated toward zero; far coordinates (and NaN) are held where the conversion is defined.
  const float row = y / m_row_height;
  if (!(row > -1e9f)) return -1000000000;
  if (row > 1e9f) return 1000000000;
  return static_cast<int>(row);
}

void ObstacleGridLevel::insert(const Box& box, std::shared_ptr<const Obstacle> obstacle) {
  m_widest = std::max(m_widest, box.width());
  m_tallest = std::max(m_tallest, box.height());
  m_entries.emplace(Key{row_of(box.top), box.left}, Entry{std::move(obstacle), box});
}

void ObstacleGrid::insert(const Box& box, std::shared_ptr<const Obstacle> obstacle) {
  float height_class = m_base_cell;
  // Bounded: a box of an infinite height goes into the last class.
  while (box.height() > height_class && height_class < 1e30f) height_class *= 2;
  m_levels[height_class].insert(box, std::move(obstacle));
}

size_t ObstacleGrid::size() const {
  size_t n = 0;
  for (const auto& [height_class, level] : m_levels) n += level.size();
  return n;
}

}  // namespace varok::walk
