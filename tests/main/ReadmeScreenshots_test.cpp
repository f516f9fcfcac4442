// The pictures of the real program that the README and the handbook show, made headless on the
// software path from the bundled data, as the golden frames are made: the main menu greeting a
// player, the campaign map with the garden's tooltip, the garden being played, and each of the demo
// campaign's nine scenes and fourteen mini-games as a player first sees it. Disabled in the test
// runs; scripts/make_screenshots.sh runs them with VAROK_SCREENSHOTS naming the folder to write into.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/MemoryImage.h"
#include "main/CampaignScreen.h"
#include "main/DialogScreen.h"
#include "main/GameScreen.h"
#include "main/ScreenData.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/utils.h"
#include "support/CampaignLevels.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/PngFile.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;

class ReadmeScreenshots : public testing_support::MiniGameRun {
 protected:
  // The whole frame shown last, opaque, written as `name`.png into the folder asked for.
  void Save(const std::string& name) {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    screen.ClearAll();
    varok::gleam::capture_screen(screen);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = screen.GetBits()[i] | 0xFF000000u;
    const std::string path = folder_out + "/" + name + ".png";
    ASSERT_TRUE(testing_support::WritePng(path, kWidth, kHeight, pixels.data())) << path;
  }

  bool FolderAsked() {
    const char* out = std::getenv("VAROK_SCREENSHOTS");
    if (out == nullptr) return false;
    folder_out = out;
    return true;
  }

  std::string folder_out;
};

TEST_F(ReadmeScreenshots, DISABLED_MenuMapAndLevel) {
  const char* out = std::getenv("VAROK_SCREENSHOTS");
  ASSERT_NE(out, nullptr) << "VAROK_SCREENSHOTS names the folder the pictures go to";
  folder_out = out;
  testing_support::ProgramInItsFolder app;

  // The main menu greeting the player made on the first run, the pointer resting on Play.
  ToTheMainMenu(app, u"Ann Lee");
  MoveTo(app, 540, 322);
  Step(app, 30);
  Save("main_menu");

  // The campaign map once the pier is played: the garden's button faded in over the harbour, its
  // tooltip shown under the pointer.
  PlayThroughProgress(app, {"0;0"});
  Click(app, 512, 320);  // Play
  Step(app, 4);
  ReadTheStartComics(app);
  gui::CampaignScreen* map = WaitFor<gui::CampaignScreen>(app);
  ASSERT_NE(map, nullptr) << TopName(app);
  Step(app, 40);
  ASSERT_EQ(map->level_buttons().size(), 1u);
  const auto at = map->level_buttons()[0].button->absolute_position();
  const uint32_t middle = static_cast<uint32_t>(((at.y + 32) << 16) | (at.x + 32));
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, middle);
  Step(app);
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEHOVER, 0, middle);
  Step(app, 20);
  Save("campaign_map");

  // The garden a few seconds into play: the task list faded in, the apple clicked and taken.
  Choose(app, "0;1");
  ASSERT_NE(WaitFor<gui::GameScreen>(app), nullptr) << TopName(app);
  Step(app, 90);
  Click(app, 145, 428);
  Step(app, 12);
  MoveTo(app, 600, 470);
  Step(app, 6);
  Save("level_garden");
}

// Each scene a few seconds into play, its task list faded in and the pointer resting aside. A
// program of its own for each, so that every level opens as on a first visit.
TEST_F(ReadmeScreenshots, DISABLED_Scenes) {
  ASSERT_TRUE(FolderAsked()) << "VAROK_SCREENSHOTS names the folder the pictures go to";
  for (const char* level : {"pier", "garden", "pantry", "study", "orchard", "cellar", "attic", "twins", "loft"}) {
    SCOPED_TRACE(level);
    testing_support::ProgramInItsFolder app;
    PastTheLogos(app, u"Ann Lee");
    platform::srand(7);
    gui::ScreenSystem& screens = *app.game_screen_system();
    if (auto screen = gui::open_campaign_level(screens, MapOnTop(app).campaign_manager(), level))
      screens.session_controller()->push_screen(screen);
    Step(app, 3);
    ASSERT_NE(WaitFor<gui::GameScreen>(app), nullptr) << TopName(app);
    MoveTo(app, 1000, 20);
    Step(app, 120);
    Save("scene_" + std::string(level));
  }
}

// The pier's opening dialog at its third phrase, whose picture stands in for the quay behind it.
TEST_F(ReadmeScreenshots, DISABLED_QuayDialog) {
  ASSERT_TRUE(FolderAsked()) << "VAROK_SCREENSHOTS names the folder the pictures go to";
  testing_support::ProgramInItsFolder app;
  PastTheLogos(app, u"Ann Lee");
  gui::ScreenSystem& screens = *app.game_screen_system();
  auto data = std::make_shared<gui::DialogScreenData>(screens, gui::string_from_default(), "intro");
  app.screens_data_cache()->request(data);
  std::shared_ptr<gui::BasicScreen> screen = app.screens_data_cache()->take_screen(data);
  auto* dialog = dynamic_cast<gui::DialogScreen*>(screen.get());
  ASSERT_NE(dialog, nullptr);
  screens.session_controller()->push_modal_screen(screen);
  Step(app, 20);
  for (int i = 0; i < 2; ++i) ClickControl(app, dialog->page().next_button());
  ASSERT_NE(dialog->page().phrase_picture(), nullptr);
  MoveTo(app, 1010, 380);
  Step(app, 4);
  Save("dialog_pier_picture");
}

// Each mini-game of the campaign opened from the map as a player opens it the first time, its
// lesson closed, a second later.
TEST_F(ReadmeScreenshots, DISABLED_MiniGames) {
  ASSERT_TRUE(FolderAsked()) << "VAROK_SCREENSHOTS names the folder the pictures go to";
  struct Action {
    const char* level;
    uint32_t index;
    const char* name;
  };
  const Action actions[] = {{"1;0", 1, "pantry_puzzle"},       {"1;0", 2, "pantry_places"},
                            {"1;1", 2, "study_radio"},         {"1;1", 3, "study_associations"},
                            {"1;2", 1, "orchard_match_lines"}, {"1;2", 2, "orchard_rotation"},
                            {"1;3", 1, "cellar_pipes"},        {"1;3", 2, "cellar_pipe_move"},
                            {"2;0", 1, "attic_gears"},         {"2;0", 2, "attic_lock"},
                            {"2;1", 1, "twins_pick_lock"},     {"2;1", 2, "twins_carving"},
                            {"2;2", 1, "loft_walk"},           {"2;2", 2, "loft_board"}};
  for (const Action& action : actions) {
    SCOPED_TRACE(action.name);
    testing_support::ProgramInItsFolder app;
    PastTheLogos(app, u"Ann Lee");
    platform::srand(7);
    ASSERT_NE(OpenMiniGameAction(app, action.level, action.index), nullptr) << TopName(app);
    MoveTo(app, 1010, 380);
    Step(app, 32);
    Save(std::string("minigame_") + action.name);
  }
}

}  // namespace
