// The game screen in the real program, headless on the software path: the campaign map's manager
// opens the demo levels (the garden, the campaign's levels by their developer keys), the level
// starts on the screen's first step and moves on from the second, and the pause,
// break, options and mission-failed screens come and go over it. Golden pictures of the garden's
// first frame.
#include "main/GameScreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "Core/Session.h"
#include "Core/CampaignProgressBase.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "logic/Game.h"
#include "logic/LogCapture.h"
#include "logic/Mission.h"
#include "logic/TaskList.h"
#include "main/GameApp.h"
#include "main/LevelLoadingScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Config.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;

class GameScreenTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  // The program past its logos and Play, the campaign map on top.
  gui::ScreenSystem& ToTheMap(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    window = app.GetMainWindow();
    gui::ScreenSystem& screens = *app.game_screen_system();
    EXPECT_NE(dynamic_cast<gui::CampaignScreen*>(screens.top_screen()), nullptr);
    return screens;
  }
  void Key(uint32_t key) { platform::send_message(window, platform::WM_KEYDOWN, key, 0); }
  gui::GameScreen* Top(gui::ScreenSystem& screens) { return dynamic_cast<gui::GameScreen*>(screens.top_screen()); }

  Gleam::WindowHandle window{};
};

// The garden opens; its first calculate starts the level and does not move it, the second moves it
// by the fixed step. The first frame shows the lit candle and the objects.
TEST_F(GameScreenTest, TheGardenOpensStartsAndThenMovesOn) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  platform::srand(7);
  StartDemoLevel(app, '2');
  Step(app);
  gui::GameScreen* game = Top(screens);
  ASSERT_NE(game, nullptr) << "the map opens the level";
  EXPECT_EQ(game->desktop().level_info().level_name, "garden");
  EXPECT_EQ(game->desktop().level_info().level_action_id.action_index, 0u);
  EXPECT_TRUE(game->desktop().is_playing_level());
  ASSERT_TRUE(game->started());
  EXPECT_FLOAT_EQ(game->desktop().play_time(), 0.0f) << "the starting step does not update";
  Step(app);
  EXPECT_NEAR(game->desktop().play_time(), screens.step_seconds(), 1e-5);
  EXPECT_GE(game->desktop().renderers().size(), 6u);
  ExpectGolden(Area{"game_garden_first", 0, 0, kWidth, kHeight});
  Step(app);
  EXPECT_EQ(game->playlist(), "data/music/playlist.txt") << "the garden's own music plays";
}

// A campaign level starts behind the loading screen: the level's own objects file is read, the
// worker prepares every picture while the first frame is drawn, and with fast loading (the tests'
// choice) the screen leaves as it comes on top, play beginning on the same update as without it.
TEST_F(GameScreenTest, TheLevelStartsBehindTheLoadingScreen) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  std::ofstream("data/logic/levels/garden/garden_objs.xml")
      << "<?xml version=\"1.0\"?>\n<root><obj0><name value=\"garden_own\"/>"
         "<presentation id=\"garden_own_p\" file_name=\"x.png\"/></obj0></root>\n";
  StartDemoLevel(app, '2');
  Step(app);
  gui::GameScreen* game = Top(screens);
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->desktop().is_enabled()) << "no input until the pictures are ready";
  const varok::game::core::ObjsDataReader* reader = game->desktop().objs_data_reader();
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(reader->level_objs_data().size(), 1u);
  EXPECT_EQ(reader->level_objs_data().front()->name, varok::StrDup("garden_own"));
  std::shared_ptr<gui::LevelLoadingScreen> loading;
  for (const auto& screen : screens.session_controller()->screens()) {
    if (auto pushed = std::dynamic_pointer_cast<gui::LevelLoadingScreen>(screen)) loading = pushed;
  }
  ASSERT_NE(loading, nullptr) << "the start pushed the loading screen";
  EXPECT_GT(loading->worker().total(), 6u);
  Step(app);
  EXPECT_EQ(Top(screens), game);
  EXPECT_TRUE(loading->removed());
  EXPECT_TRUE(loading->finished());
  EXPECT_TRUE(loading->worker().completed());
  EXPECT_EQ(loading->worker().done(), loading->worker().total());
  EXPECT_TRUE(game->desktop().is_enabled());
  EXPECT_NEAR(game->desktop().play_time(), screens.step_seconds(), 1e-5) << "play began with the update";
}

