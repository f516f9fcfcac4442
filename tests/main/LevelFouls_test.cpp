// The penalties of fouls in the real program, headless on the software path: the garden opened
// from the map under each fouls type of the common skin, then quick clicks on bare ground until
// the bad-click meter overflows. A ghost leaves the head-up display, the score falls, the cursor
// hides, or ink blots cover the scene until the mouse rubs them off; blots come back with the
// autosave. Golden frames of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Core/Session.h"
#include "Gui/play/FoulBlots.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/GhostRenderer.h"
#include "Gui/play/HudInterface.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CampaignProgressData.h"
#include "logic/CursorManager.h"
#include "logic/Game.h"
#include "logic/Mission.h"
#include "main/GameScreen.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

class LevelFoulsTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  // The garden under the fouls type, with three fouls left.
  gui::GameScreen& ToGarden(testing_support::ProgramInItsFolder& app, const std::string& type,
                            const std::string& value = "10") {
    const std::filesystem::path skin = std::filesystem::path(program.path()) / "data/common_skin.xml";
    std::stringstream text;
    text << std::ifstream(skin).rdbuf();
    std::string xml = text.str();
    const std::string demo = "<fouls type=\"empty\" value=\"10\"";
    xml.replace(xml.find(demo), demo.size(), "<fouls type=\"" + type + "\" value=\"" + value + "\"");
    std::ofstream(skin) << xml;
    PastTheLogos(app);
    window = app.GetMainWindow();
    platform::srand(11);
    StartDemoLevel(app, '2');
    Step(app);
    auto* game = dynamic_cast<gui::GameScreen*>(app.game_screen_system()->top_screen());
    if (game == nullptr) throw std::runtime_error("no game screen");
    game->desktop().game().campaign_data()->inc_fouls(0, 3 - game->desktop().game().fouls_left());
    Step(app, 2);
    return *game;
  }
  void MoveTo(int x, int y) { platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(x, y)); }
  void Click(varok::game::GameApp& app, int x, int y) {
    MoveTo(x, y);
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(x, y));
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONUP, 0, At(x, y));
    Step(app);
  }
  // Quick clicks on the sky until the level posts its foul.
  void Foul(varok::game::GameApp& app, gui::GameDesktop& desktop, int* sounds = nullptr) {
    logic::GamePacketClient client;
    client.set_sender(desktop.game_packet_sender());
    int fouls = 0;
    client.subscribe(logic::game_action_foul, [&fouls](logic::GameAction&) { ++fouls; });
    for (int i = 0; i < 20 && fouls == 0; ++i) Click(app, 512 + i, 20);
    ASSERT_EQ(fouls, 1);
    if (sounds) ++*sounds;
  }
  static logic::CampaignProgressData& Progress(gui::GameDesktop& desktop) { return *desktop.campaign_progress(); }

  Gleam::WindowHandle window{};
};

TEST_F(LevelFoulsTest, AGhostLeavesTheDisplayAndHoldsTheClicks) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = ToGarden(app, "ghosts").desktop();
  gui::GhostRenderer::set_bar_offset(150);
  Foul(app, desktop);
  EXPECT_EQ(desktop.interface_()->ghost_count(), 2u);
  EXPECT_TRUE(desktop.has_live_ghost());
  EXPECT_FALSE(desktop.game_clicks_enabled());
  Settle(app, 120);
  desktop.pause();
  Step(app);
  ExpectGolden(Area{"fouls_ghost", 0, 0, 1024, 768});
}

TEST_F(LevelFoulsTest, TheScoreFallsAndAtZeroTheLevelFails) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = ToGarden(app, "score").desktop();
  Progress(desktop).inc_score(15, logic::score_coin);
  Foul(app, desktop);
  EXPECT_EQ(Progress(desktop).score(logic::location_level), 5);
  EXPECT_EQ(desktop.game().mission()->status(), logic::Mission::in_progress);
  Step(app, 2);
  ExpectGolden(Area{"fouls_score", 0, 640, 1024, 128});
  Settle(app, 200);  // the meter empties
  Foul(app, desktop);
  EXPECT_EQ(Progress(desktop).score(logic::location_level), 0);
  EXPECT_EQ(desktop.game().mission()->status(), logic::Mission::failed);
}

