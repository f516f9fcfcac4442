/*
 * Takes GleamAppBase through display set-up, the fallbacks between window and full screen, and
 * later mode changes, using headless windows and a scripted DirectDraw. A test enters failures in
 * a FakeDisplayScript before the window is created, then reads the device, the script's call list
 * and the counters in DisplayTestApp. Those counters tell a fallback that made a new window from
 * one that only repeated the set-up. Where the program has to end, the set-up runs in a child
 * process whose exit code and message are matched.
 */
#include "framework/app/GleamAppBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/common/Common.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Window.h"
#include "support/FakeDirectDraw.h"
#include "support/NoDirect3D.h"

using Gleam::DDInterface;
using Gleam::GleamAppBase;
using testing_support::FakeDisplayScript;
using testing_support::FakeFailure;

namespace {

// An application on real (headless) windows whose display runs on the fake DirectDraw. Fatal
// messages are written out, so that a test that expects the end can match them.
class DisplayTestApp : public GleamAppBase {
 public:
  // The fake library must be in place before a window is created, as that starts the display
  // set-up. The size also shapes the script's keys, such as "SetDisplayMode 640x480x32".
  explicit DisplayTestApp(FakeDisplayScript& script) {
    RegisterWindowClasses();
    SetDirectDrawLibrary(testing_support::MakeFakeLibrary(script));
    width = 640;
    height = 480;
    want3D = false;
  }
  ~DisplayTestApp() override {
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }

  // A fallback to the other mode comes through this override again, so one call from a test can
  // count 2.
  void CreateMainWindow() override {
    ++windowsCreated;
    GleamAppBase::CreateMainWindow();
  }
  // EXPECT_EXIT matches what the child writes to stderr, so the message goes there instead of into
  // a box.
  void ShowFatalErrorW(const std::u16string& text) override {
    std::fprintf(stderr, "FATAL: %s\n", Gleam::ToNarrowString(text).c_str());
  }
  void OnBeforeDisplayInit() override {
    ++setUpsTried;
    GleamAppBase::OnBeforeDisplayInit();
  }

  DDInterface& Device() { return *GetDisplayDevice(); }

  int windowsCreated = 0;
  // Display set-ups begun, failed ones included.
  int setUpsTried = 0;
};

class AppDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The windows' threads make a forked child unsafe; the child runs the test afresh instead.
    previousDeathTestStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  static void TearDownTestSuite() { GTEST_FLAG_SET(death_test_style, previousDeathTestStyle); }
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override { platform::clear_messages(); }

  // As a member it outlives the application a test declares locally, and failures entered in one
  // test don't reach the next.
  FakeDisplayScript script;
  static inline std::string previousDeathTestStyle;
};

}  // namespace

TEST_F(AppDisplayTest, AWindowIsSetUpAndHandsItsScreenToTheWidgets) {
  script.monitorHertz = 75;
  DisplayTestApp app(script);
  app.CreateMainWindow();
  ASSERT_NE(app.GetMainWindow(), Gleam::kNoWindow);
  EXPECT_TRUE(app.IsWindowedNow());
  EXPECT_TRUE(app.Device().initialised);
  EXPECT_TRUE(app.Device().windowed);
  EXPECT_EQ(app.GetWidgetManager()->screenImage, app.Device().GetScreenImage());
  EXPECT_EQ(app.GetScreenBounds(), Gleam::Rect(0, 0, 640, 480));
  EXPECT_EQ(app.GetPresentRect(), Gleam::Rect(0, 0, 640, 480));
  EXPECT_EQ(app.refreshRate, 75);
  const platform::WindowRect client = platform::client_rect(app.GetMainWindow());
  EXPECT_EQ(client.width, 640);
  EXPECT_EQ(client.height, 480);
}

// Full screen can be refused at two stages, and either must lead to a window. The fallback changes
// the wish itself, windowedWanted, and replaces the first window, which makes 2 created. A fresh
// script for each refusal keeps them apart.
TEST_F(AppDisplayTest, RefusedFullScreenFallsBackToAWindow) {
  for (const char* refusal : {"SetCooperativeLevel.Exclusive", "SetDisplayMode 640x480x32"}) {
    FakeDisplayScript display;
    display.failures[refusal] = FakeFailure{Gleam::DDERR_UNSUPPORTEDMODE, 0};
    DisplayTestApp app(display);
    app.windowedWanted = false;
    app.CreateMainWindow();
    EXPECT_TRUE(app.windowedWanted) << refusal;
    EXPECT_TRUE(app.IsWindowedNow()) << refusal;
    EXPECT_TRUE(app.Device().initialised) << refusal;
    EXPECT_TRUE(app.Device().windowed) << refusal;
    EXPECT_EQ(app.windowsCreated, 2) << refusal;
  }
}

