#pragma once
// A person's field of view: the picture of its vision sector laid on the floor in front of it
// (the middle of its bottom edge on the person, its top toward the facing), whose height is the
// range of sight and whose width fixes the angle; cut away behind the walls that block sight, so
// that the player sees which floor a guard sees.
#include <vector>

#include "minigames/walk/WalkGeometry.h"

namespace Gleam {
class Graphics;
class Image;
struct TriangleVertex;
}  // namespace Gleam

namespace varok::walk {

class WalkPerson;
struct WallSegment;

class WalkVision {
 public:
  // Triangles are kept in one table for every person, reused by every draw.
  static constexpr int triangles_num_max = 128;

  explicit WalkVision(const WalkPerson& person) : m_person(&person) {}

  // Within range and angle and not hidden by a wall that blocks sight.
  bool sees(Vec2 point) const;
  // The vision picture's height; 0 without the picture (reported).
  float range() const;
  // Infinite (nothing seen) without the picture or for one wider than twice its height.
  float cos_half_angle() const;
  void draw(Gleam::Graphics& g) const;

  // The field of a picture of width x height at the apex facing `angle`, cut by the walls, its
  // texture points set and cracks between neighbours closed: the table's triangles and their
  // count. Allocates nothing.
  static int build_triangles(Vec2 apex, float angle, float width, float height, const std::vector<WallSegment>& walls);
  // The same before the cracks are closed (the cut field alone).
  static int cut_triangles(Vec2 apex, float angle, float width, float height, const std::vector<WallSegment>& walls);
  static const Gleam::TriangleVertex (*triangles())[3];

 private:
  const WalkPerson* m_person;
};

}  // namespace varok::walk
