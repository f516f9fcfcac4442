// The walk game over rooms of the test's own: guards' patrols over time (round a wall's end too),
// their turns toward a near hero and back to the patrol, sight through walls, the hero led by
// the mouse, the goal, the field of view's triangles, the patrols file, and the rooms that cannot
// be played.
#include "minigames/walk/Walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TriangleVertex.h"
#include "src/varok/gleam/Config.h"
#include "logic/LogCapture.h"
#include "minigames/walk/WalkRoom.h"
#include "minigames/walk/WalkVision.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define VAROK_WALK_COUNTS_ALLOCATIONS 1
#endif
#endif

namespace varok::walk {
namespace {

using game::logic::test::LogCapture;
using test::Patrol;
using test::WalkRoomLayout;
using test::WalkTestRoom;

// A guard visits its points back and forth on an open patrol and round and round on a closed one;
// one point with two turns makes both turns once, then it stands.
TEST(WalkTest, PatrolOrder) {
  const struct {
    bool closed;
    std::vector<int> visits;
  } cases[] = {{false, {1, 2, 1, 0, 1, 2, 1}}, {true, {1, 2, 0, 1, 2, 0, 1}}};
  for (const auto& c : cases) {
    WalkEnemy guard(*Patrol({{{0, 0}, {}}, {{10, 0}, {}}, {{20, 0}, {}}}, c.closed));
    std::vector<int> visits;
    for (size_t i = 0; i < c.visits.size(); ++i) {
      ASSERT_NE(guard.next_action(), nullptr);
      visits.push_back(guard.point_index());
    }
    EXPECT_EQ(visits, c.visits);
  }
  WalkEnemy turner(*Patrol({{{5, 5}, {{1, 0.5f}, {-2, 1}}}}));
  const auto first = std::dynamic_pointer_cast<PersonActionRotation>(turner.next_action());
  const auto second = std::dynamic_pointer_cast<PersonActionRotation>(turner.next_action());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->rotation().dangle, 1.0f);
  EXPECT_EQ(second->rotation().dangle, -2.0f);
  EXPECT_EQ(turner.next_action(), nullptr) << "then it stands";
}

// A guard at 100 px/s from (100, 100) to (300, 100), where it turns a quarter in half a second,
// then down to (300, 300); a wall from (200, 110) down lies across the way: the guard goes round
// its end, never nearer to it than its radius, and arrives exactly.
TEST(WalkTest, PatrolPositionsOverTime) {
  WalkRoomLayout layout;
  layout.walls = {{{{200, 110}, {200, 400}}, true}};
  layout.paths = {Patrol({{{100, 100}, {}}, {{300, 100}, {{1.5707964f, 0.5f}}}, {{300, 300}, {}}})};
  WalkTestRoom room(layout);
  WalkEnemy& guard = room.enemy(0);
  const float radius = guard.radius();
  EXPECT_NEAR(radius, 28.284271f, 1e-4f);
  room.step(11);
  EXPECT_NEAR(guard.position().x, 150, 1e-3f) << "the first update starts the walk";
  EXPECT_NEAR(guard.position().y, 100, 1e-3f);
  EXPECT_NEAR(guard.angle(), 0, 1e-6f);
  int steps = 11;
  bool went_round = false;
  while (!(guard.position() == Vec2{300, 100}) && steps < 200) {
    room.step();
    ++steps;
    const float d = (segment_projection(guard.position(), {{200, 110}, {200, 400}}) - guard.position()).length();
    ASSERT_GT(d, radius - 0.05f) << "step " << steps;
    went_round = went_round || guard.position().y < 100 - 1;
  }
  EXPECT_TRUE(went_round) << "round the wall's end, above the straight way";
  EXPECT_LT(steps, 60) << "a detour of a few steps";
  room.step(2);
  EXPECT_EQ(guard.position(), (Vec2{300, 100}));
  room.step(10);
  EXPECT_NEAR(guard.angle(), 1.5707964f, 1e-4f) << "the quarter turn in half a second";
  room.step(20);
  EXPECT_NEAR(guard.position().x, 300, 1e-3f);
  EXPECT_GT(guard.position().y, 150);
}

// A guard facing 6.1 with the hero toward 0.2 turns the short way, by about +0.38, at the turning
// speed; the hero exactly at the radius is not noticed; once the hero is gone, the patrol (a slow
// turn on the spot) goes on.
TEST(WalkTest, GuardsTurnTowardANearHeroAndBack) {
  WalkRoomLayout layout;
  layout.paths = {Patrol({{{400, 400}, {{0.5f, 10}}}})};
  WalkTestRoom room(layout);
  WalkEnemy& guard = room.enemy(0);
  WalkHero& hero = *room.game.hero();
  hero.place({900, 700}, 0);
  room.step();
  ASSERT_TRUE(guard.path_action());
  guard.set_angle(6.1f);
  hero.place(guard.position() + Vec2{std::cos(0.2f), std::sin(0.2f)} * 100.0f, 0);
  room.step();
  EXPECT_FALSE(guard.path_action());
  ASSERT_NE(guard.action_prev(), nullptr) << "the patrol's walk is kept";
  const auto turn = std::dynamic_pointer_cast<PersonActionRotation>(guard.action());
  ASSERT_NE(turn, nullptr);
  EXPECT_NEAR(turn->rotation().dangle, 0.2f + 6.2831853f - 6.1f, 5e-3f);
  room.step(8);
  EXPECT_NEAR(guard.angle(), 0.2f, 2e-3f) << "2 rad/s: there in 0.2 s";
  hero.place({900, 700}, 0);
  room.step(3);
  EXPECT_NEAR(guard.target_angle(), 0.7f, 5e-3f) << "the kept turn starts again from where the guard looks";
  EXPECT_NEAR(guard.rotation_speed(), 0.05f, 1e-6f) << "at its own pace";
  const float before = guard.angle();
  room.step(4);
  EXPECT_NEAR(guard.angle() - before, 0.01f, 1e-4f);
  // Exactly at the radius: not noticed.
  WalkTestRoom still(layout);
  WalkEnemy& other = still.enemy(0);
  still.game.hero()->place(other.position() + Vec2{0, 150}, 0);
  still.step();
  EXPECT_TRUE(other.path_action());
}

TEST(WalkTest, SightThroughWalls) {
  WalkRoomLayout layout;
  layout.walls = {{{{350, 300}, {350, 500}}, true}, {{{250, 0}, {250, 200}}, false}};
  layout.paths = {Patrol({{{200, 400}, {}}})};
  WalkTestRoom room(layout);
  const WalkVision& sight = room.enemy(0).vision();
  EXPECT_EQ(room.enemy(0).angle(), 0.0f);
  EXPECT_TRUE(sight.sees({300, 400}));
  EXPECT_FALSE(sight.sees({400, 400})) << "behind a wall that blocks sight";
  EXPECT_TRUE(sight.sees({300, 350})) << "beside the wall, within the field";
  EXPECT_FALSE(sight.sees({100, 400})) << "behind the guard";
  WalkRoomLayout open;
  open.walls = {{{{300, 300}, {300, 500}}, false}};
  open.paths = {Patrol({{{200, 400}, {}}})};
  WalkTestRoom through(open);
  EXPECT_TRUE(through.enemy(0).vision().sees({400, 400})) << "past a see-through wall";
  EXPECT_TRUE(through.enemy(0).vision().sees({460, 400})) << "exactly at the range";
  EXPECT_FALSE(through.enemy(0).vision().sees({460.1f, 400}));
  // A wall whose end lies on the line of sight hides the point.
  WalkRoomLayout end_on_line;
  end_on_line.walls = {{{{300, 400}, {300, 450}}, true}};
  end_on_line.paths = {Patrol({{{200, 400}, {}}})};
  WalkTestRoom edge(end_on_line);
  EXPECT_FALSE(edge.enemy(0).vision().sees({400, 400}));
}

// Held, the button walks the hero toward the mouse, once per update an event; a wall across the
// way stops it on the wall's edge; let go, it stops at once. The goal counts from its radius on.
TEST(WalkTest, TheHeroFollowsTheMouse) {
  WalkRoomLayout layout;
  layout.walls = {{{{300, 300}, {300, 700}}, true}};
  WalkTestRoom room(layout);
  WalkHero& hero = *room.game.hero();
  EXPECT_EQ(hero.position(), (Vec2{100, 500}));
  room.mouse = {500, 500};
  room.game.select_press();
  room.step(10);
  EXPECT_NEAR(hero.position().x, 145, 1e-3f) << "the first update sets the way";
  EXPECT_EQ(room.events, 10);
  room.step(40);
  EXPECT_NEAR(hero.position().x, 300 - hero.radius(), 1e-3f) << "on the wall's edge";
  EXPECT_FALSE(room.game.is_finished());
  room.mouse = {200, 200};
  room.step(2);
  const Vec2 at = hero.position();
  room.game.select_release();
  room.step(5);
  EXPECT_EQ(hero.position(), at) << "stops at once";
  hero.place({900, 130}, 0);
  EXPECT_TRUE(room.game.is_finished()) << "exactly on the goal's circle";
  hero.place({900, 130.01f}, 0);
  EXPECT_FALSE(room.game.is_finished());
}

void ExpectInFrontOfTheWall(int count, float wall_x) {
  const Gleam::TriangleVertex(*t)[3] = WalkVision::triangles();
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_LE(t[i][k].x, wall_x + 0.01f) << i;
}

TEST(WalkTest, FieldOfViewTriangles) {
  const Vec2 apex{100, 400};
  EXPECT_EQ(WalkVision::build_triangles(apex, 0, 280, 260, {}), 3) << "no wall: the picture whole";
  const std::vector<WallSegment> across{{{{250, 100}, {250, 700}}, true}};
  const int count = WalkVision::build_triangles(apex, 0, 280, 260, across);
  EXPECT_GE(count, 3);
  ExpectInFrontOfTheWall(count, 250);
  const std::vector<WallSegment> see_through{{{{250, 100}, {250, 700}}, false}};
  EXPECT_EQ(WalkVision::build_triangles(apex, 0, 280, 260, see_through), 3);
  // Texture points follow the positions: the apex at the bottom middle.
  const Gleam::TriangleVertex(*t)[3] = WalkVision::triangles();
  EXPECT_EQ(t[0][0].u, 0.5f);
  EXPECT_EQ(t[0][0].v, 1.0f);
}

// Random rooms of up to 60 walls about the field: never more than 128 triangles, and the draw
// allocates nothing.
TEST(WalkTest, FieldOfViewBoundedWithoutAllocation) {
  for (unsigned seed = 0; seed < 60; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(0, 600), angle(0, 6.2831853f);
    std::vector<WallSegment> walls;
    const int n = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i) {
      const Vec2 p0{coordinate(random), coordinate(random)};
      const Vec2 p1{coordinate(random), coordinate(random)};
      if (!(p0 == p1)) walls.push_back({{p0, p1}, random() % 4 != 0});
    }
    const Vec2 apex{coordinate(random), coordinate(random)};
    const float facing = angle(random);
    WalkVision::build_triangles(apex, facing, 280, 260, walls);
#ifdef VAROK_WALK_COUNTS_ALLOCATIONS
    const size_t before = __sanitizer_get_current_allocated_bytes();
    const size_t heap_before = __sanitizer_get_heap_size();
#endif
    const int count = WalkVision::build_triangles(apex, facing, 280, 260, walls);
#ifdef VAROK_WALK_COUNTS_ALLOCATIONS
    EXPECT_EQ(__sanitizer_get_current_allocated_bytes(), before) << seed;
    EXPECT_EQ(__sanitizer_get_heap_size(), heap_before) << seed;
#endif
    EXPECT_LE(count, WalkVision::triangles_num_max) << seed;
    EXPECT_GE(count, 0);
  }
}

