/*
 * Turns mouse clicks, drags and the Delete key into edits of walls and patrols. A left press finds
 * the nearest wall corner or patrol point and makes a drag handle for it, update() keeps that
 * handle with the mouse, and the release drops it and marks the point from which the next right
 * click draws. Walls are changed through the collision world, which keeps its own modified state;
 * patrols live in Impl beside their changed flag. Selections and drags name things by index, so
 * code that removes a wall or a point must also mend them.
 */
#include "minigames/walk/WalkEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::walk {

namespace {

constexpr Vec2 kUnmarked{-1, -1};

float editor_place_radius() { return gleam::config_keys::editor_place_radius.value(); }

// Limits compared with this must be squared as well: at a pick radius of 6 a point 5 pixels away
// gives 25, under 36, and is picked, while one exactly 6 away is not.
float distance_squared(Vec2 a, Vec2 b) { return (a - b).length_squared(); }

Vec2 wall_end(const WallSegment& wall, bool end) { return end ? wall.segment.p1 : wall.segment.p0; }

// A drag handle: keeps its offset from the mouse while it moves.
class MoveablePoint {
 public:
  // The offset is taken once, at the press. A handle at (100, 100) grabbed at (103, 98) gives (3,
  // -2); a mouse at (110, 98) then puts it at (107, 100), so the grab itself causes no jump.
  MoveablePoint(Vec2 handle, Vec2 mouse) : m_offset(mouse - handle), m_last(mouse) {}
  virtual ~MoveablePoint() = default;
  virtual void move_to(Vec2 point, Vec2 movement) = 0;

  void follow(Vec2 mouse) {
    move_to(mouse - m_offset, mouse - m_last);
    m_last = mouse;
  }

 private:
  Vec2 m_offset;
  Vec2 m_last;
};

// Moves every listed wall end to the same point, which keeps joined walls joined. The list must
// not be empty, as the handle is its first end, and its indices hold only while no wall is
// removed.
class MoveablePoint_ObstacleSegment : public MoveablePoint {
 public:
  MoveablePoint_ObstacleSegment(WalkCollisions& collisions, std::vector<SegmentEndID> ends, Vec2 mouse)
      : MoveablePoint(wall_end(collisions.segments()[ends.front().segment_index], ends.front().end), mouse),
        m_collisions(collisions),
        m_ends(std::move(ends)) {}

  void move_to(Vec2 point, Vec2 /*movement*/) override {
    const std::vector<WallSegment>& walls = m_collisions.segments();
    // All ends are checked before one is moved, so the corner moves whole or stays where it is.
    for (const SegmentEndID& id : m_ends) {
      if (id.segment_index >= walls.size()) {
        expect_failed("id.segment_index < collisions.segments().size()");
        return;
      }
      // A wall whose ends met would have no direction: the corner stays a pixel away.
      if (distance_squared(wall_end(walls[id.segment_index], !id.end), point) < 1.0f) return;
    }
    for (const SegmentEndID& id : m_ends) {
      WallSegment wall = m_collisions.segments()[id.segment_index];
      (id.end ? wall.segment.p1 : wall.segment.p0) = point;
      m_collisions.set_segment(id.segment_index, wall);
    }
  }

 private:
  WalkCollisions& m_collisions;
  std::vector<SegmentEndID> m_ends;
};

class MoveablePoint_Path : public MoveablePoint {
 public:
  MoveablePoint_Path(PathPointID id, Vec2 handle, Vec2 mouse, WalkEditor& editor)
      : MoveablePoint(handle, mouse), m_id(std::move(id)), m_editor(editor) {}

  void move_to(Vec2 point, Vec2 /*movement*/) override {
    if (m_id.empty()) return;
    m_editor.on_path_point_moved(m_id, point);
  }

 private:
  PathPointID m_id;
  WalkEditor& m_editor;
};

}  // namespace

// Ids whose patrols are gone are equal whatever their indices, and differ from an id whose patrol
// lives.
bool operator==(const PathPointID& a, const PathPointID& b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();
  return a.path.lock() == b.path.lock() && a.point_index == b.point_index;
}

struct WalkEditor::Impl {
  explicit Impl(Walk& g) : game(g) {}

  Walk& game;
  Mode mode = obstacles;
  WalkEnemyPaths paths;
  PathPointID selected;
  bool changed = false;
  Vec2 point = kUnmarked;
  std::unique_ptr<MoveablePoint> moveable;
  bool blocks_sight = true;
};

