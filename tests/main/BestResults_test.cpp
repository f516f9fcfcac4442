// The best results in the real program, headless: the main menu's results button opens the
// table of the stored best results, one row of name and score each, and its clear button empties
// them after a question and puts the skin's default rows back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Core/PlayResult.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "logic/CampaignProgressData.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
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
    Settle(app, 20);
    return dynamic_cast<gui::BestResultsScreen*>(app.game_screen_system()->top_screen());
  }
  void Close(testing_support::ProgramInItsFolder& app) {
    Press(app, platform::VK_ESCAPE);
    Step(app, 3);
  }
  // Everything on the board is drawn whole and apart, top to bottom: the heading, the campaign
  // end's ending and own line, each as high as their lines, then the rows, each name clear of its score,
  // then the buttons; all within the board.
  static void ExpectLaidOutApart(gui::BestResultsScreen& screen, const std::string& what) {
    SCOPED_TRACE(what);
    const varok::math::Dimensions2 board = screen.control().dimensions();
    int bottom = 0;
    EXPECT_FALSE(screen.heading_spot().text().empty()) << "the board's heading";
    for (varok::gleam::TextSpot* words : {&screen.heading_spot(), &screen.ending_spot(), &screen.own_spot()}) {
      if (words->text().empty()) continue;
      const varok::math::Rect2<int> box = words->rect();
      EXPECT_LE(words->text_extent().height, box.height()) << varok::to_narrow(words->text()) << ": lines cut off";
      EXPECT_GE(box.top, bottom) << varok::to_narrow(words->text());
      EXPECT_LE(box.right, board.width) << varok::to_narrow(words->text());
      bottom = box.bottom;
    }
    const auto& cells = screen.spots();
    for (size_t i = 0; i + 1 < cells.size(); i += 2) {
      const varok::math::Rect2<int> name = cells[i]->rect();
      const varok::math::Rect2<int> score = cells[i + 1]->rect();
      EXPECT_GE(std::min(name.top, score.top), bottom) << "row " << i / 2 + 1;
      EXPECT_LE(name.right, score.left) << "row " << i / 2 + 1;
      EXPECT_LE(score.right, board.width) << "row " << i / 2 + 1;
      bottom = std::max(name.bottom, score.bottom);
    }
    for (varok::gleam::ImageTextPushButton* button : {&screen.cancel_button(), &screen.clear_button()}) {
      if (!button->is_visible()) continue;
      EXPECT_GE(button->position().y, bottom) << "a button over the rows";
      EXPECT_LE(button->position().y + button->dimensions().height, board.height);
    }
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
  Settle(app, 20);
  auto* question = dynamic_cast<gui::ConfirmRemoveResultsScreen*>(app.game_screen_system()->top_screen());
  ASSERT_NE(question, nullptr);
  session.add_result_entry(core::ResultEntry("Someone", std::make_shared<core::GameScoreResult>(99999)));
  Press(app, platform::VK_RETURN);
  Step(app, 3);
  ASSERT_EQ(app.game_screen_system()->top_screen(), screen);
  const std::vector<std::u16string> cells = Cells(*screen);
  ASSERT_EQ(cells.size(), 20u) << "the ten default rows";
  EXPECT_EQ(cells[0], u"Keeper Marta");
  EXPECT_EQ(cells[1], u"4200");
  EXPECT_EQ(cells[19], u"600");
  EXPECT_TRUE(screen->clear_button().is_enabled());
  Close(app);
  EXPECT_NE(dynamic_cast<gui::MainMenuScreen*>(app.game_screen_system()->top_screen()), nullptr);
}

