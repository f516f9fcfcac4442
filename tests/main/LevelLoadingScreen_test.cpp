#include "main/LevelLoadingScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "Gui/BasicRenderer.h"
#include "Gui/LoadingAnimation.h"
#include "logic/GameAction.h"
#include "platform/Clock.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "support/ManualClock.h"
#include "support/ScreenTestApp.h"

namespace varok::game::gui {
namespace {

class Entry : public BasicGameRenderer {
 public:
  Entry() : BasicGameRenderer(nullptr, 0) {}
  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics&) override {}
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float) override {}
  bool draw_when_paused() const override { return true; }
};

std::vector<std::shared_ptr<BasicGameRenderer>> entries(int n) {
  std::vector<std::shared_ptr<BasicGameRenderer>> list;
  for (int i = 0; i < n; ++i) list.push_back(std::make_shared<Entry>());
  return list;
}

TEST(LevelLoadingWorkerTest, CompletesOnceAfterEveryEntry) {
  for (const int n : {0, 20}) {
    int completions = 0;
    LevelLoadingWorker worker(entries(n), [&] { ++completions; });
    EXPECT_EQ(worker.update(), n == 0) << n;
    worker.start();
    while (!worker.update()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(worker.done(), static_cast<size_t>(n));
    // An empty list is complete, not 0 / 0.
    EXPECT_EQ(worker.progress(), 1.0f) << n;
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(worker.update());
    EXPECT_EQ(completions, 1);
  }
}

// A worker stopped half-way starts no level.
TEST(LevelLoadingWorkerTest, StoppedWorkerCompletesNothing) {
  int completions = 0;
  LevelLoadingWorker worker(entries(2000), [&] { ++completions; });
  worker.start();
  while (worker.done() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  worker.stop();
  const size_t done = worker.done();
  EXPECT_LT(done, 2000u);
  EXPECT_FALSE(worker.running());
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(worker.done(), done);
  EXPECT_FALSE(worker.update());
  EXPECT_FALSE(worker.finish());
  EXPECT_EQ(completions, 0);
}

// Stopped at a random moment of a random walk: the count never runs back or past the list, the
// worker is joined by the stop and counts no further, and only a walk done before it was stopped
// may complete, once.
TEST(LevelLoadingWorkerTest, RandomStopsKeepTheCountWhole) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const int n = static_cast<int>(random() % 30);
    const size_t stop_at = n == 0 ? 0 : random() % static_cast<unsigned>(n + 1);
    int completions = 0;
    LevelLoadingWorker worker(entries(n), [&] { ++completions; });
    worker.start();
    size_t last = 0;
    while (worker.done() < stop_at) {
      const size_t now = worker.done();
      ASSERT_GE(now, last) << seed;
      last = now;
      std::this_thread::yield();
    }
    const bool complete_first = random() % 2 == 0;
    if (complete_first) EXPECT_TRUE(worker.finish()) << seed;
    worker.stop();
    EXPECT_FALSE(worker.running()) << seed;
    const size_t done = worker.done();
    EXPECT_LE(done, static_cast<size_t>(n)) << seed;
    EXPECT_GE(done, stop_at) << seed;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(worker.done(), done) << seed;
    EXPECT_EQ(worker.update(), complete_first) << seed;
    EXPECT_EQ(completions, complete_first ? 1 : 0) << seed;
  }
}

// The application as the loading screen sees it: its bus and its two vertical-sync values.
class VSyncApp : public GameAppAccess {
 public:
  VSyncApp() { set_game_app_access(this); }
  ~VSyncApp() override { set_game_app_access(nullptr); }
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return 0.032f; }
  bool app_3d_enabled() const override { return false; }
  logic::GamePacketSender* game_packet_sender() override { return &bus; }
  VSync vsync() const override { return values; }
  void set_vsync(VSync v) override { values = v; }

  VSync values{true, true};
  logic::GamePacketSender bus;
};

