// The demo campaign played from the main menu's Play and the map's level buttons in the real
// program, headless: level 0;0 started by the map itself, its intro dialog over the quay, its
// pier won and the dialog after it taken ready from the screen-data cache, the keeper's log and
// the garden's letter filing their diary records, the keeper's question about the pantry, and
// the pantry's two mini-games after its game; each level opening the next.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/play/HudInterface.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScalingGameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "logic/Mission.h"
#include "logic/TaskList.h"
#include "main/CampaignManager.h"
#include "main/DialogScreen.h"
#include "main/EmptyScreen.h"
#include "main/GameScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScenarioActionScreen.h"
#include "main/ScreenData.h"
#include "main/CampaignScreen.h"
#include "main/GameApp.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Control.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace core = varok::game::core;
namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

// The buttons shown on the control and the controls shown under it.
void VisibleButtons(const varok::gleam::Control& control, std::vector<const varok::gleam::BasicButton*>& out) {
  if (!control.is_visible()) return;
  if (const auto* button = dynamic_cast<const varok::gleam::BasicButton*>(&control)) out.push_back(button);
  for (Gleam::Widget* child : control.impl().children)
    if (const varok::gleam::Control* shown = varok::gleam::control_of(child)) VisibleButtons(*shown, out);
}

class CampaignFlowTest : public testing_support::MiniGameRun {
 protected:
  // The level's mission complete, as the play field reports it, and its screen gone with the
  // level-complete screen closed.
  void WinByHooks(gui::GameScreen& game) {
    gui::GameDesktop& desktop = game.desktop();
    desktop.on_level_complete()();
    screens->session_controller()->pop_screen();
    desktop.on_level_finished()();
    Step(*app, 3);
  }
  core::CampaignProgressBase& Progress() { return *session->progress(); }
  // The scenario page that follows (the keeper's log, the garden's letter) read: its next files
  // its record in the diary's chapter.
  void ReadTheScenarioPage(int32_t chapter, const std::string& record) {
    auto* page = WaitFor<varok::amber_vale::ScenarioActionScreen>(*app, 100);
    ASSERT_NE(page, nullptr) << TopName(*app);
    Settle(*app, 12);
    const size_t before = Progress().diary_records(chapter).size();
    ClickControl(*app, page->page().next_button());
    ASSERT_EQ(Progress().diary_records(chapter).size(), before + 1);
    EXPECT_EQ(Progress().diary_records(chapter).back().lang_xml_path, record);
  }
  void ReadTheFirstNightsLog() { ReadTheScenarioPage(0, "menu/diary/chapter_1/@text"); }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  gui::ScreenSystem* screens = nullptr;
  core::Session* session = nullptr;
};

