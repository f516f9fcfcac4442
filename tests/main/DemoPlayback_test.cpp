// A run of the real program, recorded with input injected as the window system delivers it, plays
// back in a fresh program on a fresh profile to the same frames at the same updates. Through the
// menu: the logos clicked past, a name typed at the new player's question, the options opened and
// closed, the exit asked for and confirmed. Into the first level: a new game, its comics read,
// the pier's intro skipped, the level loaded by its worker thread behind the loading animation,
// a click in the scene, the level left through the break menu and the program ended from the
// menu. Both runs go through the program's own loop. Drawing moves nothing: a level run played
// back without drawing goes the same way as one drawn after every update.
#include "main/GameApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/tutor/TutorTooltip.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "main/DialogScreen.h"
#include "main/EmptyScreen.h"
#include "main/GameScreen.h"
#include "logic/Game.h"
#include "logic/TaskList.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Window.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace {

namespace gui = varok::game::gui;

// Sleeping moves the clock at once, so that the paced loop runs as fast as the machine allows;
// a sleep still takes a moment of real time (the cursor thread's a millisecond), so that the
// cursor thread neither spins nor misses the end of the run.
class LoopClock final : public platform::Clock {
 public:
  uint32_t tick_count_ms() override { return ms; }
  int64_t performance_counter() override { return int64_t{ms.load()} * 1000; }
  int64_t performance_frequency() override { return 1000000; }
  void sleep_ms(uint32_t n) override {
    ms += n;
    std::this_thread::sleep_for(std::this_thread::get_id() == main ? std::chrono::microseconds(50)
                                                                   : std::chrono::microseconds(1000));
  }

 private:
  std::atomic<uint32_t> ms{1000};
  std::thread::id main = std::this_thread::get_id();
};

// The player's scripts: through the menu (left by its Exit, or by closing the window and saying
// yes), or into the first level and out.
enum class Course { menu, closed, level };

// How a played run draws: as its loop finds the time, after every update, or never (beyond the
// frames the test keeps).
enum class Draws { as_paced, every_update, never };

// Records (a player's script of input, each step once the screen it is meant for has been on top
// for a while) or plays; both keep the drawn frame every kCheckEvery updates.
class DemoRun : public testing_support::ProgramInItsFolder {
 public:
  static constexpr int kCheckEvery = 40;
  static constexpr int kSettle = 60;
  static constexpr int kGiveUpPaces = 200000;
  static constexpr int kGiveUpUpdates = 8000;

  DemoRun(bool recording, Course course, int close_at = -1, Draws draws = Draws::as_paced, std::set<int> keep = {})
      : m_recording(recording), m_course(course), m_close_at(close_at), m_draws(draws), m_keep(std::move(keep)) {}

  bool DrawFrame() override {
    if (m_draws == Draws::never) return false;
    return ProgramInItsFolder::DrawFrame();
  }

  bool PaceFrame(bool allowSleep) override {
    const bool paced = ProgramInItsFolder::PaceFrame(allowSleep);
    if (m_recording) Script();
    // The window closed by the one who watches the played demo.
    if (!m_recording && m_close_at >= 0 && GetUpdateCount() >= m_close_at) {
      m_close_at = -1;
      platform::RawEvent event;
      event.kind = platform::RawEvent::Kind::CloseRequest;
      Send(event);
    }
    // A replay that drifted would wait for ever at the end of its records, and a script that
    // missed its screen would go on for ever keeping frames. The paces count from the last
    // update: how many one update takes is the machine's pace, not the run's (a run that never
    // draws goes round without sleeping until the clock has moved on to its next update).
    ++m_paces;
    if (GetUpdateCount() != m_paced_update) {
      m_paced_update = GetUpdateCount();
      m_paces_at_update = 0;
    }
    if (++m_paces_at_update > kGiveUpPaces || GetUpdateCount() > kGiveUpUpdates) Shutdown();
    return paced;
  }

