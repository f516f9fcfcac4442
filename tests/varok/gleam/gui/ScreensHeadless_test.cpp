// Screens run through the real application on the offscreen video driver, on both drawing paths:
// the logo sequence checked in the presented frames at chosen updates, a screen with a button
// clicked through the screen system, and the grey picture of a covered screen taken from either
// path's frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/GleamAppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "src/varok/gleam/gui/LogoFaderScreen.h"
#include "src/varok/gleam/gui/ScreenEffect.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/utils.h"
#include "support/NoDirect3D.h"
#include "support/ScopedEnv.h"
#include "support/ScreenTestApp.h"
#include "support/TempFolder.h"

using namespace varok::gleam;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The application with a screen system that runs in every update, before the widgets.
class ScreensApp : public Gleam::GleamAppBase {
 public:
  ScreensApp() {
    RegisterWindowClasses();
    width = kWidth;
    height = kHeight;
    registryKey = "Vantorel41\\ScreensTest";
  }
  ~ScreensApp() override {
    screens.reset();
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }
  void Open() {
    CreateMainWindow();
    screens = std::make_unique<ScreenSystem>(*GetWidgetManager());
  }
  void UpdateOnce() override {
    if (screens) screens->calculate();
    GleamAppBase::UpdateOnce();
  }
  // One update and one frame, as the paced loop runs them.
  void Step() {
    RunUpdate();
    DrawFrame();
  }
  // What the display shows now, 0xAARRGGBB (alpha forced opaque).
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> pixels;
    if (Is3DAccelerated()) {
      int w = 0, h = 0;
      EXPECT_TRUE(GetDisplayDevice()->d3d->ReadFrame(pixels, w, h));
      EXPECT_EQ(w, kWidth);
    } else {
      Gleam::MemoryImage image;
      image.CreateBlank(kWidth, kHeight);
      image.ClearAll();
      capture_screen(image);
      pixels.assign(image.GetBits(), image.GetBits() + kWidth * kHeight);
    }
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
  }
  std::unique_ptr<ScreenSystem> screens;
};

uint32_t at(const std::vector<uint32_t>& frame, int x, int y) { return frame[static_cast<size_t>(y * kWidth + x)]; }
int red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

// Each colour channel within `levels`: the 3D device and the software display round colours
// their own ways, by a level or two.
::testing::AssertionResult SameColour(uint32_t actual, uint32_t expected, int levels = 2) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (a - e > levels || e - a > levels)
      return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}

std::shared_ptr<Gleam::MemoryImage> HalfRedHalfBlue() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y * kWidth + x)] = x < kWidth / 2 ? 0xFFFF0000u : 0xFF0000FFu;
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->SetBits(pixels.data(), kWidth, kHeight, true);
  return image;
}

class ScreensHeadlessTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    // The 3D path's device even where GL rasterises in software; the software path without one.
    if (GetParam())
      forced.emplace("VAROK_FORCE_GL", "1");
    else
      noDirect3D = std::make_unique<testing_support::NoDirect3D>();
  }
  void TearDown() override { platform::clear_messages(); }

  testing_support::TempFolder temp;
  testing_support::ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  testing_support::ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
  std::optional<testing_support::ScopedEnv> forced;
  std::unique_ptr<testing_support::NoDirect3D> noDirect3D;
};

