// The demo campaign played from the main menu to its end in the real program, headless on the
// software path, by injected clicks: Play opens the map, which starts the harbour's first level
// behind its loading animation; the level won shows its complete screen (score, bonus row, rank)
// and its records; the map opens the next level, and once the harbour is done it shows the town's
// picture; a lost level is restarted; the map's back button breaks or leaves for the menu; the
// campaign finished, the best results show the player's row. The stories' dialogs, comics and
// cut-scenes are skipped, the games after the first are won through the play field's hooks, and
// the mini-games each solved as its kind is solved: the first time each comes up it is closed
// unsolved (its action, and only it and the ones after it, stay open, and the level is left),
// then the level is taken up again at it and the harness's solver of its kind wins it. All
// fourteen are solved, every action is done once, and a second run of the program starts where
// the first ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelActions.h"
#include "Core/Session.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/CampaignBackgrounds.h"
#include "Gui/play/GameControls.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScalingGameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/CampaignProgressData.h"
#include "logic/Game.h"
#include "logic/LogCapture.h"
#include "logic/Mission.h"
#include "main/CampaignManager.h"
#include "main/CampaignScreen.h"
#include "main/EmptyScreen.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "main/LevelLoadingScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScenarioActionScreen.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace core = varok::game::core;
namespace gui = varok::game::gui;
namespace logic = varok::game::logic;
using varok::StrDup;

class CampaignToTheEndTest : public testing_support::MiniGameRun {
 protected:
  void TearDown() override {
    for (const char* key : kSkips) varok::gleam::app_config().set<bool>(key, false);
    SoftwareGameRun::TearDown();
  }

  core::CampaignProgressBase& Progress() {
    return *app().game_screen_system()->session_controller()->session()->progress();
  }

  // The level's screens ended one after another as a player ends them, until the map (or what
  // follows it) is back on top: games won through the play field's hooks, mini-games solved, a
  // scenario page turned.
  void PlayOut() {
    for (int turn = 0; turn < 24; ++turn) {
      Step(app(), 4);
      varok::screens::Screen* top = app().game_screen_system()->top_screen();
      if (dynamic_cast<gui::CampaignScreen*>(top) || dynamic_cast<gui::BestResultsScreen*>(top)) return;
      if (auto* veil = dynamic_cast<gui::EmptyScreen*>(top)) {
        if (!veil->tooltips().empty()) ClickControl(app(), veil->tooltips()[0]->ok_button());
      } else if (auto* game = dynamic_cast<gui::GameScreen*>(top)) {
        gui::GameDesktop& desktop = game->desktop();
        desktop.on_level_complete()();
        app().game_screen_system()->session_controller()->pop_screen();
        desktop.on_level_finished()();
      } else if (auto* mini_game = dynamic_cast<gui::MiniGameScreen*>(top)) {
        const StrDup level = Progress().level_id_curr();
        const int32_t index = Progress().level_action_curr_index(level);
        const core::LevelActionID id(level, static_cast<uint32_t>(index));
        if (std::find(closed.begin(), closed.end(), id) == closed.end()) {
          closed.push_back(id);
          CloseUnsolvedAndTakeUpAgain(id);
          continue;
        }
        solved.emplace_back(id, mini_game->mini_game_type());
        auto* complete = SolveMiniGame(app());
        ASSERT_NE(complete, nullptr) << level.str() << " " << index;
        ContinueFromComplete(app(), *complete);
      } else if (auto* page = dynamic_cast<varok::amber_vale::ScenarioActionScreen*>(top)) {
        Step(app(), 12);
        ClickControl(app(), page->page().next_button());
      }
    }
    ADD_FAILURE() << "the level does not end";
  }

  // The mini-game on top closed before any move: the map comes back, the level is left with this
  // action and the ones after it open and the ones before it done; then the level is taken up
  // again as the map's button takes it up, at this action.
  void CloseUnsolvedAndTakeUpAgain(const core::LevelActionID& id) {
    CloseMiniGame(app());
    Step(app(), 2);
    auto* map = Top<gui::CampaignScreen>(app());
    ASSERT_NE(map, nullptr) << TopName(app());
    EXPECT_TRUE(Progress().level_id_curr().empty()) << "the level is left";
    EXPECT_FALSE(Progress().level_info(id.level_id).complete);
    EXPECT_EQ(Progress().level_action_curr_index(id.level_id), static_cast<int32_t>(id.action_index));
    std::vector<uint32_t> done;
    for (const core::LevelActionID& d : Progress().done_level_actions())
      if (d.level_id == id.level_id) done.push_back(d.action_index);
    std::sort(done.begin(), done.end());
    std::vector<uint32_t> before(id.action_index);
    for (uint32_t i = 0; i < id.action_index; ++i) before[i] = i;
    EXPECT_EQ(done, before) << id.level_id.str() << ": exactly the closed action and the ones after it open";
    map->campaign_manager().start_level(id.level_id);
    Step(app(), 3);
    PastTheLesson(app());
  }