TEST_F(LevelFoulsTest, TheCursorHidesForTheSkinsTime) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = ToGarden(app, "cursor_hide", "0.5").desktop();
  varok::game::CursorManager& cursors = app.game_screen_system()->cursor_manager();
  Foul(app, desktop);
  EXPECT_FALSE(cursors.is_system_cursor_shown());
  const float left = desktop.cursor_hidden_until() - desktop.game().play_time();
  EXPECT_GT(left, 0.3f);
  EXPECT_LE(left, 0.5f);
  Step(app);
  ExpectGolden(Area{"fouls_cursor_hidden", 412, 0, 200, 120});
  const float until = desktop.cursor_hidden_until();
  while (desktop.game().play_time() < until + 0.05f) Settle(app, 5);
  EXPECT_TRUE(cursors.is_system_cursor_shown());
}

// The blots cover the scene; rubbed off with the mouse they let the clicks reach the level again;
// left and restored they come back as they were.
TEST_F(LevelFoulsTest, BlotsCoverTheSceneUntilRubbedOffAndComeBackWithTheAutosave) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = ToGarden(app, "blot").desktop();
  Foul(app, desktop);
  // The blots hold the clicks: the later fouls come as the level posts them.
  for (int i = 0; i < 3; ++i) desktop.post_game_action(logic::game_action_foul);
  gui::FoulBlots& blots = desktop.foul_blots();
  ASSERT_TRUE(blots.rubbing());
  EXPECT_EQ(blots.count(), 4u);
  EXPECT_FALSE(desktop.game_clicks_enabled());
  MoveTo(10, 10);
  Step(app);
  ExpectGolden(Area{"fouls_blots", 0, 0, 1024, 640});

  // Left and restored: the same layer, rubbed on.
  const gui::BlotRecord before = blots.record();
  ASSERT_TRUE(desktop.save_level());
  // The save's blot record and the picture beside it, as readers of their own find them.
  const gui::LevelInfo& info = desktop.level_info();
  const std::string save = app.game_screen_system()->session_controller()->session()->player_folder() + "/level_" +
                           info.level_action_id.level_id.str();
  const std::string check = std::string("/usr/bin/python3 ") + VAROK_REPOSITORY + "/tests/main/check_autosave.py '" +
                            save + "' '" + info.level_action_id.level_id.str() + "' " +
                            std::to_string(info.level_action_id.action_index) + " '" + info.level_dir + "' '" +
                            info.level_name + "' 4 yes";
  EXPECT_EQ(std::system(check.c_str()), 0) << check;
  desktop.start_level();
  UpdateWhile(app, 300, [&] { return !blots.rubbing(); });
  EXPECT_TRUE(blots.rubbing());
  EXPECT_EQ(blots.record().visible_left, before.visible_left);
  EXPECT_EQ(blots.record().count, 4u);

  // The pointer sweeps the ink's box, row by row.
  Gleam::MemoryImage& layer = *blots.picture();
  int left = layer.Width(), top = layer.Height(), right = 0, bottom = 0;
  for (int y = 0; y < layer.Height(); ++y)
    for (int x = 0; x < layer.Width(); ++x)
      if ((layer.GetBits()[y * layer.Width() + x] >> 24) >= 100) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  for (int y = top; y <= bottom + 30 && blots.rubbing(); y += 30) {
    for (int x = left; x <= right + 30 && blots.rubbing(); x += 30) {
      MoveTo((y - top) / 30 % 2 ? right + left - x : x, y);
      Step(app);
    }
  }
  EXPECT_FALSE(blots.rubbing());
  EXPECT_FALSE(blots.has_layer());
  EXPECT_TRUE(desktop.game_clicks_enabled());
  Step(app, 2);
  ExpectGolden(Area{"fouls_blots_rubbed", 0, 0, 1024, 640});
  const float meter = desktop.game().bad_clicks_meter().value();
  Click(app, 600, 20);
  EXPECT_GT(desktop.game().bad_clicks_meter().value(), meter) << "the clicks reach the level again";
}

}  // namespace
