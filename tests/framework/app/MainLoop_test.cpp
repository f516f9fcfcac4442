/*
 * Tests the application's main loop against simulated time: how many updates run per second, how a
 * backlog is caught up, when frames are drawn and presented, and when updates pause or the loop
 * ends. The fixture installs a manual clock before a test builds its app and removes it after that
 * app is gone. The app is a subclass that passes the loop's hooks on to the base class and logs
 * them as they happen. Helpers step the loop while moving the clock or holding it still, and the
 * tests then compare the logged counts, orders and times with arithmetic on the simulated
 * milliseconds.
 */
#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Rect.h"
#include "framework/media/SysFont.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/ScreenSaver.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

using Gleam::GleamAppBase;

namespace {

using testing_support::ManualClock;

// Stands in for the window and the display: a present takes no time, or lasts until the next
// refresh of a display that refreshes every `refreshPeriod` ms.
class LoopApp : public GleamAppBase {
 public:
  // One widget on the screen, so that marking the screen dirty gives a frame to draw.
  explicit LoopApp(ManualClock& time) : clock(time) {
    productName = "MainLoopTestProduct";
    GetWidgetManager()->AddWidget(&screenWidget);
  }
  ~LoopApp() override {
    // The widget manager still points at screenWidget, a member that is destroyed right after this
    // body, so it is taken out first.
    GetWidgetManager()->RemoveWidget(&screenWidget);
    // Must come before the wait: a loading thread held by holdLoading spins until this flag is
    // set, and the wait would never return. The wait in turn has to finish before the atomics that
    // the thread reads are destroyed.
    releaseLoading = true;
    WaitForLoadingThread();
  }

  bool KeepWorkingDirectory(const std::string&) override { return true; }
  void CreateMainWindow() override {}

  bool PaceFrame(bool allowSleep) override {
    ++paceCalls;
    paceStarted = true;
    // The answer is kept because the step that calls this does not hand it on. False means the
    // loop has nothing due and would wait, which RunFor and RunUntilWaiting rely on.
    lastPaceAnswer = GleamAppBase::PaceFrame(allowSleep);
    return lastPaceAnswer;
  }
  void UpdateOnce() override {
    GleamAppBase::UpdateOnce();
    events.push_back('U');
    // Marking happens after the update, so the next draw step finds something to draw. Without it
    // the screen stays unchanged and presents become rare.
    if (dirtyEveryUpdate) GetWidgetManager()->MarkAllDirty();
  }
  bool DrawFrame() override {
    // Logged before the base class decides whether there is anything to draw, so a 'D' stands for
    // a draw step and not for a presented frame. Presents are counted separately.
    events.push_back('D');
    return GleamAppBase::DrawFrame();
  }
  void PresentFrame(const Gleam::Rect*) override {
    ++presents;
    presentTimes.push_back(clock.ms);
    // With no refresh period the present returns at once, so only the loop's own timer can hold
    // the updates back.
    if (refreshPeriod <= 0) return;
    // Waits for the next vertical blank of a display whose blanks lie refreshPeriod apart, in
    // whole microseconds so that a present right on a blank waits for the next one.
    auto periodUs = static_cast<uint64_t>(std::llround(refreshPeriod * 1000));
    // The subtraction is done in 32 bits and only then widened, so it stays right if the
    // millisecond clock wraps between the origin and now.
    uint64_t sinceUs = uint64_t{clock.ms - refreshOrigin} * 1000;
    // The division finds the last blank at or before now and the added one moves on to the next.
    // At 60 Hz the period is 16667 us, so 20 ms after the origin gives 20000 / 16667 + 1 = 2
    // periods, a blank at 33334 us.
    uint64_t blankUs = (sinceUs / periodUs + 1) * periodUs;
    // The blank is rounded up to a whole millisecond so that the sleep never ends before it. For
    // the blank at 33334 us seen from 20 ms, that is 34 - 20 = 14 ms.
    clock.sleep_ms(static_cast<uint32_t>((blankUs + 999) / 1000 - sinceUs / 1000));
  }
  void LoadingThreadWork() override {
    while (holdLoading && !releaseLoading) std::this_thread::yield();
  }
  // Lets the tests check that shutdown work runs on the loop's thread, even when another thread
  // asked for it.
  void OnShuttingDown() override { shutdownThread = std::this_thread::get_id(); }

