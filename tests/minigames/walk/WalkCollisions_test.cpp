// The walk's collision world: moves that stop on walls, slide along them and round their ends,
// the obstacles kept per radius, sight through walls, the walls file (versions, damage, skipped
// walls, an atomic save) and the developer's drawing of the demo room.
#include "minigames/walk/WalkCollisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Core/StreamFile.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "minigames/walk/WalkObstacles.h"
#include "minigames/walk/WalkPath.h"
#include "src/varok/Stream.h"
#include "support/DataFolder.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"

namespace varok::walk {
namespace {

using game::logic::test::LogCapture;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Distance from p to the wall's segment.
float DistanceToWall(Vec2 p, const Segment2& wall) { return (segment_projection(p, wall) - p).length(); }

// A wall along y = 100 from x = 0 to 200; persons of radius 10.
TEST(WalkCollisionsTest, MovesStopSlideAndGoRound) {
  LogCapture log;
  WalkCollisions world;
  world.add_segment({{{0, 100}, {200, 100}}, true});
  const struct {
    const char* name;
    Vec2 from, to;
    Vec2 end;
  } cases[] = {
      {"the target is the start", {100, 50}, {100.0005f, 50}, {100.0005f, 50}},
      {"straight at the wall: on the edge, r from it", {100, 50}, {100, 150}, {100, 90}},
      {"diagonally: slides to the target's projection", {50, 50}, {150, 150}, {150, 90}},
      {"beyond the end: along, round the cap, on", {150, 80}, {260, 120}, {260, 120}},
      {"under the end, behind the wall: round the cap", {150, 80}, {230, 130}, {230, 130}},
      {"nowhere near", {0, 0}, {50, 20}, {50, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 end = world.position_dst(10, c.from, c.to);
    EXPECT_NEAR(end.x, c.end.x, 1e-3f);
    EXPECT_NEAR(end.y, c.end.y, 1e-3f);
  }
  EXPECT_EQ(log.count("EXPECT"), 0) << log.text();
}

// Two walls meeting at (200, 100): a move into the corner stops there, where the second slide
// would run back into the first wall.
TEST(WalkCollisionsTest, AMoveIntoACornerStopsAtTheCorner) {
  WalkCollisions world;
  world.add_segment({{{0, 100}, {200, 100}}, true});
  world.add_segment({{{200, 100}, {200, 0}}, true});
  const Vec2 end = world.position_dst(10, {140, 50}, {240, 150});
  EXPECT_NEAR(end.x, 190, 1e-3f);
  EXPECT_NEAR(end.y, 90, 1e-3f);
}

// Random moves in a random room, step by step as a person walks: nobody ever gets nearer to a
// wall's line than the radius (less the tolerance of the edges), so nobody passes through one.
TEST(WalkCollisionsTest, RandomWalksNeverEnterAWall) {
  for (unsigned seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(0, 600);
    WalkCollisions world;
    for (int i = 0; i < 12; ++i) {
      const Vec2 p0{coordinate(random), coordinate(random)};
      const Vec2 p1{coordinate(random), coordinate(random)};
      if ((p1 - p0).length() > 20) world.add_segment({{p0, p1}, true});
    }
    const float radius = 6 + static_cast<float>(random() % 10);
    Vec2 at{coordinate(random), coordinate(random)};
    bool clear = true;
    for (const WallSegment& wall : world.segments()) clear = clear && DistanceToWall(at, wall.segment) > radius + 1;
    if (!clear) continue;
    Vec2 target{coordinate(random), coordinate(random)};
    for (int step = 0; step < 300; ++step) {
      if (step % 40 == 0) target = {coordinate(random), coordinate(random)};
      const Vec2 d = target - at;
      const float len = d.length();
      const float speed = 5;
      const Vec2 wanted = len <= speed ? target : at + d * (speed / len);
      at = world.position_dst(radius, at, wanted);
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
      for (const WallSegment& wall : world.segments())
        ASSERT_GT(DistanceToWall(at, wall.segment), radius - 0.05f) << "step " << step;
    }
  }
}

// Persons of two sizes move in turn: each size's obstacles are built once and kept, and nothing
// is reported; an edit builds them anew.
TEST(WalkCollisionsTest, ObstaclesAreKeptPerRadius) {
  LogCapture log;
  WalkCollisions world;
  world.add_segment({{{0, 100}, {200, 100}}, true});
  const auto* small = &world.create_obstacles(10);
  const auto* large = &world.create_obstacles(25);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(world.position_dst(10, {100, 50}, {100, 150}).y, 90.0f);
    EXPECT_EQ(world.position_dst(25, {100, 50}, {100, 150}).y, 75.0f);
  }
  EXPECT_EQ(&world.create_obstacles(10), small);
  EXPECT_EQ(&world.create_obstacles(25), large);
  EXPECT_FALSE(log.has("EXPECT")) << log.text();
  world.set_segment(0, {{{0, 120}, {200, 120}}, true});
  EXPECT_NEAR(world.position_dst(10, {100, 50}, {100, 150}).y, 110.0f, 1e-3f);
}

TEST(WalkCollisionsTest, SightThroughWalls) {
  WalkCollisions world;
  world.add_segment({{{0, 100}, {200, 100}}, true});
  world.add_segment({{{300, 100}, {500, 100}}, false});
  EXPECT_TRUE(world.collision_exists({{100, 50}, {100, 150}}));
  EXPECT_FALSE(world.collision_exists({{400, 50}, {400, 150}})) << "a see-through wall";
  EXPECT_FALSE(world.collision_exists({{100, 50}, {150, 90}}));
}

TEST(WalkCollisionsTest, EditsByIndex) {
  LogCapture log;
  WalkCollisions world;
  const WallSegment a{{{0, 0}, {10, 0}}, true}, b{{{0, 10}, {10, 10}}, false}, c{{{0, 20}, {10, 20}}, true};
  world.add_segment(a);
  world.add_segment(b);
  world.add_segment(c);
  world.remove_segment(0);
  ASSERT_EQ(world.segments().size(), 2u);
  EXPECT_EQ(world.segments()[0], c) << "the last wall takes the removed one's place";
  EXPECT_EQ(world.segments()[1], b);
  world.remove_segment(2);
  world.set_segment(7, a);
  EXPECT_EQ(log.count("EXPECT: index < m_segments.size()"), 2) << log.text();
  EXPECT_EQ(world.segments().size(), 2u);
  EXPECT_EQ(world.segments()[0], c);
  world.add_segment({{{5, 5}, {5, 5}}, true});
  EXPECT_EQ(world.segments().size(), 2u) << "a wall whose ends coincide is refused";
  EXPECT_TRUE(log.has("its ends coincide")) << log.text();
}

class WalkWallsFileTest : public testing::Test {
 protected:
  std::string Bytes(uint8_t version, const std::vector<WallSegment>& walls, uint32_t count_override = 0) {
    return game::core::stream_bytes([&](io::OStream& out) {
      out.write_u8(version);
      out.write_u32(count_override ? count_override : static_cast<uint32_t>(walls.size()));
      for (const WallSegment& w : walls) {
        if (version == 1) out.write_u8(0);
        out.write_f32(w.segment.p0.x);
        out.write_f32(w.segment.p0.y);
        out.write_f32(w.segment.p1.x);
        out.write_f32(w.segment.p1.y);
        if (version == 1) out.write_u8(w.blocks_sight ? 1 : 0);
      }
    });
  }
  std::string path() const { return folder / "walk/obstacles.dat"; }

  testing_support::TempFolder folder;
  const std::vector<WallSegment> three{
      {{{0, 0}, {10, 0}}, true}, {{{0, 10}, {10, 10}}, false}, {{{1.5f, 2}, {3, -4}}, true}};
};

TEST_F(WalkWallsFileTest, SavedAndReadBackEqual) {
  WalkCollisions world;
  world.init(path());
  EXPECT_TRUE(world.segments().empty()) << "no file: no walls";
  for (const WallSegment& w : three) world.add_segment(w);
  EXPECT_TRUE(world.modified());
  ASSERT_TRUE(world.save_segments_as(path()));
  EXPECT_FALSE(world.modified());
  EXPECT_EQ(ReadBytes(path()), Bytes(1, three));
  WalkCollisions again;
  again.init(path());
  EXPECT_EQ(again.segments(), three);
}

TEST_F(WalkWallsFileTest, VersionZeroWallsAllBlockSight) {
  std::filesystem::create_directories(folder / "walk");
  WriteBytes(path(), Bytes(0, three));
  WalkCollisions world;
  world.init(path());
  ASSERT_EQ(world.segments().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(world.segments()[i].segment, three[i].segment);
    EXPECT_TRUE(world.segments()[i].blocks_sight);
  }
  ASSERT_TRUE(world.save_segments_as(path()));
  // After the stream header, "varok::io::Stream" and its u32 of flags.
  EXPECT_EQ(ReadBytes(path())[21], 1) << "saved as version 1";
}

// A damaged file is reported and read as nothing: the room keeps the walls it had.
TEST_F(WalkWallsFileTest, DamagedFilesAreRefused) {
  const std::string good = Bytes(1, three);
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut inside the last wall", good.substr(0, good.size() - 5), "exceeds the 49 bytes left"},
      {"a count beyond the bytes", Bytes(1, three, 1000000), "exceeds the 54 bytes left"},
      {"a count of 0xFFFFFFFE and a huge real one", Bytes(1, {}, 0xFFFFFFFEu) + std::string("\xff\xff\xff\x7f", 4),
       "exceeds the 0 bytes left"},
      {"an unknown version", Bytes(2, three), "unknown version 2"},
      {"more walls than a room holds", Bytes(1, std::vector<WallSegment>(4097, three[0])), "4097 walls, more than 4096"},
      {"no version", good.substr(0, good.size() - 19 * 3 - 5), "i/o error"},
      // Skipped, the partition the wall makes would be walked through.
      {"a wall of no number", Bytes(1, {three[0], WallSegment{{{0, 0}, {NAN, 1}}, true}}),
       "wall 1 (0.000000;0.000000 - nan;1.000000): not a point within 4096"},
      {"a wall past the room", Bytes(1, {three[0], three[1], WallSegment{{{0, 0}, {1, 3e9f}}, true}}), "wall 2"},
  };
  std::filesystem::create_directories(folder / "walk");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    WriteBytes(path(), c.bytes);
    WalkCollisions world;
    world.add_segment(three[1]);
    world.init(path());
    EXPECT_EQ(world.segments().size(), 1u);
    EXPECT_TRUE(log.has("is damaged")) << log.text();
    EXPECT_TRUE(log.has(c.reason)) << log.text();
  }
}

TEST_F(WalkWallsFileTest, WallsWithoutADirectionAreSkipped) {
  std::filesystem::create_directories(folder / "walk");
  std::vector<WallSegment> walls = three;
  walls.insert(walls.begin() + 1, WallSegment{{{4, 4}, {4, 4}}, true});
  WriteBytes(path(), Bytes(1, walls));
  LogCapture log;
  WalkCollisions world;
  world.init(path());
  EXPECT_EQ(world.segments(), three);
  EXPECT_TRUE(log.has("wall 1 (4.000000;4.000000 - 4.000000;4.000000): its ends coincide")) << log.text();
}

// The save goes by a temporary file: one that cannot be put in place keeps what was there and
// reports, and the walls stay marked as changed.
TEST_F(WalkWallsFileTest, AFailedSaveKeepsTheOldFileAndReports) {
  std::filesystem::create_directories(path());
  std::ofstream(path() + "/keep") << "old";
  LogCapture log;
  WalkCollisions blocked;
  blocked.init(path());
  blocked.add_segment(three[0]);
  EXPECT_FALSE(blocked.save_segments_as(path()));
  EXPECT_TRUE(blocked.modified());
  EXPECT_TRUE(log.has("The walls were not saved")) << log.text();
  EXPECT_EQ(ReadBytes(path() + "/keep"), "old");
  EXPECT_TRUE(std::filesystem::is_directory(path()));
}

// The demo room as the developer sees it: walls white (blocking sight) or green, the hero's
// obstacles (edges orange, caps blue) round them.
TEST(WalkDemoRoomTest, DrawingOfWallsAndObstacles) {
  WalkCollisions world;
  world.init(testing_support::RepositoryData() + "/gui/MiniGames/walk/obstacles.dat");
  ASSERT_GE(world.segments().size(), 8u);
  Gleam::MemoryImage target;
  target.CreateBlank(1024, 768);
  target.ClearAll();
  {
    Gleam::Graphics g(&target);
    g.SetColor(Gleam::Color(0, 0, 0));
    g.FillRect(0, 0, 1024, 768);
    world.draw_walls_and_obstacles(g, WalkCollisions::person_radius(40, 40));
  }
  testing_support::ExpectMatchesGoldenAt(target, "walk/demo_room_walls.png");
}

}  // namespace
}  // namespace varok::walk