// While a loading worker holds the level's object renderers, the frame leaves them out: their
// pictures may be half made. Given back, they show again.
TEST_F(GameScreenTest, ObjectsBusyInALoadingWorkerAreNotDrawn) {
  testing_support::ProgramInItsFolder app;
  ToTheMap(app);
  platform::srand(7);
  StartDemoLevel(app, '2');
  Step(app, 4);
  gui::GameScreen* game = Top(*app.game_screen_system());
  ASSERT_NE(game, nullptr);
  auto frame = [&] {
    Step(app);
    auto image = std::make_unique<Gleam::MemoryImage>();
    image->CreateBlank(kWidth, kHeight);
    image->ClearAll();
    varok::gleam::capture_screen(*image);
    return image;
  };
  auto differing = [](Gleam::MemoryImage& a, Gleam::MemoryImage& b) {
    int n = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) n += a.GetBits()[i] != b.GetBits()[i];
    return n;
  };
  const std::unique_ptr<Gleam::MemoryImage> shown = frame();
  int busy = 0;
  {
    gui::LevelLoadingWorker pending(game->desktop().renderers(), nullptr);
    for (const auto& renderer : game->desktop().renderers())
      if (auto* obj = dynamic_cast<gui::ObjRenderer*>(renderer.get())) busy += !obj->images_cache_ready();
    const std::unique_ptr<Gleam::MemoryImage> hidden = frame();
    EXPECT_GT(differing(*shown, *hidden), 20000) << "the objects are left out";
  }
  EXPECT_GT(busy, 6);
  EXPECT_LT(differing(*shown, *frame()), 2000) << "given back unstarted, they show again";
}

// The developer keys name the campaign's levels in its order; the pier is the first. It asks for
// four of the things placed about it, three pictures at a time, and is won only when the last is
// found. Its frame shows the owl above the head-up display with the pictures asked for.
TEST_F(GameScreenTest, KeyOneOpensThePierWhichAsksForItsThings) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  platform::srand(7);
  StartDemoLevel(app, '1');
  Step(app, 3);
  gui::GameScreen* game = Top(screens);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->desktop().level_info().level_dir, "data/logic/levels/pier/pier");
  bool planes[2] = {false, false};
  for (const auto& renderer : game->desktop().renderers()) {
    if (renderer->plane_index() == 0 || renderer->plane_index() == 1) planes[renderer->plane_index()] = true;
  }
  EXPECT_TRUE(planes[0] && planes[1]);
  varok::game::logic::Game& level = game->desktop().game();
  const std::shared_ptr<varok::game::logic::TaskList> list = level.task_list();
  ASSERT_NE(list, nullptr);
  Settle(app, 120);
  EXPECT_TRUE(game->desktop().game_input()) << "the pier is played, not won as it opens";
  EXPECT_EQ(level.mission()->status(), varok::game::logic::Mission::in_progress);
  EXPECT_EQ(list->output_group(0).size(), 3u) << "three pictures at a time";
  ExpectGolden(Area{"game_pier", 0, 0, kWidth, kHeight});
  ASSERT_EQ(list->size(), 4u);
  ASSERT_NO_FATAL_FAILURE(FindTheTask(app, level, 3));
  EXPECT_EQ(level.mission()->status(), varok::game::logic::Mission::in_progress) << "three of four found";
  ASSERT_NO_FATAL_FAILURE(FindTheTask(app, level, 1));
  EXPECT_EQ(level.mission()->status(), varok::game::logic::Mission::completed) << "the fourth find wins";
}