  void UpdateOnce() override {
    ProgramInItsFolder::UpdateOnce();
    if (m_draws == Draws::every_update && GetWidgetManager() != nullptr && GetWidgetManager()->screenImage != nullptr)
      GetWidgetManager()->DrawScreen();
    const int update = GetUpdateCount();
    if (GetWidgetManager() == nullptr) return;
    const bool check = update % kCheckEvery == 0;
    if (check) states[update] = State();
    // A run that never draws keeps only the frames asked for, each after many undrawn updates.
    if (m_draws == Draws::never ? m_keep.count(update) == 0 : !check && m_keep.count(update) == 0) return;
    GetWidgetManager()->MarkAllDirty();
    GetWidgetManager()->DrawScreen();
    Gleam::MemoryImage screen;
    screen.CreateBlank(1024, 768);
    screen.ClearAll();
    varok::gleam::capture_screen(screen);
    std::vector<uint32_t>& frame = frames[update];
    frame.assign(screen.GetBits(), screen.GetBits() + 1024 * 768);
    for (uint32_t& pixel : frame) pixel &= 0xFFFFFFu;
    tops[update] = TopName();
  }

  // What the player has done in the level: its points, the campaign's score and the task's
  // objects found.
  std::string State() const {
    std::string state = TopName();
    const varok::screens::Screen* top = game_screen_system() ? game_screen_system()->top_screen() : nullptr;
    auto* level = dynamic_cast<varok::game::gui::GameScreen*>(const_cast<varok::screens::Screen*>(top));
    if (level == nullptr) return state;
    varok::game::gui::GameDesktop& desktop = level->desktop();
    state += " points " + std::to_string(desktop.game().points());
    if (const auto player = desktop.campaign_player(); player && player->campaign_progress())
      state += " score " + std::to_string(player->campaign_progress()->score(0));
    if (const auto& list = desktop.game().task_list()) {
      state += " found";
      for (uint32_t i = 0; i < list->size(); ++i)
        if (list->is_element_done(i)) state += " " + std::to_string(i);
    }
    return state;
  }

  int Paces() const { return m_paces; }

  std::string TopName() const {
    const varok::screens::Screen* top = game_screen_system() ? game_screen_system()->top_screen() : nullptr;
    return top != nullptr ? typeid(*top).name() : "none";
  }

  std::map<int, std::vector<uint32_t>> frames;
  std::map<int, std::string> tops;
  std::map<int, std::string> states;
  // The script's steps, in the order taken.
  std::vector<std::string> steps;

 private:
  template <class T>
  T* Top() const {
    return game_screen_system() ? dynamic_cast<T*>(game_screen_system()->top_screen()) : nullptr;
  }
  template <class T>
  bool Settled(int updates = kSettle) {
    if (Top<T>() == nullptr) {
      m_since = GetUpdateCount();
      return false;
    }
    return GetUpdateCount() - m_since >= updates;
  }

  void Send(platform::RawEvent event) {
    event.window = GetMainWindow();
    platform::inject(event);
  }
  void Click(int x, int y) {
    platform::RawEvent event;
    event.x = x;
    event.y = y;
    event.kind = platform::RawEvent::Kind::MouseMove;
    Send(event);
    event.button = 1;
    event.kind = platform::RawEvent::Kind::ButtonDown;
    Send(event);
    event.kind = platform::RawEvent::Kind::ButtonUp;
    Send(event);
  }
  void ClickControl(const varok::gleam::Control& control) {
    const auto at = control.absolute_position();
    const auto size = control.dimensions();
    Click(at.x + size.width / 2, at.y + size.height / 2);
  }
  void Key(uint32_t key) {
    platform::RawEvent event;
    event.kind = platform::RawEvent::Kind::KeyDown;
    event.key = key;
    Send(event);
    event.kind = platform::RawEvent::Kind::KeyUp;
    Send(event);
  }
  void Take(const char* step) {
    steps.emplace_back(step);
    m_since = GetUpdateCount();
  }