TEST_F(AppDisplayTest, AnUnsuitableDesktopDepthMovesTheWindowToFullScreen) {
  script.failures["CreateSurface.Primary"] = FakeFailure{Gleam::DDERR_INVALIDPIXELFORMAT, 0, 1};
  DisplayTestApp app(script);
  app.CreateMainWindow();
  EXPECT_FALSE(app.windowedWanted);
  EXPECT_FALSE(app.IsWindowedNow());
  EXPECT_TRUE(app.Device().initialised);
  EXPECT_FALSE(app.Device().windowed);
  // Full screen asks the display mode of the application's size.
  EXPECT_THAT(script.calls, ::testing::Contains("SetDisplayMode 640x480x32"));
  // Switching back to a window is turned into full screen from now on.
  const int before = app.windowsCreated;
  app.SetWindowed(true);
  EXPECT_FALSE(app.IsWindowedNow());
  EXPECT_EQ(app.windowsCreated, before);
}

// Both modes fail, windowed first, so there is nothing left to fall back on. The lambda runs in
// the child, and its changes to script stay there.
TEST_F(AppDisplayTest, WindowedRefusedForItsDepthAndFullScreenRefusedEndTheProgram) {
  auto run = [this] {
    script.failures["CreateSurface.Primary"] = FakeFailure{Gleam::DDERR_INVALIDPIXELFORMAT, 0, 1};
    script.failures["SetCooperativeLevel.Exclusive"] = FakeFailure{Gleam::DDERR_NOEXCLUSIVEMODE, 0};
    DisplayTestApp app(script);
    app.CreateMainWindow();
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "FATAL: Please set your desktop color depth to 16 bit.");
}

// The same end from the other side: full screen is tried first, and the depth refusal hits the
// fallback window.
TEST_F(AppDisplayTest, FullScreenRefusedAndTheWindowRefusedForItsDepthEndTheProgram) {
  auto run = [this] {
    script.failures["SetDisplayMode 640x480x32"] = FakeFailure{Gleam::DDERR_UNSUPPORTEDMODE, 0};
    script.failures["CreateSurface.Primary"] = FakeFailure{Gleam::DDERR_INVALIDPIXELFORMAT, 0};
    DisplayTestApp app(script);
    app.windowedWanted = false;
    app.CreateMainWindow();
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "FATAL: Please set your desktop color depth to 16 bit.");
}

// Running out of memory gets no fallback to the other mode. The message joins the result's name,
// the failed step and the error's name, so the match pins all three.
TEST_F(AppDisplayTest, AnyOtherFailureEndsWithTheDirectDrawMessage) {
  auto run = [this] {
    script.failures["CreateSurface.Plain.640x480"] = FakeFailure{Gleam::DDERR_OUTOFMEMORY, 0};
    DisplayTestApp app(script);
    app.CreateMainWindow();
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
      "FATAL: Failed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface Windowed DrawSurface: "
      "E_OUTOFMEMORY");
}

// setUpsTried counts attempts and initCount those that succeeded: 2 against 1 after the first
// window, 3 against 2 after the second. The gap stays 1, so 3D was tried just once. Falling back
// to software also needs no new window.
TEST_F(AppDisplayTest, WithoutDirect3DTheDisplayRunsInSoftware) {
  testing_support::NoDirect3D noDirect3D;
  DisplayTestApp app(script);
  app.want3D = true;
  app.CreateMainWindow();
  EXPECT_FALSE(app.Is3DAccelerated());
  EXPECT_FALSE(app.want3D);
  EXPECT_TRUE(app.Device().initialised);
  EXPECT_EQ(app.windowsCreated, 1);
  // The 3D try, then software.
  EXPECT_EQ(app.setUpsTried, 2);
  EXPECT_EQ(app.Device().initCount, 1);
  ASSERT_NE(app.Device().GetScreenImage(), nullptr);
  EXPECT_FALSE(app.Device().GetScreenImage()->IsDrawnBy3D());
  EXPECT_EQ(app.GetWidgetManager()->screenImage, app.Device().GetScreenImage());
  Gleam::DDImage* const screen = app.Device().GetScreenImage();

  // Asking for 3D at run time leaves the display as it was, without setting it up again.
  app.Set3DAcceleration(true, true);
  EXPECT_FALSE(app.Is3DAccelerated());
  EXPECT_FALSE(app.want3D);
  EXPECT_TRUE(app.Device().initialised);
  EXPECT_EQ(app.setUpsTried, 2);
  EXPECT_EQ(app.Device().initCount, 1);
  EXPECT_EQ(app.Device().GetScreenImage(), screen);
  EXPECT_EQ(app.GetWidgetManager()->screenImage, app.Device().GetScreenImage());

  // A new window with 3D wished for is set up once, in software, without trying 3D first.
  app.SwitchScreenMode(true, true, true);
  EXPECT_EQ(app.windowsCreated, 2);
  EXPECT_FALSE(app.Is3DAccelerated());
  EXPECT_TRUE(app.Device().initialised);
  EXPECT_EQ(app.setUpsTried, 3);
  EXPECT_EQ(app.Device().initCount, 2);
  EXPECT_EQ(app.GetWidgetManager()->screenImage, app.Device().GetScreenImage());
}

