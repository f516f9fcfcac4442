// The pictures of the real program that the README and the handbook show, made headless on the
// software path from the bundled data, as the golden frames are made: the main menu greeting a
// player, the campaign map with the garden's tooltip, the garden being played, and each of the demo
// campaign's nine scenes and fourteen mini-games as a player first sees it. The pointer in each is
// moved as the window reports a move, so that the system's pointer makes way for the game's over
// the window as it does on a desktop: each picture shows the pointer the player sees. Disabled in
// the test runs; scripts/make_screenshots.sh runs them with VAROK_SCREENSHOTS naming the folder to
// write into.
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
  // The pointer moved over the window to (x, y), as the window reports a move of the mouse: the
  // program then knows it over the window, as on a desktop.
  void PointAt(varok::game::GameApp& app, int x, int y) {
    platform::RawEvent move;
    move.kind = platform::RawEvent::Kind::MouseMove;
    move.window = app.GetMainWindow();
    move.x = x;
    move.y = y;
    platform::inject(move);
    platform::Message msg;
    while (platform::next_message(msg)) platform::dispatch_message(msg);
    Step(app);
  }

  // One of the game's pointer pictures lies in the frame with its hot spot at the pointer (the
  // parts inside the frame, each channel within a few steps).
  static bool PointerInFrame(const varok::game::CursorManager& cursors, const std::vector<uint32_t>& frame) {
    const auto at = cursors.cursor_pos();
    for (const auto& [name, data] : cursors.cursors()) {
      const testing_support::PngPicture picture = testing_support::ReadPng("data/gui/cursors/" + name + ".png");
      int opaque = 0;
      int found = 0;
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          const uint32_t p = picture.pixels[static_cast<size_t>(y * picture.width + x)];
          const int fx = at.x - data->offset.x + x;
          const int fy = at.y - data->offset.y + y;
          if (p >> 24 != 0xFFu || fx < 0 || fy < 0 || fx >= kWidth || fy >= kHeight) continue;
          ++opaque;
          const uint32_t q = frame[static_cast<size_t>(fy * kWidth + fx)];
          bool same = true;
          for (int shift : {0, 8, 16}) {
            same = same && std::abs(static_cast<int>((p >> shift) & 0xFFu) - static_cast<int>((q >> shift) & 0xFFu)) <= 24;
          }
          if (same) ++found;
        }
      }
      if (opaque > 0 && found * 100 >= opaque * 95) return true;
    }
    return false;
  }

  // The whole frame shown last, opaque, written as `name`.png into the folder asked for. The
  // pointer in it is the game's own, which shows over the window while the system's makes way.
  void Save(varok::game::GameApp& app, const std::string& name) {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    screen.ClearAll();
    varok::gleam::capture_screen(screen);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = screen.GetBits()[i] | 0xFF000000u;
    const gui::ScreenSystem& screens = *app.game_screen_system();
    EXPECT_FALSE(screens.system_cursor_shown()) << name;
    EXPECT_TRUE(PointerInFrame(app.game_screen_system()->cursor_manager(), pixels)) << name << ": no pointer drawn";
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
  PointAt(app, 540, 322);
  Step(app, 30);
  Save(app, "main_menu");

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
  PointAt(app, at.x + 32, at.y + 32);
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEHOVER, 0, middle);
  Step(app, 20);
  Save(app, "campaign_map");

  // The garden a few seconds into play: the task list faded in, the apple clicked and taken.
  Choose(app, "0;1");
  ASSERT_NE(WaitFor<gui::GameScreen>(app), nullptr) << TopName(app);
  Step(app, 90);
  Click(app, 145, 428);
  Step(app, 12);
  PointAt(app, 600, 470);
  Step(app, 6);
  Save(app, "level_garden");
}

// Each scene a few seconds into play, its task list faded in and the pointer resting on the tip
// button, or in the dark cellar over the floor, which its torch lights. A program of its own for
// each, so that every level opens as on a first visit.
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
    if (std::string(level) == "cellar")
      PointAt(app, 700, 420);
    else
      PointAt(app, 896, 626);
    Step(app, 120);
    Save(app, "scene_" + std::string(level));
  }
}

// The pier's opening dialog at its third phrase, whose picture stands in for the quay behind it;
// the pointer rests on the arrow that led there.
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
  const auto next = dialog->page().next_button().absolute_position();
  const auto size = dialog->page().next_button().dimensions();
  PointAt(app, next.x + size.width / 2, next.y + size.height / 2);
  Step(app, 4);
  Save(app, "dialog_pier_picture");
}

// Each mini-game of the campaign opened from the map as a player opens it the first time, its
// lesson closed, a second later, the pointer on its close button.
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
    PointAt(app, 976, 42);
    Step(app, 32);
    Save(app, std::string("minigame_") + action.name);
  }
}

}  // namespace
