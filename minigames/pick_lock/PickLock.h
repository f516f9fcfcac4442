#pragma once
// The lock-picking mini-game. A key sticks out of a keyhole; the player catches it near its shaft,
// turns it about the keyhole and pushes it in, iteration after iteration of the lock. The key's
// shadow falls on the tilted lock plate; the door handle beside it clicks a warning when the held
// quantity nears the edge of its band and advances with every success; leaving the band is a foul
// that sends the key back and loses the progress. The game is won when every iteration is done and
// the handle rests.
#include <functional>
#include <memory>
#include <string>

#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Image;
}

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::pick_lock {

class PickLockDoorHandle;
class PickLockKey;
class PickLockSettings;

class PickLock : public gleam::MiniGameBase {
 public:
  PickLock();
  ~PickLock() override;

  // The key, then the door handle. A handle animation with too few frames for the iterations
  // raises MiniGameSettingsError (its frames would run out before the lock opens).
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background, the door handle, the key with its shadow, the foreground, the developer's plate.
  void draw(Gleam::Graphics& g) override;
  // Every iteration done and the handle at rest.
  bool is_finished() override;
  // Lets go of the settings, the key, the handle and the pictures.
  void clear();

  // Null before create and after clear.
  const PickLockSettings* settings() const;
  PickLockSettings* settings();
  PickLockKey* key() const;
  PickLockDoorHandle* door_handle() const;

  // The mouse in the game's coordinates ((0, 0) without a callback).
  math::Point2<int> mouse() const;
  // Loaded once through the game's store; a missing picture is reported (once) and gives empty.
  std::shared_ptr<Gleam::Image> image(const std::string& name, bool report = true);
  game::lib::ImagesCache& resources();
  void play_sound(const std::string& path) const;
  // Every sound goes here; tests listen.
  void set_sound_player(std::function<void(const std::string&)> player);
  // debug/@pick_lock_disable_iterations: the key turns and pushes freely, with no success or foul.
  bool iterations_disabled() const;
  void set_iterations_disabled(bool disabled);
  // debug/@cheating: the plate and the key's tolerances are drawn.
  bool cheating() const;
  void set_cheating(bool cheating);

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::pick_lock
