// The end of a level in the real program, headless: the garden played out books its result and
// shows the level-complete screen, a garden left half played through the break screen comes back
// as it was, and a save that cannot be restored is kept aside while the level starts anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "Core/DemoLevel.h"
#include "Core/ResultsManager.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScalingGameScreen.h"
#include "logic/Game.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/ObjsMap.h"
#include "logic/TaskList.h"
#include "logic/TaskListTitles.h"
#include "main/GameApp.h"
#include "main/DialogScreen.h"
#include "main/GameScreen.h"
#include "main/LevelLoadingScreen.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/ScenarioActionScreen.h"
#include "Core/CampaignProgressBase.h"
#include "logic/CampaignProgressData.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"
#include "varok/LogTestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

// The garden is the game action 0 of the campaign's level 1 in chapter 0.
constexpr const char* kGarden = "0;1";
// What the garden's four finds pay in the played-out run, its random draws seeded.
constexpr int kFindsPaid = 87;

class LevelEndTest : public testing_support::SoftwareGameRun {
 protected:
  gui::ScreenSystem& ToTheMap(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    window = app.GetMainWindow();
    return *app.game_screen_system();
  }
  // The garden's actions among those done (the pier before it was played to open the map).
  static std::vector<varok::game::core::LevelActionID> GardenActionsDone(
      const varok::game::core::CampaignProgressBase& progress) {
    std::vector<varok::game::core::LevelActionID> done;
    for (const varok::game::core::LevelActionID& id : progress.done_level_actions())
      if (id.level_id == varok::StrDup(kGarden)) done.push_back(id);
    return done;
  }
  gui::GameScreen* OpenGarden(testing_support::ProgramInItsFolder& app, gui::ScreenSystem& screens) {
    platform::srand(7);
    StartDemoLevel(app, '2');
    Step(app, 3);
    auto* game = dynamic_cast<gui::GameScreen*>(screens.top_screen());
    // The task-list panel of the head-up display fills the list's shown group; until it comes,
    // the test does.
    if (game) dynamic_cast<logic::TaskListTitles&>(*game->desktop().game().task_list()).fill_output_group();
    return game;
  }
  // The titles still to find, in the task list's order.
  static std::vector<std::string> TitlesLeft(logic::Game& game) {
    auto& list = dynamic_cast<logic::TaskListTitles&>(*game.task_list());
    std::vector<std::string> titles;
    for (const auto& element : list.elements())
      titles.push_back(static_cast<logic::TaskElementObjByTitle&>(*element).title_key);
    return titles;
  }
  // The presentations of the objects on the field.
  static std::multiset<std::string> ObjectsOnField(logic::Game& game) {
    std::multiset<std::string> names;
    for (const auto& o : game.objs())
      if (auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o)) names.insert(obj->presentation_curr_name().str());
    return names;
  }
  // A click on the object of the title where it is the top one, through the play field.
  void Take(testing_support::ProgramInItsFolder& app, gui::GameDesktop& desktop, const std::string& title) {
    logic::Game& game = desktop.game();
    const logic::Vector2F centre = varok::game::test::where_title(game, title);
    math_point p{static_cast<int>(centre.x), static_cast<int>(centre.y)};
    for (const auto& o : game.objs()) {
      auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
      if (!obj || logic::title_key_of_presentation(game.objs_data_manager(), obj->presentation_curr_name()) != title)
        continue;
      const logic::RectF r = obj->shape()->box();
      for (float y = r.top; y < r.bottom; y += 2)
        for (float x = r.left; x < r.right; x += 2)
          if (game.objs_map().find_obj(game, {x, y}).lock() == obj) {
            p = {static_cast<int>(x), static_cast<int>(y)};
            goto found;
          }
    }
  found:
    desktop.set_cursor_pos({p.x, p.y});
    // The level finds the object under the pointer as it moves on.
    Step(app);
    desktop.on_select_press();
    Step(app);
  }
  std::string PlayerFolder(gui::ScreenSystem& screens) {
    return screens.session_controller()->session()->player_folder();
  }

  struct math_point {
    int x, y;
  };
  Gleam::WindowHandle window{};
};