TEST_F(CampaignFlowTest, TheDemoCampaignPlaysItsLevelsActionByAction) {
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  int moved_on = 0;
  logic::GamePacketClient listener(&session->game_packet_sender());
  listener.subscribe(logic::game_action_campaign_moved_on, [&moved_on](logic::GameAction&) { ++moved_on; });

  // Level 0;0, the chapter's automatic level, started by the map that Play opens (the start
  // comics skipped: they are no level action): the intro over the quay, shown and not played.
  platform::srand(7);
  PlaySkippingTheStartComics(*app);
  gui::DialogScreen* intro = WaitFor<gui::DialogScreen>(*app, 20);
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(Progress().level_id_curr().str(), "0;0");
  bool backdrop = false;
  for (const auto& screen : screens->session_controller()->screens())
    if (auto* game = dynamic_cast<gui::GameScreen*>(screen.get()))
      backdrop = game->desktop().level_info().level_dir.find("dialogs/quay") != std::string::npos &&
                 !game->desktop().is_playing_level();
  EXPECT_TRUE(backdrop) << "the quay behind the dialog";
  Settle(*app, 30);
  ExpectGolden(Area{"flow_intro_over_quay", 0, 0, kWidth, kHeight});
  ClickControl(*app, intro->page().skip_button());

  // Its pier: the game's start asks for the dialog after it; the pier's things found, it is won.
  gui::GameScreen* pier = WaitFor<gui::GameScreen>(*app, 20);
  ASSERT_NE(pier, nullptr);
  EXPECT_EQ(pier->desktop().level_info().level_action_id, core::LevelActionID(varok::StrDup("0;0"), 1));
  gui::CampaignScreen* map = MapShown(*app);
  ASSERT_NE(map, nullptr);
  varok::game::CampaignManager& manager = map->campaign_manager();
  ASSERT_EQ(manager.requested().size(), 1u);
  const auto prepared = std::dynamic_pointer_cast<gui::DialogScreenData>(manager.requested()[0]);
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(prepared->dialog_id, "chapter_1");
  FindTheTask(*app, pier->desktop().game());
  gui::LevelCompleteScreen* complete = WaitFor<gui::LevelCompleteScreen>(*app);
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(moved_on, 1) << "the won game is announced before the level-complete screen";
  EXPECT_EQ(Progress().level_action_curr_index(varok::StrDup("0;0")), 2);
  ClickControl(*app, complete->continue_button());
  gui::ScalingGameScreen* scaling = WaitFor<gui::ScalingGameScreen>(*app, 20);
  ASSERT_NE(scaling, nullptr);
  for (int i = 0; i < 600 && scaling->state() != gui::ScalingGameScreen::state_complete; ++i) Step(*app);
  EXPECT_EQ(Top<gui::DialogScreen>(*app), nullptr) << "the dialog only after the level-complete screens";
  Click(*app, 500, 400);
  Step(*app, 2);

  // The dialog after the pier, taken as the loader thread left it.
  gui::DialogScreen* after = Top<gui::DialogScreen>(*app);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(prepared->sub_quest, nullptr) << "loaded before it was taken";
  EXPECT_TRUE(gui::screens_data_cache()->queued().empty());
  EXPECT_TRUE(manager.requested().empty());
  Settle(*app, 30);
  ExpectGolden(Area{"flow_dialog_after_pier", 0, 0, kWidth, kHeight});
  ClickControl(*app, after->page().skip_button());
  // The keeper's log of the first night fills the diary's first page.
  ASSERT_NO_FATAL_FAILURE(ReadTheFirstNightsLog());
  ASSERT_EQ(WaitFor<gui::CampaignScreen>(*app, 10), map);
  EXPECT_TRUE(Progress().level_info(varok::StrDup("0;0")).complete);
  EXPECT_EQ(Progress().open_levels(), std::vector<varok::StrDup>{varok::StrDup("0;1")}) << "the garden opens";

  // Level 0;1: the garden won, then its letter files the diary record.
  Choose(*app, "0;1");
  gui::GameScreen* garden = WaitFor<gui::GameScreen>(*app, 10);
  ASSERT_NE(garden, nullptr);
  Step(*app, 4);
  WinByHooks(*garden);
  auto* letter = WaitFor<varok::amber_vale::ScenarioActionScreen>(*app, 10);
  ASSERT_NE(letter, nullptr);
  Settle(*app, 30);
  ExpectGolden(Area{"flow_scenario_page", 0, 0, kWidth, kHeight});
  ASSERT_NO_FATAL_FAILURE(ReadTheScenarioPage(0, "menu/diary/garden_letter/@text"));
  // The keeper asks about the pantry, the town's first place; the second answer ends the dialog.
  auto* hint = WaitFor<gui::DialogScreen>(*app, 10);
  ASSERT_NE(hint, nullptr) << TopName(*app);
  ASSERT_NE(hint->sub_quest(), nullptr);
  EXPECT_EQ(hint->sub_quest()->name(), "pantry_hint");
  Settle(*app, 20);
  ClickControl(*app, hint->page().next_button());
  ASSERT_EQ(hint->page().item_buttons().size(), 2u) << "a button per answer";
  ClickControl(*app, *hint->page().item_buttons()[1]);
  ASSERT_EQ(WaitFor<gui::CampaignScreen>(*app, 10), map);
  EXPECT_TRUE(Progress().level_info(varok::StrDup("0;1")).complete);
  const std::vector<varok::StrDup> chapter_1 = {varok::StrDup("1;0"), varok::StrDup("1;1")};
  EXPECT_EQ(Progress().open_levels(), chapter_1) << "the next chapter opens";

  // Level 1;0: the pantry won, its puzzle taken from the cache and solved, then its restore places.
  Choose(*app, "1;0");
  gui::GameScreen* pantry = WaitFor<gui::GameScreen>(*app, 10);
  ASSERT_NE(pantry, nullptr);
  EXPECT_EQ(Progress().level_id_curr().str(), "1;0");
  Step(*app, 4);
  ASSERT_EQ(manager.requested().size(), 1u) << "the puzzle after the game";
  WinByHooks(*pantry);
  if (auto* veil = Top<gui::EmptyScreen>(*app)) {
    if (!veil->tooltips().empty()) ClickControl(*app, veil->tooltips()[0]->ok_button());
    Step(*app, 2);
  }
  auto* puzzle = WaitFor<gui::MiniGameScreen>(*app, 10);
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->key(), "pantry_puzzle");
  EXPECT_TRUE(gui::screens_data_cache()->queued().empty()) << "taken from the cache";
  ExpectGolden(Area{"flow_pantry_mini_game", 0, 0, kWidth, kHeight});
  auto* solved = SolveMiniGame(*app);
  ASSERT_NE(solved, nullptr);
  ContinueFromComplete(*app, *solved);
  // Its restore-places game follows the puzzle.
  auto* places = WaitFor<gui::MiniGameScreen>(*app, 10);
  ASSERT_NE(places, nullptr);
  PastTheLesson(*app);
  EXPECT_EQ(places->key(), "pantry_places");
  solved = SolveMiniGame(*app);
  ASSERT_NE(solved, nullptr);
  ContinueFromComplete(*app, *solved);
  ASSERT_EQ(WaitFor<gui::CampaignScreen>(*app, 10), map);
  EXPECT_TRUE(Progress().level_info(varok::StrDup("1;0")).complete);
  EXPECT_TRUE(Progress().level_id_curr().empty());
}

