#include "framework/GleamAppBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using namespace platform;
using Gleam::GleamAppBase;
using Gleam::WindowHandle;

// Jumps in a played demo run the updates back to back, muted, with a frame now and then; a
// single step runs one update and shows it.

namespace {

using testing_support::ScopedEnv;

// Time moves only while muted updates run back to back, ten milliseconds each, as a fast-forward
// on a slow machine would take; otherwise it stands still.
class UpdateClock final : public Clock {
 public:
  std::atomic<uint32_t> ms{50000};
  uint32_t tick_count_ms() override { return ms; }
  int64_t performance_counter() override { return int64_t{ms.load()} * 1000; }
  int64_t performance_frequency() override { return 1000000; }
  void sleep_ms(uint32_t /*n*/) override {}
};

class PlaybackApp : public GleamAppBase {
 public:
  PlaybackApp(const std::string& file, const char* mode, UpdateClock& time) : clock(time) {
    RegisterWindowClasses();
    WindowDesc desc;
    desc.class_name = Gleam::kMainWindowClass;
    desc.visible = false;
    WindowHandle window = open_window(desc);
    set_window_user_data(window, this);
    SetMainWindow(window);
    productVersion = "1.0";
    demoFileName = file;
    HandleCommandLineParam(mode, "");
  }
  ~PlaybackApp() override {
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }
  void ApplyCursor() override {}
  void OnCloseRequested() override {}

  void UpdateOnce() override {
    GleamAppBase::UpdateOnce();
    if (IsMuted()) {
      ++mutedUpdates;
      clock.ms += 10;
    }
  }
  bool DrawFrame() override {
    drawnAt.push_back(GetUpdateCount());
    return GleamAppBase::DrawFrame();
  }

  void Type(char16_t c) { Gleam::WindowProcedure(GetMainWindow(), WM_CHAR, c, 0); }
  // Loop steps until the update count reaches `update` (or a step limit runs out).
  void StepUntil(int update) {
    for (int i = 0; i < 100000 && GetUpdateCount() < update; ++i) PumpAndUpdateStep(nullptr);
  }

  UpdateClock& clock;
  int mutedUpdates = 0;
  std::vector<int> drawnAt;
};

class DemoFastForwardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  DemoFastForwardTest() { set_clock(&clock); }
  ~DemoFastForwardTest() override {
    set_clock(nullptr);
    clear_messages();
  }

  // A recording of 800 quiet updates, closed at the end.
  void Record() {
    PlaybackApp app(file(), "-record", clock);
    for (int i = 0; i < 800; ++i) app.RunUpdate();
    Gleam::WindowProcedure(app.GetMainWindow(), WM_CLOSE, 0, 0);
    while (app.GetQueuedMessageCount() > 0) app.HandleQueuedMessage(true);
  }
  std::string file() const { return temp / "quiet.dmo"; }

  UpdateClock clock;
  testing_support::TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
};

}  // namespace

TEST_F(DemoFastForwardTest, AJumpRunsMutedAndDrawsAboutOnceASecond) {
  Record();
  PlaybackApp play(file(), "-play", clock);
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  ASSERT_EQ(play.GetDemoEndUpdate(), 800);

  // Five seconds before the end: update 300, three seconds of updates at ten milliseconds.
  play.Type(u'9');
  ASSERT_EQ(play.GetDemoJumpTarget(), 300);
  play.StepUntil(300);
  EXPECT_EQ(play.GetUpdateCount(), 300);
  EXPECT_EQ(play.mutedUpdates, 300);
  EXPECT_TRUE(play.IsMuted());
  EXPECT_EQ(play.drawnAt, (std::vector<int>{100, 200, 300}));

  // At the target the sound comes back; with the time standing still, at most the update that
  // the last step's time paid for follows.
  for (int i = 0; i < 50; ++i) play.PumpAndUpdateStep(nullptr);
  EXPECT_FALSE(play.IsMuted());
  const int reached = play.GetUpdateCount();
  EXPECT_LE(reached, 301);

  // One step: one update, with sound, and its frame.
  play.drawnAt.clear();
  play.Type(u'n');
  for (int i = 0; i < 50; ++i) play.PumpAndUpdateStep(nullptr);
  EXPECT_EQ(play.GetUpdateCount(), reached + 1);
  EXPECT_EQ(play.mutedUpdates, 300);
  EXPECT_EQ(play.drawnAt, std::vector<int>{reached + 1});
}