TEST_F(LevelEndTest, TheGardenPlayedOutBooksItsResultAndShowsTheCompleteScreen) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::GameScreen* game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  int finished = 0;
  // Counted on the way to the campaign's own callback.
  game->set_on_level_finished([&finished, closed = game->desktop().on_level_finished()] {
    ++finished;
    if (closed) closed();
  });
  gui::GameDesktop& desktop = game->desktop();
  const std::vector<std::string> titles = TitlesLeft(desktop.game());
  ASSERT_FALSE(titles.empty());
  for (const std::string& title : titles) Take(app, desktop, title);
  ASSERT_EQ(desktop.game().mission()->status(), logic::Mission::completed);
  // The level-complete effect takes the clicks from the level; its glow at the height of it.
  UpdateWhile(app, 400, [&] { return desktop.game_input(); });
  ASSERT_FALSE(desktop.game_input()) << "the level-complete effect runs";
  Settle(app, 19);
  EXPECT_EQ(dynamic_cast<gui::LevelCompleteScreen*>(screens.top_screen()), nullptr) << "the screen waits for it";
  ExpectGolden(Area{"level_complete_garden_effect", 0, 0, kWidth, kHeight});
  gui::LevelCompleteScreen* complete = nullptr;
  for (int i = 0; i < 400 && !complete; ++i) {
    Step(app);
    complete = dynamic_cast<gui::LevelCompleteScreen*>(screens.top_screen());
  }
  ASSERT_NE(complete, nullptr) << "the level-complete screen shows once the effects are done";
  ASSERT_FALSE(desktop.bonus_rows().empty());
  EXPECT_EQ(desktop.bonus_rows()[0].text, u"Level prize");
  EXPECT_EQ(desktop.bonus_rows()[0].value, 100);
  EXPECT_EQ(desktop.bonus_rows().size(), 1u) << "the garden has no bonuses: their rows stay out";
  // The level prize over what the four finds paid, drawn from their score groups.
  EXPECT_EQ(desktop.campaign_progress()->score(logic::location_level), 100 + kFindsPaid);
  Step(app, 2);
  ExpectGolden(Area{"level_complete_garden", 0, 0, kWidth, kHeight});

  // The results file holds the player's row beside the ten defaults.
  varok::game::core::ResultsManager& results = screens.session_controller()->session()->results_manager();
  varok::game::core::ResultsManager reread(results.path(), 10);
  const auto rows = reread.records_list(varok::StrDup(kGarden), 100);
  EXPECT_EQ(rows.size(), 11u);
  const std::string player = screens.session_controller()->session()->profile()->name();
  bool found = false;
  for (const auto& row : rows) found = found || row->player_name().str() == player;
  EXPECT_TRUE(found) << "the player's result is stored";
  // The ten rows a level never played gets: the document's default score down its delta, named
  // by the language's default players.
  std::multiset<std::pair<std::string, int32_t>> defaults;
  for (const auto& row : rows) {
    const auto& score = dynamic_cast<const varok::game::core::ScoreLevelResult&>(*row);
    if (row->player_name().str() != player) defaults.insert({row->player_name().str(), score.score()});
  }
  const char* names[] = {"Keeper Marta", "Old Tobias",  "Captain Wren", "Fisher Ines",  "Lamp-boy Pim",
                         "Widow Hale",   "Bosun Grieg", "Cook Ada",     "Ferryman Olo", "Gull"};
  std::multiset<std::pair<std::string, int32_t>> expected;
  for (int i = 0; i < 10; ++i) expected.insert({names[i], 1000 + 100 * i});
  EXPECT_EQ(defaults, expected);

  // The garden's records: its ten best rows, the player's score of 100 the eleventh, so no rank
  // line on the complete screen.
  EXPECT_FALSE(complete->rank_shown());
  ClickControl(app, complete->records_button());
  Settle(app, 20);
  auto* records = dynamic_cast<gui::LevelRecordsScreen*>(screens.top_screen());
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(records->spots().size(), 20u);
  EXPECT_EQ(records->spots()[0]->text(), u"Gull");
  EXPECT_EQ(records->spots()[1]->text(), u"1900");
  ExpectGolden(Area{"level_records_garden", 0, 0, kWidth, kHeight});
  ClickControl(app, records->ok_button());
  Step(app, 3);
  ASSERT_EQ(screens.top_screen(), complete);

  ClickControl(app, complete->continue_button());
  Step(app, 3);
  // The level leaves through the scaling screen: the head-up display slides away, the scene
  // shrinks into the frame, the texts come, and the next click goes on.
  auto* scaling = dynamic_cast<gui::ScalingGameScreen*>(screens.top_screen());
  ASSERT_NE(scaling, nullptr) << "the skin names the scaling screen's picture";
  EXPECT_EQ(scaling->state(), gui::ScalingGameScreen::state_slide);
  Step(app, 4);
  ExpectGolden(Area{"scaling_garden_slide", 0, 0, kWidth, kHeight});
  UpdateWhile(app, 200, [&] { return scaling->state() == gui::ScalingGameScreen::state_slide; });
  Settle(app, 12);
  ASSERT_EQ(scaling->state(), gui::ScalingGameScreen::state_scaling);
  ExpectGolden(Area{"scaling_garden_zoom", 0, 0, kWidth, kHeight});
  UpdateWhile(app, 400, [&] { return scaling->state() != gui::ScalingGameScreen::state_complete; });
  Step(app);
  ExpectGolden(Area{"scaling_garden_texts", 0, 0, kWidth, kHeight});
  EXPECT_EQ(finished, 0) << "the skin pops the screen by a click";
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, (400 << 16) | 500);
  Step(app);
  platform::send_message(window, platform::WM_LBUTTONUP, 0, (400 << 16) | 500);
  Step(app, 3);
  EXPECT_EQ(finished, 1);
  // The map opened the garden as its campaign level's game action: the progress holds the prize
  // in the level, the purse and the game, and the action is done; the level's letter follows.
  varok::game::core::CampaignProgressBase& progress = *screens.session_controller()->session()->progress();
  const varok::StrDup garden(kGarden);
  EXPECT_EQ(progress.level_info(garden).score, 100 + kFindsPaid);
  EXPECT_EQ(progress.score(logic::location_purse), 100 + kFindsPaid);
  EXPECT_EQ(progress.score(logic::location_game), 100 + kFindsPaid);
  EXPECT_EQ(progress.level_action_curr_index(garden), 1);
  auto* letter = dynamic_cast<varok::amber_vale::ScenarioActionScreen*>(screens.top_screen());
  ASSERT_NE(letter, nullptr) << "the garden's letter after its game";
  letter->on_next();
  letter->on_next();  // a second click before the queued pop runs
  Step(app, 3);
  // The keeper's question about the pantry follows the letter, once.
  auto* question = dynamic_cast<gui::DialogScreen*>(screens.top_screen());
  ASSERT_NE(question, nullptr) << "the dialog after the letter";
  EXPECT_EQ(progress.level_action_curr_index(garden), 2);
  question->finish();
  Step(app, 3);
  EXPECT_NE(dynamic_cast<gui::CampaignScreen*>(screens.top_screen()), nullptr) << "the level is left, once";
  EXPECT_TRUE(progress.level_id_curr().empty()) << "the level is over";
  EXPECT_TRUE(progress.level_info(garden).complete);
  EXPECT_EQ(GardenActionsDone(progress),
            (std::vector{varok::game::core::LevelActionID(garden, 0), varok::game::core::LevelActionID(garden, 1),
                         varok::game::core::LevelActionID(garden, 2)}));
}

