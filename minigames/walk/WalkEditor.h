#pragma once
// The developer's editor of a walk room, used while the game is in edit mode. In the obstacles
// mode right clicks draw walls as polylines, a left drag moves a wall end (and every end on the
// same corner with it), Delete removes the walls that end at the marked point; in the enemies mode
// right clicks draw patrols, a left drag moves a patrol point, Delete removes points near the
// marked one. The editor owns the room's patrols; the walls belong to the collision world.
#include <memory>
#include <string>
#include <vector>

#include "minigames/walk/WalkEnemyPath.h"
#include "minigames/walk/WalkGeometry.h"

namespace Gleam {
class Graphics;
}

namespace varok::walk {

class Walk;

// A point of a patrol; empty once its patrol is gone.
struct PathPointID {
  std::weak_ptr<WalkEnemyPath> path;
  int point_index = 0;

  bool empty() const { return path.expired(); }
  // Two empty ids are equal, as are two of the same patrol and index.
  friend bool operator==(const PathPointID& a, const PathPointID& b);
};

struct SegmentEndID {
  size_t segment_index = 0;
  // False for the wall's first end.
  bool end = false;

  friend bool operator==(const SegmentEndID&, const SegmentEndID&) = default;
};

class WalkEditor {
 public:
  enum Mode : int { obstacles = 0, enemies = 1 };
  static constexpr int delete_key = 46;

  explicit WalkEditor(Walk& game);
  ~WalkEditor();
  WalkEditor(const WalkEditor&) = delete;
  WalkEditor& operator=(const WalkEditor&) = delete;

  // "obstacles" and "enemies"; empty for another value.
  static const char* mode_name(int mode);
  Mode mode() const;
  // A new mode drops the selection, the marked point and a drag.
  void set_mode(Mode mode);

  WalkEnemyPaths& paths();
  const WalkEnemyPaths& paths() const;
  bool blocks_sight() const;
  // Also given to the wall ends at the marked point.
  void set_blocks_sight(bool flag);
  // The selected patrol's loop, and the selected point's turns; nothing without a selection.
  void set_closed(bool flag);
  void set_rotations(const std::vector<Rotation>& rotations);
  const PathPointID& selected() const;
  // (-1, -1) when none is marked.
  Vec2 marked_point() const;
  bool point_marked() const;
  bool dragging() const;
  // The patrols changed since they were loaded or saved.
  bool changed() const;
  // max(editor/@place_radius, 6).
  static float pick_radius();

  // False with the reason when the file is damaged (the patrols are then left as they were).
  bool load_paths(const std::string& file, std::string& error);
  // By a temporary file renamed over the old one; false with the reason, the old file kept.
  bool save_paths(const std::string& file, std::string& error);

  void update();
  void draw(Gleam::Graphics& g) const;
  void on_select_press();
  void on_select_release();
  void on_context_release();
  void on_path_point_moved(const PathPointID& id, Vec2 point);

  Vec2 snap_to_wall_end(Vec2 p) const;
  // Every wall end on the corner nearest to p, when it is within the pick radius.
  std::vector<SegmentEndID> wall_ends_near(Vec2 p) const;
  PathPointID nearest_path_point(Vec2 p) const;
  Vec2 snap_to_path_point(const WalkEnemyPath& path, Vec2 p) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

// The turns as the developer's box shows them: "(dangle; dtime)," for each, in six significant
// digits.
std::string write_turn_list(const std::vector<Rotation>& rotations);
// The pairs "(a; b)" of the text, each number read as atof reads it; text between pairs is
// ignored, a pair without ";" ends the list, and a pair with a number that is not finite (which
// the patrols file refuses) is left out.
std::vector<Rotation> parse_turn_list(const std::string& text);

}  // namespace varok::walk