  // Steps the loop for `ms` of fake time. A step that would have slept costs a millisecond, and
  // so do long runs of steps in which time stands still (the application layer sleeps per loop).
  void RunFor(uint32_t ms) {
    uint32_t end = clock.ms + ms;
    int stillSteps = 0;
    // Comparing the signed difference instead of the two times keeps the loop correct when the end
    // time wraps past the 32-bit limit.
    while (static_cast<int32_t>(clock.ms - end) < 0) {
      uint32_t before = clock.ms;
      // Not every step reaches the pacing call. Clearing the flag first keeps an old "would wait"
      // answer from being charged to a step that never paced.
      paceStarted = false;
      // A failed assertion in a helper leaves only the helper. The calling test goes on, with the
      // failure already recorded.
      ASSERT_TRUE(PumpAndUpdateStep(nullptr));
      if (paceStarted && !lastPaceAnswer) clock.sleep_ms(1);
      stillSteps = clock.ms == before ? stillSteps + 1 : 0;
      // The counter restarts as soon as time moves, so this takes effect only when at least 50
      // steps in a row cost nothing. It keeps the loop from spinning forever when pacing never
      // answers that it would wait.
      if (stillSteps >= 50) clock.sleep_ms(1);
    }
  }

  // Steps without letting time pass until the pacing step says it would wait.
  void RunUntilWaiting() {
    // The bound turns a loop that never runs out of work into a test failure instead of a hang.
    for (int i = 0; i < 100000; ++i) {
      paceStarted = false;
      ASSERT_TRUE(PumpAndUpdateStep(nullptr));
      if (paceStarted && !lastPaceAnswer) return;
    }
    FAIL() << "the loop never waited";
  }

  // Starts the loading thread and lets the next update handle its end.
  void CompleteLoading() {
    StartLoadingThread();
    WaitForLoadingThread();
    // The end of loading is noticed by an update, not by the thread itself, so joining the thread
    // alone would leave the completion unhandled.
    RunUpdate();
    ASSERT_TRUE(IsLoadingCompletionHandled());
  }

  // Counts either kind of event: 'U' for updates and 'D' for draw steps.
  int UpdatesIn(char kind) const { return static_cast<int>(std::count(events.begin(), events.end(), kind)); }