// The pier won, then begun again from its complete screen's "Start again": it plays anew with its
// things to find and its clock running, is won again, and the dialog after it leads to the map.
TEST_F(CampaignFlowTest, ThePierBegunAgainFromItsCompleteScreenEndsAndTheDialogAfterItLeadsToTheMap) {
  varok::game::logic::test::LogCapture log;
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  platform::srand(7);
  PlaySkippingTheStartComics(*app);
  gui::DialogScreen* intro = WaitFor<gui::DialogScreen>(*app, 20);
  ASSERT_NE(intro, nullptr) << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, intro->page().skip_button());

  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    gui::GameScreen* pier = WaitFor<gui::GameScreen>(*app, 100);
    ASSERT_NE(pier, nullptr) << TopName(*app);
    logic::Game& level = pier->desktop().game();
    ASSERT_NE(level.task_list(), nullptr);
    ASSERT_GT(level.task_list()->objs_left_num(), 0u) << "the pier asks for its things";
    ASSERT_EQ(level.mission()->status(), logic::Mission::in_progress);
    EXPECT_EQ(Progress().level_id_curr().str(), "0;0");
    const float began = level.play_time();
    Settle(*app, 10);
    EXPECT_GT(level.play_time(), began) << "the clock runs";
    ASSERT_NO_FATAL_FAILURE(FindTheTask(*app, level));
    auto* complete = WaitFor<gui::LevelCompleteScreen>(*app, 400);
    ASSERT_NE(complete, nullptr) << "the pier is won: " << TopName(*app);
    Settle(*app, 20);
    if (attempt == 2) {
      ClickControl(*app, complete->continue_button());
      auto* scaling = WaitFor<gui::ScalingGameScreen>(*app, 20);
      ASSERT_NE(scaling, nullptr) << TopName(*app);
      for (int i = 0; i < 600 && scaling->state() != gui::ScalingGameScreen::state_complete; ++i) Step(*app);
      ASSERT_EQ(scaling->state(), gui::ScalingGameScreen::state_complete);
      Click(*app, 500, 400);
      Step(*app, 2);
      break;
    }
    ClickControl(*app, complete->restart_button());
    auto* confirm = WaitFor<gui::ConfirmLevelRestartScreen>(*app, 20);
    ASSERT_NE(confirm, nullptr) << TopName(*app);
    Settle(*app, 20);
    ClickControl(*app, confirm->ok_button());
    Step(*app, 3);
  }
  gui::DialogScreen* after = WaitFor<gui::DialogScreen>(*app, 100);
  ASSERT_NE(after, nullptr) << "the dialog after the pier: " << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, after->page().skip_button());
  ASSERT_NO_FATAL_FAILURE(ReadTheFirstNightsLog());
  gui::CampaignScreen* map = WaitFor<gui::CampaignScreen>(*app, 100);
  ASSERT_NE(map, nullptr) << "the map after the dialog: " << TopName(*app);
  Settle(*app, 60);
  EXPECT_EQ(Top<gui::CampaignScreen>(*app), map) << "the map stays: " << TopName(*app);
  for (const auto& screen : screens->session_controller()->screens())
    EXPECT_EQ(dynamic_cast<gui::GameScreen*>(screen.get()), nullptr) << "no level runs under the map";
  EXPECT_TRUE(Progress().level_info(varok::StrDup("0;0")).complete);
  EXPECT_TRUE(Progress().level_id_curr().empty());
  EXPECT_EQ(log.count("EXPECT: "), 0) << log.text();
}

