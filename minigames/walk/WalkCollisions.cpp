/*
 * Keeps a room's walls and works out how far a person, treated as a circle, can walk among them.
 * Walls are read as thin segments, then inflated by the person's radius into edges and end
 * circles, so the walk itself can be reckoned for a single point. These shapes are cached per
 * radius, and a change to the walls drops the cache. A step enters at position_dst, goes to move,
 * and on a hit hands over to move_along_obstacle, which follows the wall until it is free or
 * stuck. Sight tests use the bare walls instead.
 */
#include "minigames/walk/WalkCollisions.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "Core/StreamFile.h"
#include "framework/graphics/Graphics.h"
#include "framework/media/PakFileFunctions.h"
#include "minigames/walk/WalkObstacles.h"
#include "minigames/walk/WalkPath.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/File.h"
#include "src/varok/Profiler.h"
#include "src/varok/Stream.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/PakIFStream.h"

namespace varok::walk {

namespace {

// The layout write_walls produces and the highest one read_walls accepts; a change to the record
// needs a new number and a branch in the reader.
constexpr uint8_t walls_version = 1;
// In pixels; it is squared where used, because it is held against squared lengths.
constexpr float reached_epsilon = 0.0001f;

// Rooms are drawn in pixels: a coordinate beyond a million is damage, not a room.
bool finite(Vec2 v) {
  return bounds::place_f.contains(v.x) && bounds::place_f.contains(v.y);
}

// Why a wall cannot be inflated, or null. A wall of one point blocks nothing and is skipped; one
// past the room (or of no number) would be skipped with the partition it makes, and the hero walk
// through it: its file is refused.
const char* unusable(const Segment2& s) {
  // Compared exactly: with equal ends there is no direction from which build could set its edges
  // to either side.
  if (s.p0 == s.p1) return "its ends coincide";
  return nullptr;
}
const char* outside_the_room(const Segment2& s) {
  if (!finite(s.p0) || !finite(s.p1)) return "not a point within 4096 pixels of the origin";
  return nullptr;
}

std::string wall_text(size_t index, const Segment2& s) {
  return "wall " + std::to_string(index) + " (" + std::to_string(s.p0.x) + ";" + std::to_string(s.p0.y) + " - " +
         std::to_string(s.p1.x) + ";" + std::to_string(s.p1.y) + ")";
}

float place_radius() { return gleam::config_keys::editor_place_radius.value(); }

// Truncated toward zero; a wall far off the screen is drawn from far off it, not from nowhere.
int pixel(float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); }

// Corner and side are truncated separately: a centre at 10 with half 2.5 gives a corner at 7 and a
// side of 5.
void fill_square(Gleam::Graphics& g, Vec2 centre, float half) {
  const int side = pixel(2 * half);
  g.FillRect(pixel(centre.x - half), pixel(centre.y - half), side, side);
}

void draw_segment(Gleam::Graphics& g, const Segment2& s) {
  g.DrawLine(pixel(s.p0.x), pixel(s.p0.y), pixel(s.p1.x), pixel(s.p1.y));
}

// Each call of move and move_along_obstacle counts itself in for its time on the stack.
struct DepthGuard {
  int& depth;
  // The guard comes after the callers' own max_depth test, so this reports deep nesting but does
  // not by itself end the recursion.
  explicit DepthGuard(int& d) : depth(d) {
    ++depth;
    if (depth >= 10) expect_failed("stack_n < 10");
  }
  ~DepthGuard() { --depth; }
  // A copy would count the same call out twice.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

// The caller's walls are replaced only when the whole file has been read; on false they stay as
// they were and error says why. Walls left out are listed in skipped, which is no failure.
bool read_walls(io::IStream& in, std::vector<WallSegment>& walls, std::string& error, std::string& skipped) {
  const uint8_t version = in.read_u8();
  if (!in.ok()) {
    error = "no version byte";
    return false;
  }
  if (version > walls_version) {
    error = "unknown version " + std::to_string(version);
    return false;
  }
  // Four floats make 16 bytes; version 1 puts one byte before them and the sight flag after them,
  // which makes 18.
  const size_t record_bytes = version == 0 ? 16 : 18;
  uint32_t count = 0;
  if (!in.read_count(count, record_bytes)) {
    error = "a wall count beyond the bytes left";
    return false;
  }
  // A room is drawn by hand: past this many walls the walk's every step slows for nothing.
  if (count > WalkCollisions::max_walls) {
    error = std::to_string(count) + " walls, more than " + std::to_string(WalkCollisions::max_walls);
    return false;
  }
  std::vector<WallSegment> read;
  // The condition groups as (bytes known or count small): if bytes_left() is negative, at most
  // 4096 places are reserved up front and the vector grows as walls really arrive.
  read.reserve(in.bytes_left() >= 0 || count < 4096 ? count : 4096);
  skipped.clear();
  for (uint32_t i = 0; i < count; ++i) {
    // This byte is read to keep the stream in step and its value is dropped; write_walls puts 0
    // there.
    if (version >= 1) in.read_u8();
    WallSegment wall;
    wall.segment.p0.x = in.read_f32();
    wall.segment.p0.y = in.read_f32();
    wall.segment.p1.x = in.read_f32();
    wall.segment.p1.y = in.read_f32();
    // Version 0 has no flag, so its walls block sight.
    wall.blocks_sight = version >= 1 ? in.read_u8() != 0 : true;
    // One test after the whole record is enough, since the wall is not used before it.
    if (!in.ok()) {
      error = "wall " + std::to_string(i) + " of " + std::to_string(count) + " is cut short";
      return false;
    }
    if (const char* why = outside_the_room(wall.segment)) {
      error = wall_text(i, wall.segment) + ": " + why;
      return false;
    }
    if (const char* why = unusable(wall.segment)) {
      skipped += (skipped.empty() ? "" : "; ") + wall_text(i, wall.segment) + ": " + why;
      // Messages count walls as in the file, so after a skip the index in memory is lower: with
      // wall 3 left out, file wall 4 becomes index 3.
      continue;
    }
    read.push_back(wall);
  }
  walls = std::move(read);
  return true;
}

// Must mirror the version 1 branch of read_walls field by field. Two walls take 1 + 4 + 2 * 18 =
// 41 bytes. A failed stream ends the loop early and carries the failure itself.
void write_walls(io::OStream& out, const std::vector<WallSegment>& walls) {
  out.write_u8(walls_version);
  out.write_u32(static_cast<uint32_t>(walls.size()));
  for (const WallSegment& wall : walls) {
    if (!out.ok()) return;
    out.write_u8(0);
    out.write_f32(wall.segment.p0.x);
    out.write_f32(wall.segment.p0.y);
    out.write_f32(wall.segment.p1.x);
    out.write_f32(wall.segment.p1.y);
    out.write_u8(wall.blocks_sight ? 1 : 0);
  }
}

namespace {

// Both members share the same obstacles: the grid finds those near a path, the plain list serves
// drawing and counting.
struct RadiusObstacles {
  std::vector<std::shared_ptr<const Obstacle>> obstacles;
  ObstacleGrid grid;
};

// A few person sizes at a time; more (a developer resizing pictures) start the cache afresh.
constexpr size_t max_radii = 8;

}  // namespace

struct WalkCollisions::Impl {
  std::string file;
  std::vector<WallSegment> segments;
  // Set by invalidate, cleared by a successful load_segments or save_segments_as.
  bool modified = false;
  // Keyed by the exact float. Map entries do not move when others are added, so a reference from
  // build holds until the map is cleared: by a wall change, a load, or a new radius arriving when
  // the cache is full.
  std::map<float, RadiusObstacles> by_radius;
  // Counted apart, because move calls itself and also starts slides that recurse on their own.
  int move_depth = 0;
  int slide_depth = 0;

