// The walk editor over rooms of the test's own: its operations on walls and patrol points (pick,
// drag, insert, delete), its mode switch, the turn-list text of the developer's box, and random
// edits over seeds that must leave a room the game can save and read back.
#include "minigames/walk/WalkEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

#include <unistd.h>

#include "logic/LogCapture.h"
#include "minigames/walk/WalkRoom.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/ResourcePaths.h"

namespace varok::walk {
namespace {

using test::Patrol;
using test::WalkRoomLayout;
using test::WalkTestRoom;

// A room in edit mode with the Delete key in an input record of the test's.
struct EditedRoom {
  explicit EditedRoom(const WalkRoomLayout& layout) : room(layout) {
    room.game.set_input(&input);
    room.game.set_mode(Walk::edit);
  }
  WalkEditor& editor() { return room.game.editor(); }
  const std::vector<WallSegment>& walls() { return room.game.collisions().segments(); }
  void at(float x, float y) { room.mouse = {static_cast<int>(x), static_cast<int>(y)}; }
  void click(float x, float y) {
    at(x, y);
    room.game.select_press();
    room.game.select_release();
  }
  void right_click(float x, float y) {
    at(x, y);
    room.game.context_press();
    room.game.context_release();
  }
  void drag(float x0, float y0, float x1, float y1) {
    at(x0, y0);
    room.game.select_press();
    room.step();
    at(x1, y1);
    room.step();
    room.game.select_release();
  }
  void hold_delete(int updates) {
    input.set_key(WalkEditor::delete_key, true);
    room.step(updates);
    input.set_key(WalkEditor::delete_key, false);
  }