// The pier won, and its head-up display's restart asked while its completion plays: the complete
// screen waits for the confirmation to close, so that its continue leaves the level and the dialog
// after it leads to the map (over the confirmation, the level's leaving popped the confirmation,
// and the won pier came back on top with nothing to find).
TEST_F(CampaignFlowTest, ARestartAskedAsThePierIsWonDelaysItsCompleteScreenAndItsLeavingLeadsToTheMap) {
  varok::game::logic::test::LogCapture log;
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  platform::srand(7);
  PlaySkippingTheStartComics(*app);
  gui::DialogScreen* intro = WaitFor<gui::DialogScreen>(*app, 20);
  ASSERT_NE(intro, nullptr) << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, intro->page().skip_button());
  gui::GameScreen* pier = WaitFor<gui::GameScreen>(*app, 100);
  ASSERT_NE(pier, nullptr) << TopName(*app);
  gui::Interface* hud = pier->desktop().interface_();
  ASSERT_NE(hud, nullptr);
  ASSERT_NO_FATAL_FAILURE(FindTheTask(*app, pier->desktop().game()));
  ASSERT_EQ(pier->desktop().game().mission()->status(), logic::Mission::completed);
  EXPECT_EQ(Top<gui::GameScreen>(*app), pier) << "the completion plays over the level: " << TopName(*app);
  hud->on_restart_button();
  auto* over = WaitFor<gui::ConfirmLevelRestartScreen>(*app, 20);
  ASSERT_NE(over, nullptr) << TopName(*app);
  Settle(*app, 400);
  EXPECT_EQ(Top<gui::ConfirmLevelRestartScreen>(*app), over) << "the complete screen waits: " << TopName(*app);
  ClickControl(*app, *over->cancel_button());
  auto* complete = WaitFor<gui::LevelCompleteScreen>(*app, 40);
  ASSERT_NE(complete, nullptr) << "the complete screen once the one over the level is gone: " << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, complete->continue_button());
  auto* scaling = WaitFor<gui::ScalingGameScreen>(*app, 20);
  ASSERT_NE(scaling, nullptr) << TopName(*app);
  for (int i = 0; i < 600 && scaling->state() != gui::ScalingGameScreen::state_complete; ++i) Step(*app);
  Click(*app, 500, 400);
  gui::DialogScreen* after = WaitFor<gui::DialogScreen>(*app, 100);
  ASSERT_NE(after, nullptr) << "the dialog after the pier: " << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, after->page().skip_button());
  ASSERT_NO_FATAL_FAILURE(ReadTheFirstNightsLog());
  ASSERT_NE(WaitFor<gui::CampaignScreen>(*app, 100), nullptr) << "the map after the dialog: " << TopName(*app);
  Settle(*app, 60);
  EXPECT_NE(Top<gui::CampaignScreen>(*app), nullptr) << "the map stays: " << TopName(*app);
  for (const auto& screen : screens->session_controller()->screens())
    EXPECT_EQ(dynamic_cast<gui::GameScreen*>(screen.get()), nullptr) << "no level lies under the map";
  EXPECT_TRUE(Progress().level_info(varok::StrDup("0;0")).complete);
  EXPECT_EQ(log.count("EXPECT: "), 0) << log.text();
}

