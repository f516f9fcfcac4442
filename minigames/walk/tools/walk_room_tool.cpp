// Writes a walk room's files from readable lists, the walls through the collision world and the
// guards' patrols through their own classes, and reads them back.
//
//   walk_room_tool write <walls.txt> <obstacles.dat>            readable list -> walls file
//   walk_room_tool rewrite <obstacles.dat> <out.dat>            reads a walls file and saves it again
//   walk_room_tool print <obstacles.dat>                        one wall a line, as the list has them
//   walk_room_tool write-enemies <patrols.txt> <enemies.dat>    readable list -> patrols file
//   walk_room_tool rewrite-enemies <enemies.dat> <out.dat>      reads a patrols file and saves it again
//
// The walls list: "#" starts a comment line; one wall a line, "<x0> <y0> <x1> <y1>", followed by
// "see-through" for a wall that does not block sight. The patrols list: "path" or "path closed"
// starts a patrol; each "point <x> <y>" line adds a point, followed by "turn <radians> <seconds>"
// for each turn the guard makes there.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkEnemyPath.h"

namespace {

using varok::walk::WalkCollisions;
using varok::walk::WallSegment;

int usage() {
  std::cerr << "usage: walk_room_tool write <walls.txt> <obstacles.dat>\n"
               "       walk_room_tool rewrite <obstacles.dat> <out.dat>\n"
               "       walk_room_tool print <obstacles.dat>\n"
               "       walk_room_tool write-enemies <patrols.txt> <enemies.dat>\n"
               "       walk_room_tool rewrite-enemies <enemies.dat> <out.dat>\n";
  return 2;
}

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int write(const std::string& list, const std::string& output) {
  std::ifstream in(list);
  if (!in) throw Failure("cannot read " + list);
  WalkCollisions collisions;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#') continue;
    std::istringstream wall_fields(line);
    WallSegment wall;
    std::string flag, rest;
    if (!(wall_fields >> wall.segment.p0.x >> wall.segment.p0.y >> wall.segment.p1.x >> wall.segment.p1.y))
      throw Failure(list + " line " + std::to_string(number) + ": expected \"<x0> <y0> <x1> <y1> [see-through]\"");
    if (wall_fields >> flag) {
      if (flag != "see-through" || wall_fields >> rest)
        throw Failure(list + " line " + std::to_string(number) + ": only \"see-through\" may follow the ends");
      wall.blocks_sight = false;
    }
    const size_t before = collisions.segments().size();
    collisions.add_segment(wall);
    if (collisions.segments().size() == before)
      throw Failure(list + " line " + std::to_string(number) + ": a wall needs two different finite ends");
  }
  if (!collisions.save_segments_to(output)) throw Failure("cannot write " + output);
  return 0;
}

int rewrite(const std::string& input, const std::string& output) {
  WalkCollisions collisions;
  collisions.init(input);
  if (!collisions.save_segments_to(output)) throw Failure("cannot write " + output);
  return 0;
}

int print(const std::string& input) {
  WalkCollisions collisions;
  collisions.init(input);
  for (const WallSegment& wall : collisions.segments()) {
    std::printf("%.9g %.9g %.9g %.9g%s\n", static_cast<double>(wall.segment.p0.x),
                static_cast<double>(wall.segment.p0.y), static_cast<double>(wall.segment.p1.x),
                static_cast<double>(wall.segment.p1.y), wall.blocks_sight ? "" : " see-through");
  }
  return 0;
}

int write_enemies(const std::string& list, const std::string& output) {
  std::ifstream in(list);
  if (!in) throw Failure("cannot read " + list);
  varok::walk::WalkEnemyPaths paths;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream fields(line);
    std::string first, rest;
    if (!(fields >> first) || first[0] == '#') continue;
    const std::string where = list + " line " + std::to_string(number);
    if (first == "path") {
      paths.push_back(std::make_shared<varok::walk::WalkEnemyPath>());
      if (fields >> rest) {
        if (rest != "closed") throw Failure(where + ": only \"closed\" may follow \"path\"");
        paths.back()->closed = true;
      }
      continue;
    }
    if (first != "point" || paths.empty()) throw Failure(where + ": expected \"path [closed]\" or \"point <x> <y>\"");
    varok::walk::PathPoint point;
    if (!(fields >> point.pos.x >> point.pos.y)) throw Failure(where + ": expected \"point <x> <y>\"");
    std::string word;
    while (fields >> word) {
      varok::walk::Rotation turn;
      if (word != "turn" || !(fields >> turn.dangle >> turn.dtime))
        throw Failure(where + ": expected \"turn <radians> <seconds>\" after the point");
      point.rotations.push_back(turn);
    }
    paths.back()->points.push_back(point);
  }
  for (const auto& path : paths)
    if (path->points.empty()) throw Failure(list + ": a patrol without points");
  std::string error;
  if (!varok::walk::save_enemy_paths(output, paths, error)) throw Failure(error);
  return 0;
}

int rewrite_enemies(const std::string& input, const std::string& output) {
  varok::walk::WalkEnemyPaths paths;
  std::string error;
  if (!varok::walk::load_enemy_paths(input, paths, error) || !varok::walk::save_enemy_paths(output, paths, error))
    throw Failure(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  try {
    if (command == "write" && argc == 4) return write(argv[2], argv[3]);
    if (command == "rewrite" && argc == 4) return rewrite(argv[2], argv[3]);
    if (command == "print" && argc == 3) return print(argv[2]);
    if (command == "write-enemies" && argc == 4) return write_enemies(argv[2], argv[3]);
    if (command == "rewrite-enemies" && argc == 4) return rewrite_enemies(argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "walk_room_tool: " << e.what() << "\n";
    return 1;
  }
  return usage();
}