  gleam::Input input;
  WalkTestRoom room;
};

WalkRoomLayout Corner() {
  WalkRoomLayout layout;
  // Two walls sharing the corner (300, 300), and one apart.
  layout.walls = {{{{100, 300}, {300, 300}}, true}, {{{300, 300}, {300, 100}}, true}, {{{600, 600}, {700, 600}}, true}};
  layout.paths = {Patrol({{{400, 400}, {}}, {{500, 400}, {}}, {{500, 500}, {}}})};
  return layout;
}

TEST(WalkEditorTest, PickRadiusIsTheLargerOfThePlaceRadiusAndSix) {
  for (const auto& [place, pick] : {std::pair{-1.0f, 6.0f}, {3.0f, 6.0f}, {6.0f, 6.0f}, {10.0f, 10.0f}}) {
    if (place >= 0) gleam::app_config().set<float>("editor/@place_radius", place);
    gleam::app_config().sync_values();
    EXPECT_EQ(WalkEditor::pick_radius(), pick) << place;
  }
  gleam::app_config().set<float>("editor/@place_radius", 3.0f);
  gleam::app_config().sync_values();
  EditedRoom room(Corner());
  // Within the radius (squared distance below 36) and just outside it.
  EXPECT_EQ(room.editor().wall_ends_near({305, 303}).size(), 2u) << "both ends on the corner";
  EXPECT_TRUE(room.editor().wall_ends_near({306, 300}).empty());
  EXPECT_EQ(room.editor().snap_to_wall_end({104, 304}), (Vec2{100, 300}));
  EXPECT_EQ(room.editor().snap_to_wall_end({94, 300}), (Vec2{94, 300}));
  EXPECT_TRUE(room.editor().nearest_path_point({506, 400}).empty());
  const PathPointID near = room.editor().nearest_path_point({503, 498});
  ASSERT_FALSE(near.empty());
  EXPECT_EQ(near.point_index, 2);
}

// Obstacles: a dragged corner moves both walls' ends and keeps the offset of the grab; right
// clicks draw a polyline, a right click on the marked point adds nothing; Delete removes every
// wall that ends at the marked point.
TEST(WalkEditorTest, WallOperations) {
  EditedRoom room(Corner());
  room.drag(302, 301, 352, 351);
  EXPECT_EQ(room.walls()[0].segment.p1, (Vec2{350, 350}));
  EXPECT_EQ(room.walls()[1].segment.p0, (Vec2{350, 350}));
  EXPECT_TRUE(room.room.game.collisions().modified());
  EXPECT_FALSE(room.editor().dragging());
  EXPECT_EQ(room.editor().marked_point(), (Vec2{350, 350})) << "the release marks the corner";

  room.click(50, 50);
  EXPECT_EQ(room.editor().marked_point(), (Vec2{50, 50}));
  room.right_click(150, 50);
  room.right_click(150, 150);
  room.right_click(151, 151);
  ASSERT_EQ(room.walls().size(), 5u);
  EXPECT_EQ(room.walls()[3].segment, (Segment2{{50, 50}, {150, 50}}));
  EXPECT_EQ(room.walls()[4].segment, (Segment2{{150, 50}, {150, 150}}));

  room.click(150, 51);
  EXPECT_EQ(room.editor().marked_point(), (Vec2{150, 50}));
  room.hold_delete(1);
  ASSERT_EQ(room.walls().size(), 3u) << "both walls ending at the marked point";
  for (const WallSegment& wall : room.walls()) EXPECT_NE(wall.segment.p0, (Vec2{50, 50}));
}

// The sight flag goes to new walls and to the ends near the marked point.
TEST(WalkEditorTest, SightFlag) {
  EditedRoom room(Corner());
  room.click(300, 300);
  room.editor().set_blocks_sight(false);
  EXPECT_FALSE(room.walls()[0].blocks_sight);
  EXPECT_FALSE(room.walls()[1].blocks_sight);
  EXPECT_TRUE(room.walls()[2].blocks_sight);
  room.right_click(50, 50);
  room.right_click(50, 150);
  EXPECT_FALSE(room.walls().back().blocks_sight);
}

// A wall dragged onto its other end keeps a pixel between them.
TEST(WalkEditorTest, ADraggedEndNeverMeetsItsOtherEnd) {
  EditedRoom room(Corner());
  room.drag(700, 600, 600, 600);
  EXPECT_EQ(room.walls()[2].segment, (Segment2{{600, 600}, {700, 600}}));
  room.drag(700, 600, 601, 600);
  EXPECT_EQ(room.walls()[2].segment.p1, (Vec2{601, 600}));
}

// Patrols: a dragged point, a right click extending the selected patrol, one starting a new
// patrol, Delete removing the point near the marked one update after update, and the patrol with
// its last point.
TEST(WalkEditorTest, PathPointOperations) {
  EditedRoom room(Corner());
  room.room.game.toggle_editor_mode();
  ASSERT_EQ(room.editor().mode(), WalkEditor::enemies);
  WalkEnemyPaths& paths = room.editor().paths();
  room.drag(401, 399, 421, 419);
  EXPECT_EQ(paths[0]->points[0].pos, (Vec2{420, 420}));
  EXPECT_TRUE(room.editor().changed());
  EXPECT_EQ(room.editor().selected().point_index, 0);

  room.right_click(600, 400);
  ASSERT_EQ(paths[0]->points.size(), 4u) << "appended at the end, whichever point was selected";
  EXPECT_EQ(paths[0]->points[3].pos, (Vec2{600, 400}));
  EXPECT_EQ(room.editor().selected().point_index, 3);
  room.right_click(602, 402);
  EXPECT_EQ(paths[0]->points.size(), 5u);
  EXPECT_EQ(paths[0]->points[4].pos, (Vec2{600, 400})) << "snapped to the point";

  room.click(800, 100);
  EXPECT_TRUE(room.editor().selected().empty());
  room.right_click(800, 200);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1]->points.size(), 2u);
  EXPECT_FALSE(paths[1]->closed);

  room.click(800, 200);
  room.hold_delete(3);
  ASSERT_EQ(paths.size(), 2u) << "one point within the radius, then none";
  EXPECT_EQ(paths[1]->points.size(), 1u);
  room.click(800, 100);
  room.hold_delete(1);
  EXPECT_EQ(paths.size(), 1u);