  void Script() {
    const int update = GetUpdateCount();
    if (update == m_last) return;
    m_last = update;
    if (m_course == Course::level) return LevelScript(update);
    if (steps.size() < 3) {
      // Three clicks through the logos.
      if (update >= 10 + 20 * static_cast<int>(steps.size())) {
        Click(300, 200);
        Take("logo click");
      }
    } else if (steps.size() == 3) {
      if (!Settled<gui::NewPlayerScreen>()) return;
      platform::RawEvent event;
      event.kind = platform::RawEvent::Kind::Text;
      event.text = "Anna";
      Send(event);
      event.kind = platform::RawEvent::Kind::KeyDown;
      event.key = kReturnKey;
      Send(event);
      event.kind = platform::RawEvent::Kind::KeyUp;
      Send(event);
      Take("name");
    } else if (steps.size() == 4) {
      if (!Settled<gui::MainMenuScreen>()) return;
      Click(512, 372);
      Take("options");
    } else if (steps.size() == 5) {
      if (!Settled<gui::OptionsScreen>()) return;
      Click(381, 547);
      Take("options ok");
    } else if (steps.size() == 6) {
      if (!Settled<gui::MainMenuScreen>()) return;
      if (m_course == Course::closed) {
        platform::RawEvent event;
        event.kind = platform::RawEvent::Kind::CloseRequest;
        Send(event);
        Take("window closed");
        return;
      }
      Click(512, 632);
      Take("exit");
    } else if (steps.size() == 7 && m_course == Course::closed) {
      if (!Settled<gui::ConfirmCloseGameScreen>()) return;
      ClickControl(Top<gui::ConfirmCloseGameScreen>()->ok_button());
      Take("close confirmed");
    } else if (steps.size() == 7) {
      if (!Settled<gui::ConfirmationScreen>()) return;
      Click(411, 483);
      Take("exit confirmed");
    }
  }

  // A new game: the comics read page by page, the pier's intro skipped, the tutor's lessons
  // answered as they come, a click in the loaded level, then out through the break menu and the
  // main menu's exit.
  void LevelScript(int update) {
    const std::string last = steps.empty() ? std::string() : steps.back();
    if (steps.size() < 3) {
      if (update >= 10 + 20 * static_cast<int>(steps.size())) {
        Click(300, 200);
        Take("logo click");
      }
    } else if (steps.size() == 3) {
      if (!Settled<gui::NewPlayerScreen>()) return;
      platform::RawEvent event;
      event.kind = platform::RawEvent::Kind::Text;
      event.text = "Anna";
      Send(event);
      Key(kReturnKey);
      Take("name");
    } else if (last == "name") {
      if (!Settled<gui::MainMenuScreen>()) return;
      ClickControl(Top<gui::MainMenuScreen>()->play_button());
      Take("play");
    } else if (last == "play" || last == "comics next") {
      if (auto* comics = Top<gui::ComicsScreen>()) {
        if (!Settled<gui::ComicsScreen>(30)) return;
        ClickControl(comics->next_button());
        Take("comics next");
      } else if (Settled<gui::DialogScreen>()) {
        ClickControl(Top<gui::DialogScreen>()->page().skip_button());
        Take("intro skipped");
      }
    } else if (last == "intro skipped" || last == "lesson" || last == "scene click") {
      if (auto* veil = Top<gui::EmptyScreen>(); veil != nullptr && !veil->tooltips().empty()) {
        if (!Settled<gui::EmptyScreen>(30)) return;
        ClickControl(veil->tooltips().front()->ok_button());
        Take("lesson");
      } else if (Settled<gui::GameScreen>()) {
        if (last == "scene click") {
          Key(kEscapeKey);
          Take("break");
        } else {
          Click(512, 300);
          Take("scene click");
        }
      }
    } else if (last == "break" || (last == "level left" && Top<gui::GameBreakScreen>() != nullptr)) {
      // The menu slides in over the level: a click while it moves may miss, and is given again.
      if (!Settled<gui::GameBreakScreen>()) return;
      ClickControl(Top<gui::GameBreakScreen>()->button(gui::GameBreakScreen::kExit));
      Take("level left");
    } else if (last == "level left") {
      if (!Settled<gui::MainMenuScreen>()) return;
      ClickControl(Top<gui::MainMenuScreen>()->exit_button());
      Take("exit");
    } else if (last == "exit") {
      if (!Settled<gui::ConfirmationScreen>()) return;
      ClickControl(Top<gui::ConfirmationScreen>()->ok_button());
      Take("exit confirmed");
    }
  }