WalkEditor::WalkEditor(Walk& game) : m(std::make_unique<Impl>(game)) {}

WalkEditor::~WalkEditor() = default;

const char* WalkEditor::mode_name(int mode) {
  if (mode == obstacles) return "obstacles";
  if (mode == enemies) return "enemies";
  return "";
}

WalkEditor::Mode WalkEditor::mode() const { return m->mode; }

void WalkEditor::set_mode(Mode mode) {
  if (mode == m->mode) return;
  m->mode = mode;
  m->selected = {};
  m->point = kUnmarked;
  m->moveable.reset();
}

WalkEnemyPaths& WalkEditor::paths() { return m->paths; }
const WalkEnemyPaths& WalkEditor::paths() const { return m->paths; }
bool WalkEditor::blocks_sight() const { return m->blocks_sight; }
const PathPointID& WalkEditor::selected() const { return m->selected; }
Vec2 WalkEditor::marked_point() const { return m->point; }
bool WalkEditor::point_marked() const { return m->point.x >= 0; }
bool WalkEditor::dragging() const { return m->moveable != nullptr; }
bool WalkEditor::changed() const { return m->changed; }
float WalkEditor::pick_radius() { return std::max(editor_place_radius(), 6.0f); }

// The flag is kept even when no wall end is near, for the walls drawn later.
void WalkEditor::set_blocks_sight(bool flag) {
  m->blocks_sight = flag;
  WalkCollisions& collisions = m->game.collisions();
  for (const SegmentEndID& id : wall_ends_near(m->point)) {
    WallSegment wall = collisions.segments()[id.segment_index];
    wall.blocks_sight = flag;
    collisions.set_segment(id.segment_index, wall);
  }
}

void WalkEditor::set_closed(bool flag) {
  const std::shared_ptr<WalkEnemyPath> path = m->selected.path.lock();
  if (!path || path->closed == flag) return;
  path->closed = flag;
  m->changed = true;
}

void WalkEditor::set_rotations(const std::vector<Rotation>& rotations) {
  const std::shared_ptr<WalkEnemyPath> path = m->selected.path.lock();
  if (!path) return;
  const auto index = static_cast<size_t>(m->selected.point_index);
  if (index >= path->points.size() || path->points[index].rotations == rotations) return;
  path->points[index].rotations = rotations;
  m->changed = true;
}

bool WalkEditor::load_paths(const std::string& file, std::string& error) {
  if (!load_enemy_paths(file, m->paths, error)) return false;
  m->selected = {};
  m->moveable.reset();
  m->changed = false;
  return true;
}

bool WalkEditor::save_paths(const std::string& file, std::string& error) {
  if (!save_enemy_paths(file, m->paths, error)) return false;
  m->changed = false;
  return true;
}

// Gives back the end's exact coordinates, so that a wall drawn to it shares the corner exactly;
// wall_ends_near and the Delete test in update() rely on that equality. With no end in reach p
// comes back unchanged.
Vec2 WalkEditor::snap_to_wall_end(Vec2 p) const {
  const float limit = pick_radius() * pick_radius();
  float best = std::numeric_limits<float>::max();
  Vec2 found = p;
  for (const WallSegment& wall : m->game.collisions().segments())
    for (const Vec2 end : {wall.segment.p0, wall.segment.p1}) {
      const float d = distance_squared(p, end);
      if (d < best) {
        best = d;
        found = end;
      }
    }
  return best < limit ? found : p;
}

// A strictly nearer end empties the list, then ends at exactly the best distance join it. If the
// first wall's ends give 9 and 400 and the second's 4 and 900, the end at 9 is dropped and only
// the one at 4 is left. The reach is tested last.
std::vector<SegmentEndID> WalkEditor::wall_ends_near(Vec2 p) const {
  std::vector<SegmentEndID> found;
  float best = std::numeric_limits<float>::max();
  const std::vector<WallSegment>& walls = m->game.collisions().segments();
  for (size_t i = 0; i < walls.size(); ++i) {
    const float d0 = distance_squared(p, walls[i].segment.p0);
    const float d1 = distance_squared(p, walls[i].segment.p1);
    if (std::min(d0, d1) < best) {
      found.clear();
      best = std::min(d0, d1);
    }
    if (d0 == best) found.push_back({i, false});
    if (d1 == best) found.push_back({i, true});
  }
  if (!(best < pick_radius() * pick_radius())) found.clear();
  return found;
}