// A won pier begun again and then left from its head-up display is left as an unfinished level:
// the map stays, and the pier's button plays its game again.
TEST_F(CampaignFlowTest, AWonPierBegunAgainAndLeftIsLeftUnfinished) {
  varok::game::logic::test::LogCapture log;
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  platform::srand(7);
  PlaySkippingTheStartComics(*app);
  gui::DialogScreen* intro = WaitFor<gui::DialogScreen>(*app, 20);
  ASSERT_NE(intro, nullptr) << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, intro->page().skip_button());
  gui::GameScreen* pier = WaitFor<gui::GameScreen>(*app, 100);
  ASSERT_NE(pier, nullptr) << TopName(*app);
  ASSERT_NO_FATAL_FAILURE(FindTheTask(*app, pier->desktop().game()));
  auto* complete = WaitFor<gui::LevelCompleteScreen>(*app, 400);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, complete->restart_button());
  auto* confirm = WaitFor<gui::ConfirmLevelRestartScreen>(*app, 20);
  ASSERT_NE(confirm, nullptr) << TopName(*app);
  Settle(*app, 20);
  ClickControl(*app, confirm->ok_button());
  ASSERT_EQ(WaitFor<gui::GameScreen>(*app, 100), pier) << TopName(*app);
  Settle(*app, 20);
  // Its head-up display's leave button, as the campaign's own suites press it.
  pier->desktop().interface_()->on_leave_button();
  gui::CampaignScreen* map = WaitFor<gui::CampaignScreen>(*app, 100);
  ASSERT_NE(map, nullptr) << TopName(*app);
  EXPECT_TRUE(Progress().level_id_curr().empty()) << "the level was left";
  EXPECT_FALSE(Progress().level_info(varok::StrDup("0;0")).complete);
  Settle(*app, 60);
  EXPECT_EQ(Top<gui::CampaignScreen>(*app), map) << "the map stays: " << TopName(*app);
  EXPECT_EQ(log.count("EXPECT: "), 0) << log.text();
}

}  // namespace

// The study, chosen on the map, opens with its comics page; read to its end, the page leads into
// the study's scene (behind its loading screen), not back to the map.
TEST_F(CampaignFlowTest, TheStudysComicsPageLeadsIntoItsScene) {
  varok::game::logic::test::LogCapture log;
  // The level's loading screen as a player sees it, its animation's time waited out.
  fast_level_loading = false;
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  PlayThroughProgress(*app, {"0;0", "0;1", "1;0"});
  PlayToTheMap(*app);
  ASSERT_NO_FATAL_FAILURE(Choose(*app, "1;1"));
  auto* comics = WaitFor<gui::ComicsScreen>(*app, 40);
  ASSERT_NE(comics, nullptr) << "the study begins with its comics: " << TopName(*app);
  ReadTheStartComics(*app);
  bool map_on_top = false;
  gui::GameScreen* study = nullptr;
  for (int i = 0; i < 1500 && study == nullptr; ++i) {
    Step(*app);
    map_on_top = map_on_top || Top<gui::CampaignScreen>(*app) != nullptr;
    study = Top<gui::GameScreen>(*app);
  }
  ASSERT_NE(study, nullptr) << TopName(*app);
  EXPECT_FALSE(map_on_top) << "the map came back between the page and the scene";
  EXPECT_EQ(study->desktop().level_info().level_name, "study");
  EXPECT_EQ(Progress().level_id_curr(), varok::StrDup("1;1"));
  EXPECT_EQ(log.count("EXPECT: "), 0) << log.text();
}

