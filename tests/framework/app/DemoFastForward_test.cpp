#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/app/MessageWindowApp.h"
#include "framework/graphics/DDImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Window.h"
#include "support/ManualClock.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using namespace platform;

// Jumps in a played demo run the updates back to back, muted, with a frame now and then; a
// single step runs one update and shows it; running to the end goes on until the demo's close.
// Played at its own pace, a demo keeps the recorded hundred updates a second when its frames take
// long to draw: the updates then share the frames.

namespace {

using testing_support::ManualClock;
using testing_support::ScopedEnv;

// Time moves only while muted updates run back to back, ten milliseconds each, as a fast-forward
// on a slow machine would take; otherwise it stands still.
class PlaybackApp : public testing_support::MessageWindowApp {
 public:
  PlaybackApp(const std::string& file, const char* mode, ManualClock& time) : clock(time) {
    productVersion = "1.0";
    demoFileName = file;
    HandleCommandLineParam(mode, "");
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

  ManualClock& clock;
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

  ManualClock clock{50000, ManualClock::Sleep::StandsStill};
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

  // For ever: muted through the rest of the demo, up to its recorded close.
  play.Type(u'm');
  play.StepUntil(800);
  for (int i = 0; i < 10 && !play.IsShuttingDown(); ++i) play.PumpAndUpdateStep(nullptr);
  EXPECT_EQ(play.GetUpdateCount(), 800);
  EXPECT_TRUE(play.IsShuttingDown());
  EXPECT_EQ(play.mutedUpdates, 300 + 800 - (reached + 1));
}

// Each frame takes 25 ms to draw (by the fake clock): played back, the demo still runs a hundred
// updates a second, two or three to a presented frame, as the recording did. Drawn after every
// update, it would run forty a second.
TEST_F(DemoFastForwardTest, APlayedDemoKeepsItsPaceWhenItsFramesTakeLongToDraw) {
  class SlowWidget : public Gleam::Widget {
   public:
    explicit SlowWidget(ManualClock& time) : clock(time) { Resize(0, 0, 64, 32); }
    void Draw(Gleam::Graphics* /*g*/) override {
      clock.ms += 25;
      ++draws;
    }
    ManualClock& clock;
    int draws = 0;
  };
  class SlowFramesApp : public PlaybackApp {
   public:
    using PlaybackApp::PlaybackApp;
    void UpdateOnce() override {
      PlaybackApp::UpdateOnce();
      // Something moves in every update: each frame has to be drawn.
      GetWidgetManager()->MarkAllDirty();
    }
    bool PaceFrame(bool allowSleep) override {
      paced = true;
      waited = !PlaybackApp::PaceFrame(allowSleep);
      return !waited;
    }
    bool paced = false;
    bool waited = false;
  };

  Record();
  SlowFramesApp play(file(), "-play", clock);
  std::string error;
  ASSERT_TRUE(play.LoadDemoRecording(error)) << error;
  std::vector<uint32_t> bits(64 * 32, 0);
  Gleam::DDImage screen(nullptr);
  screen.SetBits(bits.data(), 64, 32, false);
  play.GetWidgetManager()->screenImage = &screen;
  SlowWidget widget(clock);
  play.GetWidgetManager()->AddWidget(&widget);

  // Two seconds of the loop; a step that would have waited lets a millisecond pass.
  const uint32_t start = clock.ms;
  const int firstUpdate = play.GetUpdateCount();
  const int firstDraw = play.GetDrawCount();
  while (clock.ms - start < 2000 && play.GetUpdateCount() < 790) {
    play.paced = false;
    play.PumpAndUpdateStep(nullptr);
    if (play.paced && play.waited) clock.ms += 1;
  }
  const uint32_t elapsed = clock.ms - start;
  const int updates = play.GetUpdateCount() - firstUpdate;
  const int presented = play.GetDrawCount() - firstDraw;
  EXPECT_GE(elapsed, 2000u);
  EXPECT_NEAR(updates, 200, 15) << "in " << elapsed << " ms";
  ASSERT_GT(presented, 0);
  EXPECT_EQ(widget.draws, presented) << "only the frames presented are drawn";
  const double perFrame = static_cast<double>(updates) / presented;
  EXPECT_GE(perFrame, 2.0);
  EXPECT_LE(perFrame, 3.0);
  play.GetWidgetManager()->RemoveWidget(&widget);
  play.GetWidgetManager()->screenImage = nullptr;
}