TEST_P(ScreensHeadlessTest, TheLogoFadesInHoldsAndFadesOutInThePresentedFrames) {
  ScreensApp app;
  app.Open();
  ASSERT_EQ(app.Is3DAccelerated(), GetParam());
  int finished = 0;
  {
    LogoFaderScreen logo(*app.screens);
    logo.add_image_logo(HalfRedHalfBlue());
    logo.set_time_step(0.5f);  // four updates per phase of 2 s
    logo.on_finished([&] { ++finished; });
    app.screens->push(logo);

    // Visibility per update: 0.25, 0.5, 0.75, 1 (fade in), 1 x 4 (hold), 0.75, 0.5, 0.25, then gone.
    const std::vector<double> expected = {0.25, 0.5, 0.75, 1, 1, 1, 1, 1, 0.75, 0.5, 0.25};
    for (size_t update = 0; update < expected.size(); ++update) {
      app.Step();
      const std::vector<uint32_t> frame = app.Frame();
      const int level = static_cast<int>(expected[update] * 255 + 0.5);
      EXPECT_NEAR(red(at(frame, 40, 60)), level, 3) << "update " << update + 1;
      EXPECT_NEAR(blue(at(frame, 120, 60)), level, 3) << "update " << update + 1;
      EXPECT_EQ(blue(at(frame, 40, 60)), 0) << "update " << update + 1;
      EXPECT_EQ(finished, 0);
    }
    app.Step();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(at(app.Frame(), 40, 60), 0xFF000000u);
    app.screens->pop();
    app.Step();
  }
}

TEST_P(ScreensHeadlessTest, AClickOrKeySkipsTheLogos) {
  ScreensApp app;
  app.Open();
  int finished = 0;
  LogoFaderScreen logo(*app.screens);
  logo.add_image_logo(HalfRedHalfBlue());
  logo.add_image_logo(HalfRedHalfBlue());
  logo.on_finished([&] { ++finished; });
  app.screens->push(logo);
  for (int i = 0; i < 10; ++i) app.Step();
  EXPECT_GT(red(at(app.Frame(), 40, 60)), 0);
  app.screens->translate_message(platform::WM_KEYDOWN, 32, 0);
  EXPECT_EQ(finished, 1);
  app.Step();
  EXPECT_EQ(at(app.Frame(), 40, 60), 0xFF000000u);
  app.screens->pop();
  app.Step();
}

// A screen painted grey-blue with one image button.
class ButtonScreen : public BasicScreen {
 public:
  ButtonScreen(ScreenSystem& system, const std::string& path) : BasicScreen(system, path) {
    control().set_dimensions({kWidth, kHeight});
    normal.SetBits(std::vector<uint32_t>(400, 0xFF00FF00u).data(), 20, 20, true);
    active.SetBits(std::vector<uint32_t>(400, 0xFFFFFF00u).data(), 20, 20, true);
    button = std::make_unique<ImagePushButton>(control(), "");
    button->set_normal_image(&normal);
    button->set_active_image(&active);
    button->set_position({100, 50});
    button->set_dimensions({20, 20});
    button->set_on_click([this] { ++clicks; });
  }
  ~ButtonScreen() override { button.reset(); }
  void on_draw(Gleam::Graphics& g) override {
    g.SetColor(Gleam::Color(40, 80, 200));
    g.FillRect(0, 0, kWidth, kHeight);
  }
  Gleam::MemoryImage normal, active;
  std::unique_ptr<ImagePushButton> button;
  int clicks = 0;
};