// The arguments name the mode already in use, windowed without 3D, so the window has to survive.
// ReapplyScreenMode rebuilds regardless and must destroy the old window, not just forget it.
TEST_F(AppDisplayTest, SwitchingToTheModeInUseKeepsTheWindow) {
  DisplayTestApp app(script);
  app.CreateMainWindow();
  const Gleam::WindowHandle window = app.GetMainWindow();
  app.SwitchScreenMode(true, false, false);
  EXPECT_EQ(app.GetMainWindow(), window);
  EXPECT_EQ(app.windowsCreated, 1);

  app.ReapplyScreenMode();
  EXPECT_EQ(app.windowsCreated, 2);
  EXPECT_NE(app.GetMainWindow(), window);
  EXPECT_FALSE(platform::is_window(window));
  EXPECT_TRUE(app.IsWindowedNow());
}

// No window exists yet, so SetWindowed itself has to create the first one, straight in full
// screen.
TEST_F(AppDisplayTest, AFullScreenWindowCoversTheDesktop) {
  DisplayTestApp app(script);
  app.SetWindowed(false);
  EXPECT_FALSE(app.IsWindowedNow());
  EXPECT_FALSE(app.Device().windowed);
  const platform::WindowRect outer = platform::window_rect(app.GetMainWindow());
  const platform::WindowRect screen = platform::screen_size();
  EXPECT_EQ(outer.width, screen.width);
  EXPECT_EQ(outer.height, screen.height);
  // The window reports the application's size; the display scales into it.
  EXPECT_EQ(platform::client_rect(app.GetMainWindow()).width, 640);
}

// Video memory drawing is off to begin with, so turning it off keeps the same image. Turning it on
// puts the screen image on the back surface, and the widgets must be handed that image or they
// would keep the old one.
TEST_F(AppDisplayTest, VideoMemoryDrawingRebuildsTheScreenOnlyWhenItChanges) {
  DisplayTestApp app(script);
  app.CreateMainWindow();
  Gleam::DDImage* screen = app.Device().GetScreenImage();
  app.SetVideoMemoryDrawing(false);
  EXPECT_EQ(app.Device().GetScreenImage(), screen);
  app.SetVideoMemoryDrawing(true);
  EXPECT_TRUE(app.IsVideoMemoryDrawing());
  EXPECT_EQ(app.Device().GetScreenImage()->surface, app.Device().backSurface);
  EXPECT_EQ(app.GetWidgetManager()->screenImage, app.Device().GetScreenImage());
}

TEST_F(AppDisplayTest, ImagesComeBackOnTheNewDisplayAfterAModeChange) {
  DisplayTestApp app(script);
  app.CreateMainWindow();
  auto image = std::make_unique<Gleam::DDImage>(&app.Device());
  const uint32_t pixels[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  image->SetBits(pixels, 2, 2, true);
  ASSERT_TRUE(image->BuildSurface());
  // After this the surface holds the image's only copy of the pixels, so they survive the mode
  // change only if read back from it.
  image->DropBitsIfCopied();
  ASSERT_EQ(image->bits, nullptr);

  app.SetWindowed(false);
  ASSERT_TRUE(app.Device().initialised);
  // Read back before the old display went, rebuilt on the new one, and dropped again.
  EXPECT_NE(image->surface, nullptr);
  EXPECT_EQ(image->bits, nullptr);
  // GetBits may bring the bits back, so it comes after the null check. Index 3 is the last pixel
  // of the 2 by 2 image.
  EXPECT_EQ(image->GetBits()[3], 0xFFA0B0C0u);
}

// The window is pulled in to 4 pixels from the edge it would cross. With a work area 1280 wide at
// x 0 and a window 650 wide, the wished 1180 becomes 1280 - 650 - 4 = 626; 50 above the top
// becomes 4 below it.
TEST_F(AppDisplayTest, ARememberedPositionIsKeptInsideTheWorkArea) {
  const platform::WindowRect work = platform::work_area();
  DisplayTestApp app(script);
  app.preferredX = work.x + work.width - 100;
  app.preferredY = work.y - 50;
  app.CreateMainWindow();
  const platform::WindowRect outer = platform::window_rect(app.GetMainWindow());
  EXPECT_EQ(outer.x, work.x + work.width - outer.width - 4);
  EXPECT_EQ(outer.y, work.y + 4);
}

// Centred across, but above the middle: 0.382 of the spare height goes on top, cut to a whole
// pixel. A spare height of 300 gives 114.6, so 114.
TEST_F(AppDisplayTest, WithoutARememberedPositionTheWindowIsCentred) {
  const platform::WindowRect work = platform::work_area();
  DisplayTestApp app(script);
  app.CreateMainWindow();
  const platform::WindowRect outer = platform::window_rect(app.GetMainWindow());
  EXPECT_EQ(outer.x, work.x + (work.width - outer.width) / 2);
  EXPECT_EQ(outer.y, work.y + static_cast<int>((work.height - outer.height) * 0.382));
}
