#include "main/LevelLoadingScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Gui/scene/BasicRenderer.h"
#include "Gui/screens/LoadingAnimation.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/MemoryImage.h"
#include "main/GameScreen.h"
#include "logic/GameAction.h"
#include "platform/Clock.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/ManualClock.h"
#include "support/ScreenTestApp.h"
#include "support/SoftwareGameRun.h"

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

// While one lives, every loading worker is held before its entries until `release`, so that the
// screen meets a worker that is busy for as long as the test likes. A worker held for two minutes
// opens the gate by itself and the gate says so: a screen that waits for its worker then fails
// the test instead of hanging it.
class HeldWorkers {
 public:
  HeldWorkers() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().open = false;
    state().held = 0;
    state().gave_up = false;
    LevelLoadingWorker::set_entry_hook(&Hold);
  }
  ~HeldWorkers() {
    release();
    LevelLoadingWorker::set_entry_hook(nullptr);
  }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  void release() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().open = true;
    state().changed.notify_all();
  }
  // Whether a worker has come to the gate (within a minute).
  bool wait_until_held() {
    std::unique_lock<std::mutex> lock(state().mutex);
    return state().changed.wait_for(lock, std::chrono::minutes(1), [] { return state().held > 0; });
  }
  bool gave_up() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().gave_up;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int held = 0;
    bool gave_up = false;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void Hold() {
    std::unique_lock<std::mutex> lock(state().mutex);
    if (state().open) return;
    ++state().held;
    state().changed.notify_all();
    if (state().changed.wait_for(lock, std::chrono::minutes(2), [] { return state().open; })) return;
    state().gave_up = true;
    state().open = true;
  }
};