// With the results cleared as the garden starts, the player's score is the garden's best: the
// complete screen shows the first place's rank line, and the records the player's row alone.
TEST_F(LevelEndTest, TheGardenWonFirstShowsItsRankAndThePlayersRecord) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::GameScreen* game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  screens.session_controller()->session()->results_cleared_check();
  for (const std::string& title : TitlesLeft(game->desktop().game())) Take(app, game->desktop(), title);
  gui::LevelCompleteScreen* complete = nullptr;
  for (int i = 0; i < 800 && !complete; ++i) {
    Step(app);
    complete = dynamic_cast<gui::LevelCompleteScreen*>(screens.top_screen());
  }
  ASSERT_NE(complete, nullptr);
  Settle(app, 20);
  EXPECT_TRUE(complete->rank_shown());
  EXPECT_EQ(complete->rank_line().text(), u"The best score of this place!");
  ExpectGolden(Area{"level_complete_garden_first", 0, 0, kWidth, kHeight});
  ClickControl(app, complete->records_button());
  Settle(app, 20);
  auto* records = dynamic_cast<gui::LevelRecordsScreen*>(screens.top_screen());
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(records->spots().size(), 2u);
  EXPECT_EQ(records->spots()[0]->text(), u"Player");
  EXPECT_EQ(records->spots()[1]->text(), u"187") << "the finds' coins count";
  ExpectGolden(Area{"level_records_garden_first", 0, 0, kWidth, kHeight});
}