  room.click(500, 400);
  room.editor().set_closed(true);
  room.editor().set_rotations({{1.5f, 2}});
  EXPECT_TRUE(paths[0]->closed);
  EXPECT_EQ(paths[0]->points[1].rotations, (std::vector<Rotation>{{1.5f, 2}}));

  room.room.game.toggle_editor_mode();
  EXPECT_EQ(room.editor().mode(), WalkEditor::obstacles);
  EXPECT_TRUE(room.editor().selected().empty()) << "a new mode drops the selection";
  EXPECT_FALSE(room.editor().point_marked());
  room.room.game.set_mode(Walk::play);
  EXPECT_EQ(room.room.game.persons().size(), 2u);
}

// Without edit mode the editor takes no input.
TEST(WalkEditorTest, PlayModeLeavesTheRoom) {
  WalkTestRoom room(Corner());
  room.mouse = {302, 301};
  room.game.select_press();
  room.mouse = {40, 40};
  room.step(3);
  room.game.select_release();
  room.game.context_release();
  EXPECT_EQ(room.game.collisions().segments().size(), 3u);
  EXPECT_FALSE(room.game.collisions().modified());
}

TEST(WalkEditorTest, TurnListText) {
  const struct {
    const char* text;
    std::vector<Rotation> turns;
  } cases[] = {
      {"(1.5; 2),(0; 0.25),", {{1.5f, 2}, {0, 0.25f}}},
      {"  x (1.5;2) junk (0;0.25)", {{1.5f, 2}, {0, 0.25f}}},
      {"(3 4)", {}},
      {"(1;2)(3", {{1, 2}}},
      {"", {}},
      {"garbage ;;; ))((", {}},
      {"garbage (;1))((", {{0, 1}}},
      {"(1e1; .5e-1)(0x8; 3abc)", {{10, 0.05f}, {8, 3}}},
      {"(nan; 1)(inf; 2)(1; -inf)(2; 3)", {{2, 3}}},
      // Turns the patrols file would refuse: no time, past a minute, past two turns either way.
      {"garbage (;))((", {}},
      {"(1; 0)(1; -3)(1; 61)(13; 1)(-13; 1)(12.5; 60)", {{12.5f, 60}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_turn_list(c.text), c.turns) << c.text;
  const std::vector<Rotation> turns{{1.5f, 2}, {0, 0.25f}, {-0.1234567f, 59.87654f}};
  EXPECT_EQ(write_turn_list({{1.5f, 2}, {0, 0.25f}}), "(1.5; 2),(0; 0.25),");
  const std::vector<Rotation> back = parse_turn_list(write_turn_list(turns));
  ASSERT_EQ(back.size(), turns.size());
  for (size_t i = 0; i < turns.size(); ++i) {
    EXPECT_NEAR(back[i].dangle, turns[i].dangle, 1e-5f * std::fabs(turns[i].dangle));
    EXPECT_NEAR(back[i].dtime, turns[i].dtime, 1e-5f * std::fabs(turns[i].dtime));
  }
}

// Random clicks, drags, right clicks, Delete and mode switches over seeds: no wall ever has ends
// less than a pixel apart, no patrol is empty, the selection names a point that exists, and what
// the editor saved reads back as it is.
TEST(WalkEditorTest, RandomEditsKeepARoomThatSavesAndReadsBack) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    EditedRoom room(Corner());
    std::mt19937 random(seed);
    auto coordinate = [&random] { return static_cast<float>(std::uniform_int_distribution<int>(0, 40)(random) * 10); };
    for (int step = 0; step < 150; ++step) {
      const float x = coordinate(), y = coordinate();
      switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0: room.click(x, y); break;
        case 1: room.right_click(x, y); break;
        case 2: room.drag(x, y, coordinate(), coordinate()); break;
        case 3: room.hold_delete(1); break;
        case 4: room.room.game.toggle_editor_mode(); break;
        case 5: room.editor().set_blocks_sight(random() % 2 == 0); break;
        default: room.editor().set_rotations(parse_turn_list("(" + std::to_string(x / 100) + ";1)")); break;
      }
      for (const WallSegment& wall : room.walls())
        ASSERT_GE((wall.segment.p1 - wall.segment.p0).length_squared(), 1.0f);
      for (const auto& path : room.editor().paths()) ASSERT_FALSE(path->points.empty());
      if (const auto path = room.editor().selected().path.lock()) {
        ASSERT_LT(static_cast<size_t>(room.editor().selected().point_index), path->points.size());
      }
    }
    const std::string walls = room.room.folder / "copy_obstacles.dat";
    const std::string patrols = room.room.folder / "copy_enemies.dat";
    ASSERT_TRUE(room.room.game.collisions().save_segments_as(walls));
    EXPECT_FALSE(room.room.game.collisions().modified());
    std::string error;
    ASSERT_TRUE(room.editor().save_paths(patrols, error)) << error;
    EXPECT_FALSE(room.editor().changed());
    WalkCollisions read_walls;
    read_walls.init(walls);
    EXPECT_EQ(read_walls.segments(), room.walls());
    WalkEnemyPaths read_paths;
    ASSERT_TRUE(load_enemy_paths(patrols, read_paths, error)) << error;
    ASSERT_EQ(read_paths.size(), room.editor().paths().size());
    for (size_t i = 0; i < read_paths.size(); ++i) EXPECT_EQ(*read_paths[i], *room.editor().paths()[i]);
  }
}