// Losing the focus pauses the level once; a key resumes it. A second loss while the pause screen
// is on top opens no second one, play time stands still meanwhile, and the level's cursor is
// given back while paused.
TEST_F(GameScreenTest, FocusLossPausesOnceAndAKeyResumes) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  StartDemoLevel(app, '2');
  Step(app, 3);
  gui::GameScreen* game = Top(screens);
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->desktop().cursor_override()) << "the level's own cursor shows";
  app.OnLostFocus();
  Step(app, 2);
  EXPECT_FALSE(game->desktop().cursor_override()) << "the cursor is given back on pause";
  ASSERT_NE(dynamic_cast<gui::GamePauseScreen*>(screens.top_screen()), nullptr) << "focus loss pauses";
  EXPECT_TRUE(game->desktop().is_paused());
  Settle(app, 20);  // the pause screen's push effect ends
  ExpectGolden(Area{"game_focus_lost", 0, 0, kWidth, kHeight});
  const float paused_at = game->desktop().play_time();
  app.OnGotFocus();
  Step(app);
  app.OnLostFocus();
  Step(app, 2);
  EXPECT_FLOAT_EQ(game->desktop().play_time(), paused_at);
  Key(platform::VK_SPACE);
  Step(app, 2);
  EXPECT_EQ(Top(screens), game) << "a key resumes play";
  EXPECT_FALSE(game->desktop().is_paused());
  app.OnGotFocus();
  Step(app, 2);
  EXPECT_GT(game->desktop().play_time(), paused_at);
  EXPECT_EQ(Top(screens), game);
}

// The break screen opens once; continue, options (back to play when it closes) and exit (the
// level and the map beneath it leave: the main menu, as the map's own break menu leads).
TEST_F(GameScreenTest, BreakScreenButtons) {
  struct Case {
    int button;
    bool to_the_menu;
  };
  const Case cases[] = {{gui::GameBreakScreen::kContinue, false}, {gui::GameBreakScreen::kOptions, false},
                        {gui::GameBreakScreen::kExit, true}};
  for (const Case& c : cases) {
    testing_support::ProgramInItsFolder app;
    gui::ScreenSystem& screens = ToTheMap(app);
    StartDemoLevel(app, '2');
    Step(app, 3);
    gui::GameScreen* game = Top(screens);
    ASSERT_NE(game, nullptr);
    game->open_break_screen();
    Step(app, 2);
    auto* menu = dynamic_cast<gui::GameBreakScreen*>(screens.top_screen());
    ASSERT_NE(menu, nullptr);
    game->open_break_screen();
    Step(app, 2);
    EXPECT_EQ(screens.top_screen(), menu) << "one break screen";
    EXPECT_TRUE(game->desktop().is_paused());
    game->on_break_button(c.button);  // as the break screen answers
    Step(app, 2);
    if (c.button == gui::GameBreakScreen::kOptions) {
      ASSERT_NE(dynamic_cast<gui::OptionsScreen*>(screens.top_screen()), nullptr) << "the options screen";
      EXPECT_TRUE(game->desktop().is_paused());
      Key(platform::VK_ESCAPE);
      Step(app, 2);
    }
    if (c.to_the_menu) {
      EXPECT_TRUE(MenuOnTop(app)) << "exit leaves for the main menu";
      for (const auto& screen : screens.session_controller()->screens()) {
        EXPECT_EQ(std::dynamic_pointer_cast<gui::CampaignScreen>(screen), nullptr) << "the map left too";
        EXPECT_EQ(std::dynamic_pointer_cast<gui::GameScreen>(screen), nullptr);
      }
      continue;
    }
    EXPECT_EQ(Top(screens), game) << c.button;
    EXPECT_FALSE(game->desktop().is_paused()) << c.button;
  }
}