// Waits in real time for the worker to pass every entry; false after two minutes.
bool WaitForTheWorker(const LevelLoadingWorker& worker) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (worker.done() < worker.total() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return worker.done() == worker.total();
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

// The screen finishes on the update where every entry is done and the least time (100 ms, over
// at the fourth update) is over, and closes on the next; with fast loading it finishes and closes
// as it comes on top. A worker still busy after the least time holds the screen, updating all the
// while, until the update after it is done. An empty list shows full progress.
TEST_F(LevelLoadingScreenTest, LeavesOnceEveryEntryIsDoneAndTheLeastTimeIsOver) {
  struct Case {
    int entries;
    bool fast;
    // Updates during which the worker is held, from the first; 0: it is never held.
    int held_for;
    int finished_at;
  };
  for (const Case& c : {Case{0, false, 0, 4}, Case{20, false, 0, 4}, Case{20, false, 10, 11}, Case{20, true, 0, 1},
                        Case{0, true, 0, 1}}) {
    const int closed_at = c.fast ? c.finished_at : c.finished_at + 1;
    gleam::app_config().set<bool>("debug/@fast_level_loading", c.fast);
    closes = 0;
    auto held = std::make_unique<HeldWorkers>();
    if (c.held_for == 0) held.reset();
    std::unique_ptr<LevelLoadingScreen> screen = Push(c.entries);
    if (held) ASSERT_TRUE(held->wait_until_held());
    int finished_at = 0;
    for (int update = 1; update <= 16 && closes == 0; ++update) {
      if (held && update == c.held_for + 1) {
        held->release();
        ASSERT_TRUE(WaitForTheWorker(screen->worker()));
      }
      // Otherwise the worker is waited for before the least time is over.
      if (!held && update == 3) ASSERT_TRUE(WaitForTheWorker(screen->worker()));
      Update();
      if (screen->finished() && finished_at == 0) finished_at = update;
      if (closes == 1) EXPECT_EQ(update, closed_at) << c.entries << c.fast;
      if (held && update <= c.held_for) {
        EXPECT_EQ(screen->worker().done(), 0u) << update;
        EXPECT_EQ(screen->animation()->progress(), 0.0f) << update;
        EXPECT_EQ(screen->animation()->done(), update >= 4) << update;
      }
    }
    if (held) EXPECT_FALSE(held->gave_up()) << "an update waited for the held worker";
    EXPECT_EQ(finished_at, c.finished_at) << c.entries << c.fast << c.held_for;
    EXPECT_EQ(closes, 1);
    if (!c.fast) EXPECT_EQ(screen->animation()->progress(), 1.0f) << c.entries;
    EXPECT_EQ(screen->worker().progress(), 1.0f);
    Update();
    EXPECT_EQ(system.top_screen(), &base);
    EXPECT_EQ(closes, 1);
  }
}

// In a demo the worker's count goes through the demo at each update. Recording, the screen keeps
// the count it goes by. Playing, it shows the recorded count whatever the worker did, and an update
// whose recorded count the worker has not reached yet waits for it (the worker is held here and
// released from another thread a moment later), so that the level's pictures come into play, and
// the level begins, at the recorded updates.
TEST_F(LevelLoadingScreenTest, InADemoTheCountAndTheUpdateOfTheEndAreTheRecordings) {
  access.demo = true;
  {
    std::unique_ptr<LevelLoadingScreen> screen = Push(20);
    ASSERT_TRUE(WaitForTheWorker(screen->worker()));
    for (int update = 1; update <= 6 && closes == 0; ++update) Update();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(access.kept, std::vector<uint32_t>(4, 20u)) << "the least time is over at the fourth update";
  }
  closes = 0;
  access.kept.clear();
  access.replayed = {0, 5, 20, 20};
  HeldWorkers held;
  std::unique_ptr<LevelLoadingScreen> screen = Push(20);
  ASSERT_TRUE(held.wait_until_held());
  Update();
  EXPECT_EQ(screen->animation()->progress(), 0.0f);
  EXPECT_EQ(screen->worker().done(), 0u) << "nothing to wait for";
  std::thread release([&held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.release();
  });
  Update();
  release.join();
  EXPECT_FALSE(held.gave_up());
  EXPECT_GE(screen->worker().done(), 5u) << "the update waited for the worker's fifth entry";
  EXPECT_EQ(screen->animation()->progress(), 0.25f);
  ASSERT_TRUE(WaitForTheWorker(screen->worker()));
  Update();
  EXPECT_EQ(screen->animation()->progress(), 1.0f);
  EXPECT_FALSE(screen->finished()) << "the least time is not over";
  Update();
  EXPECT_TRUE(screen->finished());
  Update();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(access.kept.front(), 0u);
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

class LevelLoadingInTheProgramTest : public testing_support::SoftwareGameRun {
 protected:
  static std::vector<uint32_t> Frame() {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    screen.ClearAll();
    gleam::capture_screen(screen);
    return {screen.GetBits(), screen.GetBits() + kWidth * kHeight};
  }
};

// A level whose pictures take longer than the animation's least time: the program goes on
// updating and drawing the moving animation while the worker is busy, and play begins once the
// worker is done.
TEST_F(LevelLoadingInTheProgramTest, FramesKeepComingWhileTheWorkerIsBusy) {
  fast_level_loading = false;
  testing_support::ProgramInItsFolder app;
  PastTheLogos(app);
  HeldWorkers held;
  platform::srand(7);
  StartDemoLevel(app, '2');
  LevelLoadingScreen* loading = WaitFor<LevelLoadingScreen>(app, 5);
  ASSERT_NE(loading, nullptr) << TopName(app);
  ASSERT_TRUE(held.wait_until_held());
  // 2.24 s of the program's clock: the animation's least time (2 s) is over.
  Settle(app, 70);
  std::set<std::vector<uint32_t>> frames;
  for (int i = 0; i < 8; ++i) {
    Step(app);
    frames.insert(Frame());
  }
  ASSERT_FALSE(held.gave_up()) << "an update waited for the held worker";
  // Still the program's: the screen leaves only after the worker.
  ASSERT_EQ(Top<LevelLoadingScreen>(app), loading) << TopName(app);
  EXPECT_TRUE(loading->animation()->done());
  EXPECT_FALSE(loading->finished());
  EXPECT_EQ(loading->worker().done(), 0u);
  EXPECT_GT(frames.size(), 1u) << "the animation moves on";
  held.release();
  ASSERT_TRUE(WaitForTheWorker(loading->worker()));
  EXPECT_NE(WaitFor<GameScreen>(app, 5), nullptr) << TopName(app);
}

}  // namespace
}  // namespace varok::game::gui
