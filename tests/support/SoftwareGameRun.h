#pragma once
// The real game program in a test, headless on the software path, from a fresh copy of the data
// with user folders of its own and a clock moved by hand; parts of its shown frames are compared
// with golden pictures under tests/data/main/ (written there while golden pictures are being
// made).
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "Gui/screens/MainMenuScreen.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/tutor/TutorGameLessons.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "support/CampaignLevels.h"
#include "main/CampaignScreen.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/ManualClock.h"
#include "support/NoDirect3D.h"
#include "support/PngFile.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace testing_support {

// Whether a pixel of a later frame is brighter than the earlier one by at least `by` in each of
// red, green and blue: a light or a star drawn over it.
inline bool BrighterInEveryChannel(uint32_t before, uint32_t after, int by) {
  for (int shift : {0, 8, 16})
    if (static_cast<int>((after >> shift) & 0xFF) < static_cast<int>((before >> shift) & 0xFF) + by) return false;
  return true;
}

class SoftwareGameRun : public ::testing::Test {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

 protected:
  struct Area {
    const char* name;
    int x, y, width, height;
  };

  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    MakeProgramFolder(program);
    platform::set_clock(&clock);
  }
  void TearDown() override {
    varok::gleam::app_config().set<bool>("debug/@fast_level_loading", false);
    varok::gleam::app_config().set<bool>("debug/@fast_game_loading", false);
    platform::set_clock(nullptr);
    platform::set_current_folder(folder);
    platform::clear_messages();
  }

  // One update after 32 ms and one frame, as the paced loop runs them.
  void Step(varok::game::GameApp& app, int count = 1) {
    for (int i = 0; i < count; ++i) {
      Update(app);
      app.DrawFrame();
    }
  }
  // Updates 32 ms apart without a frame, as the paced loop runs them when it has fallen behind.
  void Update(varok::game::GameApp& app, int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.ms += 32;
      // The input the window took since the last step reaches the widgets first, as in the
      // program's loop.
      app.HandleQueuedMessage(false);
      app.RunUpdate();
    }
  }
  // A wait whose frames nobody looks at (a transition or a fade running its course): `count`
  // updates, and a frame only after the last, where they led.
  void Settle(varok::game::GameApp& app, int count) {
    Update(app, count - 1);
    Step(app);
  }
  // A wait for what the updates bring (a screen, a lesson, a shown task): updates while `busy`
  // holds, at most `limit`, and one frame once it no longer does (or the limit is reached).
  template <class Busy>
  void UpdateWhile(varok::game::GameApp& app, int limit, Busy busy) {
    for (int i = 0; i < limit && busy(); ++i) Update(app);
    app.DrawFrame();
  }

  // The program started and clicked past its logos and through the loading to the main menu,
  // with the player `name` made on the first run; then Play, so that the campaign map is on top.
  // While the chapter's automatic level is open the map starts it by itself, so the first level
  // is taken as played (through the progress, none of its screens shown) before Play.
  void PastTheLogos(varok::game::GameApp& app, const std::u16string& name = u"Player") {
    ToTheMainMenu(app, name);
    PlayThroughProgress(app, {"0;0"});
    PlayToTheMap(app);
  }

  // From the main menu, Play: the campaign map on top. A new game's start comics are skipped
  // through the developer switch (the main menu's suite and the whole game read them), so that
  // the map comes at once, as for a player who has played before.
  void PlayToTheMap(varok::game::GameApp& app) {
    PlaySkippingTheStartComics(app);
    // A player who played before is asked whether to go on: going on opens the map too.
    if (auto* ask = dynamic_cast<varok::game::gui::ContinueSavedGameScreen*>(app.game_screen_system()->top_screen())) {
      Settle(app, 20);
      ask->answer(1);
      Settle(app, 4);
    }
    // The pointer back at the corner where it stood before Play was clicked (the click past the
    // logos does not move it).
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, 0);
    Step(app);
  }

  // Play clicked with the start comics skipped through the developer switch.
  void PlaySkippingTheStartComics(varok::game::GameApp& app) {
    varok::gleam::app_config().set<bool>("debug/@skip_comics", true);
    Click(app, 512, 320);  // Play
    Settle(app, 4);
    varok::gleam::app_config().set<bool>("debug/@skip_comics", false);
  }

  // A new game opens with the start comics: when they are on top, each "next" clicked once its
  // push transition is over, until they leave.
  void ReadTheStartComics(varok::game::GameApp& app) {
    auto* comics = Top<varok::game::gui::ComicsScreen>(app);
    if (comics == nullptr) return;
    Settle(app, 20);
    for (int i = 0; i < 20 && Top<varok::game::gui::ComicsScreen>(app) == comics; ++i)
      ClickControl(app, comics->next_button());
    EXPECT_NE(Top<varok::game::gui::ComicsScreen>(app), comics) << "the start comics leave after their last page";
  }

  // The levels given, not complete yet, played to their end straight through the player's
  // progress, none of their screens shown.
  static void PlayThroughProgress(varok::game::GameApp& app, std::initializer_list<const char*> levels) {
    const auto controller = app.game_screen_system()->session_controller();
    varok::game::core::Session* session = controller != nullptr ? controller->session() : nullptr;
    varok::game::core::CampaignProgressBase* progress = session != nullptr ? session->progress() : nullptr;
    ASSERT_NE(progress, nullptr);
    for (const char* id : levels) {
      const varok::StrDup level(id);
      if (progress->level_info(level).complete) continue;
      progress->start_level(level);
      while (!progress->level_info(level).complete)
        progress->on_level_action_done(level, progress->level_action_curr_index(level));
      progress->finish_level(level);
    }
  }

  // The map on top, or a failure.
  static varok::game::gui::CampaignScreen& MapOnTop(varok::game::GameApp& app) {
    auto* map = dynamic_cast<varok::game::gui::CampaignScreen*>(app.game_screen_system()->top_screen());
    EXPECT_NE(map, nullptr) << "the campaign map on top";
    if (map == nullptr) throw std::runtime_error("no campaign map");
    return *map;
  }

  // What is on top as the kind asked for, else null; and the kind on top, for failure messages.
  template <class T>
  static T* Top(varok::game::GameApp& app) {
    return dynamic_cast<T*>(app.game_screen_system()->top_screen());
  }
  static std::string TopName(varok::game::GameApp& app) {
    varok::screens::Screen* top = app.game_screen_system()->top_screen();
    return top == nullptr ? std::string("none") : typeid(*top).name();
  }
  // Updates until a screen of the kind is on top, then a frame; null after `limit` updates.
  template <class T>
  T* WaitFor(varok::game::GameApp& app, int limit = 400) {
    UpdateWhile(app, limit, [&] { return !Top<T>(app); });
    return Top<T>(app);
  }
  // The campaign map among the shown screens (a level it started may lie above it), else null.
  static varok::game::gui::CampaignScreen* MapShown(varok::game::GameApp& app) {
    for (const auto& screen : app.game_screen_system()->session_controller()->screens())
      if (auto* map = dynamic_cast<varok::game::gui::CampaignScreen*>(screen.get())) return map;
    return nullptr;
  }

  // The map's button of the level clicked once the map is on top and its buttons have faded in,
  // the random generator seeded so that the level's draws repeat.
  void Choose(varok::game::GameApp& app, const char* level) {
    varok::game::gui::CampaignScreen* map = WaitFor<varok::game::gui::CampaignScreen>(app);
    ASSERT_NE(map, nullptr) << TopName(app);
    Settle(app, 32);
    const varok::game::gui::CampaignScreen::ShownButton* chosen = nullptr;
    for (const varok::game::gui::CampaignScreen::ShownButton& shown : map->level_buttons())
      if (shown.level_id == varok::StrDup(level)) chosen = &shown;
    ASSERT_NE(chosen, nullptr) << level;
    platform::srand(7);
    ClickControl(app, *chosen->button);
    Step(app, 2);
  }

  // The demo levels by their developer keys: '1' the pier ... '8' the cellar.
  static std::string DemoLevelOfKey(char key) {
    static const char* const levels[] = {"pier", "garden", "pantry", "study", "orchard", "attic", "twins", "cellar"};
    if (key < '1' || key > '8') throw std::invalid_argument("no demo level for this key");
    return levels[key - '1'];
  }

  // The demo level of the key opened at its game action through the campaign manager of the map
  // on top (a level outside the campaign as a level of its own); its screens follow at the next
  // updates.
  void StartDemoLevel(varok::game::GameApp& app, char key) {
    varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
    varok::game::gui::CampaignScreen& map = MapOnTop(app);
    std::shared_ptr<varok::game::gui::GameScreen> screen =
        varok::game::gui::open_campaign_level(screens, map.campaign_manager(), DemoLevelOfKey(key));
    if (screen) screens.session_controller()->push_screen(screen);
  }

  // Past the logos and the menu, the map's campaign manager opens the demo level of the key, the
  // random generator seeded first so that the level's draws repeat. The game screen on top, or a
  // failure.
  varok::game::gui::GameScreen& OpenLevelByKey(varok::game::GameApp& app, char key, unsigned seed) {
    PastTheLogos(app);
    platform::srand(seed);
    StartDemoLevel(app, key);
    Step(app, 3);
    auto* screen = dynamic_cast<varok::game::gui::GameScreen*>(app.game_screen_system()->top_screen());
    EXPECT_NE(screen, nullptr) << "key " << key << " opens a demo level";
    if (screen == nullptr) throw std::runtime_error("no game screen");
    return *screen;
  }

  // The program started, clicked past its logos, loaded, and with a player logged in: the main
  // menu on top. A first run's new-player question gets `name`, typed.
  void ToTheMainMenu(varok::game::GameApp& app, const std::u16string& name = u"Player") {
    app.Init();
    // The game's loading screen leaves once its resources are loaded and a level's as soon as its
    // pictures are made, neither after its animation's least time (the start's animation took more
    // than a quarter of the suite's steps); a test that shows an animation turns its switch off.
    varok::gleam::app_config().set<bool>("debug/@fast_level_loading", fast_level_loading);
    varok::gleam::app_config().set<bool>("debug/@fast_game_loading", fast_game_loading);
    Step(app, 2);
    // A click past the logos, released as a player releases it, so that later moves are plain moves.
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (200 << 16) | 300);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, (200 << 16) | 300);
    // Nothing on the way to the menu is looked at before it: its updates run without frames, as
    // the paced loop runs them when it has fallen behind, and one frame shows where they led.
    Update(app, 4);
    for (int i = 0; i < 200 && !MenuOrQuestionOnTop(app); ++i) Update(app);
    // The question's push transition (a wave on the 3D device) runs its course first.
    Settle(app, 20);
    if (!MenuOnTop(app)) {
      Type(app, name);
      Press(app, platform::VK_RETURN);
      Settle(app, 4);
    }
    if (play_field_lessons_taught) MarkPlayFieldLessonsTaught(app);
  }

  // The player as one who has learned the play field, so that no lesson veils the levels of tests
  // about other things.
  static void MarkPlayFieldLessonsTaught(varok::game::GameApp& app) {
    const auto controller = app.game_screen_system()->session_controller();
    varok::game::core::Session* session = controller != nullptr ? controller->session() : nullptr;
    const auto player = session != nullptr ? session->campaign_player() : nullptr;
    if (!player) return;
    for (const auto& lesson : varok::game::make_game_lessons()) {
      player->set_tutor_record_shown(static_cast<size_t>(lesson->lesson_id()));
    }
  }

  // What the level asks for found on the player's behalf (the first `count` elements, or all), a
  // shown element at a time, each once the list shows it, as a player finds them.
  void FindTheTask(varok::game::GameApp& app, varok::game::logic::Game& level, uint32_t count = UINT32_MAX) {
    const std::shared_ptr<varok::game::logic::TaskList> list = level.task_list();
    ASSERT_NE(list, nullptr);
    for (uint32_t n = 0; n < count && n < list->size(); ++n) {
      for (int i = 0; i < 200 && list->output_group(0).empty(); ++i) Update(app);
      ASSERT_FALSE(list->output_group(0).empty()) << n << " found, the rest never shown";
      varok::game::logic::take_task_element(level, *list, *list->output_group(0).begin());
      Step(app, 2);
    }
  }

  // The pointer moved onto the control's middle and the select button pressed there, held; the
  // point as the window's messages pack it.
  uint32_t PressOnControl(varok::game::GameApp& app, const varok::gleam::Control& control) {
    const auto at = control.absolute_position();
    const auto size = control.dimensions();
    const uint32_t p = static_cast<uint32_t>(((at.y + size.height / 2) << 16) | (at.x + size.width / 2));
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, p);
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, p);
    Step(app);
    return p;
  }
  // The pointer moved onto the control's middle, pressed and released there, as a player clicks.
  void ClickControl(varok::game::GameApp& app, const varok::gleam::Control& control) {
    const uint32_t p = PressOnControl(app, control);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, p);
    Step(app, 2);
  }

  void Type(varok::game::GameApp& app, const std::u16string& text) {
    for (char16_t c : text) platform::send_message(app.GetMainWindow(), platform::WM_CHAR, c, 0);
    // The program's loop hands typed characters to the widget with the focus.
    app.HandleQueuedMessage(false);
    Step(app);
  }

  // The pointer moved there, one step later.
  void MoveTo(varok::game::GameApp& app, int x, int y) {
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, static_cast<uint32_t>((y << 16) | x));
    Step(app);
  }

  void Click(varok::game::GameApp& app, int x, int y) {
    const uint32_t at = static_cast<uint32_t>((y << 16) | x);
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at);
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at);
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, at);
    Step(app);
  }

  void Press(varok::game::GameApp& app, uint32_t key) {
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, key, 0);
    platform::send_message(app.GetMainWindow(), platform::WM_KEYUP, key, 0xC0000000u);
    Step(app);
  }

  // The 3D device in place of the run's software path (the fixture refuses Direct3D), even where
  // GL rasterises in software, for as long as the returned switch lives; made before the program.
  [[nodiscard]] static ScopedEnv OnTheDevice() {
    platform::set_d3d_test_hooks({});
    return ScopedEnv{"VAROK_FORCE_GL", "1"};
  }

  static bool MenuOnTop(varok::game::GameApp& app);
  static bool MenuOrQuestionOnTop(varok::game::GameApp& app);

  // The frame shown last, at the screen's size.
  static std::unique_ptr<Gleam::MemoryImage> Frame() {
    auto screen = std::make_unique<Gleam::MemoryImage>();
    screen->CreateBlank(kWidth, kHeight);
    screen->ClearAll();
    varok::gleam::capture_screen(*screen);
    return screen;
  }

  void ExpectGolden(const Area& area) { ExpectGoldenImage(area, *Frame()); }

  // The area of a picture of the screen's size (opaque) against its golden picture.
  void ExpectGoldenImage(const Area& area, Gleam::MemoryImage& screen) {
    std::vector<uint32_t> part;
    for (int y = area.y; y < area.y + area.height; ++y)
      for (int x = area.x; x < area.x + area.width; ++x)
        part.push_back(screen.GetBits()[static_cast<size_t>(y * screen.Width() + x)] | 0xFF000000u);
    const std::string path = TestDataFolder() + "/main/" + area.name + ".png";
    if (WritingGolden()) {
      ASSERT_TRUE(WritePng(path, area.width, area.height, part.data())) << path;
      return;
    }
    const PngPicture golden = ReadPng(path);
    ASSERT_EQ(golden.width, area.width) << path;
    ASSERT_EQ(golden.height, area.height) << path;
    int differing = 0;
    for (size_t i = 0; i < part.size(); ++i) differing += (golden.pixels[i] | 0xFF000000u) != part[i];
    EXPECT_EQ(differing, 0) << path;
  }

  // Tests of the play field's lessons clear it and meet them as a new player does.
  bool play_field_lessons_taught = true;
  std::string folder = platform::current_folder();
  TempFolder program;
  TempFolder user;
  HeadlessRun headless{user};
  ManualClock clock{1000, ManualClock::Sleep::StandsStill};
  bool fast_level_loading = true;
  bool fast_game_loading = true;
  NoDirect3D no_direct3d;
};

inline bool SoftwareGameRun::MenuOnTop(varok::game::GameApp& app) {
  return app.game_screen_system() != nullptr &&
         dynamic_cast<varok::game::gui::MainMenuScreen*>(app.game_screen_system()->top_screen()) != nullptr;
}

inline bool SoftwareGameRun::MenuOrQuestionOnTop(varok::game::GameApp& app) {
  return MenuOnTop(app) || (app.game_screen_system() != nullptr &&
                            dynamic_cast<varok::game::gui::NewPlayerScreen*>(app.game_screen_system()->top_screen()) != nullptr);
}

}  // namespace testing_support
