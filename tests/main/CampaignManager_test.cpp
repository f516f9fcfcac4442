// The campaign manager in the real program, headless, over small campaigns of the demo's screens:
// which screens a level shows in turn and what the player's progress holds after them, for
// resumed levels, the developer skips, a lost and a won game, a campaign of groups going on by
// itself, the campaign's last action filing the best-results row, and the prepared data of a
// level left unfinished let go.
#include "main/CampaignManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/PlayResult.h"
#include "Core/Session.h"
#include "Gui/screens/AnimationA3D_Screen.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/play/HudInterface.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "logic/CampaignProgressData.h"
#include "logic/GamePacketSender.h"
#include "main/DialogScreen.h"
#include "main/EmptyScreen.h"
#include "main/GameScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScenarioActionScreen.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace core = varok::game::core;
namespace gui = varok::game::gui;
namespace logic = varok::game::logic;
using varok::StrDup;

// The demo's screens as level actions.
constexpr const char* kScenario = R"(type="scenario_action" id="garden_letter" image="data/gui/scenario/letter")";
constexpr const char* kComics = R"(type="comics" images_folder="data/gui/comics/study" fragments_skin_path="menu/comics/study")";
constexpr const char* kCutScene = R"(type="animation_a3d" id="lighthouse")";
constexpr const char* kDialog = R"(type="dialog" id="chapter_1")";
constexpr const char* kGame = R"(type="game" fname="garden/garden")";
constexpr const char* kMiniGame = R"(type="mini_game" mini_game_type="puzzle" id="pantry_puzzle")";

std::string Level(const std::string& element, const std::vector<const char*>& actions) {
  std::string text = "<" + element + " level_button_id=\"" + element + "\">";
  for (size_t i = 0; i < actions.size(); ++i) text += "<action" + std::to_string(i) + " " + actions[i] + "/>";
  return text + "</" + element + ">";
}

// One chapter of levels, one after another.
std::string Graph(const std::vector<std::vector<const char*>>& levels) {
  std::string text = R"(<campaign type="graph" num_fouls_for_level="3"><chapter0 background="a">)";
  for (size_t i = 0; i < levels.size(); ++i) text += Level("level" + std::to_string(i), levels[i]);
  return text + "</chapter0></campaign>";
}

// One chapter of one group of levels.
std::string Groups(const std::vector<std::vector<const char*>>& levels) {
  std::string text =
      R"(<campaign type="graph_groups" num_fouls_for_level="3"><chapter0 background="a"><group0 level_button_id="g">)";
  for (size_t i = 0; i < levels.size(); ++i) text += Level("level" + std::to_string(i), levels[i]);
  return text + "</group0></chapter0></campaign>";
}

class CampaignManagerTest : public testing_support::MiniGameRun {
 protected:
  // The player's progress is a new one through the campaign of the document.
  void UseCampaign(const std::string& document) {
    std::ofstream("fixture_campaign.xml") << "<root>" << document << "</root>";
    xml = std::make_unique<varok::gleam::XmlAttributesReader>();
    ASSERT_TRUE(xml->load("fixture_campaign.xml"));
    campaign = core::make_campaign(core::campaign_type_from_string(xml->value("campaign/@type")), *xml);
    ASSERT_NE(campaign, nullptr);
    std::shared_ptr<core::CampaignProgressBase> progress = campaign->create_progress();
    progress->init(*campaign);
    session->campaign_player()->set_campaign_progress(progress);
    progress->attach(*campaign, &session->game_packet_sender());
  }