// Copies of the room's files in the per-user folder: the data path made relative, never outside.
TEST(WalkEditorTest, UserCopyPaths) {
  const struct {
    const char* folder;
    const char* data;
    const char* copy;
  } cases[] = {
      {"/u", "data/gui/MiniGames/walk/obstacles.dat", "/u/data/gui/MiniGames/walk/obstacles.dat"},
      {"/u/", "data\\gui\\\\walk/./enemies.dat", "/u/data/gui/walk/enemies.dat"},
      {"/u", "/abs/walk/enemies.dat", "/u/abs/walk/enemies.dat"},
      {"/u", "data/../../etc/enemies.dat", ""},
      {"", "data/walk/enemies.dat", ""},
      {"/u", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gleam::user_copy_path(c.folder, c.data), c.copy) << c.data;
}

// A save that cannot be written (every temporary name beside the file taken, as a folder that
// refuses new files does even to root) is reported, keeps the old file and leaves the edits unsaved.
TEST(WalkEditorTest, ASaveThatCannotBeWrittenKeepsTheOldFile) {
  EditedRoom room(Corner());
  const std::filesystem::path folder = room.room.folder / "locked";
  std::filesystem::create_directories(folder);
  const std::string walls = (folder / "obstacles.dat").string();
  const std::string patrols = (folder / "enemies.dat").string();
  std::string error;
  ASSERT_TRUE(room.room.game.collisions().save_segments_as(walls));
  ASSERT_TRUE(room.editor().save_paths(patrols, error));
  const auto walls_size = std::filesystem::file_size(walls), patrols_size = std::filesystem::file_size(patrols);
  room.right_click(10, 10);
  room.right_click(10, 90);
  room.room.game.toggle_editor_mode();
  room.click(400, 400);
  room.right_click(10, 10);
  for (const std::string& file : {walls, patrols}) testing_support::BlockAtomicWrites(file);
  game::logic::test::LogCapture log;
  EXPECT_FALSE(room.room.game.collisions().save_segments_as(walls));
  EXPECT_FALSE(room.editor().save_paths(patrols, error));
  EXPECT_TRUE(room.room.game.collisions().modified());
  EXPECT_TRUE(room.editor().changed());
  EXPECT_TRUE(log.has("The walls were not saved")) << log.text();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(std::filesystem::file_size(walls), walls_size);
  EXPECT_EQ(std::filesystem::file_size(patrols), patrols_size);
}

}  // namespace
}  // namespace varok::walk
