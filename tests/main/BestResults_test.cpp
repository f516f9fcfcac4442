// The best results in the real program, headless: the main menu's results button opens the
// table of the stored best results, one row of name and score each, and its clear button empties
// them after a question and puts the skin's default rows back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/PlayResult.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "Gui/BestResultsScreen.h"
#include "Gui/ConfirmationScreens.h"
#include "Gui/MainMenuScreen.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "platform/WinMessages.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;

class BestResultsTest : public testing_support::SoftwareGameRun {
 protected:
  // The cells' texts, row by row: name then score.
  static std::vector<std::u16string> Cells(const gui::BestResultsScreen& screen) {
    std::vector<std::u16string> texts;
    for (const auto& spot : screen.spots()) texts.push_back(spot->text());
    return texts;
  }
  gui::BestResultsScreen* OpenFromTheMenu(testing_support::ProgramInItsFolder& app) {
    auto* menu = dynamic_cast<gui::MainMenuScreen*>(app.game_screen_system()->top_screen());
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) return nullptr;
    EXPECT_TRUE(menu->results_button().is_enabled());
    ClickControl(app, menu->results_button());
    Step(app, 20);
    return dynamic_cast<gui::BestResultsScreen*>(app.game_screen_system()->top_screen());
  }
  void Close(testing_support::ProgramInItsFolder& app) {
    Press(app, platform::VK_ESCAPE);
    Step(app, 3);
  }
};

// Four stored rows show as four rows in their order, a negative score with its sign; an empty
// table shows none and cannot be cleared; clearing the defaults' table after the question shows
// the defaults again, with clear still on. The frame shows the player's row among the others.
TEST_F(BestResultsTest, TheMenuShowsTheStoredRowsAndClearsThemToTheDefaults) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  core::Session& session = *app.game_screen_system()->session_controller()->session();
  const std::string player = session.profile()->name();
  struct Case {
    std::vector<std::pair<std::string, int32_t>> rows;
    std::vector<std::u16string> cells;
  };
  const Case cases[] = {
      {{{"Ann", 300}, {player, 120}, {"Bob", 0}, {"Cid", -5}},
       {u"Ann", u"300", u"Player", u"120", u"Bob", u"0", u"Cid", u"-5"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    session.results_cleared_check();
    for (const auto& [name, score] : c.rows)
      session.add_result_entry(core::ResultEntry(name, std::make_shared<core::GameScoreResult>(score)));
    gui::BestResultsScreen* screen = OpenFromTheMenu(app);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Cells(*screen), c.cells);
    EXPECT_EQ(screen->clear_button().is_enabled(), !c.rows.empty());
    if (!c.rows.empty()) {
      // Rows a column step apart.
      ASSERT_EQ(screen->spots().size(), 8u);
      EXPECT_EQ(screen->spots()[2]->position().y - screen->spots()[0]->position().y, 34);
      EXPECT_EQ(screen->spots()[6]->position().y - screen->spots()[0]->position().y, 3 * 34);
      ExpectGolden(Area{"best_results_player", 0, 0, kWidth, kHeight});
    }
    Close(app);
  }

  session.fill_default_best_results();
  gui::BestResultsScreen* screen = OpenFromTheMenu(app);
  ASSERT_NE(screen, nullptr);
  ClickControl(app, screen->clear_button());
  Step(app, 20);
  auto* question = dynamic_cast<gui::ConfirmRemoveResultsScreen*>(app.game_screen_system()->top_screen());
  ASSERT_NE(question, nullptr);
  session.add_result_entry(core::ResultEntry("Someone", std::make_shared<core::GameScoreResult>(99999)));
  Press(app, platform::VK_RETURN);
  Step(app, 3);
  ASSERT_EQ(app.game_screen_system()->top_screen(), screen);
  const std::vector<std::u16string> cells = Cells(*screen);
  ASSERT_EQ(cells.size(), 20u) << "the ten default rows";
  EXPECT_EQ(cells[0], u"Keeper Marta");
  EXPECT_EQ(cells[1], u"50000");
  EXPECT_EQ(cells[19], u"5000");
  EXPECT_TRUE(screen->clear_button().is_enabled());
  Close(app);
  EXPECT_NE(dynamic_cast<gui::MainMenuScreen*>(app.game_screen_system()->top_screen()), nullptr);
}

}  // namespace