TEST(WalkTest, PatrolsFileRoundTripsBitForBit) {
  testing_support::TempFolder folder;
  const WalkEnemyPaths paths = {Patrol({{{0.1f, 1e-7f}, {{-3.25f, 0.3f}}}, {{1023.5f, 767.75f}, {}}}, true),
                                Patrol({{{-5, 6}, {{1, 1}, {2, 2}}}})};
  std::string error;
  ASSERT_TRUE(save_enemy_paths(folder / "enemies.dat", paths, error)) << error;
  WalkEnemyPaths read;
  ASSERT_TRUE(load_enemy_paths(folder / "enemies.dat", read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(*read[i] == *paths[i]) << i;
  ASSERT_TRUE(save_enemy_paths(folder / "again.dat", read, error));
  std::ifstream a(folder / "enemies.dat", std::ios::binary), b(folder / "again.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

// A turn's angle keeps within two whole turns either way and its time within (0, 60] s: a turn
// outside (no time, an hour, a far angle, no number) refuses the patrols file, naming the file and
// the turn; the ends themselves read.
TEST(WalkTest, ATurnOutsideItsRangesRefusesThePatrols) {
  const float two_turns = 4.0f * 3.14159265f, nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float angle, time;
    const char* refused;  // null: read
  } cases[] = {{1.5f, 0.6f, nullptr},          {-two_turns, 60.0f, nullptr},     {two_turns, 1e-3f, nullptr},
               {1.5f, 0.0f, "turn time"},      {1.5f, -1.0f, "turn time"},       {1.5f, 3600.0f, "turn time"},
               {1.5f, nan, "turn time"},       {1.0e6f, 1.0f, "turn angle"},     {-13.0f, 1.0f, "turn angle"},
               {nan, 1.0f, "turn angle"}};
  testing_support::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " in " << c.time);
    const WalkEnemyPaths paths = {Patrol({{{10, 10}, {{c.angle, c.time}}}, {{50, 10}, {}}})};
    std::string error;
    ASSERT_TRUE(save_enemy_paths(folder / "enemies.dat", paths, error)) << error;
    WalkEnemyPaths read;
    EXPECT_EQ(load_enemy_paths(folder / "enemies.dat", read, error), c.refused == nullptr) << error;
    if (c.refused) {
      EXPECT_NE(error.find(folder / "enemies.dat"), std::string::npos) << error;
      EXPECT_NE(error.find(std::string("patrol 0 has a ") + c.refused), std::string::npos) << error;
      EXPECT_TRUE(read.empty());
    }
  }
}

// A damaged patrols file or a patrol without points: the room cannot be played (the screen then
// refuses it and the action stays open). A game without a hero reports it and counts as won.
TEST(WalkTest, RoomsThatCannotBePlayed) {
  WalkRoomLayout layout;
  layout.paths = {Patrol({{{10, 10}, {}}, {{50, 10}, {}}})};
  {
    WalkTestRoom room(layout, false);
    const std::string file = room.settings->enemies_file();
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 7);
    EXPECT_THROW(room.game.create(room.settings, nullptr), std::runtime_error);
  }
  {
    WalkRoomLayout empty;
    empty.paths = {Patrol({})};
    WalkTestRoom room(empty, false);
    try {
      room.game.create(room.settings, nullptr);
      ADD_FAILURE() << "created";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("patrol 0 has no points"), std::string::npos) << e.what();
    }
  }
  {
    WalkRoomLayout far;
    far.paths = {Patrol({{{10, 10}, {}}, {{NAN, 10}, {}}})};
    WalkTestRoom room(far, false);
    EXPECT_THROW(room.game.create(room.settings, nullptr), std::runtime_error);
  }
  {
    // A damaged walls file is refused as the damaged patrols are: not played without walls.
    WalkRoomLayout walled = layout;
    walled.walls = {WallSegment{{{0, 0}, {100, 0}}, true}, WallSegment{{{0, 50}, {100, 50}}, true}};
    WalkTestRoom room(walled, false);
    const std::string file = room.settings->obstacles_file();
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 5);
    try {
      room.game.create(room.settings, nullptr);
      ADD_FAILURE() << "created";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("obstacles.dat"), std::string::npos) << e.what();
    }
  }
  {
    // More guards than a frame can afford to watch the hero for.
    WalkRoomLayout crowded;
    for (int i = 0; i < 65; ++i) crowded.paths.push_back(Patrol({{{10.0f + static_cast<float>(i), 10}, {}}}));
    WalkTestRoom room(crowded, false);
    try {
      room.game.create(room.settings, nullptr);
      ADD_FAILURE() << "created";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("65 patrols, more than 64"), std::string::npos) << e.what();
    }
  }
  {
    // A patrol far from the origin, where the walls' tolerances no longer tell floats apart.
    WalkRoomLayout far;
    far.paths = {Patrol({{{10, 10}, {}}, {{10, 8200}, {}}})};
    WalkTestRoom room(far, false);
    EXPECT_THROW(room.game.create(room.settings, nullptr), std::runtime_error);
  }
  {
    // Where being seen sends the hero back, a start a guard watches would send it back at every
    // update: refused by its start, in a room whose goal a way out of sight still reaches.
    WalkRoomLayout watched;
    watched.paths = {Patrol({{{40, 500}, {}}})};
    watched.settings += "<hero_seen back_to_start=\"1\" show_time=\"0.5\"/>";
    WalkTestRoom room(watched, false);
    try {
      room.game.create(room.settings, nullptr);
      ADD_FAILURE() << "created";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), "room/hero_start/@position") << e.what();
      EXPECT_NE(std::string(e.what()).find("can see the place where the hero starts"), std::string::npos) << e.what();
    }
    // Only noted, as the rule is off by default, the same start is played.
    WalkRoomLayout noted = watched;
    noted.settings.erase(noted.settings.find("<hero_seen"));
    EXPECT_NO_THROW(WalkTestRoom{noted});
  }
  {
    // A guard pacing one stretch to and fro 255 times (a patrol within its caps) makes a map of
    // its sight of seconds at every game of the room: refused by its cost instead.
    WalkRoomLayout pacing;
    std::vector<PathPoint> points;
    for (int i = 0; i < 256; ++i) points.push_back({{i % 2 == 0 ? 300.0f : 700.0f, 400}, {}});
    pacing.paths = {Patrol(points)};
    pacing.settings += "<hero_seen back_to_start=\"1\" show_time=\"0.5\"/>";
    WalkTestRoom room(pacing, false);
    try {
      room.game.create(room.settings, nullptr);
      ADD_FAILURE() << "created";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), "room/hero_seen/@back_to_start") << e.what();
      EXPECT_NE(std::string(e.what()).find("too long to map"), std::string::npos) << e.what();
    }
  }
  LogCapture log;
  Walk alone;
  EXPECT_TRUE(alone.is_finished());
  EXPECT_TRUE(log.has("EXPECT: !persons.empty() && dynamic_cast<WalkHero*>(persons[0].get())")) << log.text();
}

