/*
 * Builds a playable walk from a test's layout by writing the settings document, walls and patrols
 * to disk, then reading the document back into the settings that create the game. Pictures come
 * from a skin registered for the whole process, so it has to be in place before the game asks for
 * any. After that a test sets the mouse, advances time in fixed steps and reads the persons and
 * the event count.
 */
#pragma once
// Walk rooms for the tests: a mini-games document, walls and patrols written by the game's own
// classes into a folder of the test's own, a skin that makes the walk's pictures (hero and guard
// 40 x 40, a vision sector of 280 x 260, the goal's eight frames), and the game over them with
// the mouse where the test says.
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkEnemyPath.h"
#include "minigames/walk/WalkPerson.h"
#include "minigames/walk/WalkSettings.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::walk::test {

inline constexpr float kStep = 0.05f;

// Registers itself on construction and sets the access to null on destruction instead of restoring
// an earlier one, so two skins must not overlap.
class WalkSkin : public gleam::SkinAccess {
 public:
  WalkSkin() { gleam::set_skin_access(this); }
  ~WalkSkin() override { gleam::set_skin_access(nullptr); }

  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole string is the name.
    const std::string name = file.substr(file.rfind('/') + 1);
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    if (name == "hero" || name == "enemy")
      image->CreateBlank(40, 40);
    else if (name == "vision_sector")
      image->CreateBlank(vision_width, vision_height);
    else if (name == "finish")
      image->CreateBlank(72, 72 * 8);
    else
      return nullptr;
    for (int i = 0; i < image->width * image->height; ++i) image->GetBits()[i] = 0x80FFE080u;
    return image;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }

  // Read at each request, so a change reaches only sectors made later; pass create as false to set
  // the size before game.create.
  int vision_width = 280;
  int vision_height = 260;
};

struct WalkRoomLayout {
  std::vector<WallSegment> walls;
  WalkEnemyPaths paths;
  // A test that assigns this replaces the whole body, with nothing merged in from these defaults.
  std::string settings =
      "<hero_speed_params speed_max_abs=\"100\" rotation_speed_abs=\"4\"/>"
      "<enemy_speed_params speed_max_abs=\"100\" rotation_speed_abs=\"3\"/>"
      "<enemy turn_to_hero_radius=\"150\" turn_to_hero_speed=\"2\"/>"
      "<hero_start position=\"100;500\" angle=\"0\"/>"
      "<hero_finish position=\"900;100\" radius=\"30\" animation_play_time=\"1\"/>";
};

inline std::shared_ptr<WalkEnemyPath> Patrol(std::vector<PathPoint> points, bool closed = false) {
  auto path = std::make_shared<WalkEnemyPath>();
  path->points = std::move(points);
  path->closed = closed;
  return path;
}

struct WalkTestRoom {
  explicit WalkTestRoom(const WalkRoomLayout& layout, bool create = true) {
    // The temporary stream closes at the end of this statement, so the document is complete on
    // disk before the reader loads it.
    std::ofstream(folder / "mini_games.xml") << "<mini_games><room graphics_dir=\"" << folder.path() << "/walk\">"
                                             << layout.settings << "</room></mini_games>";
    reader.load(folder / "mini_games.xml");
    WalkCollisions walls;
    for (const WallSegment& wall : layout.walls) walls.add_segment(wall);
    walls.save_segments_to(folder / "walk/obstacles.dat");
    std::string error;
    if (!layout.paths.empty()) save_enemy_paths(folder / "walk/enemies.dat", layout.paths, error);
    // Both callbacks hold this room's address, so the room must stay where it was built; a new
    // mouse value shows at the next call.
    settings = std::make_shared<WalkSettings>(reader, "room", [this] { return mouse; });
    settings->on_event = [this] { ++events; };
    if (create) game.create(settings, nullptr);
  }
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) game.update(kStep);
  }
  // Skips the first person, so enemy(0) is persons()[1]; the cast is unchecked and the index must
  // be in range after create.
  WalkEnemy& enemy(size_t index) { return static_cast<WalkEnemy&>(*game.persons()[index + 1]); }

  // Member order matters: the skin is registered before the game is built and outlives it, and the
  // folder goes last.
  testing_support::TempFolder folder;
  WalkSkin skin;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<WalkSettings> settings;
  Walk game;
  math::Point2<int> mouse{0, 0};
  int events = 0;
};

}  // namespace varok::walk::test
