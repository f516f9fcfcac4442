// The mini-game screen's stand-in in the real program, taken from the screen-data cache: solved by
// its button or Enter it shows the mini-game complete screen, whose continue takes both away and
// reports completion; Escape leaves; Space pauses it under the pause screen.
#include "main/MiniGameScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Gui/MiniGameCompleteScreen.h"
#include "Gui/PauseScreens.h"
#include "Gui/ScreenSystem.h"
#include "Gui/ScreensDataCache.h"
#include "Gui/SessionController.h"
#include "main/EmptyScreen.h"
#include "main/ScreenData.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
constexpr int kPuzzle = 2;

class MiniGameScreenTest : public testing_support::SoftwareGameRun {
 protected:
  // The pantry's puzzle pushed over the campaign map, its callbacks noted.
  std::shared_ptr<gui::MiniGameScreen> Pushed(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    gui::ScreenSystem& screens = *app.game_screen_system();
    std::shared_ptr<gui::BasicScreen> screen =
        app.screens_data_cache()->take_screen(gui::make_mini_game_screen_data(kPuzzle, "pantry_puzzle"));
    auto game = std::dynamic_pointer_cast<gui::MiniGameScreen>(screen);
    if (!game) return nullptr;
    game->set_on_complete([this] { events.push_back("complete"); });
    game->set_on_close([this](bool pop) { events.push_back(pop ? "close, pop" : "close"); });
    screens.session_controller()->push_modal_screen(game);
    Step(app, 2);
    // The tutor's lesson of the kind shows first; its OK lets the game run.
    if (auto* veil = dynamic_cast<gui::EmptyScreen*>(screens.top_screen())) {
      if (!veil->tooltips().empty()) ClickControl(app, veil->tooltips()[0]->ok_button());
      Step(app, 2);
    }
    return game;
  }
  void Key(testing_support::ProgramInItsFolder& app, uint32_t key) {
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, key, 0);
    platform::send_message(app.GetMainWindow(), platform::WM_KEYUP, key, 0);
  }

  std::vector<const char*> events;
};

TEST_F(MiniGameScreenTest, SolvedByButtonOrEnterTheCompleteScreenFollows) {
  for (bool by_enter : {false, true}) {
    SCOPED_TRACE(by_enter ? "Enter" : "the solve button");
    events.clear();
    testing_support::ProgramInItsFolder app;
    auto game = Pushed(app);
    ASSERT_NE(game, nullptr);
    gui::ScreenSystem& screens = *app.game_screen_system();
    EXPECT_EQ(game->mini_game_type(), kPuzzle);
    EXPECT_EQ(game->key(), "pantry_puzzle");
    EXPECT_EQ(screens.top_screen(), game.get());
    if (!by_enter) ExpectGolden(Area{"mini_game_stand_in", 0, 0, kWidth, kHeight});
    if (by_enter) Key(app, platform::VK_RETURN);
    else ClickControl(app, game->solve_button());
    Step(app, 2);
    auto* complete = dynamic_cast<gui::MiniGameCompleteScreen*>(screens.top_screen());
    ASSERT_NE(complete, nullptr);
    EXPECT_TRUE(game->mini_game()->is_paused());
    EXPECT_TRUE(events.empty()) << "nothing reported before continue";
    Step(app, 20);
    if (!by_enter) ExpectGolden(Area{"mini_game_complete", 0, 0, kWidth, kHeight});
    ClickControl(app, complete->continue_button());
    Step(app, 2);
    EXPECT_EQ(events, std::vector<const char*>{"complete"});
    EXPECT_TRUE(game->removed());
    EXPECT_EQ(dynamic_cast<gui::MiniGameCompleteScreen*>(screens.top_screen()), nullptr);
  }
}

TEST_F(MiniGameScreenTest, EscapeLeavesAndSpacePauses) {
  testing_support::ProgramInItsFolder app;
  auto game = Pushed(app);
  ASSERT_NE(game, nullptr);
  gui::ScreenSystem& screens = *app.game_screen_system();
  Key(app, platform::VK_SPACE);
  Step(app, 2);
  EXPECT_TRUE(game->mini_game()->is_paused());
  ASSERT_NE(dynamic_cast<gui::GamePauseScreen*>(screens.top_screen()), nullptr);
  Key(app, platform::VK_SPACE);
  Step(app, 30);
  EXPECT_EQ(screens.top_screen(), game.get());
  EXPECT_FALSE(game->mini_game()->is_paused());
  Key(app, platform::VK_ESCAPE);
  Step(app, 2);
  EXPECT_EQ(events, std::vector<const char*>{"close"});
  EXPECT_TRUE(game->removed());
}

}  // namespace