TEST(WalkTest, EditModeHoldsTheHeroAndRestartsOnReturn) {
  WalkRoomLayout layout;
  layout.paths = {Patrol({{{400, 400}, {}}, {{600, 400}, {}}})};
  WalkTestRoom room(layout);
  room.mouse = {300, 500};
  room.game.select_press();
  room.step(5);
  room.game.set_mode(Walk::edit);
  room.step(3);
  EXPECT_EQ(room.game.hero()->position(), (Vec2{100, 500})) << "held at its start";
  EXPECT_NE(room.enemy(0).position(), (Vec2{400, 400})) << "the guards go on";
  room.game.set_mode(Walk::play);
  EXPECT_EQ(room.enemy(0).position(), (Vec2{400, 400}));
}

// Being seen changes nothing; with cheating on, the developer display notes it, and the note stays.
TEST(WalkTest, BeingSeenIsOnlyNoted) {
  WalkRoomLayout layout;
  layout.paths = {Patrol({{{400, 500}, {}}})};
  WalkTestRoom room(layout);
  room.game.hero()->place({550, 500}, 0);
  room.step();
  EXPECT_TRUE(room.game.any_enemy_sees_hero());
  EXPECT_FALSE(room.game.is_finished());
  Gleam::MemoryImage target;
  target.CreateBlank(64, 64);
  gleam::app_config().set<bool>("debug/@cheating", true);
  {
    Gleam::Graphics g(&target);
    room.game.draw(g);
    EXPECT_TRUE(Walk::was_seen());
    room.game.hero()->place({100, 100}, 0);
    EXPECT_FALSE(room.game.any_enemy_sees_hero());
    room.game.draw(g);
  }
  gleam::app_config().set<bool>("debug/@cheating", false);
  EXPECT_TRUE(Walk::was_seen()) << "never cleared";
}

