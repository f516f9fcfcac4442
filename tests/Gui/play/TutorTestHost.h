#pragma once
// A tutor's surroundings without the program: a session whose screen stack, player and bus the
// test sets (it records the hints shown instead of veiling), mini-game and trophy screens over a
// plain control, and the tutorial's skin with a font of fixed metrics. A hint's text is its key,
// as the skin has no texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "framework/graphics/MemoryImage.h"
#include "Gui/tutor/Tutor.h"
#include "logic/GamePacketSender.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/screens/Screen.h"
#include "src/varok/screens/ScreenSystem.h"
#include "support/FakeMiniGame.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"

namespace varok::game::test {

class FakeTutorSession : public TutorSession {
 public:
  logic::GamePacketSender& game_packet_sender() override { return bus; }
  std::shared_ptr<core::CampaignPlayer> campaign_player() override { return player; }
  const screens::Screen* top_screen() const override { return top; }
  bool screen_commands_waiting() const override { return waiting; }
  const screens::Screen* game_screen_of(const gui::GameDesktop&) const override { return game_screen; }
  void show_hint(Tutor& shown_by, const gui::TutorTooltips& tooltips, int alpha) override {
    shown.push_back(tooltips);
    veil_alpha = alpha;
    tutor = &shown_by;
  }
  void play_sound(const std::string& path) override { sounds.push_back(path); }

  // What the veil does once the player pressed OK on every tooltip of the last hint.
  void close_hint() {
    ASSERT_FALSE(shown.empty());
    for (const auto& tooltip : shown.back()) tooltip->on_ok();
    tutor->end_hint();
  }
  std::string last_text() const {
    if (shown.empty() || shown.back().empty()) return {};
    const std::u16string text = shown.back().front()->text_control().text();
    return std::string(text.begin(), text.end());
  }

  logic::GamePacketSender bus;
  std::shared_ptr<core::CampaignPlayer> player = std::make_shared<core::CampaignPlayer>();
  const screens::Screen* top = nullptr;
  // The screen of any play field.
  const screens::Screen* game_screen = nullptr;
  bool waiting = false;
  std::vector<gui::TutorTooltips> shown;
  int veil_alpha = -1;
  Tutor* tutor = nullptr;
  std::vector<std::string> sounds;
};

struct FakeScreen {
  FakeScreen() { control.set_dimensions({1024, 768}); }
  screens::ScreenSystem stack;
  screens::Screen screen{stack};
  mutable gleam::Control control;
};

class FakeMiniGameScreen : public TutorMiniGameHost, public FakeScreen {
 public:
  explicit FakeMiniGameScreen(int mini_game_type) : type(mini_game_type) {}
  const screens::Screen& host_screen() const override { return screen; }
  gleam::Control& host_control() const override { return control; }
  gleam::MiniGameBase* mini_game() const override { return game.get(); }
  int mini_game_type() const override { return type; }
  // As the screen answers for a radio: its state 2 is the sending; a game that is no radio has no
  // answer.
  std::optional<bool> radio_transmitting() const override {
    if (!game_is_radio) return std::nullopt;
    return game->state() == 2;
  }

  std::unique_ptr<testing_support::FakeMiniGame> game = std::make_unique<testing_support::FakeMiniGame>();
  int type;
  bool game_is_radio = true;
};

class FakeTrophyScreen : public TutorTrophyHost, public FakeScreen {
 public:
  const screens::Screen& host_screen() const override { return screen; }
  gleam::Control& host_control() const override { return control; }
};

class TutorSkinTest : public ::testing::Test {
 protected:
  TutorSkinTest() {
    for (const std::string path : {"menu/tutor/tooltip", "menu/tutor/tooltip_with_pointer"}) {
      common.values[{path + "/border", "left"}] = "4";
      common.values[{path + "/border", "top"}] = "4";
      common.values[{path + "/border", "right"}] = "4";
      common.values[{path + "/border", "bottom"}] = "4";
      common.values[{path + "/padding", "left"}] = "6";
      common.values[{path + "/padding", "top"}] = "5";
      common.values[{path + "/padding", "right"}] = "6";
      common.values[{path + "/padding", "bottom"}] = "7";
      skin.fonts[path + "/font"] = &font;
      common.images[path] = &frame;
    }
    skin.sizes["menu/tutor/tooltip/ok"] = {80, 24};
    frame.CreateBlank(24, 24);
  }
  ~TutorSkinTest() override { gleam::app_config().set<bool>("debug/@tutor_disable", false); }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  testing_support::SpotTestFont font;
  // A frame picture: only a frame with one turns when mirrored.
  Gleam::MemoryImage frame;
};

}  // namespace varok::game::test