// Without fast loading the garden waits behind the loading animation for the animation's least
// time, though its pictures are made long before; then play begins.
TEST_F(LevelEndTest, TheGardenLoadsBehindItsAnimation) {
  fast_level_loading = false;
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  platform::srand(7);
  StartDemoLevel(app, '2');
  gui::LevelLoadingScreen* loading = nullptr;
  for (int i = 0; i < 5 && !loading; ++i) {
    Step(app);
    loading = dynamic_cast<gui::LevelLoadingScreen*>(screens.top_screen());
  }
  ASSERT_NE(loading, nullptr);
  // The worker runs on real time: the frame waits for its end so that the progress is whole.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (loading->worker().done() < loading->worker().total() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(loading->worker().done(), loading->worker().total()) << "the loading worker did not finish in 120 s";
  Settle(app, 30);
  ASSERT_EQ(screens.top_screen(), loading) << "the animation's least time is two seconds";
  EXPECT_FALSE(loading->finished());
  ExpectGolden(Area{"level_loading_garden", 0, 0, kWidth, kHeight});
  int steps = 30;
  for (; steps < 200 && dynamic_cast<gui::GameScreen*>(screens.top_screen()) == nullptr; ++steps) Update(app);
  app.DrawFrame();
  auto* game = dynamic_cast<gui::GameScreen*>(screens.top_screen());
  ASSERT_NE(game, nullptr);
  EXPECT_GE(steps * 32, 2000);
  EXPECT_LE(steps * 32, 2000 + 3 * 32);
  Step(app);
  EXPECT_TRUE(game->desktop().is_enabled());
}

// A lost garden shows the mission-failed screen over the level; its restart button leaves the
// level for the map, where the garden begins anew with its full count of objects.
TEST_F(LevelEndTest, ALostGardenIsLeftForTheMapAndBeginsAnew) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::GameScreen* game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  const std::multiset<std::string> before = ObjectsOnField(game->desktop().game());
  Take(app, game->desktop(), TitlesLeft(game->desktop().game())[0]);
  Settle(app, 30);
  ASSERT_LT(ObjectsOnField(game->desktop().game()).size(), before.size());
  game->desktop().game().mission()->fail();
  Settle(app, 20);
  auto* failed = dynamic_cast<gui::MissionFailedScreen*>(screens.top_screen());
  ASSERT_NE(failed, nullptr);
  ExpectGolden(Area{"mission_failed_garden", 0, 0, kWidth, kHeight});
  ClickControl(app, failed->restart_button());
  Step(app, 3);
  ASSERT_NE(dynamic_cast<gui::CampaignScreen*>(screens.top_screen()), nullptr) << "the level leaves for the map";
  EXPECT_TRUE(GardenActionsDone(*screens.session_controller()->session()->progress()).empty()) << "a lost game is not done";
  EXPECT_FALSE(fs::exists(PlayerFolder(screens) + "/level_" + kGarden)) << "nothing of the lost attempt is saved";
  game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->desktop().game().mission()->status(), logic::Mission::in_progress);
  // The level is drawn anew: as many objects as at its start, not necessarily the same.
  EXPECT_EQ(ObjectsOnField(game->desktop().game()).size(), before.size());
}