  static constexpr uint32_t kReturnKey = 0x28;
  static constexpr uint32_t kEscapeKey = 0x29;

  bool m_recording;
  Course m_course;
  int m_close_at;
  Draws m_draws;
  std::set<int> m_keep;
  int m_paces = 0;
  int m_paced_update = -1;
  int m_paces_at_update = 0;
  int m_last = -1;
  int m_since = 0;
};

class DemoPlaybackTest : public ::testing::Test {
 public:
  struct Run {
    std::map<int, std::vector<uint32_t>> frames;
    std::map<int, std::string> tops;
    std::map<int, std::string> states;
    std::vector<std::string> steps;
    int updates = 0;
    int paces = 0;
  };

 protected:
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    platform::set_clock(&clock);
  }
  void TearDown() override {
    platform::set_clock(nullptr);
    platform::set_command_line_text("");
    platform::set_current_folder(folder);
    platform::clear_messages();
  }

  // The program in a fresh folder of its own with fresh user folders, its loop run to its end.
  Run RunProgram(bool recording, Course course, int close_at = -1, Draws draws = Draws::as_paced,
                 const std::set<int>& keep = {}) {
    testing_support::TempFolder program;
    testing_support::TempFolder user;
    testing_support::UserFolders folders(user);
    testing_support::MakeProgramFolder(program);
    platform::set_command_line_text(std::string("game ") + (recording ? "-record" : "-play") +
                                    " -demofile=" + (demo / "menu.dmo"));
    Run run;
    {
      DemoRun app(recording, course, close_at, draws, keep);
      app.Init();
      app.Start();
      run.frames = app.frames;
      run.tops = app.tops;
      run.states = app.states;
      run.steps = app.steps;
      run.updates = app.GetUpdateCount();
      run.paces = app.Paces();
    }
    platform::set_current_folder(folder);
    platform::clear_messages();
    return run;
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder demo;
  testing_support::HeadlessRun headless{demo};
  LoopClock clock;
};

// The frames of the played run are those of the recording at every update the recording kept one.
void ExpectTheSameFrames(const DemoPlaybackTest::Run& recorded, const DemoPlaybackTest::Run& played) {
  for (const auto& [update, frame] : recorded.frames) {
    const auto it = played.frames.find(update);
    ASSERT_NE(it, played.frames.end()) << "no frame at update " << update;
    EXPECT_EQ(played.tops.at(update), recorded.tops.at(update)) << "update " << update;
    int differing = 0, left = 1024, top = 768, right = -1, bottom = -1;
    for (int i = 0; i < 1024 * 768; ++i) {
      if (it->second[static_cast<size_t>(i)] == frame[static_cast<size_t>(i)]) continue;
      ++differing;
      left = std::min(left, i % 1024);
      right = std::max(right, i % 1024);
      top = std::min(top, i / 1024);
      bottom = std::max(bottom, i / 1024);
    }
    EXPECT_EQ(differing, 0) << "the frames at update " << update << " differ in " << left << "," << top << " .. "
                            << right << "," << bottom << " (" << recorded.tops.at(update) << ")";
  }
}

}  // namespace

TEST_F(DemoPlaybackTest, AMenuRunPlaysBackToTheSameFramesOnAFreshProfile) {
  const Run recorded = RunProgram(true, Course::menu);
  ASSERT_EQ(recorded.steps.size(), 8u) << "the script reached the exit";
  ASSERT_TRUE(std::filesystem::exists(demo / "menu.dmo"));
  ASSERT_GE(recorded.frames.size(), 10u);

  const Run played = RunProgram(false, Course::menu);
  EXPECT_EQ(played.updates, recorded.updates) << "the played run ends with the exit, at the same update";
  ExpectTheSameFrames(recorded, played);
}