// At the campaign's end the board tells the ending under its heading and the player's own score
// and place, the player's row marked: among the shown rows, below them (as the last row, its place
// in the words) or out of the kept table (as the last row, without a place); a row of the same
// name at another score is not the player's own.
TEST_F(BestResultsTest, AtTheCampaignsEndTheBoardMarksThePlayersOwnScoreAmongTheBest) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  core::Session& session = *app.game_screen_system()->session_controller()->session();
  ASSERT_NE(session.progress(), nullptr);
  const std::string player = session.profile()->name();
  session.progress()->inc_score(500, varok::game::logic::score_level_complete);
  const int32_t own = session.progress()->score(varok::game::logic::location_game);
  struct Case {
    std::vector<int32_t> others;  // the other rows' scores
    int32_t player_row_score;      // the player's filed row, 0 for none
    size_t rows;                   // shown
    int marked_row;
    std::string place;  // in the own line, empty for an unranked score
  };
  const Case cases[] = {
      {{900, 800, 100}, own, 4, 3, "place 3"},
      {{900, 890, 880, 870, 860, 850, 840, 830, 100}, own, 7, 7, "place 9"},
      {{900, 800}, own + 1, 4, 4, ""},
      {{}, 0, 1, 1, ""},
  };
  for (const Case& c : cases) {
    session.results_cleared_check();
    for (size_t i = 0; i < c.others.size(); ++i)
      session.add_result_entry(core::ResultEntry("Other" + std::to_string(i), std::make_shared<core::GameScoreResult>(c.others[i])));
    if (c.player_row_score != 0)
      session.add_result_entry(core::ResultEntry(player, std::make_shared<core::GameScoreResult>(c.player_row_score)));
    app.game_screen_system()->session_controller()->push_modal_screen(gui::BestResultsScreen::create(*app.game_screen_system(), true));
    Settle(app, 20);
    auto* screen = dynamic_cast<gui::BestResultsScreen*>(app.game_screen_system()->top_screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(varok::to_narrow(screen->heading()), "The voyage's end");
    EXPECT_FALSE(screen->ending().empty());
    const std::string line = varok::to_narrow(screen->own_line());
    EXPECT_NE(line.find(std::to_string(own) + " points"), std::string::npos) << line;
    if (c.place.empty())
      EXPECT_EQ(line.find("place"), std::string::npos) << line;
    else
      EXPECT_NE(line.find(c.place + " among the best"), std::string::npos) << line;
    ASSERT_EQ(screen->marked_row(), c.marked_row);
    const std::vector<std::u16string> cells = Cells(*screen);
    ASSERT_EQ(cells.size(), 2 * c.rows);
    const size_t marked = 2 * static_cast<size_t>(c.marked_row - 1);
    EXPECT_EQ(varok::to_narrow(cells[marked]), player);
    EXPECT_EQ(varok::to_narrow(cells[marked + 1]), std::to_string(own));
    // The marked row in the "own" colour, the others in their column's.
    const Gleam::Color own_colour = varok::gleam::skin_access().color("menu/best-results/ending/own");
    for (size_t i = 0; i < screen->spots().size(); ++i)
      EXPECT_EQ(screen->spots()[i]->color() == own_colour, i / 2 == marked / 2) << i;
    EXPECT_FALSE(screen->clear_button().is_visible());
    if (c.marked_row == 7) ExpectGolden(Area{"best_results_campaign_end", 0, 0, kWidth, kHeight});
    Close(app);
  }
}

// Whatever the board holds, nothing on it overlaps or is cut off: at the campaign's end with the
// player ranked or not, the table empty or full, every row with the widest name a player can type, and
// with an ending and an own line longer than the language's (the table then shows fewer rows, the
// player's own among them); and in the menu's full table.
TEST_F(BestResultsTest, NothingOnTheBoardOverlapsOrIsCutOff) {
  struct Words {
    const char* name;
    bool long_texts;
  };
  for (const Words& words : {Words{"the language's words", false}, Words{"longer words", true}}) {
    SCOPED_TRACE(words.name);
    if (words.long_texts) {
      const std::string path = program / "data/en.xml";
      std::ifstream in(path, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      in.close();
      for (const std::string& key : {std::string("text=\"The coast is bright again:"),
                                     std::string("own_unranked=\"Your voyage"), std::string("own=\"Your voyage")}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = text.find('"', at + key.size());
        const std::string words_there = text.substr(at + key.find('"') + 1, end - at - key.find('"') - 1);
        text.insert(end, " " + words_there);
      }
      std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    testing_support::ProgramInItsFolder app;
    ToTheMainMenu(app, u"MMMMMMMMMMMMMMMMMMMM");
    core::Session& session = *app.game_screen_system()->session_controller()->session();
    const std::string player = session.profile()->name();
    ASSERT_GE(player.size(), 5u) << "the name box takes the widest letters until it is full";
    session.progress()->inc_score(500, varok::game::logic::score_level_complete);
    const int32_t own = session.progress()->score(varok::game::logic::location_game);
    struct Case {
      const char* name;
      std::vector<int32_t> others;
      int32_t player_row;  // 0 for none
      bool campaign_end;
    };
    const Case cases[] = {
        {"ranked", {900, 800, 100}, own, true},
        {"unranked", {900, 800}, own + 1, true},
        {"the player alone", {}, own, true},
        {"an empty table", {}, 0, true},
        {"a full table, the player below it", {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 600}, 0, true},
        {"a full table, the player last in it", {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 100}, own, true},
        {"the menu's full table", {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 600}, 0, false},
    };
    for (const Case& c : cases) {
      session.results_cleared_check();
      for (size_t i = 0; i < c.others.size(); ++i)
        session.add_result_entry(core::ResultEntry(player, std::make_shared<core::GameScoreResult>(c.others[i])));
      if (c.player_row != 0)
        session.add_result_entry(core::ResultEntry(player, std::make_shared<core::GameScoreResult>(c.player_row)));
      app.game_screen_system()->session_controller()->push_modal_screen(
          gui::BestResultsScreen::create(*app.game_screen_system(), c.campaign_end));
      Settle(app, 20);
      auto* screen = dynamic_cast<gui::BestResultsScreen*>(app.game_screen_system()->top_screen());
      ASSERT_NE(screen, nullptr) << c.name;
      ExpectLaidOutApart(*screen, c.name);
      if (c.campaign_end) {
        ASSERT_GT(screen->marked_row(), 0) << c.name << ": the player's own row shows";
        EXPECT_EQ(varok::to_narrow(Cells(*screen)[2 * static_cast<size_t>(screen->marked_row() - 1)]), player) << c.name;
      } else {
        EXPECT_EQ(screen->spots().size(), 20u) << c.name << ": ten rows";
      }
      Close(app);
    }
    app.Shutdown();
  }
}

}  // namespace