// With the room's rule on, a guard who sees the hero sends it back to its start, where it stands
// although the button is still held, until the button is pressed again; the sign shows for its
// seconds. A hero seen on the goal has not arrived. Edit mode sends nobody back.
TEST(WalkTest, ASeenHeroGoesBackToItsStart) {
  WalkRoomLayout layout;
  layout.paths = {Patrol({{{400, 300}, {}}})};
  layout.settings += "<hero_seen back_to_start=\"1\" show_time=\"0.5\"/>";
  WalkTestRoom room(layout);
  WalkHero& hero = *room.game.hero();
  room.mouse = {500, 300};
  room.game.select_press();
  room.step(3);
  EXPECT_GT(hero.position().x, 100) << "walking";
  EXPECT_EQ(room.game.times_sent_back(), 0);
  room.step(60);
  EXPECT_EQ(room.game.times_sent_back(), 1);
  EXPECT_EQ(hero.position(), (Vec2{100, 500})) << "at the start, standing although the button is held";
  EXPECT_FALSE(hero.mouse_down());
  EXPECT_GT(room.game.seen_sign_left(), 0.0f);
  EXPECT_FALSE(room.game.is_finished());
  Gleam::MemoryImage target;
  target.CreateBlank(64, 64);
  {
    Gleam::Graphics g(&target);
    room.game.draw(g);
  }
  room.step(11);
  EXPECT_EQ(room.game.seen_sign_left(), 0.0f) << "the sign fades after its seconds";
  EXPECT_EQ(room.game.times_sent_back(), 1);
  room.game.select_press();
  room.step(2);
  EXPECT_NE(hero.position(), (Vec2{100, 500})) << "a new press walks again";

  // Seen on the goal: sent back before the goal is asked for. (The goal's far side lies out of the
  // guard's reach, where the hero can arrive unseen.)
  WalkRoomLayout watched_goal = layout;
  watched_goal.paths = {Patrol({{{640, 100}, {}}})};
  const size_t radius = watched_goal.settings.find("radius=\"30\"");
  ASSERT_NE(radius, std::string::npos);
  watched_goal.settings.replace(radius, 11, "radius=\"60\"");
  WalkTestRoom goal(watched_goal);
  goal.game.hero()->place({895, 100}, 0);
  goal.step();
  EXPECT_FALSE(goal.game.is_finished());
  EXPECT_EQ(goal.game.hero()->position(), (Vec2{100, 500}));

  WalkTestRoom editing(layout);
  editing.game.set_mode(Walk::edit);
  editing.game.hero()->place({550, 300}, 0);
  EXPECT_TRUE(editing.game.any_enemy_sees_hero());
  editing.step();
  EXPECT_EQ(editing.game.times_sent_back(), 0);
}