class LevelLoadingScreenTest : public ::testing::Test {
 protected:
  LevelLoadingScreenTest() {
    gleam::set_property_managers(registry.get());
    gleam::create_property_manager(gleam::lang_property_manager_id, "");
    platform::set_clock(&clock);
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
    skin.values[{"menu/LumicraftLoading", "loading_time_min"}] = "0.1";
  }
  ~LevelLoadingScreenTest() override {
    gleam::app_config().set<bool>("debug/@fast_level_loading", false);
    platform::set_clock(nullptr);
    gleam::remove_property_manager(gleam::lang_property_manager_id);
    gleam::set_property_managers(nullptr);
  }
  std::unique_ptr<LevelLoadingScreen> Push(int n) {
    auto screen = std::make_unique<LevelLoadingScreen>(system, entries(n), &app.bus);
    screen->set_on_close([this] { ++closes; });
    system.push_modal(*screen);
    return screen;
  }
  void Update() {
    clock.ms += 32;
    system.calculate();
  }

  std::unique_ptr<gleam::PropertyManagerRegistry> registry = gleam::init_property_manager_registry();
  testing_support::ManualClock clock;
  testing_support::TestAppAccess access;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  VSyncApp app;
  gleam::ScreenSystem system{access.manager};
  BasicScreen base{system, "base"};
  int closes = 0;
};

// The screen finishes on the update where every entry is done and the least time (100 ms) is
// over and closes on the next; with fast loading it finishes and closes as it comes on top. An
// empty list shows full progress.
TEST_F(LevelLoadingScreenTest, LeavesOnceEveryEntryIsDoneAndTheLeastTimeIsOver) {
  struct Case {
    int entries;
    bool fast;
    int finished_at;
  };
  for (const Case& c : {Case{0, false, 4}, Case{20, false, 4}, Case{20, true, 1}, Case{0, true, 1}}) {
    const int closed_at = c.fast ? c.finished_at : c.finished_at + 1;
    gleam::app_config().set<bool>("debug/@fast_level_loading", c.fast);
    closes = 0;
    std::unique_ptr<LevelLoadingScreen> screen = Push(c.entries);
    int finished_at = 0;
    for (int update = 1; update <= 8 && closes == 0; ++update) {
      Update();
      if (screen->finished() && finished_at == 0) finished_at = update;
      if (closes == 1) EXPECT_EQ(update, closed_at) << c.entries << c.fast;
    }
    EXPECT_EQ(finished_at, c.finished_at) << c.entries << c.fast;
    EXPECT_EQ(closes, 1);
    if (!c.fast) EXPECT_EQ(screen->animation()->progress(), 1.0f) << c.entries;
    EXPECT_EQ(screen->worker().progress(), 1.0f);
    Update();
    EXPECT_EQ(system.top_screen(), &base);
    EXPECT_EQ(closes, 1);
  }
}

// Actions 38 and 44 stop the worker after the entry in hand and join it; the screen stays until
// its owner pops it.
TEST_F(LevelLoadingScreenTest, GameActionsStopAndJoinTheWorker) {
  gleam::app_config().set<bool>("debug/@fast_level_loading", true);
  for (const int action : {logic::game_action_play_screen_gone, logic::game_action_app_exit}) {
    std::unique_ptr<LevelLoadingScreen> screen = Push(2000);
    while (screen->worker().done() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    logic::GameAction stop(action, nullptr);
    app.bus.send(stop);
    EXPECT_FALSE(screen->worker().running()) << action;
    const size_t done = screen->worker().done();
    EXPECT_LT(done, 2000u);
    for (int i = 0; i < 3; ++i) Update();
    EXPECT_EQ(screen->worker().done(), done);
    EXPECT_FALSE(screen->finished());
    EXPECT_EQ(system.top_screen(), screen.get());
    EXPECT_EQ(closes, 0);
    system.pop();
    system.calculate();
  }
}

// While the screen is active the shell does not wait for the display; covered or popped, the
// shell has its own two values again.
TEST_F(LevelLoadingScreenTest, VerticalSyncIsRestoredWhenCoveredOrPopped) {
  for (const bool popped : {false, true}) {
    app.values = {true, false};
    std::unique_ptr<LevelLoadingScreen> screen = Push(0);
    Update();
    EXPECT_FALSE(app.values.wait);
    EXPECT_FALSE(app.values.flag);
    BasicScreen cover{system, "cover"};
    if (popped)
      system.pop();
    else
      system.push(cover);
    system.calculate();
    EXPECT_TRUE(app.values.wait) << popped;
    EXPECT_FALSE(app.values.flag) << popped;
    if (!popped) {
      system.pop();
      system.calculate();
      EXPECT_FALSE(app.values.wait) << "active again";
      system.pop();
      system.calculate();
      EXPECT_TRUE(app.values.wait);
    }
  }
}

}  // namespace
}  // namespace varok::game::gui
