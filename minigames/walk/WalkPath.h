#pragma once
// A walk person's attempted move: a straight piece or a piece of a circle, which an obstacle cuts
// short at the first point where the person would touch it.
#include <memory>

#include "minigames/walk/WalkGeometry.h"

namespace varok::walk {

class Obstacle;
class ObstacleCircle;
class ObstacleSegment;

class Path {
 public:
  enum Kind : int { segment_kind = 0, circle_arc_kind = 1 };

  virtual ~Path() = default;

  int kind() const { return m_kind; }
  virtual Vec2 start_point() const = 0;
  virtual Vec2 end_point() const = 0;
  virtual Box box() const = 0;
  // True when the obstacle blocks the path; its end has then moved to where the person first
  // touches the obstacle (possibly onto its start). False leaves the path as it was.
  virtual bool intersect(const ObstacleCircle& obstacle, float radius) = 0;
  virtual bool intersect(const ObstacleSegment& obstacle, float radius) = 0;

  // By the obstacle's kind; an unknown kind blocks.
  bool intersect(const Obstacle& obstacle, float radius);
  bool is_empty() const;
  // A copy made by the factory registered under the kind's name.
  std::shared_ptr<Path> clone() const;

 protected:
  explicit Path(int kind) : m_kind(kind) {}
  Path(const Path&) = default;
  Path& operator=(const Path&) = default;

 private:
  int m_kind;
};

class PathSegment final : public Path {
 public:
  PathSegment() : Path(segment_kind) {}
  // Every point of the path lies on the carrier's line; cuts are computed against the carrier so
  // that a path shortened many times keeps its direction.
  PathSegment(const Segment2& segment, const Segment2& carrier)
      : Path(segment_kind), m_segment(segment), m_carrier(carrier) {}
  PathSegment(const PathSegment&) = default;
  PathSegment& operator=(const PathSegment&) = default;

  using Path::intersect;
  Vec2 start_point() const override { return m_segment.p0; }
  Vec2 end_point() const override { return m_segment.p1; }
  Box box() const override;
  bool intersect(const ObstacleCircle& obstacle, float radius) override;
  bool intersect(const ObstacleSegment& obstacle, float radius) override;

  const Segment2& segment() const { return m_segment; }
  const Segment2& carrier() const { return m_carrier; }

 private:
  Segment2 m_segment;
  Segment2 m_carrier;
};

class PathCircleArc final : public Path {
 public:
  PathCircleArc() : Path(circle_arc_kind) {}
  // From start round the circle in the given direction (the tangent at the start) to end.
  PathCircleArc(const Circle2& circle, Vec2 start, Vec2 end, Vec2 direction)
      : Path(circle_arc_kind), m_circle(circle), m_start(start), m_end(end), m_direction(direction) {}
  PathCircleArc(const PathCircleArc&) = default;
  PathCircleArc& operator=(const PathCircleArc&) = default;

  using Path::intersect;
  Vec2 start_point() const override { return m_start; }
  Vec2 end_point() const override { return m_end; }
  // The whole circle's box.
  Box box() const override;
  bool intersect(const ObstacleCircle& obstacle, float radius) override;
  bool intersect(const ObstacleSegment& obstacle, float radius) override;

  const Circle2& circle() const { return m_circle; }
  Vec2 direction() const { return m_direction; }
  CircleArc arc() const;

 private:
  Circle2 m_circle;
  Vec2 m_start;
  Vec2 m_end;
  Vec2 m_direction;
};

}  // namespace varok::walk