// The developer's saves go to the per-user folder alone, which a run without the program lacks:
// reported, nothing written into the room's data or the current folder.
TEST(WalkTest, DeveloperSaves) {
  WalkRoomLayout layout;
  layout.paths = {Patrol({{{400, 500}, {}}})};
  WalkTestRoom room(layout);
  room.game.paths()[0]->points[0].pos = {410, 510};
  LogCapture log;
  EXPECT_FALSE(room.game.save_enemies_and_hero());
  EXPECT_FALSE(room.game.save_walls());
  EXPECT_FALSE(std::filesystem::exists("hero.txt"));
  EXPECT_TRUE(log.has("no per-user folder")) << log.text();
  WalkEnemyPaths read;
  std::string error;
  ASSERT_TRUE(load_enemy_paths(room.settings->enemies_file(), read, error));
  EXPECT_EQ(read[0]->points[0].pos, (Vec2{400, 500})) << "the room's data as it was";
}

// Random play over seeds in a room like the loft's: the button pressed and let go, the mouse
// anywhere, steps of varied length. Nobody ever stands in a wall (nearer to one than its radius),
// angles stay in [0, 2 pi), every field of view fits the table, and the game is won exactly when
// the hero is within the goal's radius.
TEST(WalkTest, RandomPlayKeepsEveryoneOutOfTheWalls) {
  WalkRoomLayout layout;
  const float walls[][4] = {{60, 60, 964, 60},   {964, 60, 964, 708},  {964, 708, 60, 708}, {60, 708, 60, 60},
                            {480, 60, 480, 330}, {480, 450, 480, 708}, {700, 420, 820, 420}, {820, 420, 820, 470},
                            {820, 470, 700, 470}, {700, 470, 700, 420}, {180, 180, 300, 180}, {300, 180, 300, 240}};
  for (const auto& w : walls) layout.walls.push_back({{{w[0], w[1]}, {w[2], w[3]}}, w[1] != 180});
  layout.paths = {Patrol({{{300, 400}, {{-0.8f, 0.8f}}}, {{430, 400}, {}}}),
                Patrol({{{620, 370}, {}}, {{900, 370}, {}}, {{900, 580}, {}}, {{620, 580}, {}}}, true)};
  layout.settings =
      "<hero_speed_params speed_max_abs=\"400\" rotation_speed_abs=\"6\"/>"
      "<enemy_speed_params speed_max_abs=\"70\" rotation_speed_abs=\"3\"/>"
      "<enemy turn_to_hero_radius=\"150\" turn_to_hero_speed=\"2.5\"/>"
      "<hero_start position=\"140;620\" angle=\"-1.5708\"/>"
      "<hero_finish position=\"880;140\" radius=\"30\" animation_play_time=\"1\"/>";
  for (unsigned seed = 0; seed < 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    WalkTestRoom room(layout);
    for (int update = 0; update < 250; ++update) {
      const unsigned roll = random() % 16;
      if (roll == 0) room.game.select_press();
      if (roll == 1) room.game.select_release();
      if (roll < 4) room.mouse = {static_cast<int>(random() % 1024), static_cast<int>(random() % 768)};
      room.game.update(std::uniform_real_distribution<float>(0.005f, 0.06f)(random));
      for (const auto& person : room.game.persons()) {
        ASSERT_GE(person->angle(), 0.0f);
        ASSERT_LT(person->angle(), 6.2831853f);
        for (const WallSegment& wall : room.game.collisions().segments())
          ASSERT_GT((segment_projection(person->position(), wall.segment) - person->position()).length(),
                    person->radius() - 0.05f)
              << "update " << update;
        ASSERT_LE(WalkVision::build_triangles(person->position(), person->angle(), 280, 260,
                                              room.game.collisions().segments()),
                  WalkVision::triangles_num_max);
      }
      const Vec2 to_goal = room.game.hero()->position() - Vec2{880, 140};
      ASSERT_EQ(room.game.is_finished(), to_goal.length_squared() <= 900.0f);
    }
  }
}

TEST(WalkTest, HeroTextNumbers) {
  EXPECT_EQ(Walk::hero_text({1.25f, -0.5f}, 3), "Hero\nposition = \"1.25000000;-0.50000000\" angle = \"3.00000000\"\n");
}

}  // namespace
}  // namespace varok::walk