  // Returns the cached shapes or makes four per wall. For a wall from (0;0) to (10;0) and radius
  // 5, u is (0;-1): one edge runs at y = 5 with normal (0;1), the other at y = -5 with normal
  // (0;-1). Circles of radius 5 around both ends close the outline, so a person's centre outside
  // it keeps the whole circle off the wall.
  RadiusObstacles& build(float radius) {
    ProfileBlock profile("WalkCollisions::create_obstacles()");
    const auto found = by_radius.find(radius);
    if (found != by_radius.end()) return found->second;
    if (by_radius.size() >= max_radii) by_radius.clear();
    RadiusObstacles& built = by_radius[radius];
    built.obstacles.reserve(segments.size() * 4);
    for (const WallSegment& wall : segments) {
      const Vec2 p0 = wall.segment.p0;
      const Vec2 p1 = wall.segment.p1;
      const Vec2 d = (p1 - p0).normalized();
      const Vec2 u{d.y, -d.x};
      const Vec2 offset = u * radius;
      const std::shared_ptr<const Obstacle> made[4] = {
          std::make_shared<ObstacleSegment>(Segment2{p0 - offset, p1 - offset}, u * -1.0f),
          std::make_shared<ObstacleSegment>(Segment2{p0 + offset, p1 + offset}, u),
          std::make_shared<ObstacleCircle>(Circle2{p0, radius}),
          std::make_shared<ObstacleCircle>(Circle2{p1, radius}),
      };
      for (const auto& obstacle : made) {
        built.grid.insert(obstacle->box(radius), obstacle);
        built.obstacles.push_back(obstacle);
      }
    }
    return built;
  }
};

WalkCollisions::WalkCollisions() : m(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is complete, as deleting it requires.
WalkCollisions::~WalkCollisions() = default;

bool WalkCollisions::init(const std::string& obstacles_file) {
  m->file = obstacles_file;
  return load_segments();
}

const std::string& WalkCollisions::obstacles_file() const { return m->file; }

// A file that does not exist counts as success and leaves the present walls alone; one that does
// not open or is damaged returns false and leaves them too.
bool WalkCollisions::load_segments() {
  if (PakInterfaceBase* pak = LocatePakInterface()) {
    if (!pak->FileExists(m->file.c_str())) return true;
  } else if (!file_exists(m->file)) {
    return true;
  }
  std::vector<WallSegment> walls;
  std::string error, skipped;
  bool read = false;
  // An exception from opening or reading ends up in error and is then handled like a damaged file.
  try {
    gleam::PakIFStream in;
    in.open(m->file);
    if (!in.is_open()) {
      report_data_fault("The walls file " + m->file + " does not open");
      return false;
    }
    read = read_walls(in, walls, error, skipped);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!read) {
    report_data_fault("The walls file " + m->file + " is damaged (" + error + "); the room keeps its walls");
    return false;
  }
  if (!skipped.empty()) report_data_fault("The walls file " + m->file + " has walls that are skipped: " + skipped);
  m->segments = std::move(walls);
  m->modified = false;
  // Obstacles built from the former walls would otherwise go on stopping persons.
  m->by_radius.clear();
  return true;
}

// Unlike save_segments_to, this marks the walls as unchanged, and only once the write has
// succeeded.
bool WalkCollisions::save_segments_as(const std::string& path) {
  if (!save_segments_to(path)) return false;
  m->modified = false;
  return true;
}

bool WalkCollisions::save_segments_to(const std::string& path) const {
  std::string error;
  if (!game::core::write_stream_file(path, [this](io::OStream& out) { write_walls(out, m->segments); }, error)) {
    report_data_fault("The walls were not saved: " + error);
    return false;
  }
  return true;
}

const std::vector<WallSegment>& WalkCollisions::segments() const { return m->segments; }

bool WalkCollisions::modified() const { return m->modified; }

void WalkCollisions::add_segment(const WallSegment& wall) {
  if (const char* why = unusable(wall.segment)) {
    report_data_fault("A wall was not added: " + wall_text(m->segments.size(), wall.segment) + ": " + why);
    return;
  }
  m->segments.push_back(wall);
  invalidate();
}

// The last wall fills the gap, so order is not kept and an index held elsewhere may now mean
// another wall: removing 1 of four moves wall 3 to index 1.
void WalkCollisions::remove_segment(size_t index) {
  if (index >= m->segments.size()) {
    expect_failed("index < m_segments.size()");
    return;
  }
  m->segments[index] = m->segments.back();
  m->segments.pop_back();
  invalidate();
}

void WalkCollisions::set_segment(size_t index, const WallSegment& wall) {
  if (index >= m->segments.size()) {
    expect_failed("index < m_segments.size()");
    return;
  }
  // An equal wall returns early, which spares the cache and leaves the modified mark as it was.
  if (m->segments[index] == wall) return;
  if (const char* why = unusable(wall.segment)) {
    report_data_fault("A wall was not changed: " + wall_text(index, wall.segment) + ": " + why);
    return;
  }
  m->segments[index] = wall;
  invalidate();
}

// Has to follow each edit of segments; without it the walk would use shapes of the old walls.
void WalkCollisions::invalidate() {
  m->modified = true;
  m->by_radius.clear();
}

// Builds the shapes on first use. The reference dies with the cache, so do not keep it across wall
// edits or calls with other radii.
const std::vector<std::shared_ptr<const Obstacle>>& WalkCollisions::create_obstacles(float radius) {
  return m->build(radius).obstacles;
}

const ObstacleGrid& WalkCollisions::grid(float radius) { return m->build(radius).grid; }

// Sight has no width, so the line is tested against the walls themselves and not the inflated
// shapes; walls without blocks_sight let it through.
bool WalkCollisions::collision_exists(const Segment2& sight) const {
  ProfileBlock profile("WalkCollisions::collision_exists()");
  for (const WallSegment& wall : m->segments)
    if (wall.blocks_sight && segment_intersects(sight, wall.segment)) return true;
  return false;
}

// Finds the nearest hit whatever order the grid visits obstacles in. If a hit at 60 along the path
// comes first, the clone ends there; an obstacle at 80 is no longer reached, while one at 30 still
// cuts it and replaces the hit.
CollisionHit WalkCollisions::find_first_collision(const Path& path, float radius) {
  ProfileBlock profile("WalkCollisions::find_first_collision()");
  // Cutting happens on a copy, because the caller's path must keep its full length.
  const std::shared_ptr<Path> clone = path.clone();
  CollisionHit hit;
  const Box box = clone->box();
  ProfileBlock walk_profile("WalkCollisions::find_first_collision: enum_intersected");
  m->build(radius).grid.enumerate(box, [&](const std::shared_ptr<const Obstacle>& obstacle) {
    ProfileBlock handler_profile("EnumHandler::operator()");
    if (clone->is_empty()) return;
    const Box obstacle_box = obstacle->box(radius);
    // Taken anew for each obstacle, since the box shrinks with the clone and rules out more of
    // them before the costlier intersect.
    const Box now = clone->box();
    if (!(now.left < obstacle_box.right && obstacle_box.left < now.right && now.top < obstacle_box.bottom &&
          obstacle_box.top < now.bottom))
      return;
    // Every hit cuts the clone back, so a later hit lies nearer to the start.
    if (clone->intersect(*obstacle, radius)) {
      hit.found = true;
      hit.point = clone->end_point();
      hit.obstacle = obstacle;
    }
  });
  return hit;
}

// Goes straight until a hit, slides along the obstacle, then calls itself for the rest of the way.
// Beyond max_depth it returns its own start; for a nested call that is where the last slide let
// go, so ground already gained is kept.
Vec2 WalkCollisions::move(const Path& path, float radius) {
  ProfileBlock profile("WalkCollisions::move()");
  const Vec2 start = path.start_point();
  const Vec2 target = path.end_point();
  if (m->move_depth > max_depth) return start;
  DepthGuard guard(m->move_depth);
  if (path.is_empty()) return target;
  const CollisionHit hit = find_first_collision(path, radius);
  if (!hit.found) return target;
  const SlidePath slide = hit.obstacle->slide_path(hit.point, target, radius);
  // No slide leads closer to the target from here, so the person stands where it hit.
  if (slide.path->is_empty()) return hit.point;
  const SlideResult result = move_along_obstacle(*hit.obstacle, *slide.path, target, radius);
  // Tells a slide that ran to its own end from one that another obstacle diverted; ends_inside
  // finishes the walk only in the first case.
  const bool reached = (result.position - slide.path->end_point()).length_squared() < reached_epsilon * reached_epsilon;
  if (result.stopped || (slide.ends_inside && reached)) return result.position;
  // From where the slide let go, straight on toward the target.
  const Segment2 rest{result.position, target};
  return move(PathSegment(rest, rest), radius);
}

// Follows a slide and, when another obstacle cuts it, changes over to that one's slide. The
// result's stopped tells move to give up the rest of the way; when false, move heads for the
// target again from the position returned.
SlideResult WalkCollisions::move_along_obstacle(const Obstacle& current, const Path& slide, Vec2 target,
                                                float radius) {
  ProfileBlock profile("WalkCollisions::move_along_obstacle()");
  if (m->slide_depth > max_depth) return {true, slide.start_point()};
  DepthGuard guard(m->slide_depth);
  const CollisionHit hit = find_first_collision(slide, radius);
  if (!hit.found) return {false, slide.end_point()};
  const SlidePath next = hit.obstacle->slide_path(hit.point, target, radius);
  if (next.path->is_empty()) return {true, hit.point};
  // A next slide that runs straight back into the obstacle being followed: a corner.
  const std::shared_ptr<Path> probe = next.path->clone();
  probe->intersect(current, radius);
  if (probe->is_empty()) return {true, hit.point};
  // The new obstacle becomes the current one for the next corner test. Afterwards its ends_inside
  // has to be turned into stopped, because move knows only the flag of the first slide.
  SlideResult result = move_along_obstacle(*hit.obstacle, *next.path, target, radius);
  if (next.ends_inside &&
      (result.position - next.path->end_point()).length_squared() < reached_epsilon * reached_epsilon)
    result.stopped = true;
  return result;
}

Vec2 WalkCollisions::position_dst(float radius, Vec2 from, Vec2 to) {
  ProfileBlock profile("WalkCollisions::position_dst()");
  const Segment2 way{from, to};
  return move(PathSegment(way, way), radius);
}

// Half the picture's diagonal, so the circle encloses the whole rectangle: 30 by 40 gives 25. The
// 64-bit products keep large sizes from overflowing int.
float WalkCollisions::person_radius(int width, int height) {
  const int64_t w = width;
  const int64_t h = height;
  return static_cast<float>(std::sqrt(static_cast<double>(w * w + h * h))) / 2;
}

void WalkCollisions::draw(Gleam::Graphics& g, Gleam::Font* font) const {
  ProfileBlock profile("WalkCollisions::draw()");
  // Without this setting nothing is drawn, neither walls nor counts.
  if (!gleam::app_config().get<bool>("debug/@cheating", false)) return;
  const float half = place_radius();
  for (const WallSegment& wall : m->segments) {
    g.SetColor(wall.blocks_sight ? Gleam::Color(255, 255, 255) : Gleam::Color(0, 255, 0));
    fill_square(g, wall.segment.p0, half);
    fill_square(g, wall.segment.p1, half);
    draw_segment(g, wall.segment);
  }
  if (font == nullptr) return;
  size_t obstacles = 0;
  // Sums over the cached radii: two walls with three radii in the cache show 24.
  for (const auto& [radius, built] : m->by_radius) obstacles += built.obstacles.size();
  g.SetFont(font);
  g.SetColor(Gleam::Color(255, 255, 255));
  g.DrawString(to_wide("segments.size = " + std::to_string(m->segments.size())), 200, 150);
  g.DrawString(to_wide("obstacles.size = " + std::to_string(obstacles)), 200, 180);
}

// Not const, since asking for the obstacles may build them for this radius.
void WalkCollisions::draw_walls_and_obstacles(Gleam::Graphics& g, float radius) {
  const float half = place_radius();
  for (const auto& obstacle : create_obstacles(radius)) {
    if (obstacle->kind() == Obstacle::segment_kind) {
      // The cast relies on kind() alone; whatever is not a segment is taken for a circle below, so
      // a third kind of obstacle would need its own branch.
      const auto& edge = static_cast<const ObstacleSegment&>(*obstacle);
      g.SetColor(Gleam::Color(255, 160, 0));
      draw_segment(g, edge.segment());
    } else {
      const Circle2& cap = static_cast<const ObstacleCircle&>(*obstacle).circle();
      g.SetColor(Gleam::Color(0, 200, 255));
      // Chords of 15 degrees each; the last one ends at the full turn and closes the ring.
      constexpr int sides = 24;
      for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * static_cast<float>(i) / sides;
        const float a1 = 6.2831853f * static_cast<float>(i + 1) / sides;
        draw_segment(g, {cap.centre + Vec2{std::cos(a0), std::sin(a0)} * cap.radius,
                         cap.centre + Vec2{std::cos(a1), std::sin(a1)} * cap.radius});
      }
    }
  }
  // Drawn after the obstacles so that the walls stay visible on top.
  for (const WallSegment& wall : m->segments) {
    g.SetColor(wall.blocks_sight ? Gleam::Color(255, 255, 255) : Gleam::Color(0, 255, 0));
    fill_square(g, wall.segment.p0, half);
    fill_square(g, wall.segment.p1, half);
    draw_segment(g, wall.segment);
  }
}

}  // namespace varok::walk