// A garden whose document asks for nothing ("nan" or "0" read as no objects: won before the first
// move) or for more than it holds (1000 of its six titles: never won) is not played: the player is
// told, the level goes, and the refusal names the document and the key.
TEST_F(LevelEndTest, AGardenThatCannotBeWonIsRefusedNamingItsKey) {
  const std::string document = program / "data/logic/levels/garden/garden.xml";
  const std::string pristine = varok::test::read_text(document);
  ASSERT_NE(pristine.find("<necessary_objects num=\"4\""), std::string::npos);
  for (const char* num : {"nan", "0", "1000"}) {
    SCOPED_TRACE(num);
    std::string text = pristine;
    text.replace(text.find("num=\"4\""), 7, std::string("num=\"") + num + "\"");
    varok::test::write_text(document, text);
    logic::test::LogCapture log;
    testing_support::ProgramInItsFolder app;
    gui::ScreenSystem& screens = ToTheMap(app);
    platform::srand(7);
    StartDemoLevel(app, '2');
    Step(app, 6);
    EXPECT_EQ(dynamic_cast<gui::GameScreen*>(screens.top_screen()), nullptr) << "the level is left";
    EXPECT_TRUE(log.has("garden.xml") && log.has("play_params/necessary_objects/@num")) << log.text();
    EXPECT_TRUE(GardenActionsDone(*screens.session_controller()->session()->progress()).empty());
  }
  varok::test::write_text(document, pristine);
}

// The skin's numbers that would make every level unwinnable though each lies in its type's range:
// a visible alpha of 0 (every pixel of a picture's box visible, each sought object covered by the
// boxes of others) and a task list of no rows. Each is reported with its file and key and taken
// at the nearer end of what can be played, and the garden is won by clicking its titles.
TEST_F(LevelEndTest, SkinNumbersThatWouldLeaveTheGardenUnwinnableAreTakenAtPlayableEnds) {
  const std::string common = program / "data/common_skin.xml";
  const std::string language = program / "data/skin_en.xml";
  std::string common_text = varok::test::read_text(common);
  std::string language_text = varok::test::read_text(language);
  const std::string alpha = "visible_pixel_alpha=\"128\"", rows = "rows_num=\"4\"";
  ASSERT_NE(common_text.find(alpha), std::string::npos);
  ASSERT_NE(language_text.find(rows), std::string::npos);
  common_text.replace(common_text.find(alpha), alpha.size(), "visible_pixel_alpha=\"0\"");
  language_text.replace(language_text.find(rows), rows.size(), "rows_num=\"0\"");
  varok::test::write_text(common, common_text);
  varok::test::write_text(language, language_text);
  logic::test::LogCapture log;
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::GameScreen* game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  gui::GameDesktop& desktop = game->desktop();
  // As a player takes them: the titles the panel shows, a row at a time.
  auto& list = dynamic_cast<logic::TaskListTitles&>(*desktop.game().task_list());
  for (int round = 0; round < 8 && list.elements_left() > 0; ++round) {
    const std::vector<std::string> titles = TitlesLeft(desktop.game());
    for (uint32_t i = 0; i < titles.size(); ++i)
      if (list.is_shown(i) && !list.is_element_done(i)) Take(app, desktop, titles[i]);
    Settle(app, 10);
  }
  EXPECT_EQ(desktop.game().mission()->status(), logic::Mission::completed);
  EXPECT_TRUE(log.has("menu/game/@visible_pixel_alpha in ")) << log.text();
  EXPECT_TRUE(log.has("/@rows_num in ")) << log.text();
}

