#pragma once
// The walk room's collision world: its walls, loaded from and saved to "obstacles.dat", inflated
// by a person's radius into obstacles, and the two questions the persons and their sight ask:
// where a move from one point toward another ends (stopping on walls, sliding along them and
// round their ends) and whether a line of sight crosses a wall that blocks sight.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minigames/walk/WalkGeometry.h"

namespace Gleam {
class Font;
class Graphics;
}  // namespace Gleam

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::walk {

class Obstacle;
class ObstacleGrid;
class Path;

struct WallSegment {
  Segment2 segment;
  // Hides the hero from the guards as well as stopping persons.
  bool blocks_sight = true;

  friend bool operator==(const WallSegment&, const WallSegment&) = default;
};

struct CollisionHit {
  bool found = false;
  // Where the path was cut.
  Vec2 point;
  std::shared_ptr<const Obstacle> obstacle;
};

struct SlideResult {
  bool stopped = false;
  Vec2 position;
};

// The walls file after the stream header: u8 version (1; 0 in older files), the wall count
// (0xFFFFFFFE introduces a second u32 that holds it), then per wall in version 1 a u8 record
// version 0, p0.x, p0.y, p1.x, p1.y as little-endian floats and a u8 sight flag; in version 0
// the four floats alone, every wall blocking sight. A wall whose ends coincide or that is not
// finite is skipped and named in `skipped`. False with the reason on a damaged stream (a count
// beyond the bytes left, a short record, an unknown version); `walls` is then left as it was.
bool read_walls(io::IStream& in, std::vector<WallSegment>& walls, std::string& error, std::string& skipped);
void write_walls(io::OStream& out, const std::vector<WallSegment>& walls);

class WalkCollisions {
 public:
  static constexpr int max_depth = 20;
  // Walls a walls file may hold; a file of more is damaged.
  static constexpr uint32_t max_walls = 4096;

  WalkCollisions();
  ~WalkCollisions();
  WalkCollisions(const WalkCollisions&) = delete;
  WalkCollisions& operator=(const WalkCollisions&) = delete;

  // Binds the world to its walls file and loads it; what load_segments answered.
  bool init(const std::string& obstacles_file);
  const std::string& obstacles_file() const;
  // A missing file leaves the walls as they are (true). A damaged one is reported and leaves them
  // too (false); skipped walls are reported and the rest kept. Asked of the process's pak layer
  // when it has one, else of the disk.
  bool load_segments();
  // By a temporary file renamed over the old one; a failure is reported and keeps the old file.
  // The walls stay marked as they were.
  bool save_segments_to(const std::string& path) const;
  // The same, after which the walls count as saved. Never the bound file: that may be the room's
  // own data.
  bool save_segments_as(const std::string& path);

  const std::vector<WallSegment>& segments() const;
  bool modified() const;
  // A wall whose ends coincide (or are not finite) is refused with a report.
  void add_segment(const WallSegment& wall);
  // The last wall takes the index's place. An index out of range is reported and changes nothing.
  void remove_segment(size_t index);
  void set_segment(size_t index, const WallSegment& wall);
  // The walls changed: every radius's obstacles are built again at their next move.
  void invalidate();

  // The obstacles for one radius, four per wall (edges A and B, caps at p0 and p1), built once
  // per radius and kept until the walls change, so that persons of different sizes share them.
  const std::vector<std::shared_ptr<const Obstacle>>& create_obstacles(float radius);
  const ObstacleGrid& grid(float radius);

  // Whether the segment crosses a wall that blocks sight.
  bool collision_exists(const Segment2& sight) const;
  // The first obstacle on the path; the caller's path is not changed.
  CollisionHit find_first_collision(const Path& path, float radius);
  // Where a person of the radius ends that moves along the path.
  Vec2 move(const Path& path, float radius);
  SlideResult move_along_obstacle(const Obstacle& current, const Path& slide, Vec2 target, float radius);
  // Where a person of the radius ends that moves straight from `from` toward `to`.
  Vec2 position_dst(float radius, Vec2 from, Vec2 to);
  // Half the diagonal of a person's picture, the squares summed as integers.
  static float person_radius(int width, int height);

  // The walls (white when they block sight, else green) with their end marks; with a font, the
  // counts of walls and obstacles. Only while debug/@cheating is on.
  void draw(Gleam::Graphics& g, Gleam::Font* font) const;
  // The developer's picture of the walls and of one radius's obstacles, whatever the switch.
  void draw_walls_and_obstacles(Gleam::Graphics& g, float radius);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::walk