PathPointID WalkEditor::nearest_path_point(Vec2 p) const {
  float best = std::numeric_limits<float>::max();
  PathPointID found;
  for (const auto& path : m->paths)
    for (size_t i = 0; i < path->points.size(); ++i) {
      const float d = distance_squared(p, path->points[i].pos);
      if (d < best) {
        best = d;
        found = {path, static_cast<int>(i)};
      }
    }
  return best < pick_radius() * pick_radius() ? found : PathPointID{};
}

Vec2 WalkEditor::snap_to_path_point(const WalkEnemyPath& path, Vec2 p) const {
  float best = std::numeric_limits<float>::max();
  Vec2 found = p;
  for (const PathPoint& point : path.points) {
    const float d = distance_squared(p, point.pos);
    if (d < best) {
      best = d;
      found = point.pos;
    }
  }
  return best < pick_radius() * pick_radius() ? found : p;
}

void WalkEditor::on_path_point_moved(const PathPointID& id, Vec2 point) {
  const std::shared_ptr<WalkEnemyPath> path = id.path.lock();
  if (!path) return;
  if (id.point_index < 0 || static_cast<size_t>(id.point_index) >= path->points.size()) {
    expect_failed("id.point_index < id.path.lock()->points.size()");
    return;
  }
  Vec2& pos = path->points[static_cast<size_t>(id.point_index)].pos;
  if (pos == point) return;
  pos = point;
  m->changed = true;
}

void WalkEditor::on_select_press() {
  const Vec2 mouse = m->game.mouse_position();
  if (m->mode == obstacles) {
    std::vector<SegmentEndID> ends = wall_ends_near(mouse);
    if (ends.empty()) return;
    m->moveable = std::make_unique<MoveablePoint_ObstacleSegment>(m->game.collisions(), ends, mouse);
    WalkCollisions& collisions = m->game.collisions();
    // The press alone gives the current sight flag to the walls of the corner, even if the mouse
    // never moves.
    for (const SegmentEndID& id : ends) {
      WallSegment wall = collisions.segments()[id.segment_index];
      wall.blocks_sight = m->blocks_sight;
      collisions.set_segment(id.segment_index, wall);
    }
  } else if (m->mode == enemies) {
    m->selected = nearest_path_point(mouse);
    if (const std::shared_ptr<WalkEnemyPath> path = m->selected.path.lock())
      m->moveable = std::make_unique<MoveablePoint_Path>(
          m->selected, path->points[static_cast<size_t>(m->selected.point_index)].pos, mouse, *this);
  }
}

// Ends the drag, whose last step update() made, and marks a point. In the enemies mode the patrol
// point is looked up again under the mouse; with none in reach the selection empties and the bare
// mouse position is marked, ready for a new patrol.
void WalkEditor::on_select_release() {
  const Vec2 mouse = m->game.mouse_position();
  if (m->mode == obstacles) {
    m->point = snap_to_wall_end(mouse);
  } else if (m->mode == enemies) {
    m->selected = nearest_path_point(mouse);
    const std::shared_ptr<WalkEnemyPath> path = m->selected.path.lock();
    m->point = path ? path->points[static_cast<size_t>(m->selected.point_index)].pos : mouse;
  }
  m->moveable.reset();
}

// Draws from the mark to the mouse and then moves the mark there, so repeated clicks make a chain.
// In the obstacles mode a first click only sets the mark; in the enemies mode nothing happens
// until a left click has set one.
void WalkEditor::on_context_release() {
  const Vec2 mouse = m->game.mouse_position();
  if (m->mode == obstacles) {
    if (point_marked()) {
      const Vec2 end = snap_to_wall_end(mouse);
      // Snapping may bring the end back onto the mark, and add_segment would refuse such a wall
      // with a report.
      if (end != m->point) m->game.collisions().add_segment({{m->point, end}, m->blocks_sight});
    }
    m->point = snap_to_wall_end(mouse);
  } else if (m->mode == enemies && point_marked()) {
    // With nothing selected a new patrol starts at the mark, so this one click leaves it with two
    // points.
    if (m->selected.empty()) {
      auto path = std::make_shared<WalkEnemyPath>();
      path->points.push_back({m->point, {}});
      m->paths.push_back(path);
      m->selected = {path, 0};
    }
    const std::shared_ptr<WalkEnemyPath> path = m->selected.path.lock();
    if (!path) {
      expect_failed("!m_path_point_id.path.expired()");
      return;
    }
    const Vec2 end = snap_to_path_point(*path, mouse);
    // Goes to the end of the patrol even when a middle point is selected.
    path->points.push_back({end, {}});
    m->changed = true;
    m->selected.point_index = static_cast<int>(path->points.size() - 1);
    m->point = end;
  }
}