// Esc or the window's focus lost while the level-complete effect plays: the effect and the end of
// the level wait behind the break or pause screen, which stays on top. Play on, and the level ends
// as it would have: the complete screen, then the scaling screen in the level's place. The effect
// runs on the level's time, debug/@game_time_k included.
TEST_F(LevelEndTest, APauseDuringTheCompleteEffectStillEndsTheLevel) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "escape" : "focus lost");
    testing_support::ProgramInItsFolder app;
    gui::ScreenSystem& screens = ToTheMap(app);
    // Read as the level opens.
    struct TwiceAsFast {
      TwiceAsFast() { set(2.0f); }
      ~TwiceAsFast() { set(1.0f); }
      static void set(float k) {
        varok::gleam::app_config().set<float>("debug/@game_time_k", k);
        varok::gleam::app_config().sync_values();
      }
    } time_factor;
    gui::GameScreen* game = OpenGarden(app, screens);
    ASSERT_NE(game, nullptr);
    gui::GameDesktop& desktop = game->desktop();
    for (const std::string& title : TitlesLeft(desktop.game())) Take(app, desktop, title);
    UpdateWhile(app, 400, [&] { return desktop.complete_effect_time() < 0; });
    ASSERT_GE(desktop.complete_effect_time(), 0.0f) << "the level-complete effect runs";
    const float started = desktop.complete_effect_time();
    Step(app);
    EXPECT_NEAR(desktop.complete_effect_time() - started, 2 * screens.step_seconds(), 1e-4);

    if (escape) {
      platform::send_message(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
    } else {
      app.OnLostFocus();
    }
    Step(app, 2);
    gui::BasicScreen* pause = dynamic_cast<gui::BasicScreen*>(screens.top_screen());
    ASSERT_TRUE(escape ? dynamic_cast<gui::GameBreakScreen*>(pause) != nullptr
                       : dynamic_cast<gui::GamePauseScreen*>(pause) != nullptr);
    const float paused_at = desktop.complete_effect_time();
    // Unpaused, the effect would reach its end (and the complete screen would come) within this
    // many frames, and the end waits on nothing else that counts: twice as many show that the
    // pause holds it. (Every frame draws the whole scene; a fixed 300 took a third of the suite.)
    const std::shared_ptr<varok::gleam::a3d::Animation> effect =
        varok::gleam::a3d::load_animation("data/gui/game/LevelCompleteEffect/animation.a3d", 2);
    ASSERT_NE(effect, nullptr);
    const int frames_to_the_end =
        static_cast<int>(std::ceil((effect->duration() - paused_at) / (2 * screens.step_seconds())));
    ASSERT_GT(frames_to_the_end, 0);
    Step(app, 2 * frames_to_the_end + 10);
    EXPECT_EQ(screens.top_screen(), pause) << "nothing of the end comes over the pause";
    EXPECT_EQ(desktop.complete_effect_time(), paused_at);

    if (escape) {
      game->on_break_button(gui::GameBreakScreen::kContinue);  // as the break screen answers
    } else {
      app.OnGotFocus();
      platform::send_message(window, platform::WM_KEYDOWN, platform::VK_SPACE, 0);
    }
    gui::LevelCompleteScreen* complete = nullptr;
    for (int i = 0; i < 400 && !complete; ++i) {
      Step(app);
      complete = dynamic_cast<gui::LevelCompleteScreen*>(screens.top_screen());
    }
    ASSERT_NE(complete, nullptr) << "the level-complete screen once the effect is done";
    EXPECT_GT(desktop.complete_effect_time(), paused_at);
    Settle(app, 20);
    ClickControl(app, complete->continue_button());
    Step(app, 3);
    EXPECT_NE(dynamic_cast<gui::ScalingGameScreen*>(screens.top_screen()), nullptr) << "the level leaves";
    for (const auto& kept : screens.session_controller()->screens()) {
      EXPECT_EQ(std::dynamic_pointer_cast<gui::GameScreen>(kept), nullptr);
      EXPECT_EQ(std::dynamic_pointer_cast<gui::GameBreakScreen>(kept), nullptr);
    }
  }
}