  // The longest run of updates with no draw step between them.
  int LongestRunWithoutDraw() const {
    int longest = 0;
    int run = 0;
    for (char e : events) {
      // A draw step sets the run back to zero. The sequence U U D U gives 2, not 3.
      run = e == 'U' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

  ManualClock& clock;
  std::vector<char> events;
  std::vector<uint32_t> presentTimes;
  int presents = 0;
  Gleam::Widget screenWidget;
  // Atomic because one test reads it from a second thread while the main loop is running.
  std::atomic<int> paceCalls{0};
  bool paceStarted = false;
  bool lastPaceAnswer = true;
  bool dirtyEveryUpdate = false;
  double refreshPeriod = 0;
  uint32_t refreshOrigin = 0;
  std::atomic<bool> holdLoading{false};
  std::atomic<bool> releaseLoading{false};
  std::thread::id shutdownThread;
};

class MainLoopTest : public ::testing::Test {
 protected:
  // Runs before the test body, so an app built there finds the manual clock already in place.
  MainLoopTest() { platform::set_clock(&clock); }
  ~MainLoopTest() override {
    // The tests register a local screen saver state by pointer. Clearing it here keeps one test's
    // state from reaching the next.
    platform::set_screen_saver_state(nullptr);
    platform::set_clock(nullptr);
  }

  // Time stands still until someone sleeps; the loop itself never does, so the tests decide when
  // time passes.
  ManualClock clock{100000};
  testing_support::TempFolder temp;
  testing_support::UserFolders folders{temp};
};

// One way of pacing the loop. Whatever the mode and refresh rate, the test expects the same update
// rate.
struct RateCase {
  const char* name;
  bool vsyncUpdateMode;
  int refreshRate;
  // The presents wait for the display's refresh, and pace the updates.
  bool vsyncPacing;
};

class UpdateRate : public MainLoopTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(UpdateRate, IsAHundredUpdatesASecond) {
  const RateCase& c = GetParam();
  LoopApp app(clock);
  app.vsyncUpdateMode = c.vsyncUpdateMode;
  app.refreshRate = c.refreshRate;
  app.waitForVSync = c.vsyncPacing;
  app.dirtyEveryUpdate = true;
  app.GetWidgetManager()->MarkAllDirty();
  if (c.vsyncPacing) {
    // Gives the fake display the same rate the app is told, so that the vsync test inside the loop
    // finds nothing suspicious.
    app.refreshPeriod = 1000.0 / c.refreshRate;
    app.refreshOrigin = clock.ms;
  }
  // The first second lets the pacing settle. Only the following three are measured, at one update
  // per 10 ms, which makes 300.
  app.RunFor(1000);
  int before = app.GetUpdateCount();
  app.RunFor(3000);
  EXPECT_NEAR(app.GetUpdateCount() - before, 300, 3);
  EXPECT_FALSE(app.IsVSyncBroken());
}

INSTANTIATE_TEST_SUITE_P(Pacing, UpdateRate,
                         ::testing::Values(RateCase{"Timer", false, 100, false},
                                           RateCase{"TimerInVSyncModeAt60Hz", true, 60, false},
                                           RateCase{"TimerInVSyncModeAt100Hz", true, 100, false},
                                           RateCase{"VSyncAt60Hz", true, 60, true},
                                           RateCase{"VSyncAt75Hz", true, 75, true},
                                           RateCase{"VSyncAt100Hz", true, 100, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainLoopTest, VSyncStepsTakeOneUpdateAndTheFractionsThatFallDue) {
  LoopApp app(clock);
  app.vsyncUpdateMode = true;
  app.refreshRate = 60;
  app.waitForVSync = true;
  app.dirtyEveryUpdate = true;
  app.GetWidgetManager()->MarkAllDirty();
  app.refreshPeriod = 1000.0 / 60;
  app.refreshOrigin = clock.ms;
  app.RunFor(2000);
  // Each refresh draws once; 1.67 updates per refresh come as one or two before each draw.
  EXPECT_NEAR(app.presents, 120, 2);
  EXPECT_LE(app.LongestRunWithoutDraw(), 2);
}

// A pause in milliseconds and the updates expected afterwards, one per 10 ms up to a ceiling of
// 200 ms. 150 ms gives 15, while 1000 ms and 60000 ms both give 20.
struct StallCase {
  uint32_t stallMs;
  int catchUpUpdates;
};

class Stall : public MainLoopTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(Stall, IsCaughtUpToAtMost200Ms) {
  LoopApp app(clock);
  app.RunFor(500);
  // Uses up whatever is still due, so that the updates counted below come from the stall alone.
  app.RunUntilWaiting();
  int before = app.GetUpdateCount();
  clock.sleep_ms(GetParam().stallMs);
  app.RunUntilWaiting();
  EXPECT_EQ(app.GetUpdateCount() - before, GetParam().catchUpUpdates);
}

INSTANTIATE_TEST_SUITE_P(Backlog, Stall,
                         ::testing::Values(StallCase{50, 5}, StallCase{150, 15}, StallCase{200, 20},
                                           StallCase{1000, 20}, StallCase{60000, 20}),
                         [](const auto& param) { return "Stalled" + std::to_string(param.param.stallMs) + "Ms"; });

// An update multiplier and the longest run of updates it allows between draw steps. For 0.25 the
// ceiling of 2.5 is 3.
struct RunCase {
  double multiplier;
  // The ceiling of ten updates per unit of the multiplier.
  int limit;
};

class UpdatesWithoutDraw : public MainLoopTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(UpdatesWithoutDraw, AreLimitedOnceLoadingIsDone) {
  LoopApp app(clock);
  app.updateMultiplier = GetParam().multiplier;
  // The limit on runs applies only after the end of loading has been handled. Without this call
  // the backlog would be caught up in one run.
  app.CompleteLoading();
  app.RunFor(500);
  app.RunUntilWaiting();
  app.events.clear();
  clock.sleep_ms(1000);
  // The clock stands still here, so all updates logged come from the stall. A multiplier of 1.0
  // gives 200 / 10 = 20 updates in runs of up to 10, and 0.25 gives 5 in runs of 2 or 3.
  app.RunUntilWaiting();
  // The whole 200 ms backlog is caught up, in runs with a draw step between them.
  EXPECT_EQ(app.UpdatesIn('U'), static_cast<int>(200 * GetParam().multiplier / app.frameTime));
  EXPECT_LE(app.LongestRunWithoutDraw(), GetParam().limit);
  EXPECT_GE(app.LongestRunWithoutDraw(), GetParam().limit - 1);
}

INSTANTIATE_TEST_SUITE_P(Multiplier, UpdatesWithoutDraw, ::testing::Values(RunCase{1.0, 10}, RunCase{0.25, 3}),
                         [](const auto& param) {
                           // Test names may not contain a decimal point, so 0.25 is written as 25
                           // percent.
                           return "Multiplier" + std::to_string(static_cast<int>(param.param.multiplier * 100)) +
                                  "Percent";
                         });

TEST_F(MainLoopTest, BeforeLoadingIsDoneTheBacklogIsCaughtUpInOneRun) {
  LoopApp app(clock);
  app.RunFor(500);
  app.RunUntilWaiting();
  app.events.clear();
  clock.sleep_ms(1000);
  app.RunUntilWaiting();
  EXPECT_EQ(app.UpdatesIn('U'), 20);
  EXPECT_EQ(app.LongestRunWithoutDraw(), 20);
}

TEST_F(MainLoopTest, NothingChangedStillPresentsOnceASecond) {
  struct Case {
    bool dirty;
    int presents;
  };
  // Over five seconds an unchanged screen is presented about once a second, and one dirtied by
  // every update about once per 10 ms update, which makes 500.
  for (Case c : {Case{false, 5}, Case{true, 500}}) {
    LoopApp app(clock);
    app.dirtyEveryUpdate = c.dirty;
    app.RunFor(5000);
    EXPECT_NEAR(app.presents, c.presents, 2) << "dirty " << c.dirty;
    EXPECT_EQ(app.GetDrawCount(), app.presents);
  }
}

TEST_F(MainLoopTest, WhileTheLoadingThreadWorksDrawsAreSpaced) {
  LoopApp app(clock);
  app.dirtyEveryUpdate = true;
  // Set before the thread starts. Otherwise the loading work could return before the hold is seen.
  app.holdLoading = true;
  app.StartLoadingThread();
  app.RunFor(1000);
  app.presentTimes.clear();
  app.RunFor(2000);
  ASSERT_GE(app.presentTimes.size(), 2u);
  for (size_t i = 1; i < app.presentTimes.size(); ++i)
    EXPECT_GE(app.presentTimes[i] - app.presentTimes[i - 1], 15u + 35u);
  // Presents at least 50 ms apart leave room for about 2000 / 50 = 40 in two seconds.
  EXPECT_NEAR(static_cast<int>(app.presentTimes.size()), 40, 2);

  app.releaseLoading = true;
  app.WaitForLoadingThread();
  app.RunFor(100);
  app.presentTimes.clear();
  app.RunFor(1000);
  EXPECT_NEAR(static_cast<int>(app.presentTimes.size()), 100, 2) << "one present per update again";
}

// Each entry is how long the display takes per refresh while it claims 60 Hz, for one test
// period of 100 updates; the first period only starts the test.
struct FallbackCase {
  const char* name;
  std::vector<double> periodMs;
  bool broken;
};

// A period counts as fast when its 100 presents take 800 ms, as at 8 ms each, but not at 900 ms.
// Three fast periods in a row mark vsync as broken, and a slower one in between starts the count
// again.
class VSyncFallback : public MainLoopTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(VSyncFallback, FollowsThreeFastPeriodsInARow) {
  const FallbackCase& c = GetParam();
  LoopApp app(clock);
  app.vsyncUpdateMode = true;
  app.refreshRate = 60;
  app.waitForVSync = true;
  app.dirtyEveryUpdate = true;
  app.GetWidgetManager()->MarkAllDirty();
  app.refreshOrigin = clock.ms;
  // One present per refresh and one update decision per present.
  for (size_t period = 0; period < c.periodMs.size(); ++period) {
    app.refreshPeriod = c.periodMs[period];
    // Blanks are counted from the start of each period, so a change of refresh period does not
    // leave the next blank at an odd distance.
    app.refreshOrigin = clock.ms;
    int target = static_cast<int>(period + 1) * 100;
    // The guard ends the loop should the app stop presenting, and the check below then reports the
    // result instead of the test hanging.
    for (int guard = 0; app.presents < target && guard < 100000; ++guard) {
      ASSERT_TRUE(app.PumpAndUpdateStep(nullptr));
      if (app.IsVSyncBroken()) break;
    }
  }
  EXPECT_EQ(app.IsVSyncBroken(), c.broken);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, VSyncFallback,
    ::testing::Values(FallbackCase{"ThreeAt800Ms", {16, 8, 8, 8, 8}, true},
                      FallbackCase{"TwoFastThenSlow", {16, 8, 8, 9, 16}, false},
                      FallbackCase{"OneSlowResetsTheStrikes", {16, 8, 8, 9, 8, 8, 16}, false},
                      FallbackCase{"ThreeAfterTheReset", {16, 8, 8, 9, 8, 8, 8, 8}, true},
                      FallbackCase{"RealRefresh", {16.667, 16.667, 16.667, 16.667, 16.667}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainLoopTest, BrokenVSyncPacesByTheTimer) {
  for (int refresh : {60, 100}) {
    LoopApp app(clock);
    app.vsyncUpdateMode = true;
    app.refreshRate = refresh;
    app.waitForVSync = true;
    app.dirtyEveryUpdate = true;
    // Set directly, without running the detection. The refresh period stays zero, so presents cost
    // no time and the timer alone must hold the rate at 200 updates in two seconds.
    app.MarkVSyncBroken();
    // A display that presents at once: without the timer the updates would race ahead.
    app.RunFor(1000);
    int before = app.GetUpdateCount();
    app.RunFor(2000);
    EXPECT_NEAR(app.GetUpdateCount() - before, 200, 2) << refresh << " Hz";
    EXPECT_TRUE(app.IsVSyncBroken());
  }
}

TEST_F(MainLoopTest, AStoppedMultiplierNeitherUpdatesNorDrawsButKeepsPumping) {
  LoopApp app(clock);
  app.updateMultiplier = 0;
  app.dirtyEveryUpdate = true;
  // Gives the loop something to draw from the start, so that zero presents show drawing was held
  // back and not merely unneeded.
  app.GetWidgetManager()->MarkAllDirty();
  int steps = 0;
  for (; steps < 200; ++steps) {
    ASSERT_TRUE(app.PumpAndUpdateStep(nullptr));
    clock.sleep_ms(5);
  }
  EXPECT_EQ(app.GetUpdateCount(), 0);
  EXPECT_EQ(app.presents, 0);
  EXPECT_EQ(app.paceCalls, steps / 2) << "every other step pumps";
}

TEST_F(MainLoopTest, AShutdownFromAnotherThreadIsCarriedOutByTheNextPacingStep) {
  LoopApp app(clock);
  app.Init();
  app.RunFor(100);
  app.RunUntilWaiting();
  // Joined at once, so the request is complete before it is checked. From a foreign thread it is
  // only recorded, and the shutdown itself waits for the loop's thread.
  std::thread([&] { app.Shutdown(); }).join();
  EXPECT_TRUE(app.IsShutdownRequested());
  EXPECT_FALSE(app.IsShuttingDown());

  int paceCalls = app.paceCalls;
  while (app.paceCalls == paceCalls) ASSERT_TRUE(app.PumpAndUpdateStep(nullptr));
  EXPECT_TRUE(app.IsShuttingDown());
  EXPECT_EQ(app.shutdownThread, std::this_thread::get_id());
  // The step that carries out the shutdown still returns true. Only the one after it tells the
  // caller to stop.
  EXPECT_FALSE(app.PumpAndUpdateStep(nullptr)) << "the loops are left";
}

TEST_F(MainLoopTest, TheMainLoopEndsWhenAnotherThreadAsksForIt) {
  LoopApp app(clock);
  app.Init();
  std::thread other([&] {
    while (app.paceCalls.load() < 10) std::this_thread::yield();
    app.Shutdown();
  });
  app.paceCalls = 0;
  app.RunMainLoop();
  other.join();
  EXPECT_TRUE(app.IsShuttingDown());
  EXPECT_EQ(app.shutdownThread, std::this_thread::get_id());
}

// The pause is due two seconds before the screen saver, but never after less than one second idle:
// 600 s gives 598000 ms, and 2 s gives 1000 ms instead of zero.
struct IdleCase {
  const char* name;
  bool active;
  int timeoutSeconds;
  // Idle time after which updates stop.
  uint32_t pausesAfterMs;
};

class IdlePause : public MainLoopTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdlePause, StartsAFewSecondsBeforeTheScreenSaver) {
  const IdleCase& c = GetParam();
  platform::ScreenSaverState system;
  system.active = c.active;
  system.timeout_seconds = c.timeoutSeconds;
  system.last_input_tick = clock.ms;
  platform::set_screen_saver_state(&system);
  LoopApp app(clock);
  uint32_t input = clock.ms;

  // The time is passed in, so the idle limit can be tested to the millisecond without moving the
  // clock. With a 60 s timeout, 58000 ms still updates and 58001 ms does not.
  Gleam::CheckScreenSaverIdle(input + c.pausesAfterMs);
  EXPECT_TRUE(app.RunUpdate()) << "idle exactly as long as the limit";
  Gleam::CheckScreenSaverIdle(input + c.pausesAfterMs + 1);
  EXPECT_EQ(app.RunUpdate(), !c.active) << "idle longer than the limit";
}

INSTANTIATE_TEST_SUITE_P(Timeouts, IdlePause,
                         ::testing::Values(IdleCase{"TenMinutes", true, 600, 598000},
                                           IdleCase{"OneMinute", true, 60, 58000},
                                           IdleCase{"AtLeastOneSecond", true, 2, 1000},
                                           IdleCase{"ScreenSaverOff", false, 60, 58000}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainLoopTest, TheIdlePauseLastsWhileTheScreenSaverRuns) {
  platform::ScreenSaverState system;
  system.active = true;
  system.timeout_seconds = 60;
  system.last_input_tick = clock.ms;
  platform::set_screen_saver_state(&system);
  LoopApp app(clock);
  uint32_t input = clock.ms;
  // Idle for 60000 ms against a limit of 58000 ms, so the pause is on before the screen saver is
  // reported as running.
  Gleam::CheckScreenSaverIdle(input + 60000);
  ASSERT_FALSE(app.RunUpdate());

  system.running = true;
  system.last_input_tick = input + 60500;
  // The last input is only 500 ms old here, far below the limit, so it is the running flag alone
  // that keeps the updates paused.
  Gleam::CheckScreenSaverIdle(input + 61000);
  EXPECT_FALSE(app.RunUpdate()) << "paused while the screen saver runs, whatever the input";
  system.running = false;
  Gleam::CheckScreenSaverIdle(input + 62000);
  EXPECT_TRUE(app.RunUpdate());
}

// Regression: before loading was done, an update refused by the idle pause was decided again at
// once, step after step, without pumping or drawing, and only the draw step can end the pause.
TEST_F(MainLoopTest, ARefusedUpdateGoesOnToDrawAndPumpSoThatTheIdlePauseCanEnd) {
  platform::ScreenSaverState system;
  system.active = true;
  // Three seconds less two leaves an idle limit of one second, so about 100 updates run before the
  // pause.
  system.timeout_seconds = 3;
  system.last_input_tick = clock.ms;
  platform::set_screen_saver_state(&system);
  LoopApp app(clock);
  ASSERT_FALSE(app.IsLoadingCompletionHandled());

  app.RunFor(3000);
  int paused = app.GetUpdateCount();
  EXPECT_NEAR(paused, 100, 12) << "the pause begins about a second after the last input";
  app.events.clear();
  int stepsBefore = app.paceCalls;
  app.RunFor(2000);
  EXPECT_EQ(app.GetUpdateCount(), paused);
  EXPECT_GT(app.UpdatesIn('D'), 0) << "the draw step still runs its idle check";
  EXPECT_GT(app.paceCalls - stepsBefore, 0);

  int pacedSteps = app.paceCalls;
  int steps = 0;
  // Pacing on every one of these steps would mean that nothing else got a turn. Fewer pacing calls
  // than steps shows the loop moving between its stages.
  for (; steps < 20; ++steps) ASSERT_TRUE(app.PumpAndUpdateStep(nullptr));
  EXPECT_LT(app.paceCalls - pacedSteps, steps) << "the loop goes back to pumping";

  system.last_input_tick = clock.ms;
  // The new input allows about another second of updates before the pause returns, roughly 100, so
  // more than 50 is a comfortable lower bound.
  app.RunFor(1500);
  EXPECT_GT(app.GetUpdateCount(), paused + 50) << "input ends the pause";
}

TEST_F(MainLoopTest, TheOverlayBoxSitsTenPixelsFromTheBottomRightCorner) {
  LoopApp app(clock);
  app.width = 200;
  app.height = 100;
  Gleam::DDImage screen(nullptr);
  screen.SetBits(std::vector<uint32_t>(200 * 100, 0xFFFFFFFF).data(), 200, 100, false);
  app.GetWidgetManager()->screenImage = &screen;
  app.SetDebugOverlay(true, 0);
  ASSERT_TRUE(app.DrawFrame()) << "turning the overlay on redraws everything";

  // The box is 50 wide and as high as its system font plus 4.
  int boxHeight = 0;
  {
    Gleam::SysFont font(&app, "Tahoma", 8, 0, false, false, false);
    boxHeight = font.GetHeight() + 4;
  }
  // A font without any height would leave only the 4 extra rows, and the corner checks would then
  // say little.
  ASSERT_GT(boxHeight, 4);
  const int top = 90 - boxHeight;
  const uint32_t* pixels = screen.GetBits();
  auto at = [&](int x, int y) { return pixels[y * 200 + x]; };
  // The box covers columns 140 to 189, since 200 - 10 - 50 = 140, and rows from top to 89. The
  // first two checks hit opposite corners just inside it, the other four the pixels just outside.
  EXPECT_EQ(at(140, top), 0xFF000000u);
  EXPECT_EQ(at(189, 89), 0xFF000000u);
  EXPECT_EQ(at(139, top), 0xFFFFFFFFu);
  EXPECT_EQ(at(190, 89), 0xFFFFFFFFu);
  EXPECT_EQ(at(140, top - 1), 0xFFFFFFFFu);
  EXPECT_EQ(at(140, 90), 0xFFFFFFFFu);
  // The image is declared after the app and so is destroyed first. The manager must not keep
  // pointing at it.
  app.GetWidgetManager()->screenImage = nullptr;
}

// Updates draw nothing, live or while a demo records: the draw step draws the frame it presents.
// Drawing moves nothing, so a recording needs no frame per update to be played back alike.
TEST_F(MainLoopTest, UpdatesDrawNothingAndTheDrawStepDrawsLiveOrWhileADemoRecords) {
  class DrawCountingWidget : public Gleam::Widget {
   public:
    // Covers the whole screen image, so any drawing of the dirty screen has to include this
    // widget.
    DrawCountingWidget() { Resize(0, 0, 200, 100); }
    void Draw(Gleam::Graphics* /*g*/) override { ++draws; }
    int draws = 0;
  };
  for (const bool recording : {false, true}) {
    SCOPED_TRACE(recording);
    LoopApp app(clock);
    if (recording) app.HandleCommandLineParam("-record", "");
    std::vector<uint32_t> bits(200 * 100, 0);
    Gleam::DDImage screen(nullptr);
    screen.SetBits(bits.data(), 200, 100, false);
    app.GetWidgetManager()->screenImage = &screen;
    DrawCountingWidget widget;
    app.GetWidgetManager()->AddWidget(&widget);
    app.dirtyEveryUpdate = true;
    // Each update marks everything dirty again, yet the three together lead to a single draw and a
    // single present below.
    for (int i = 0; i < 3; ++i) app.RunUpdate();
    EXPECT_EQ(widget.draws, 0);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(widget.draws, 1);
    EXPECT_EQ(app.presents, 1);
    // As with the image, the widget is destroyed before the app and has to leave the manager while
    // it still exists.
    app.GetWidgetManager()->RemoveWidget(&widget);
    app.GetWidgetManager()->screenImage = nullptr;
  }
}

TEST_F(MainLoopTest, TheFrameTimerCapsTheBacklogAndStartsAfresh) {
  LoopApp app(clock);
  app.ResetFrameTimer();
  clock.sleep_ms(150);
  app.AccumulateFrameTime();
  clock.sleep_ms(150);
  // Each wait is below the 200 ms ceiling, but their sum of 300 ms is not. The 20 updates show
  // that the cap holds for the accumulated time and not just for a single step.
  app.AccumulateFrameTime();
  app.RunUntilWaiting();
  EXPECT_EQ(app.GetUpdateCount(), 20);

  app.ResetFrameTimer();
  app.RunUntilWaiting();
  EXPECT_EQ(app.GetUpdateCount(), 20) << "a reset forgets the backlog";
}

}  // namespace
