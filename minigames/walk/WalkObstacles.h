#pragma once
// A wall inflated by a person's radius: two offset edges and two round caps, among which the
// person's centre moves as a point; and the grid that finds the obstacles near a path.
#include <map>
#include <memory>
#include <utility>

#include "minigames/walk/WalkGeometry.h"

namespace varok::walk {

class Path;

// Where a person blocked by an obstacle may slide along it toward a target.
struct SlidePath {
  std::shared_ptr<Path> path;
  // The slide ends at the obstacle's point nearest to the target, which lies behind or inside the
  // obstacle: a person that gets there stops.
  bool ends_inside = false;
};

class Obstacle {
 public:
  enum Kind : int { segment_kind = 0, circle_kind = 1 };

  virtual ~Obstacle() = default;
  int kind() const { return m_kind; }
  virtual SlidePath slide_path(Vec2 hit, Vec2 target, float radius) const = 0;
  virtual Box box(float radius) const = 0;

 protected:
  explicit Obstacle(int kind) : m_kind(kind) {}

 private:
  int m_kind;
};

// An edge offset from a wall; the normal points away from the wall, to where a person comes from.
class ObstacleSegment final : public Obstacle {
 public:
  ObstacleSegment(const Segment2& segment, Vec2 normal)
      : Obstacle(segment_kind), m_segment(segment), m_normal(normal) {}

  const Segment2& segment() const { return m_segment; }
  Vec2 normal() const { return m_normal; }
  // Along the edge from the hit to the target's projection on it.
  SlidePath slide_path(Vec2 hit, Vec2 target, float radius) const override;
  // The edge and the strip back to the wall.
  Box box(float radius) const override;

 private:
  Segment2 m_segment;
  Vec2 m_normal;
};

// A cap round a wall's end, of the person's radius.
class ObstacleCircle final : public Obstacle {
 public:
  explicit ObstacleCircle(const Circle2& circle) : Obstacle(circle_kind), m_circle(circle) {}

  const Circle2& circle() const { return m_circle; }
  // Round the cap: to the target's radial point when the target is inside, else to the tangent
  // point nearer to the target when going round brings the person nearer.
  SlidePath slide_path(Vec2 hit, Vec2 target, float radius) const override;
  Box box(float radius) const override;

 private:
  Circle2 m_circle;
};

// The points of the circle whose tangents pass through the outside point p (2), p itself when
// it lies on the circle (1), none when inside.
int circle_tangent_points(const Circle2& circle, Vec2 p, Vec2 points[2]);

// Obstacles filed by the top-left corners of their boxes, in rows of one unit, one level per
// class of box height (1, 2, 4, ...), so that a query looks back only as far as the widest and
// tallest box of a level.
class ObstacleGridLevel {
 public:
  struct Entry {
    std::shared_ptr<const Obstacle> obstacle;
    Box box;
  };
  using Key = std::pair<int, float>;

  void insert(const Box& box, std::shared_ptr<const Obstacle> obstacle);
  // Every entry whose box overlaps the query with positive area, in key order.
  template <class Visit>
  void enumerate(const Box& query, Visit&& visit) const;
  size_t size() const { return m_entries.size(); }

 private:
  int row_of(float y) const;

  std::multimap<Key, Entry> m_entries;
  float m_row_height = 1;
  float m_widest = 0;
  float m_tallest = 0;
};

class ObstacleGrid {
 public:
  void insert(const Box& box, std::shared_ptr<const Obstacle> obstacle);
  template <class Visit>
  void enumerate(const Box& query, Visit&& visit) const {
    for (const auto& [height_class, level] : m_levels) level.enumerate(query, visit);
  }
  void clear() { m_levels.clear(); }
  size_t size() const;

 private:
  float m_base_cell = 1;
  std::map<float, ObstacleGridLevel> m_levels;
};

template <class Visit>
void ObstacleGridLevel::enumerate(const Box& query, Visit&& visit) const {
  // An entry that overlaps the query has its top-left corner in the widened box.
  const Box wide{query.left - m_widest, query.top - m_tallest, query.right, query.bottom};
  const int last_row = row_of(wide.bottom);
  auto it = m_entries.lower_bound({row_of(wide.top), wide.left});
  while (it != m_entries.end()) {
    const auto [row, x] = it->first;
    if (row > last_row) break;
    if (x < wide.left) {
      it = m_entries.lower_bound({row, wide.left});
    } else if (x >= wide.right) {
      if (row == last_row) break;
      it = m_entries.lower_bound({row + 1, wide.left});
    } else {
      const Entry& entry = it->second;
      ++it;
      if (query.left < entry.box.right && query.top < entry.box.bottom && query.bottom > entry.box.top)
        visit(entry.obstacle);
    }
  }
}

}  // namespace varok::walk