  // The top screen's kind and the level current while it shows, past a tutor's lesson over it.
  std::string Shown() {
    if (auto* veil = dynamic_cast<gui::EmptyScreen*>(screens->top_screen())) {
      if (!veil->tooltips().empty()) ClickControl(*app, veil->tooltips()[0]->ok_button());
      Step(*app, 2);
    }
    gui::BasicScreen* top = dynamic_cast<gui::BasicScreen*>(screens->top_screen());
    std::string kind;
    if (dynamic_cast<gui::DialogScreen*>(top)) kind = "dialog";
    if (dynamic_cast<varok::amber_vale::ScenarioActionScreen*>(top)) kind = "scenario";
    if (dynamic_cast<gui::ComicsScreen*>(top)) kind = "comics";
    if (dynamic_cast<gui::AnimationA3D_Screen*>(top)) kind = "cutscene";
    if (dynamic_cast<gui::MiniGameScreen*>(top)) kind = "minigame";
    if (auto* game = dynamic_cast<gui::GameScreen*>(top)) kind = game->desktop().is_playing_level() ? "game" : "";
    if (kind.empty() && top && !dynamic_cast<gui::MainMenuScreen*>(top)) return std::string("other ") + typeid(*top).name();
    return kind.empty() ? kind : kind + "@" + session->progress()->level_id_curr().str();
  }

  // Ends the top screen the way a player does; a game is won, or lost and then left by the
  // mission-failed screen.
  void Finish(bool lose_games) {
    varok::screens::Screen* top = screens->top_screen();
    if (auto* dialog = dynamic_cast<gui::DialogScreen*>(top)) dialog->finish();
    if (auto* scenario = dynamic_cast<varok::amber_vale::ScenarioActionScreen*>(top)) scenario->on_next();
    if (auto* cutscene = dynamic_cast<gui::AnimationA3D_Screen*>(top)) cutscene->on_close_click();
    if (auto* comics = dynamic_cast<gui::ComicsScreen*>(top)) {
      for (int i = 0; i < 400 && screens->top_screen() == comics; ++i) {
        comics->on_next();
        Step(*app);
      }
    }
    if (dynamic_cast<gui::MiniGameScreen*>(top) != nullptr) {
      if (auto* complete = SolveMiniGame(*app)) ClickControl(*app, complete->continue_button());
    }
    if (auto* game = dynamic_cast<gui::GameScreen*>(top)) {
      // The level starts behind its loading screen first.
      Step(*app, 4);
      gui::GameDesktop& desktop = game->desktop();
      if (lose_games) {
        game->on_mission_failed();
        Step(*app, 2);
        // The failed screen's only button leaves the level.
        game->on_failed_button(gui::MissionFailedScreen::restart);
      } else {
        desktop.on_level_complete()();
        screens->session_controller()->pop_screen();
        desktop.on_level_finished()();
      }
    }
    Step(*app, 3);
  }

