#pragma once
// A guard's patrol: points in patrol order, each with the turns the guard makes there, and whether
// the patrol loops; and the room's file of patrols, "enemies.dat".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "minigames/walk/WalkGeometry.h"
#include "src/varok/Bounded.h"
#include "src/varok/Stream.h"

namespace varok::walk {

// One turn: signed radians (positive turns clockwise on the screen) over seconds.
struct Rotation {
  float dangle = 0;
  float dtime = 0;

  friend bool operator==(const Rotation&, const Rotation&) = default;
};

// A turn on the spot takes a time with both ends: none at all would turn at an endless speed, and
// past a minute the guard stands as if the room had stopped. Its angle stays within two whole
// turns either way; a far one spins the guard for as long as it lasts. The patrols file refuses a
// turn outside, and the editor takes none.
inline constexpr Range<float> turn_times{1e-3f, 60.0f};
inline constexpr Range<float> turn_angles{-4.0f * 3.14159265f, 4.0f * 3.14159265f};
// Guards of one room and points of one patrol: every guard looks for the hero every update, past
// these a frame costs more than a frame's time.
inline constexpr size_t max_guards = 64;
inline constexpr size_t max_patrol_points = 256;

struct PathPoint {
  Vec2 pos;
  std::vector<Rotation> rotations;

  friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

// The body: u8 version 2, the points (u32 count, 0xFFFFFFFE introducing a u32 count; per point u8
// 0, x, y as floats, the turns likewise: u8 0, dangle, dtime), u8 closed. A body of an older
// version reads as an empty path, reported.
class WalkEnemyPath : public io::Object {
 public:
  WalkEnemyPath() = default;
  WalkEnemyPath(const WalkEnemyPath&) = default;
  WalkEnemyPath& operator=(const WalkEnemyPath&) = default;
  ~WalkEnemyPath() override = default;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  std::vector<PathPoint> points;
  // From the last point on to the first; else back and forth.
  bool closed = false;

  friend bool operator==(const WalkEnemyPath& a, const WalkEnemyPath& b) {
    return a.points == b.points && a.closed == b.closed;
  }
};

using WalkEnemyPaths = std::vector<std::shared_ptr<WalkEnemyPath>>;

// The file after the stream header: u8 version 0, the path count, each path as a shared reference.
void write_enemy_paths(io::OStream& out, const WalkEnemyPaths& paths);
// False with the reason when the stream is damaged or a path has no points; `paths` is then left.
bool read_enemy_paths(io::IStream& in, WalkEnemyPaths& paths, std::string& error);

// A missing file leaves the list (true). Asked of the process's pak layer when it has one.
bool load_enemy_paths(const std::string& file, WalkEnemyPaths& paths, std::string& error);
// By a temporary file renamed over the old one; false with the reason, the old file kept.
bool save_enemy_paths(const std::string& file, const WalkEnemyPaths& paths, std::string& error);

}  // namespace varok::walk