TEST_F(LevelEndTest, AGardenLeftHalfPlayedComesBackAsItWas) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::GameScreen* game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  const std::vector<std::string> titles = TitlesLeft(game->desktop().game());
  ASSERT_GE(titles.size(), 3u);
  const std::multiset<std::string> before = ObjectsOnField(game->desktop().game());
  Take(app, game->desktop(), titles[0]);
  Take(app, game->desktop(), titles[1]);
  Settle(app, 30);
  const std::multiset<std::string> left = ObjectsOnField(game->desktop().game());
  ASSERT_LT(left.size(), before.size()) << "objects were taken";
  game->open_break_screen();
  Step(app, 2);
  game->on_break_button(gui::GameBreakScreen::kExit);
  Step(app, 3);
  ASSERT_TRUE(MenuOnTop(app)) << "the break menu's exit leads to the main menu";
  const varok::game::core::CampaignProgressBase& progress = *screens.session_controller()->session()->progress();
  EXPECT_TRUE(progress.level_id_curr().empty()) << "the level was left";
  EXPECT_TRUE(GardenActionsDone(progress).empty()) << "a level left unfinished is not done";
  const std::string save = PlayerFolder(screens) + "/level_" + kGarden;
  ASSERT_TRUE(fs::exists(save)) << "leaving a running level saves it";
  // The save's head and blot record as a reader of its own finds them.
  const std::string check = std::string("/usr/bin/python3 ") + VAROK_REPOSITORY + "/tests/main/check_autosave.py '" +
                            save + "' '" + kGarden + "' 0 data/logic/levels/garden/garden garden";
  EXPECT_EQ(std::system(check.c_str()), 0) << check;

  Settle(app, 20);
  PlayToTheMap(app);
  game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(ObjectsOnField(game->desktop().game()), left) << "the objects taken stay taken";
  EXPECT_FALSE(fs::exists(save)) << "a save is read once";
}

// A restart puts the player's files back as they were when the level began: a file made during
// the attempt goes, the results file is as it was, and the level runs anew.
TEST_F(LevelEndTest, ARestartBeginsWithTheFilesOfTheLevelsStart) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::GameScreen* game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  const std::string folder = PlayerFolder(screens);
  const std::string results = screens.session_controller()->session()->results_manager().path();
  std::ifstream start_in(results, std::ios::binary);
  const std::string at_start((std::istreambuf_iterator<char>(start_in)), {});
  ASSERT_TRUE(fs::exists(folder + "/restart_for_" + kGarden + "/player_data.dat")) << "a new beginning keeps a copy";
  const std::vector<std::string> titles = TitlesLeft(game->desktop().game());
  Take(app, game->desktop(), titles[0]);
  std::ofstream(folder + "/level_pier", std::ios::binary) << "made during the attempt";
  screens.session_controller()->session()->results_manager().add_result(
      std::make_shared<varok::game::core::ScoreLevelResult>(varok::StrDup("Someone"), varok::StrDup("pier"), 5));

  game->desktop().restart_level();
  Step(app, 2);
  EXPECT_FALSE(fs::exists(folder + "/level_pier"));
  std::ifstream again_in(results, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again_in)), {}), at_start);
  EXPECT_TRUE(game->desktop().level_running());
  EXPECT_EQ(game->desktop().game().mission()->status(), logic::Mission::in_progress);
  EXPECT_TRUE(fs::exists(folder + "/restart_for_" + kGarden + "/player_data.dat")) << "the new beginning keeps its own copy";
}

TEST_F(LevelEndTest, ASaveThatCannotBeRestoredIsKeptAside) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  const std::string save = PlayerFolder(screens) + "/level_" + kGarden;
  fs::create_directories(PlayerFolder(screens));
  std::ofstream(save, std::ios::binary) << "not a level";
  gui::GameScreen* game = OpenGarden(app, screens);
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->desktop().level_running());
  EXPECT_EQ(game->desktop().game().mission()->status(), logic::Mission::in_progress);
  EXPECT_FALSE(fs::exists(save));
  EXPECT_TRUE(fs::exists(save + ".damaged"));
}

}  // namespace
