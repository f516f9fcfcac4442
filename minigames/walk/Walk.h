#pragma once
// The walk mini-game: the player leads the hero through a room seen from above to a goal circle
// while guards patrol their paths and turn toward a hero who comes near. Holding the select
// button walks the hero toward the mouse; walls stop the persons and let them slide along. The
// guards' fields of view, cut by the walls, show where they look; being seen changes nothing
// unless the room's settings send a seen hero back to its start.
#include <memory>
#include <string>
#include <vector>

#include "minigames/walk/WalkEnemyPath.h"
#include "minigames/walk/WalkGeometry.h"
#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Image;
}

namespace varok::walk {

class WalkCollisions;
class WalkEditor;
class WalkHero;
class WalkPerson;
class WalkSettings;

class Walk : public gleam::MiniGameBase {
 public:
  enum Mode : int { play = 0, edit = 1 };

  Walk();
  ~Walk() override;

  // Loads the room's walls and patrols and places the persons. A patrols file that is damaged or
  // holds a patrol without points raises std::runtime_error: the room cannot be played.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  void draw(Gleam::Graphics& g) override;
  // The hero's centre within the goal radius; without a hero (reported) the game counts as won.
  bool is_finished() override;
  void clear();

  Mode mode() const;
  // Back to play restarts the persons, so that edited patrols take effect.
  void set_mode(Mode mode);
  void restart();
  // The editor between its walls and its patrols.
  void toggle_editor_mode();
  WalkEditor& editor() const;

  // Null without one (reported).
  WalkHero* hero() const;
  const std::vector<std::shared_ptr<WalkPerson>>& persons() const;
  const WalkSettings* settings() const;
  WalkCollisions& collisions() const;
  // The room's patrols (the editor's), which the persons copy at a restart.
  WalkEnemyPaths& paths();
  Vec2 mouse_position() const;
  std::shared_ptr<Gleam::Image> image(const std::string& name);
  std::shared_ptr<Gleam::Image> hero_picture();
  std::shared_ptr<Gleam::Image> enemy_picture();
  std::shared_ptr<Gleam::Image> vision_picture();
  bool any_enemy_sees_hero() const;
  // Set once some guard saw the hero while the developer display looked.
  static bool was_seen();
  // How often a guard's sight sent the hero back to its start, and the seconds its sign still
  // shows (0 when none shows).
  int times_sent_back() const;
  float seen_sign_left() const;

  // The developer's saves, into the per-user folder, never into the program's data: the walls and
  // the patrols as copies of the room's files (which the next creation of the room reads in
  // place of the data's), and the hero's place in "hero.txt". False (reported) when a file could
  // not be written or there is no per-user folder; the old file stays.
  bool save_walls();
  bool save_enemies_and_hero();
  // "Hero" and the position and angle line of "hero.txt".
  static std::string hero_text(Vec2 position, float angle);

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;
  void on_context_press() override;
  void on_context_release() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::walk