  static std::string DoneActions(const core::CampaignProgressBase& progress) {
    std::ostringstream text;
    for (const core::LevelActionID& id : progress.done_level_actions())
      text << (text.tellp() > 0 ? " " : "") << id.level_id.str() << ":" << id.action_index;
    return text.str();
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  gui::ScreenSystem* screens = nullptr;
  core::Session* session = nullptr;
  std::unique_ptr<varok::gleam::XmlAttributesReader> xml;
  std::unique_ptr<core::CampaignBase> campaign;
};

TEST_F(CampaignManagerTest, LevelsPlayTheirActionsInTurnIntoTheProgress) {
  struct Case {
    const char* name;
    std::string campaign;
    std::vector<const char*> switches;  // developer switches on for the case
    const char* start;
    int resume_at;  // the action the level stands at before it starts
    bool lose_games;
    const char* shown;     // the screens in turn, each ended as the player ends it
    const char* current;   // the level current afterwards
    const char* done;      // the level actions done, in order
    const char* complete;  // the levels complete afterwards
    int moved_on;          // game action 67 posted
    int level_completes;   // the level-complete callback
  };
  const Case cases[] = {
      {"an empty level ends at once and never completes", Graph({{}, {kScenario}}), {}, "0;0", 0, false, "", "", "",
       "", 0, 1},
      {"a level resumed at action 1 plays actions 1 and 2 only", Graph({{kScenario, kComics, kCutScene}}), {}, "0;0", 1,
       false, "comics@0;0 cutscene@0;0", "", "0;0:0 0;0:1 0;0:2", "0;0", 0, 0},
      {"a won game moves on to the action after it", Graph({{kGame, kScenario}, {kScenario}}), {}, "0;0", 0, false,
       "game@0;0 scenario@0;0", "", "0;0:0 0;0:1", "0;0", 1, 1},
      {"a lost game is not marked, and its menu leaves the level", Graph({{kGame, kDialog}, {kScenario}}), {}, "0;0", 0,
       true, "game@0;0", "", "", "", 0, 0},
      {"a solved mini-game moves on", Graph({{kMiniGame, kDialog}, {kScenario}}), {}, "0;0", 0, false,
       "minigame@0;0 dialog@0;0", "", "0;0:0 0;0:1", "0;0", 0, 1},
      {"comics skipped close at once", Graph({{kComics, kScenario}, {kScenario}}), {"debug/@skip_comics"}, "0;0", 0,
       false, "scenario@0;0", "", "0;0:0 0;0:1", "0;0", 0, 1},
      {"cut-scenes skipped close at once", Graph({{kCutScene, kScenario}, {kScenario}}),
       {"debug/@skip_actions_animation_a3d"}, "0;0", 0, false, "scenario@0;0", "", "0;0:0 0;0:1", "0;0", 0, 1},
      {"dialogs skipped are done unseen", Graph({{kDialog, kScenario}, {kScenario}}), {"debug/@skip_dialogs"}, "0;0", 0,
       false, "scenario@0;0", "", "0;0:0 0;0:1", "0;0", 0, 1},
      {"only the games play", Graph({{kDialog, kGame, kComics}, {kScenario}}), {"debug/@play_all_game_actions"}, "0;0",
       0, false, "game@0;0", "", "0;0:0 0;0:1 0;0:2", "0;0", 1, 1},
      {"games skipped are done unplayed", Graph({{kGame, kScenario}, {kScenario}}), {"debug/@skip_level_game_actions"},
       "0;0", 0, false, "scenario@0;0", "", "0;0:0 0;0:1", "0;0", 0, 1},
      {"a group goes on forward first, then from its start", Groups({{kScenario}, {kScenario}, {kScenario}}), {},
       "0;0;1", 0, false, "scenario@0;0;1 scenario@0;0;2 scenario@0;0;0", "", "0;0;1:0 0;0;2:0 0;0;0:0",
       "0;0;0 0;0;1 0;0;2", 0, 2},
  };
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseCampaign(c.campaign);
    for (const char* key : c.switches) varok::gleam::app_config().set<bool>(key, true);
    core::CampaignProgressBase& progress = *session->progress();
    const StrDup start(c.start);
    for (int i = 0; i < c.resume_at; ++i) {
      progress.start_level(start);
      progress.on_level_action_done(start, i);
    }
    int moved_on = 0;
    logic::GamePacketClient listener(&session->game_packet_sender());
    listener.subscribe(logic::game_action_campaign_moved_on, [&moved_on](logic::GameAction&) { ++moved_on; });
    int level_completes = 0;
    auto manager = std::make_unique<varok::game::CampaignManager>(*screens->session_controller());
    manager->set_on_level_complete([&level_completes] { ++level_completes; });
    manager->start_level(start);
    Step(*app, 3);
    std::string shown;
    for (int i = 0; i < 10; ++i) {
      const std::string top = Shown();
      if (top.empty()) break;
      shown += (shown.empty() ? "" : " ") + top;
      Finish(c.lose_games);
    }
    EXPECT_EQ(shown, c.shown);
    ASSERT_TRUE(MenuOnTop(*app)) << "back where the level was started";
    EXPECT_EQ(progress.level_id_curr().str(), c.current);
    EXPECT_EQ(DoneActions(progress), c.done);
    std::string complete;
    for (StrDup id : campaign->all_levels())
      if (progress.level_info(id).complete) complete += (complete.empty() ? "" : " ") + id.str();
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(moved_on, c.moved_on);
    EXPECT_EQ(level_completes, c.level_completes);
    EXPECT_TRUE(manager->requested().empty()) << "what was prepared is taken or let go";
    EXPECT_TRUE(gui::screens_data_cache()->queued().empty());
    manager.reset();
    for (const char* key : c.switches) varok::gleam::app_config().set<bool>(key, false);
  }
}

