// Answers geometry questions read from standard input, one a line, with the walk's own classes,
// for the comparison with Shapely (check_walk_geometry.py):
//   cross x0 y0 x1 y1 x2 y2 x3 y3   -> 1 when the segments cross (segment_intersects), else 0
//   distance px py x0 y0 x1 y1      -> the distance from the point to its segment projection
//   inside px py x0 y0 x1 y1 r      -> 1 when the point lies inside the wall's obstacles for r
#include <iostream>
#include <sstream>
#include <string>

#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkObstacles.h"
#include "support/CheckDriver.h"

namespace {

using varok::walk::Obstacle;
using varok::walk::ObstacleCircle;
using varok::walk::ObstacleSegment;
using varok::walk::Segment2;
using varok::walk::Vec2;

// Inside a cap, or between the two edges and across the wall's length.
bool inside(Vec2 p, const Segment2& wall, float radius) {
  varok::walk::WalkCollisions world;
  world.add_segment({wall, true});
  const auto& obstacles = world.create_obstacles(radius);
  int behind_edges = 0;
  bool along = false;
  for (const auto& obstacle : obstacles) {
    if (obstacle->kind() == Obstacle::circle_kind) {
      const auto& cap = static_cast<const ObstacleCircle&>(*obstacle).circle();
      if ((p - cap.centre).length_squared() < cap.radius * cap.radius) return true;
      continue;
    }
    const auto& edge = static_cast<const ObstacleSegment&>(*obstacle);
    if ((p - edge.segment().p0).dot(edge.normal()) < 0) ++behind_edges;
    const Vec2 d = edge.segment().vector();
    const float s = (p - edge.segment().p0).dot(d);
    along = s > 0 && s < d.length_squared();
  }
  return behind_edges == 2 && along;
}

}  // namespace

VAROK_CHECK_DRIVER(walk_geometry_driver) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "cross") {
      Segment2 a, b;
      in >> a.p0.x >> a.p0.y >> a.p1.x >> a.p1.y >> b.p0.x >> b.p0.y >> b.p1.x >> b.p1.y;
      std::cout << (varok::walk::segment_intersects(a, b) ? 1 : 0) << "\n";
    } else if (kind == "distance") {
      Vec2 p;
      Segment2 s;
      in >> p.x >> p.y >> s.p0.x >> s.p0.y >> s.p1.x >> s.p1.y;
      std::cout << (varok::walk::segment_projection(p, s) - p).length() << "\n";
    } else if (kind == "inside") {
      Vec2 p;
      Segment2 s;
      float r = 0;
      in >> p.x >> p.y >> s.p0.x >> s.p0.y >> s.p1.x >> s.p1.y >> r;
      std::cout << (inside(p, s, r) ? 1 : 0) << "\n";
    } else {
      std::cerr << "unknown question: " << line << "\n";
      return 2;
    }
  }
  return 0;
}