uint32_t Point(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

TEST_P(ScreensHeadlessTest, AScreenWithAButtonIsClickedThroughTheScreenSystem) {
  ScreensApp app;
  app.Open();
  ButtonScreen screen(*app.screens, "");
  app.screens->push(screen);
  app.Step();
  EXPECT_TRUE(SameColour(at(app.Frame(), 110, 60), 0xFF00FF00u));
  EXPECT_TRUE(SameColour(at(app.Frame(), 10, 10), 0xFF2850C8u));
  app.screens->translate_message(platform::WM_MOUSEMOVE, 0, Point(110, 60));
  app.Step();
  EXPECT_TRUE(SameColour(at(app.Frame(), 110, 60), 0xFFFFFF00u));
  app.screens->translate_message(platform::WM_LBUTTONDOWN, 1, Point(110, 60));
  app.screens->translate_message(platform::WM_LBUTTONUP, 0, Point(110, 60));
  EXPECT_EQ(screen.clicks, 1);
  app.screens->pop();
  app.Step();
}

// The grey picture of a covered screen, from this path's frame.
std::vector<uint32_t> GreyOfCoveredScreen(ScreensApp& app) {
  testing_support::TestSkin common(true);
  common.values[{"s/InactiveScreenDrawer/BlackAndWhite", "enabled"}] = "true";
  ButtonScreen screen(*app.screens, "s");
  app.screens->push(screen);
  app.Step();
  Gleam::MemoryImage captured;
  captured.CreateBlank(kWidth, kHeight);
  captured.ClearAll();
  capture_screen(captured);
  InactiveScreenDrawer_BlackAndWhite::convert_to_grey(captured);
  std::vector<uint32_t> grey(captured.GetBits(), captured.GetBits() + kWidth * kHeight);

  // Covered by a modal screen, the drawer's own grey picture matches the captured one.
  BasicScreen modal(*app.screens, "");
  app.screens->push_modal(modal);
  app.Step();
  app.Step();
  auto* drawer = dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(
      static_cast<ScreenControl&>(screen.control()).inactive_drawer());
  EXPECT_NE(drawer, nullptr);
  if (drawer != nullptr && drawer->grey_image()) {
    EXPECT_TRUE(SameColour(drawer->grey_image()->GetBits()[10 * kWidth + 10], grey[10 * kWidth + 10]));
    EXPECT_TRUE(SameColour(drawer->grey_image()->GetBits()[60 * kWidth + 110], grey[60 * kWidth + 110]));
  }
  app.screens->pop();
  app.screens->pop();
  app.Step();
  return grey;
}

TEST_P(ScreensHeadlessTest, TheCapturedScreenTurnsGreyAsTheDrawerMakesIt) {
  ScreensApp app;
  app.Open();
  const std::vector<uint32_t> grey = GreyOfCoveredScreen(app);
  // (40, 80, 200) -> 106; the button's green (0, 255, 0) -> 85. The 3D device rounds colours its
  // own way, by a level or two.
  for (int shift : {0, 8, 16}) {
    EXPECT_NEAR(static_cast<int>((grey[10 * kWidth + 10] >> shift) & 0xFF), 106, 2);
    EXPECT_NEAR(static_cast<int>((grey[60 * kWidth + 110] >> shift) & 0xFF), 85, 2);
  }
}

TEST_P(ScreensHeadlessTest, CaptureRefusesAnImageOfAnotherSize) {
  ScreensApp app;
  app.Open();
  Gleam::MemoryImage small;
  small.CreateBlank(10, 10);
  EXPECT_THROW(capture_screen(small), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreensHeadlessTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& path) { return path.param ? "Direct3D" : "Software"; });

// Both paths give the same grey picture of the same screen.
TEST(ScreensBothPathsTest, TheGreyPicturesOfBothPathsAgree) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  testing_support::TempFolder temp;
  testing_support::ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  testing_support::ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
  std::vector<uint32_t> by3D, bySoftware;
  {
    testing_support::ScopedEnv forced{"VAROK_FORCE_GL", "1"};
    ScreensApp app;
    app.Open();
    ASSERT_TRUE(app.Is3DAccelerated());
    by3D = GreyOfCoveredScreen(app);
  }
  {
    testing_support::NoDirect3D noDirect3D;
    ScreensApp app;
    app.Open();
    ASSERT_FALSE(app.Is3DAccelerated());
    bySoftware = GreyOfCoveredScreen(app);
  }
  platform::clear_messages();
  ASSERT_EQ(by3D.size(), bySoftware.size());
  // Equal up to the device's rounding of colours: at most two levels in any channel.
  int differing = 0;
  for (size_t i = 0; i < by3D.size(); ++i)
    if (!SameColour(by3D[i], bySoftware[i])) ++differing;
  EXPECT_EQ(differing, 0);
  // And the pictures are of the screen, not empty.
  EXPECT_NE(bySoftware[10 * kWidth + 10] & 0xFFFFFF, 0u);
}

}  // namespace