void WalkEditor::update() {
  const gleam::Input* input = m->game.input();
  if (input != nullptr && input->key_down(delete_key)) {
    if (m->mode == obstacles && point_marked()) {
      WalkCollisions& collisions = m->game.collisions();
      // The comparison is exact because the mark was snapped to a wall end. With walls 0, 1 and 2
      // and the mark on 0 and 2, removing 0 puts wall 2 at index 0, where it is removed in turn;
      // wall 1 stays.
      for (size_t i = 0; i < collisions.segments().size();) {
        const Segment2& s = collisions.segments()[i].segment;
        if (s.p0 == m->point || s.p1 == m->point) {
          // The last wall takes this index: it is looked at next.
          collisions.remove_segment(i);
          // A drag of a removed wall would name another.
          m->moveable.reset();
        } else {
          ++i;
        }
      }
    } else if (m->mode == enemies && point_marked()) {
      const PathPointID id = nearest_path_point(m->point);
      if (const std::shared_ptr<WalkEnemyPath> path = id.path.lock()) {
        path->points.erase(path->points.begin() + id.point_index);
        // The selection keeps naming the point it named, or none once that point is gone.
        if (m->selected.path.lock() == path && m->selected.point_index >= id.point_index) {
          // With point 1 erased, a selected 3 becomes 2 and a selected 1 becomes no selection.
          if (m->selected.point_index == id.point_index)
            m->selected = {};
          else
            --m->selected.point_index;
        }
        // A patrol without points must not stay, since read_enemy_paths refuses a file that holds
        // one. The last patrol fills the gap, so the order may change.
        if (path->points.empty()) {
          auto it = std::find(m->paths.begin(), m->paths.end(), path);
          *it = m->paths.back();
          m->paths.pop_back();
        }
        m->moveable.reset();
        m->changed = true;
      }
    }
  }
  if (m->moveable) m->moveable->follow(m->game.mouse_position());
}

void WalkEditor::draw(Gleam::Graphics& g) const {
  const char* name = mode_name(m->mode);
  if (*name == '\0') expect_failed("0 <= mode() && mode() < 2");
  const bool unsaved = m->mode == enemies ? m->changed : m->game.collisions().modified();
  if (Gleam::Font* font = gleam::skin_access().find_font("DebugFont")) {
    g.SetFont(font);
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawString(to_wide(std::string(name) + (unsaved ? " *" : "")), 50, 80);
  }
  if (point_marked()) {
    // The square shows the place radius, not pick_radius(): at a setting of 4 it is 8 pixels wide,
    // while points are picked within 6.
    const float half = editor_place_radius();
    g.SetColor(Gleam::Color(0, 0, 255));
    g.FillRect(static_cast<int>(m->point.x - half), static_cast<int>(m->point.y - half), static_cast<int>(2 * half),
               static_cast<int>(2 * half));
  }
}

std::string write_turn_list(const std::vector<Rotation>& rotations) {
  std::ostringstream out;
  for (const Rotation& r : rotations) out << "(" << r.dangle << "; " << r.dtime << "),";
  return out.str();
}

// atof stops by itself at the ";" or the ")", so no number is cut out first, and text it cannot
// read counts as 0. A last pair without ")" is still taken, being added before the search for its
// end.
std::vector<Rotation> parse_turn_list(const std::string& text) {
  std::vector<Rotation> rotations;
  size_t open = text.find('(');
  while (open != std::string::npos) {
    Rotation r;
    r.dangle = static_cast<float>(std::atof(text.c_str() + open + 1));
    const size_t semicolon = text.find(';', open);
    if (semicolon == std::string::npos) break;
    r.dtime = static_cast<float>(std::atof(text.c_str() + semicolon + 1));
    // The patrols file refuses such a turn, so a save would lose the room.
    if (turn_angles.contains(r.dangle) && turn_times.contains(r.dtime)) rotations.push_back(r);
    const size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    open = text.find('(', close);
  }
  return rotations;
}

}  // namespace varok::walk