  // The mini-game actions the run closed once, and those it solved with their kinds.
  std::vector<core::LevelActionID> closed;
  std::vector<std::pair<core::LevelActionID, int>> solved;

  static constexpr const char* kSkips[] = {"debug/@skip_dialogs", "debug/@skip_comics",
                                           "debug/@skip_actions_animation_a3d"};
  // Made in the test, once the program's folder is the current one.
  std::unique_ptr<testing_support::ProgramInItsFolder> program_run;
  varok::game::GameApp& app() { return *program_run; }
};

TEST_F(CampaignToTheEndTest, FromPlayThroughEveryLevelToTheBestResults) {
  // Defaults a quick play beats: the pier's records start at 90, the best results' last row at
  // 10, so that the player's rank line and row show.
  testing_support::EditProgramData(program.path(), "logic/levels/pier/pier.xml", "result_default=\"1200\" result_default_delta=\"150\"",
           "result_default=\"90\" result_default_delta=\"5\"");
  testing_support::EditProgramData(program.path(), "skin_en.xml", "<player10 score=\"600\"/>", "<player10 score=\"10\"/>");
  fast_level_loading = false;
  program_run = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(app());
  varok::game::logic::test::LogCapture log;
  for (const char* key : kSkips) varok::gleam::app_config().set<bool>(key, true);
  const std::string player = app().game_screen_system()->session_controller()->session()->profile()->name();

  // Play: the map starts the harbour's automatic level, the pier, behind its loading animation.
  Click(app(), 512, 320);
  auto* loading = WaitFor<gui::LevelLoadingScreen>(app(), 20);
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(Progress().level_id_curr(), StrDup("0;0"));
  // The worker runs on real time: the frame waits for its end so that the progress is whole.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (loading->worker().done() < loading->worker().total() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(loading->worker().done(), loading->worker().total()) << "the loading worker did not finish in 120 s";
  Step(app(), 20);
  ASSERT_EQ(Top<gui::LevelLoadingScreen>(app()), loading);
  ExpectGolden({"campaign_end_pier_loading", 320, 140, 420, 470});
  varok::gleam::app_config().set<bool>("debug/@fast_level_loading", true);

  // The pier's things found: its complete screen follows the effects.
  auto* pier = WaitFor<gui::GameScreen>(app(), 200);
  ASSERT_NE(pier, nullptr) << TopName(app());
  FindTheTask(app(), pier->desktop().game());
  auto* complete = WaitFor<gui::LevelCompleteScreen>(app(), 800);
  ASSERT_NE(complete, nullptr);
  Step(app(), 20);
  const std::vector<gui::LevelCompleteScreen::Line> lines = complete->lines();
  bool prize = false;
  for (const auto& line : lines) prize = prize || line.text == u"Level prize";
  EXPECT_TRUE(prize) << "the bonus row";
  EXPECT_TRUE(complete->rank_shown()) << "first among the pier's records";
  ExpectGolden({"campaign_end_pier_complete", 212, 124, 600, 520});
  ClickControl(app(), complete->records_button());
  auto* records = WaitFor<gui::LevelRecordsScreen>(app(), 20);
  ASSERT_NE(records, nullptr);
  ASSERT_FALSE(records->spots().empty());
  EXPECT_EQ(varok::to_narrow(records->spots()[0]->text()), player);
  Step(app(), 20);
  ClickControl(app(), records->ok_button());
  Step(app(), 3);
  ASSERT_EQ(Top<gui::LevelCompleteScreen>(app()), complete);
  ClickControl(app(), complete->continue_button());
  auto* scaling = WaitFor<gui::ScalingGameScreen>(app(), 20);
  ASSERT_NE(scaling, nullptr);
  for (int i = 0; i < 600 && scaling->state() != gui::ScalingGameScreen::state_complete; ++i) Step(app());
  Click(app(), 500, 400);
  // The dialog after the pier skipped, the keeper's log of the first night is read.
  auto* log_page = WaitFor<varok::amber_vale::ScenarioActionScreen>(app(), 20);
  ASSERT_NE(log_page, nullptr) << TopName(app());
  Step(app(), 12);
  ClickControl(app(), log_page->page().next_button());

  // Back on the map, the garden's button is open.
  gui::CampaignScreen* map = WaitFor<gui::CampaignScreen>(app(), 20);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(Progress().level_info(StrDup("0;0")).complete);
  Step(app(), 2);
  ASSERT_EQ(map->level_buttons().size(), 1u);
  EXPECT_EQ(map->level_buttons()[0].level_id, StrDup("0;1"));

  // The garden lost: its failed screen leaves it for the map, whose button begins it anew; then it
  // is won and its letter read.
  Choose(app(), "0;1");
  auto* garden = WaitFor<gui::GameScreen>(app(), 20);
  ASSERT_NE(garden, nullptr);
  Step(app(), 4);
  garden->desktop().game().mission()->fail();
  auto* failed = WaitFor<gui::MissionFailedScreen>(app(), 10);
  ASSERT_NE(failed, nullptr);
  Step(app(), 20);
  ClickControl(app(), failed->restart_button());
  Step(app(), 2);
  ASSERT_EQ(Top<gui::CampaignScreen>(app()), map);
  EXPECT_TRUE(Progress().level_id_curr().empty());
  Choose(app(), "0;1");
  garden = WaitFor<gui::GameScreen>(app(), 20);
  ASSERT_NE(garden, nullptr);
  Step(app(), 4);
  EXPECT_EQ(garden->desktop().game().mission()->status(), varok::game::logic::Mission::in_progress);
  EXPECT_EQ(Progress().level_id_curr(), StrDup("0;1"));
  PlayOut();
  ASSERT_EQ(Top<gui::CampaignScreen>(app()), map);

  // The harbour done, the map shows the town, loaded by the background job of the campaign's move.
  gui::wait_backgrounds_jobs_finished();
  Step(app(), 34);
  EXPECT_EQ(map->backgrounds().view().picture_name, "chapter1");
  const std::vector<StrDup> town = {StrDup("1;0"), StrDup("1;1")};
  ASSERT_EQ(map->level_buttons().size(), town.size());
  for (size_t i = 0; i < town.size(); ++i) EXPECT_EQ(map->level_buttons()[i].level_id, town[i]);
  ExpectGolden({"campaign_end_town", 0, 180, 720, 300});

  // Back: the break screen; continue stays on the map, exit leaves for the menu.
  for (const int answer : {gui::GameBreakScreen::kContinue, gui::GameBreakScreen::kExit}) {
    ClickControl(app(), map->back());
    auto* ask = WaitFor<gui::GameBreakScreen>(app(), 10);
    ASSERT_NE(ask, nullptr);
    Step(app(), 30);
    ClickControl(app(), ask->button(answer));
    Step(app(), 4);
    EXPECT_EQ(Top<gui::CampaignScreen>(app()) == map, answer == gui::GameBreakScreen::kContinue) << answer;
  }
  ASSERT_TRUE(MenuOnTop(app()));

  // Play again asks whether to go on; going on opens the map where the player left it.
  Click(app(), 512, 320);
  auto* go_on = WaitFor<gui::ContinueSavedGameScreen>(app(), 10);
  ASSERT_NE(go_on, nullptr);
  Step(app(), 20);
  go_on->answer(1);
  map = WaitFor<gui::CampaignScreen>(app(), 10);
  ASSERT_NE(map, nullptr);

  // The town and the manor played out, each level from its button.
  for (const char* level : {"1;0", "1;1", "1;2", "1;3", "2;0", "2;1", "2;2"}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(Top<gui::CampaignScreen>(app()), map);
    Choose(app(), level);
    PlayOut();
    EXPECT_TRUE(Progress().level_info(StrDup(level)).complete);
    // The keeper's last log page comes with the lighthouse lit: its diary page can be read on the
    // map while the loft is still to play.
    if (std::string(level) == "2;1") EXPECT_EQ(Progress().diary_records(1).size(), 1u);
  }

  // The campaign finished: the map leaves, and the best results show the player's row.
  auto* best = WaitFor<gui::BestResultsScreen>(app(), 10);
  ASSERT_NE(best, nullptr);
  Step(app(), 20);
  EXPECT_TRUE(Progress().open_levels().empty());
  bool row = false;
  for (const auto& spot : best->spots()) row = row || varok::to_narrow(spot->text()) == player;
  EXPECT_TRUE(row) << "the player's score is filed";
  // The end tells the story's ending under its heading and the player's own score and place,
  // the player's row marked among the best.
  EXPECT_TRUE(best->campaign_end());
  EXPECT_FALSE(best->heading().empty());
  EXPECT_FALSE(best->ending().empty());
  const std::string own = varok::to_narrow(best->own_line());
  EXPECT_NE(own.find(std::to_string(Progress().score(logic::location_game))), std::string::npos) << own;
  EXPECT_EQ(own.find('%'), std::string::npos) << own;
  ASSERT_GT(best->marked_row(), 0);
  EXPECT_EQ(varok::to_narrow(best->spots().at(static_cast<size_t>(2 * (best->marked_row() - 1)))->text()), player);
  EXPECT_FALSE(best->clear_button().is_visible());
  ExpectGolden({"campaign_end_best_results", 212, 124, 600, 520});
  ClickControl(app(), best->cancel_button());
  Step(app(), 20);
  EXPECT_TRUE(MenuOnTop(app()));

  // Every mini-game action of the campaign was closed once and solved once, each of the fourteen
  // kinds; every action of every level is done, once.
  const core::CampaignBase& campaign = *app().game_screen_system()->session_controller()->session()->campaign();
  std::vector<core::LevelActionID> mini_games;
  for (const char* level : {"0;0", "0;1", "1;0", "1;1", "1;2", "1;3", "2;0", "2;1", "2;2"}) {
    const core::LevelActions& actions = campaign.level_actions(StrDup(level));
    for (uint32_t i = 0; i < actions.size(); ++i) {
      const core::LevelActionID id(StrDup(level), i);
      EXPECT_EQ(std::count(Progress().done_level_actions().begin(), Progress().done_level_actions().end(), id), 1)
          << level << " " << i;
      if (dynamic_cast<const core::LevelActionData_MiniGame*>(actions[i].data.get()) != nullptr) mini_games.push_back(id);
    }
  }
  EXPECT_EQ(mini_games.size(), 14u);
  EXPECT_EQ(closed, mini_games);
  std::set<int> kinds;
  for (const auto& [id, type] : solved) kinds.insert(type);
  EXPECT_EQ(solved.size(), 14u);
  EXPECT_EQ(kinds.size(), 14u) << "every kind but the painter";
  // Every chapter of the diary filled as the story went: the harbour's first night and the
  // garden's letter, and the lighthouse's ending.
  const auto diary = [this](int32_t chapter) {
    std::vector<std::string> paths;
    for (const auto& record : Progress().diary_records(chapter)) paths.push_back(record.lang_xml_path);
    return paths;
  };
  EXPECT_EQ(diary(0), (std::vector<std::string>{"menu/diary/chapter_1/@text", "menu/diary/garden_letter/@text"}));
  EXPECT_EQ(diary(1), std::vector<std::string>{"menu/diary/ending/@text"});
  const std::vector<core::LevelActionID> done = Progress().done_level_actions();

  // The program ends here so that its closing is heard too: its screens go quietly.
  program_run.reset();

  // A second run starts where the first ended: the campaign done, the player's score filed.
  program_run = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(app());
  EXPECT_EQ(app().game_screen_system()->session_controller()->session()->profile()->name(), player);
  EXPECT_EQ(Progress().done_level_actions(), done);
  EXPECT_TRUE(Progress().open_levels().empty());
  for (const char* level : {"0;0", "2;2"}) EXPECT_TRUE(Progress().level_info(StrDup(level)).complete) << level;
  bool filed = false;
  for (const auto& entry : app().game_screen_system()->session_controller()->session()->result_entry(10))
    filed = filed || entry.name == player;
  EXPECT_TRUE(filed) << "the best results kept the player's row";
  program_run.reset();

  // The demo data is whole: no level, screen or lesson of the run missed a file, a font or a
  // picture, every pair a level asks for could be laid out, and the tutor was never asked while
  // its hint showed.
  for (const char* fault : {"No normal.font", "Font resource not found", "EXPECT: node", "m_sounds_list",
                            "source && frames && presentation_data", "presentation_exists", "a3d animation",
                            "!m_hint_exists", "Could not add pair", "game_app().screen_system()"}) {
    EXPECT_FALSE(log.has(fault)) << fault;
  }
}

}  // namespace
