#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/Random.h"
#include "platform/Window.h"
#include "support/HeadlessRun.h"
#include "support/TempFolder.h"

using Gleam::GleamAppBase;

// A whole run recorded on the headless video driver, with input injected as the window system
// delivers it, plays back to the same frames at the same updates: the input, the random numbers
// and the moment loading ended all come from the demo.

namespace {

using Frame = std::vector<uint32_t>;

// Its look depends on everything a demo has to bring back: a random colour drawn every update,
// the mouse position, clicks, typed characters and wheel steps.
class Scene : public Gleam::Widget {
 public:
  Scene() { Resize(0, 0, 160, 120); }
  bool WantsFocus() override { return true; }
  void Update() override {
    noise = platform::rand();
    MarkDirty();
  }
  void Draw(Gleam::Graphics* g) override {
    g->SetColor(Gleam::Color(noise & 0xFF, (noise >> 8) & 0x7F, typed & 0xFF));
    g->FillRect(0, 0, width, height);
    g->SetColor(Gleam::Color(255, 255, 255));
    g->FillRect(mouseX - 2, mouseY - 2, 5, 5);
    g->SetColor(Gleam::Color(0, 255, 0));
    for (int i = 0; i < clicks; ++i) g->FillRect(4 + 6 * i, 4, 4, 4);
    g->SetColor(Gleam::Color(0, 0, 255));
    g->FillRect(4, 100, 10 * (wheel + 5), 4);
  }
  void MouseMove(int px, int py) override {
    mouseX = px;
    mouseY = py;
  }
  void MouseDownCode(int px, int py, int /*code*/) override {
    mouseX = px;
    mouseY = py;
    ++clicks;
  }
  void KeyChar(char16_t c) override { typed = static_cast<int>(c); }
  void MouseWheel(int delta) override { wheel += delta; }

  int noise = 0;
  int mouseX = 0;
  int mouseY = 0;
  int clicks = 0;
  int typed = 0;
  int wheel = 0;
};

// Records or plays; while recording it injects a script of input at fixed updates and closes
// the window at the end. Both runs read a frame back at the same update numbers.
class ReplayApp : public GleamAppBase {
 public:
  static constexpr int kCloseUpdate = 260;
  static constexpr int kGiveUpPaces = 2000000;

  explicit ReplayApp(bool recording, bool switching = false) : script(recording), switchMode(switching) {
    productName = "DemoReplayProduct";
    productVersion = "1.0";
    registryKey = "DemoReplayTest";
    width = 160;
    height = 120;
    want3D = false;
    // Records count updates, not milliseconds: a short update keeps the runs from idling.
    frameTime = 2;
    GetWidgetManager()->AddWidget(&scene);
    GetWidgetManager()->SetFocus(&scene);
  }
  ~ReplayApp() override {
    if (GetWidgetManager() != nullptr) GetWidgetManager()->RemoveWidget(&scene);
  }

  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }

  bool PaceFrame(bool allowSleep) override {
    bool paced = GleamAppBase::PaceFrame(allowSleep);
    if (script) Script();
    // A replay that drifted would wait for ever at the end of its records.
    if (++paces > kGiveUpPaces) Shutdown();
    if (!paced) platform::sleep_ms(1);
    return paced;
  }

  void UpdateOnce() override {
    GleamAppBase::UpdateOnce();
    int update = GetUpdateCount();
    if (update % 20 != 0) return;
    Gleam::WidgetManager* widgets = GetWidgetManager();
    widgets->MarkAllDirty();
    widgets->DrawScreen();
    PresentFrame(nullptr);
    Frame pixels;
    int frameWidth = 0;
    int frameHeight = 0;
    if (Gleam::ReadPresentedFrame(GetDisplayDevice()->directDraw, pixels, frameWidth, frameHeight))
      frames[update] = pixels;
  }

  Scene scene;
  std::map<int, Frame> frames;

