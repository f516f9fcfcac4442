#pragma once
// The game's screens on a test host: the application access and both skins of the screen tests,
// a screen system over their widget manager, and a game application access that records the
// music it is asked to play and the sleep between updates, with a bus of its own.
#include <memory>
#include <string>
#include <vector>

#include "Gui/scene/GameAppAccess.h"
#include "logic/GamePacketSender.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "support/ScreenTestApp.h"

namespace varok::game::gui::test {

class TestGameApp : public GameAppAccess {
 public:
  TestGameApp() { set_game_app_access(this); }
  ~TestGameApp() override { set_game_app_access(nullptr); }

  // As the game application: a playlist that already plays is not started again.
  void play_music_playlist(const std::string& playlist, bool random) override {
    requests.push_back(playlist);
    last_random = random;
    if (playlist == playing) return;
    playing = playlist;
    started.push_back(playlist);
  }
  void set_update_sleep(bool sleep) override { sleeps.push_back(sleep); }
  float update_step_seconds() const override { return step; }
  bool app_3d_enabled() const override { return with_3d; }
  logic::GamePacketSender* game_packet_sender() override { return &sender; }

  std::string playing;
  std::vector<std::string> requests;
  std::vector<std::string> started;
  bool last_random = false;
  std::vector<bool> sleeps;
  float step = 0.032f;
  bool with_3d = true;
  logic::GamePacketSender sender;
};

class GameScreensHost {
 protected:
  GameScreensHost() {
    gleam::set_property_managers(registry.get());
    gleam::create_property_manager(gleam::lang_property_manager_id, "");
  }
  ~GameScreensHost() {
    gleam::remove_property_manager(gleam::lang_property_manager_id);
    gleam::set_property_managers(nullptr);
  }

  // The text spots keep their look in the language's property store.
  std::unique_ptr<gleam::PropertyManagerRegistry> registry = gleam::init_property_manager_registry();
  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  TestGameApp game;
  gleam::ScreenSystem system{app.manager};
};

}  // namespace varok::game::gui::test