// The game's start asks for the dialog after it; leaving the game unfinished lets that go, and the
// campaign's last action files the player's score of the whole campaign in the best results.
TEST_F(CampaignManagerTest, ALeftLevelLetsItsPreparedDataGoAndTheLastActionFilesTheScore) {
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  UseCampaign(Graph({{kGame, kDialog}}));
  varok::game::CampaignManager manager(*screens->session_controller());
  manager.start_level(StrDup("0;0"));
  Step(*app, 3);
  ASSERT_EQ(Shown(), "game@0;0");
  ASSERT_EQ(manager.requested().size(), 1u) << "the dialog after the game";
  EXPECT_TRUE(gui::screens_data_cache()->holds(manager.requested()[0]));
  auto* game = dynamic_cast<gui::GameScreen*>(screens->top_screen());
  // Its head-up display's leave button; the break menu's exit would take the menu beneath too.
  ASSERT_NE(game->desktop().interface_(), nullptr);
  game->desktop().interface_()->on_leave_button();
  Step(*app, 3);
  EXPECT_TRUE(session->progress()->level_id_curr().empty()) << "the level is left";
  EXPECT_TRUE(gui::screens_data_cache()->queued().empty()) << "nothing stays held for it";
  EXPECT_TRUE(manager.requested().empty());

  // Played again and won: the dialog is the campaign's last action.
  // Above every row the table starts with.
  session->progress()->inc_score(1000000, logic::score_level_complete);
  manager.start_level(StrDup("0;0"));
  Step(*app, 3);
  Finish(false);
  ASSERT_EQ(Shown(), "dialog@0;0");
  Finish(false);
  const std::string player = session->profile()->name();
  int filed = 0;
  for (const core::ResultEntry& row : session->result_entry(100)) {
    const auto* score = dynamic_cast<const core::GameScoreResult*>(row.result.get());
    if (row.name == player && score) filed += score->score() == session->progress()->score(logic::location_game);
  }
  EXPECT_EQ(filed, 1);
}

// The developer's start level is reached as the manager is made: the open levels before it are
// played out in the progress, and one that never opens is an error, also where a level without
// actions stays open for ever.
TEST_F(CampaignManagerTest, TheDevelopersStartLevelIsReachedOrRefused) {
  struct Case {
    std::string campaign;
    const char* wanted;
    bool refused;
    const char* complete;
    const char* current;
  };
  const Case cases[] = {
      {Graph({{kScenario}, {kScenario}, {kScenario}}), "0;1", false, "0;0", "0;0"},
      {Graph({{kScenario}, {kScenario, kComics}}), "9;9", true, "0;0 0;1", "0;1"},
      {Graph({{}, {kScenario}}), "9;9", true, "0;1", "0;0"},
  };
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ToTheMainMenu(*app);
  screens = app->game_screen_system();
  session = screens->session_controller()->session();
  varok::gleam::app_config().set<bool>("debug/@cheating", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    UseCampaign(c.campaign);
    varok::gleam::app_config().set<std::string>("debug/@start_level_id", c.wanted);
    bool refused = false;
    try {
      varok::game::CampaignManager manager(*screens->session_controller());
    } catch (const std::runtime_error& e) {
      refused = true;
      EXPECT_EQ(std::string(e.what()), std::string("Could not start level = ") + c.wanted);
      // Reported where the manager was built, as the error reporter places it.
      const varok::ReportedPlace place = varok::last_report_place();
      EXPECT_EQ(place.file, "CampaignManager");
      EXPECT_EQ(place.function, "varok::game::CampaignManager::CampaignManager");
    }
    EXPECT_EQ(refused, c.refused);
    std::string complete;
    for (StrDup id : campaign->all_levels())
      if (session->progress()->level_info(id).complete) complete += (complete.empty() ? "" : " ") + id.str();
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(session->progress()->level_id_curr().str(), c.current);
  }
  varok::gleam::app_config().set<std::string>("debug/@start_level_id", "");
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
}

}  // namespace