// The study's comics read at a reader's pace, a click at the page's "next" every second and a
// half, and the clicks going on there after the last page while the scene loads and shows: the
// arrow lies over no button of the scene, so the scene stays, level 1;1 in play.
TEST_F(CampaignFlowTest, ClicksAtTheStudysComicsArrowAtAReadersPaceStayInTheScene) {
  varok::game::logic::test::LogCapture log;
  fast_level_loading = false;
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  PlayThroughProgress(*app, {"0;0", "0;1", "1;0"});
  PlayToTheMap(*app);
  ASSERT_NO_FATAL_FAILURE(Choose(*app, "1;1"));
  auto* comics = WaitFor<gui::ComicsScreen>(*app, 40);
  ASSERT_NE(comics, nullptr) << TopName(*app);
  Settle(*app, 20);
  const auto next_at = comics->next_button().absolute_position();
  const auto next_size = comics->next_button().dimensions();
  const int x = next_at.x + next_size.width / 2;
  const int y = next_at.y + next_size.height / 2;
  int clicks_on_the_scene = 0;
  bool left = false;
  for (int click = 0; click < 40 && clicks_on_the_scene < 4 && !left; ++click) {
    Click(*app, x, y);
    // A second and a half between two clicks: 47 updates of 32 ms.
    Step(*app, 44);
    gui::GameScreen* shown = Top<gui::GameScreen>(*app);
    if (shown != nullptr && shown->desktop().interface_() != nullptr &&
        shown->desktop().interface_()->leave_button().is_visible())
      ++clicks_on_the_scene;
    else
      left = clicks_on_the_scene > 0;
  }
  EXPECT_FALSE(left) << "the scene was left for " << TopName(*app);
  EXPECT_EQ(Progress().level_id_curr(), varok::StrDup("1;1")) << "the level was left";
  gui::GameScreen* study = Top<gui::GameScreen>(*app);
  ASSERT_NE(study, nullptr) << "the scene after the page: " << TopName(*app);
  EXPECT_EQ(clicks_on_the_scene, 4);
  // No button of the scene lies under the page's arrow.
  std::vector<const varok::gleam::BasicButton*> buttons;
  VisibleButtons(study->control(), buttons);
  EXPECT_GE(buttons.size(), 3u) << "the head-up display's buttons";
  for (const varok::gleam::BasicButton* button : buttons) {
    const auto at = button->absolute_position();
    const auto size = button->dimensions();
    const bool apart = at.x + size.width <= next_at.x || next_at.x + next_size.width <= at.x ||
                       at.y + size.height <= next_at.y || next_at.y + next_size.height <= at.y;
    EXPECT_TRUE(apart) << "a button at " << at.x << ";" << at.y << " under the page's arrow";
  }
  EXPECT_EQ(log.count("EXPECT: "), 0) << log.text();
}

// A press on the play field's menu button, then the pause screen shown by Space before the
// button is let go: the release ends a press aimed at the field as it stood before the pause, so
// it opens no break menu over the pause screen. A click made afterwards on the field's buttons
// works as ever.
TEST_F(CampaignFlowTest, AButtonPressedBeforeAScreenShowsDoesNotClickOnItsRelease) {
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  gui::GameScreen& garden = OpenLevelByKey(*app, '2', 5);
  screens = app->game_screen_system();
  Step(*app, 40);
  gui::Interface* hud = garden.desktop().interface_();
  ASSERT_NE(hud, nullptr);
  const uint32_t p = PressOnControl(*app, hud->menu_button());
  platform::send_message(app->GetMainWindow(), platform::WM_KEYDOWN, platform::VK_SPACE, 0);
  platform::send_message(app->GetMainWindow(), platform::WM_CHAR, u' ', 0);
  platform::send_message(app->GetMainWindow(), platform::WM_KEYUP, platform::VK_SPACE, 0xC0000000u);
  Step(*app);
  auto* pause = WaitFor<gui::GamePauseScreen>(*app, 20);
  ASSERT_NE(pause, nullptr) << TopName(*app);
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONUP, 0, p);
  Step(*app, 10);
  EXPECT_EQ(Top<gui::GamePauseScreen>(*app), pause) << "the release opened " << TopName(*app);
}
