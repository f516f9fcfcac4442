#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "support/HeadlessRun.h"
#include "support/TempFolder.h"

using Gleam::GleamAppBase;

// The whole shell end to end on the headless video driver: Init opens the real windows and the
// display, Start shows the window and runs the real loop, a click injected as the window system
// would deliver it reaches a widget, the widget's new look reaches the presented frame, and the
// application shuts down and goes away with its windows.

namespace {

const Gleam::Color kBefore(200, 40, 40);
const Gleam::Color kAfter(40, 160, 220);

// Fills its area with one colour; a press turns it into the other.
class Swatch : public Gleam::Widget {
 public:
  Swatch() { Resize(40, 30, 100, 80); }
  void Draw(Gleam::Graphics* g) override {
    g->SetColor(pressed ? kAfter : kBefore);
    g->FillRect(0, 0, width, height);
  }
  void MouseDown(int /*mouseX*/, int /*mouseY*/, int /*button*/, int /*clickCount*/) override {
    ++presses;
    pressed = true;
    MarkDirty();
  }

  bool pressed = false;
  int presses = 0;
};

// Lets the loop run until the swatch has been drawn, clicks it, and ends the run a few hundred
// updates later. Between steps it sleeps out the wait the pacing reports, as the application
// layer does.
class ShellRunApp : public GleamAppBase {
 public:
  static constexpr int kUpdatesBeforeClick = 50;
  static constexpr int kUpdatesAfterClick = 250;
  // Only a loop that never gets there ends here; the assertions then tell what was missing.
  static constexpr int kGiveUpUpdates = 5000;

  ShellRunApp() {
    productName = "ShellRunProduct";
    width = 320;
    height = 240;
    want3D = false;
  }
  ~ShellRunApp() override {
    if (GetWidgetManager() != nullptr) GetWidgetManager()->RemoveWidget(&swatch);
  }

  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }

  bool PaceFrame(bool allowSleep) override {
    bool paced = GleamAppBase::PaceFrame(allowSleep);
    Script();
    if (!paced) platform::sleep_ms(1);
    return paced;
  }

  bool ReadFrame(std::vector<uint32_t>& pixels, int& frameWidth, int& frameHeight) {
    return GetDisplayDevice() != nullptr &&
           Gleam::ReadPresentedFrame(GetDisplayDevice()->directDraw, pixels, frameWidth, frameHeight);
  }

  Swatch swatch;
  std::vector<uint32_t> frameBeforeClick;
  int frameWidthBeforeClick = 0;
  int showStateWhileRunning = -1;
  int clickUpdate = -1;

 private:
  void Script() {
    const int updates = GetUpdateCount();
    if (clickUpdate < 0) {
      if (updates < kUpdatesBeforeClick || GetDrawCount() == 0) return;
      int frameHeight = 0;
      ReadFrame(frameBeforeClick, frameWidthBeforeClick, frameHeight);
      showStateWhileRunning = platform::window_show_state(GetMainWindow());
      Click(90, 70);
      clickUpdate = updates;
    } else if (updates >= clickUpdate + kUpdatesAfterClick) {
      Shutdown();
    }
    if (updates >= kGiveUpUpdates) Shutdown();
  }

  void Click(int clientX, int clientY) {
    platform::RawEvent event;
    event.window = GetMainWindow();
    event.x = clientX;
    event.y = clientY;
    event.kind = platform::RawEvent::Kind::MouseMove;
    platform::inject(event);
    event.button = 1;
    event.clicks = 1;
    event.kind = platform::RawEvent::Kind::ButtonDown;
    platform::inject(event);
    event.kind = platform::RawEvent::Kind::ButtonUp;
    platform::inject(event);
  }
};

// The frame's pixel as 0x00RRGGBB; a 16-bit desktop widens its channels, so compare loosely.
bool Shows(const std::vector<uint32_t>& pixels, int frameWidth, int x, int y, const Gleam::Color& colour) {
  size_t at = static_cast<size_t>(y) * static_cast<size_t>(frameWidth) + static_cast<size_t>(x);
  if (frameWidth <= 0 || at >= pixels.size()) return false;
  uint32_t pixel = pixels[at];
  auto near = [](uint32_t channel, int want) { return std::abs(static_cast<int>(channel & 0xFF) - want) <= 8; };
  return near(pixel >> 16, colour.red) && near(pixel >> 8, colour.green) && near(pixel, colour.blue);
}

class ShellRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override { platform::clear_messages(); }

  testing_support::TempFolder temp;
  testing_support::HeadlessRun headless{temp};
};

}  // namespace

TEST_F(ShellRunTest, AClickReachesAWidgetAndItsNewLookReachesTheScreen) {
  auto app = std::make_unique<ShellRunApp>();
  app->GetWidgetManager()->AddWidget(&app->swatch);
  app->Init();
  ASSERT_TRUE(app->IsInitialised());
  const Gleam::WindowHandle mainWindow = app->GetMainWindow();
  const Gleam::WindowHandle invisibleWindow = app->GetInvisibleWindow();
  ASSERT_TRUE(platform::is_window(mainWindow));
  ASSERT_TRUE(platform::is_window(invisibleWindow));
  // Made hidden; Start shows it.
  EXPECT_EQ(platform::window_show_state(mainWindow), platform::SW_HIDE);

  app->Start();

  EXPECT_TRUE(app->IsShuttingDown());
  EXPECT_EQ(app->showStateWhileRunning, platform::SW_SHOWNORMAL);
  ASSERT_GE(app->clickUpdate, 0) << "the swatch was never drawn";
  EXPECT_GE(app->GetUpdateCount(), ShellRunApp::kUpdatesBeforeClick + ShellRunApp::kUpdatesAfterClick);
  EXPECT_EQ(app->swatch.presses, 1);

  // Before the click the swatch showed its first colour on black.
  const auto& before = app->frameBeforeClick;
  EXPECT_EQ(app->frameWidthBeforeClick, 320);
  EXPECT_TRUE(Shows(before, app->frameWidthBeforeClick, 90, 70, kBefore));
  EXPECT_TRUE(Shows(before, app->frameWidthBeforeClick, 40, 30, kBefore));
  EXPECT_TRUE(Shows(before, app->frameWidthBeforeClick, 10, 10, Gleam::Color(0, 0, 0)));

  std::vector<uint32_t> after;
  int frameWidth = 0;
  int frameHeight = 0;
  ASSERT_TRUE(app->ReadFrame(after, frameWidth, frameHeight));
  EXPECT_EQ(frameWidth, 320);
  EXPECT_EQ(frameHeight, 240);
  for (auto [x, y] : {std::pair{40, 30}, std::pair{90, 70}, std::pair{139, 109}})
    EXPECT_TRUE(Shows(after, frameWidth, x, y, kAfter)) << x << "," << y;
  EXPECT_TRUE(Shows(after, frameWidth, 140, 110, Gleam::Color(0, 0, 0)));
  EXPECT_TRUE(Shows(after, frameWidth, 10, 10, Gleam::Color(0, 0, 0)));

  // Shut down hides the window; the application takes both windows with it.
  EXPECT_EQ(platform::window_show_state(mainWindow), platform::SW_HIDE);
  app.reset();
  EXPECT_EQ(Gleam::gApp, nullptr);
  EXPECT_FALSE(platform::is_window(mainWindow));
  EXPECT_FALSE(platform::is_window(invisibleWindow));
}
