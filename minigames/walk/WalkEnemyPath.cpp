/*
 * Stores the guards' patrols in a binary file and reads them back. A patrol writes and reads
 * itself in one fixed order of fields, so write() and read() must change together; the list
 * functions put a leading byte before the container of patrols. Loading runs from load_enemy_paths
 * to read_enemy_paths, which fills a local list and checks it before the caller's list is
 * replaced. A false answer to a load therefore leaves the caller's patrols as they were, with the
 * reason in `error`.
 */
#include "minigames/walk/WalkEnemyPath.h"

#include "src/varok/Bounded.h"

#include <cmath>
#include <exception>

#include "Core/StreamFile.h"
#include "framework/media/PakFileFunctions.h"
#include "logic/Report.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/File.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/PakIFStream.h"

namespace varok::walk {

namespace {

Factory<WalkEnemyPath> enemy_path_factory("varok::walk::WalkEnemyPath");

constexpr uint8_t path_version = 2;
// u8 version, x, y, the turn count: the least a point takes.
constexpr size_t min_point_bytes = 13;
// u8 version, dangle, dtime: 1 + 4 + 4. A point with two turns thus takes 13 + 18 = 31 bytes.
constexpr size_t turn_bytes = 9;

}  // namespace

void WalkEnemyPath::write(io::OStream& out) const {
  out.write_u8(path_version);
  out.write_u32(static_cast<uint32_t>(points.size()));
  for (const PathPoint& p : points) {
    if (!out.ok()) return;
    out.write_u8(0);
    out.write_f32(p.pos.x);
    out.write_f32(p.pos.y);
    out.write_u32(static_cast<uint32_t>(p.rotations.size()));
    for (const Rotation& r : p.rotations) {
      out.write_u8(0);
      out.write_f32(r.dangle);
      out.write_f32(r.dtime);
    }
  }
  out.write_u8(closed ? 1 : 0);
}

// Empties the patrol first; a read that stops early leaves the points taken so far and an open
// patrol, so the caller must ask the stream whether it failed. An older version leaves no points,
// which read_enemy_paths refuses.
void WalkEnemyPath::read(io::IStream& in) {
  points.clear();
  closed = false;
  if (in.read_u8() < path_version) {
    if (in.ok()) game::logic::report("Не загрузился WalkEnemyPath из-за старой версии");
    return;
  }
  uint32_t count = 0;
  if (!in.read_count(count, min_point_bytes)) return;
  const int screen_lx = gleam::config_keys::screen_lx.value();
  const int screen_ly = gleam::config_keys::screen_ly.value();
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    PathPoint p;
    in.read_u8();
    p.pos.x = in.read_f32();
    p.pos.y = in.read_f32();
    uint32_t turns = 0;
    if (!in.read_count(turns, turn_bytes)) return;
    for (uint32_t t = 0; t < turns && in.ok(); ++t) {
      Rotation r;
      in.read_u8();
      r.dangle = in.read_f32();
      r.dtime = in.read_f32();
      p.rotations.push_back(r);
    }
    if (!in.ok()) return;
    // A NaN fails its comparison, so the negated test catches it too. The refusal of places out of
    // range comes later, in read_enemy_paths.
    if (!(p.pos.x < static_cast<float>(screen_lx) && p.pos.y < static_cast<float>(screen_ly)))
      expect_failed("p.pos.x() < cfg_screen_lx() && p.pos.y() < cfg_screen_ly()");
    points.push_back(std::move(p));
  }
  closed = in.read_u8() != 0;
}

void write_enemy_paths(io::OStream& out, const WalkEnemyPaths& paths) {
  out.write_u8(0);
  io::write_value(out, paths);
}

bool read_enemy_paths(io::IStream& in, WalkEnemyPaths& paths, std::string& error) {
  // The byte that write_enemy_paths puts first; its value is not looked at.
  in.read_u8();
  WalkEnemyPaths read;
  if (!io::read_container(in, read) || !in.ok()) {
    error = "the patrols are cut short";
    return false;
  }
  if (read.size() > max_guards) {
    error = std::to_string(read.size()) + " patrols, more than " + std::to_string(max_guards);
    return false;
  }
  for (size_t i = 0; i < read.size(); ++i) {
    if (!read[i] || read[i]->points.empty()) {
      error = "patrol " + std::to_string(i) + " has no points";
      return false;
    }
    if (read[i]->points.size() > max_patrol_points) {
      error = "patrol " + std::to_string(i) + " has " + std::to_string(read[i]->points.size()) + " points, more than " +
              std::to_string(max_patrol_points);
      return false;
    }
    for (const PathPoint& p : read[i]->points) {
      // A guard walks to its points and turns by its turns: neither may be out of all measure.
      if (!bounds::place_f.contains(p.pos.x) || !bounds::place_f.contains(p.pos.y)) {
        error = "patrol " + std::to_string(i) + " has a point that is not a number within " +
                range_text(bounds::place_f);
        return false;
      }
      for (const Rotation& r : p.rotations) {
        // The angle is tested first, so a turn with both numbers out of range is reported for its
        // angle.
        const char* outside = !turn_angles.contains(r.dangle) ? "turn angle"
                              : !turn_times.contains(r.dtime) ? "turn time"
                                                              : nullptr;
        if (!outside) continue;
        const bool angle = !turn_angles.contains(r.dangle);
        error = "patrol " + std::to_string(i) + " has a " + outside + " " +
                std::to_string(angle ? r.dangle : r.dtime) + " outside " +
                range_text(angle ? turn_angles : turn_times);
        return false;
      }
    }
  }
  paths = std::move(read);
  return true;
}

// A missing file is no error: the answer is true and the list stays as it was. Whether it exists
// is asked of the pak layer when there is one, else of the disk.
bool load_enemy_paths(const std::string& file, WalkEnemyPaths& paths, std::string& error) {
  if (PakInterfaceBase* pak = LocatePakInterface()) {
    if (!pak->FileExists(file.c_str())) return true;
  } else if (!file_exists(file)) {
    return true;
  }
  try {
    gleam::PakIFStream in;
    in.open(file);
    if (!in.is_open()) {
      error = file + " does not open";
      return false;
    }
    // A refusal and an exception both run on to the common end, which puts the file's name before
    // the reason.
    if (read_enemy_paths(in, paths, error)) return true;
  } catch (const std::exception& e) {
    error = std::string("the patrols are cut short or damaged (") + e.what() + ")";
  }
  error = file + ": " + error;
  return false;
}

bool save_enemy_paths(const std::string& file, const WalkEnemyPaths& paths, std::string& error) {
  return game::core::write_stream_file(file, [&paths](io::OStream& out) { write_enemy_paths(out, paths); }, error);
}

}  // namespace varok::walk