// Closing the window is recorded with the question it raised: played back, the run asks the same
// question at the same update, takes the recorded yes and ends where the recording ended.
TEST_F(DemoPlaybackTest, ARunEndedByClosingTheWindowPlaysBackToItsEnd) {
  const Run recorded = RunProgram(true, Course::closed);
  ASSERT_EQ(recorded.steps.size(), 8u) << "the script reached the close";
  ASSERT_EQ(recorded.steps.back(), "close confirmed");
  ASSERT_LT(recorded.updates, DemoRun::kGiveUpUpdates);

  const Run played = RunProgram(false, Course::closed);
  EXPECT_EQ(played.updates, recorded.updates) << "the played run ends with the close, at the same update";
  ExpectTheSameFrames(recorded, played);

  // A played demo takes no answer from the one who watches it: closing its window ends it there,
  // without the question.
  const int close_at = recorded.updates / 2;
  const Run closed = RunProgram(false, Course::closed, close_at);
  EXPECT_GE(closed.updates, close_at);
  EXPECT_LE(closed.updates, close_at + 2) << "the played run ended " << closed.updates - close_at << " updates after its close";
}

// The level's pictures are made on a worker thread while the loading animation plays: how far the
// worker came at each update, and the update at which the level begins, are the recording's.
TEST_F(DemoPlaybackTest, ALevelRunPlaysBackToTheSameFramesOnAFreshProfile) {
  const Run recorded = RunProgram(true, Course::level);
  ASSERT_FALSE(recorded.steps.empty());
  ASSERT_EQ(recorded.steps.back(), "exit confirmed")
      << "the script reached the exit; it stopped over " << (recorded.tops.empty() ? "" : recorded.tops.rbegin()->second);
  bool loaded = false;
  for (const auto& [update, top] : recorded.tops) loaded = loaded || top.find("LevelLoadingScreen") != std::string::npos;
  EXPECT_TRUE(loaded) << "a frame of the level's loading screen is among those compared";

  const Run played = RunProgram(false, Course::level);
  EXPECT_EQ(played.updates, recorded.updates) << "the played run ends with the exit, at the same update";
  ExpectTheSameFrames(recorded, played);
}

// Drawing moves nothing: a level run played back without drawing a frame, but for the few kept
// to compare, goes through the same screens, points, score and found objects as one that draws a
// frame after every update, and shows the same frames: the first and the last of the level (the
// first after hundreds of updates that drew nothing) and the last of the run.
TEST_F(DemoPlaybackTest, ALevelRunPlayedWithoutDrawingEndsAsOneDrawnEveryUpdate) {
  const Run recorded = RunProgram(true, Course::level);
  ASSERT_EQ(recorded.steps.back(), "exit confirmed");
  std::vector<int> level;
  for (const auto& [update, top] : recorded.tops)
    if (top == typeid(varok::game::gui::GameScreen).name()) level.push_back(update);
  ASSERT_GE(level.size(), 2u) << "the level is on top at two checked updates at least";
  const std::set<int> keep{level.front(), level.back(), recorded.updates};

  const Run every = RunProgram(false, Course::level, -1, Draws::every_update, keep);
  const Run never = RunProgram(false, Course::level, -1, Draws::never, keep);
  EXPECT_EQ(every.updates, recorded.updates);
  EXPECT_EQ(never.updates, recorded.updates);
  ASSERT_EQ(never.states.size(), every.states.size());
  for (const auto& [update, state] : every.states) EXPECT_EQ(never.states.at(update), state) << "update " << update;
  EXPECT_NE(every.states.at(level.back()).find(" points "), std::string::npos)
      << "the level's state is among those compared: " << every.states.at(level.back());
  EXPECT_EQ(never.frames.size(), 3u);
  ExpectTheSameFrames(never, every);
}