// A failed mission pauses, shows the failed screen and calls the flow's callback when there is
// one. Enter and Escape leave the screen in place; its restart button leaves the level for the
// map, whose campaign flow opens it again anew.
TEST_F(GameScreenTest, MissionFailedLeavesForTheMapWhereTheLevelBeginsAnew) {
  for (const bool callback : {true, false}) {
    testing_support::ProgramInItsFolder app;
    gui::ScreenSystem& screens = ToTheMap(app);
    StartDemoLevel(app, '2');
    Step(app, 3);
    gui::GameScreen* game = Top(screens);
    ASSERT_NE(game, nullptr);
    int failed = 0;
    game->set_on_failed(callback ? std::function<void()>([&] { ++failed; }) : nullptr);
    ASSERT_TRUE(game->desktop().game().mission());
    game->desktop().game().mission()->fail();
    Step(app, 2);
    EXPECT_EQ(failed, callback ? 1 : 0);
    EXPECT_TRUE(game->desktop().is_paused());
    auto* screen = dynamic_cast<gui::MissionFailedScreen*>(screens.top_screen());
    ASSERT_NE(screen, nullptr);
    for (const uint32_t key : {platform::VK_RETURN, platform::VK_ESCAPE}) Key(key);
    Step(app, 2);
    EXPECT_EQ(screens.top_screen(), screen) << "only the button leads on";
    ClickControl(app, screen->restart_button());
    Step(app, 2);
    MapOnTop(app);
    for (const auto& kept : screens.session_controller()->screens())
      EXPECT_EQ(std::dynamic_pointer_cast<gui::GameScreen>(kept), nullptr) << "the level left";
    EXPECT_TRUE(screens.session_controller()->session()->progress()->level_id_curr().empty());
    StartDemoLevel(app, '2');
    Step(app, 3);
    game = Top(screens);
    ASSERT_NE(game, nullptr) << "the map opens the level again";
    const std::shared_ptr<varok::game::logic::Mission>& mission = game->desktop().game().mission();
    EXPECT_TRUE(mission && mission->status() == varok::game::logic::Mission::in_progress);
    EXPECT_FALSE(game->desktop().is_paused());
  }
}

// The developer switches draw the level's lives and points, its folder and the boxes of the
// objects' hit shapes over the frame; they are read as the level opens.
TEST_F(GameScreenTest, DeveloperOverlaysOverTheFrame) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  const char* switches[] = {"debug/@draw_stats", "debug/@draw_level_name", "debug/@draw_shapes_rects"};
  for (const char* key : switches) varok::gleam::app_config().set<bool>(key, true);
  platform::srand(7);
  StartDemoLevel(app, '2');
  Step(app, 3);
  for (const char* key : switches) varok::gleam::app_config().set<bool>(key, false);
  ASSERT_NE(Top(screens), nullptr);
  ExpectGolden(Area{"game_developer_overlays", 0, 0, kWidth, kHeight});
}

// Screen data of another kind or without a level makes no screen, and says why. Pictures prepared
// ahead go to the play field, which holds them; they are expected only for a scene without a
// level-action id (the one behind a dialog), and a campaign level with them says so.
TEST_F(GameScreenTest, MakeGameScreenChecksItsDataFirst) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  {
    varok::game::logic::test::LogCapture log;
    gui::DialogScreenData other(screens, "menu/quest_dialog", "intro");
    EXPECT_EQ(gui::make_game_screen(other), nullptr);
    EXPECT_TRUE(log.has("EXPECT: game_data")) << log.text();
  }
  {
    varok::game::logic::test::LogCapture log;
    gui::GameScreenData empty(screens);
    EXPECT_EQ(gui::make_game_screen(empty), nullptr);
    EXPECT_TRUE(log.has("EXPECT: data.level_info")) << log.text();
  }
  const char* check = "EXPECT: !data.presentations_images_cache || !self->is_playing_level(*data.level_info)";
  struct Case {
    bool campaign_level;
    bool prepared;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}}) {
    varok::game::logic::test::LogCapture log;
    gui::GameScreenData data = gui::demo_level_data(screens, "garden");
    if (!c.campaign_level) data.level_info = std::make_shared<gui::LevelInfo>(gui::LevelInfo::from_name("garden"));
    if (c.prepared) data.objects_resources = std::make_shared<varok::game::lib::ImagesCache>();
    std::shared_ptr<gui::GameScreen> screen = gui::make_game_screen(data);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->desktop().presentations_images_cache(), data.objects_resources);
    EXPECT_EQ(log.has(check), c.campaign_level && c.prepared) << c.campaign_level << c.prepared;
  }
}

}  // namespace