 private:
  void Script() {
    const int update = GetUpdateCount();
    if (done.count(update) != 0) return;
    done.insert(update);
    platform::RawEvent event;
    event.window = GetMainWindow();
    auto send = [&event](platform::RawEvent::Kind kind) {
      event.kind = kind;
      platform::inject(event);
    };
    switch (update) {
      case 30:
        event.x = 20;
        event.y = 30;
        send(platform::RawEvent::Kind::MouseMove);
        break;
      case 45:
        event.x = 100;
        event.y = 70;
        send(platform::RawEvent::Kind::MouseMove);
        event.button = 1;
        send(platform::RawEvent::Kind::ButtonDown);
        send(platform::RawEvent::Kind::ButtonUp);
        break;
      case 90:
        event.text = "q\xD0\x96";  // a character beyond one byte as well
        send(platform::RawEvent::Kind::Text);
        break;
      case 100:
        if (!switchMode) break;
        // Alt+Return: the window is made again for the other mode.
        event.key = kReturnKey;
        event.modifiers = platform::kModAlt;
        send(platform::RawEvent::Kind::KeyDown);
        send(platform::RawEvent::Kind::KeyUp);
        break;
      case 130:
        event.wheel_y = 2;
        send(platform::RawEvent::Kind::Wheel);
        break;
      case 170:
        event.x = 110;
        event.y = 72;
        send(platform::RawEvent::Kind::MouseMove);
        event.button = 3;
        send(platform::RawEvent::Kind::ButtonDown);
        send(platform::RawEvent::Kind::ButtonUp);
        break;
      case kCloseUpdate:
        send(platform::RawEvent::Kind::CloseRequest);
        break;
      default:
        break;
    }
  }

  static constexpr uint32_t kReturnKey = 0x28;

  bool script;
  bool switchMode;
  int paces = 0;
  std::set<int> done;
};

class DemoReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override {
    platform::set_command_line_text("");
    platform::clear_messages();
  }

  struct Run {
    std::map<int, Frame> frames;
    int updates = 0;
    int clicks = 0;
    int typed = 0;
    int wheel = 0;
    bool windowed = true;
  };

  Run RunApp(bool recording, bool switchMode = false) {
    platform::set_command_line_text(std::string("game ") + (recording ? "-record" : "-play") + " -demofile=" +
                                    (temp / "replay.dmo"));
    Run run;
    auto app = std::make_unique<ReplayApp>(recording, switchMode);
    app->Init();
    app->Start();
    run.frames = app->frames;
    run.updates = app->GetUpdateCount();
    run.clicks = app->scene.clicks;
    run.typed = app->scene.typed;
    run.wheel = app->scene.wheel;
    run.windowed = app->windowedWanted;
    return run;
  }

  testing_support::TempFolder temp;
  testing_support::HeadlessRun headless{temp};
};

}  // namespace

TEST_F(DemoReplayTest, APlayedDemoShowsTheRecordedFrames) {
  Run recorded = RunApp(true);
  ASSERT_GE(recorded.updates, ReplayApp::kCloseUpdate);
  ASSERT_EQ(recorded.clicks, 2);
  ASSERT_EQ(recorded.typed, 0x416);
  ASSERT_EQ(recorded.wheel, 2);

  Run played = RunApp(false);
  EXPECT_EQ(played.updates, recorded.updates);
  EXPECT_EQ(played.clicks, recorded.clicks);
  EXPECT_EQ(played.typed, recorded.typed);
  EXPECT_EQ(played.wheel, recorded.wheel);
  ASSERT_EQ(played.frames.size(), recorded.frames.size());
  ASSERT_GE(recorded.frames.size(), static_cast<size_t>(ReplayApp::kCloseUpdate / 20));
  for (const auto& [update, frame] : recorded.frames) {
    auto it = played.frames.find(update);
    ASSERT_NE(it, played.frames.end()) << "no frame at update " << update;
    EXPECT_TRUE(it->second == frame) << "the frames at update " << update << " differ";
  }
}

TEST_F(DemoReplayTest, ARecordingAcrossAWindowModeSwitchReplaysExactly) {
  Run recorded = RunApp(true, true);
  ASSERT_FALSE(recorded.windowed) << "Alt+Return went to full screen";
  ASSERT_EQ(recorded.clicks, 2);
  ASSERT_EQ(recorded.wheel, 2);

  // The playback keeps its window; everything after the switch must still come in step.
  Run played = RunApp(false);
  EXPECT_EQ(played.updates, recorded.updates);
  EXPECT_EQ(played.clicks, recorded.clicks);
  EXPECT_EQ(played.typed, recorded.typed);
  EXPECT_EQ(played.wheel, recorded.wheel);
  EXPECT_EQ(played.frames.size(), recorded.frames.size());
}
