/*
 * Runs the display without 3D on an offscreen video driver and checks what reaches the frame and
 * the window. Each test brings up an application, draws into the device's screen image, calls
 * Redraw and reads pixels back. ReadPresentedFrame returns the picture at the application's size,
 * while ReadWindowPixels returns what the window shows, which in full screen includes the scaling
 * and the bars. Drawing changes nothing on show until a Redraw covers it.
 */
#include "framework/graphics/SoftDirectDraw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/app/GleamAppBase.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "platform/Window.h"
#include "support/HeadlessDisplayApp.h"
#include "support/NoDirect3D.h"

using Gleam::DDInterface;
using testing_support::HeadlessDisplayApp;
using testing_support::RgbAt;

namespace {

// The driver names go into the environment before the first video query, because SDL reads them
// when it starts its video. Without a driver the skip in SetUp keeps the test body from running,
// but TearDown still runs.
class SoftDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override { platform::clear_messages(); }
};


}  // namespace

TEST_F(SoftDisplayTest, AWindowedFrameReachesTheWindowPixelForPixel) {
  // Asks for 3D first, as the game does, and falls back to drawing in software.
  testing_support::NoDirect3D noDirect3D;
  // Declared after noDirect3D, so the application is destroyed while that object is still alive.
  HeadlessDisplayApp app(1024, 768);
  app.want3D = true;
  app.CreateMainWindow();
  DDInterface& device = app.Device();
  ASSERT_TRUE(device.initialised) << device.errorText;
  EXPECT_FALSE(app.Is3DAccelerated());
  EXPECT_EQ(platform::client_rect(app.GetMainWindow()).width, 1024);
  EXPECT_EQ(platform::client_rect(app.GetMainWindow()).height, 768);
  ASSERT_EQ(device.rgbBits, 32u) << "the headless desktop is expected at 32 bits";

  Gleam::DDImage* screen = device.GetScreenImage();
  ASSERT_NE(screen, nullptr);
  screen->FillRect(Gleam::Rect(0, 0, 1024, 768), Gleam::Color(0, 0, 128), 0);
  screen->FillRect(Gleam::Rect(100, 200, 50, 40), Gleam::Color(200, 0, 0), 0);
  // Alpha 128 is about one half, so over the stored red of 199 the result is red 99 and green 50,
  // the 0x633200 expected below.
  screen->FillRect(Gleam::Rect(100, 200, 10, 10), Gleam::Color(0, 100, 0, 128), 0);
  Gleam::MemoryImage patch(nullptr);
  const std::vector<uint32_t> green(16, 0xFF00FF00);
  patch.SetBits(green.data(), 4, 4, true);
  // Four pixels from (1020, 764) end exactly at (1023, 767), so the patch fills the last corner
  // with nothing clipped.
  screen->DrawImage(&patch, 1020, 764, Gleam::Rect(0, 0, 4, 4), Gleam::Color::White, 0);
  ASSERT_TRUE(device.Redraw()) << device.errorText;

  std::vector<uint32_t> frame;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(Gleam::ReadPresentedFrame(device.directDraw, frame, w, h));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  // Full opaque channels are filled one step short (128 becomes 127, 200 becomes 199).
  EXPECT_EQ(RgbAt(frame, w, 0, 0), 0x00007Fu);
  EXPECT_EQ(RgbAt(frame, w, 1023, 0), 0x00007Fu);
  EXPECT_EQ(RgbAt(frame, w, 120, 220), 0xC70000u);
  // The red rectangle covers columns 100 to 149 and rows 200 to 239, so this is its last pixel and
  // (150, 240) is the first one diagonally outside.
  EXPECT_EQ(RgbAt(frame, w, 149, 239), 0xC70000u);
  EXPECT_EQ(RgbAt(frame, w, 150, 240), 0x00007Fu);
  // Half green over that red.
  EXPECT_EQ(RgbAt(frame, w, 105, 205), 0x633200u);
  EXPECT_EQ(RgbAt(frame, w, 1023, 767), 0x00FF00u);
  // One pixel left of the patch, which begins at column 1020.
  EXPECT_EQ(RgbAt(frame, w, 1019, 767), 0x00007Fu);

  // The window shows the frame one to one.
  std::vector<uint32_t> shown;
  ASSERT_TRUE(Gleam::ReadWindowPixels(device.directDraw, shown, w, h));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  EXPECT_EQ(RgbAt(shown, w, 120, 220), 0xC70000u);
  EXPECT_EQ(RgbAt(shown, w, 1023, 767), 0x00FF00u);

  // Only the given part of a frame is presented.
  screen->FillRect(Gleam::Rect(0, 0, 1024, 768), Gleam::Color(0, 0, 0), 0);
  // The whole screen image is black by now, but only this corner is sent. Pixel (5, 5) turns black
  // while (120, 220), outside the part, keeps the red of the earlier frame.
  const Gleam::Rect part(0, 0, 10, 10);
  ASSERT_TRUE(device.Redraw(&part));
  ASSERT_TRUE(Gleam::ReadPresentedFrame(device.directDraw, frame, w, h));
  EXPECT_EQ(RgbAt(frame, w, 5, 5), 0u);
  EXPECT_EQ(RgbAt(frame, w, 120, 220), 0xC70000u);
}

TEST_F(SoftDisplayTest, FullScreenScalesTheFrameIntoTheDesktopWithBars) {
  // An application twice as wide as high, so that any ordinary desktop shows bars.
  HeadlessDisplayApp app(1024, 512);
  app.want3D = false;
  app.SetWindowed(false);
  DDInterface& device = app.Device();
  ASSERT_TRUE(device.initialised) << device.errorText;
  ASSERT_FALSE(device.windowed);
  ASSERT_NE(device.backSurface, nullptr);

  Gleam::DDImage* screen = device.GetScreenImage();
  screen->FillRect(Gleam::Rect(0, 0, 1024, 512), Gleam::Color(0, 128, 0), 0);
  ASSERT_TRUE(device.Redraw()) << device.errorText;

  std::vector<uint32_t> frame;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(Gleam::ReadPresentedFrame(device.directDraw, frame, w, h));
  // The frame keeps the application's size in full screen; scaling shows only in the window pixels
  // read further down.
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 512);
  EXPECT_EQ(RgbAt(frame, w, 512, 256), 0x007F00u);

  std::vector<uint32_t> shown;
  ASSERT_TRUE(Gleam::ReadWindowPixels(device.directDraw, shown, w, h));
  const platform::WindowRect screenSize = platform::screen_size();
  EXPECT_EQ(w, screenSize.width);
  EXPECT_EQ(h, screenSize.height);
  // The viewport is the part of the desktop that holds the scaled picture. On a 1024 x 768
  // desktop, for example, a 1024 x 512 picture would leave 128 rows above and below, and the bar
  // would be sampled at row 64.
  const platform::WindowRect view = platform::client_viewport(app.GetMainWindow());
  ASSERT_GT(view.width, 0);
  EXPECT_EQ(RgbAt(shown, w, view.x + view.width / 2, view.y + view.height / 2), 0x007F00u);
  // A bar is sampled only on the side where there is one: with an offset of 0 the sample point
  // would lie inside the picture.
  if (view.y > 0) {
    EXPECT_EQ(RgbAt(shown, w, w / 2, view.y / 2), 0u);
  }
  if (view.x > 0) {
    EXPECT_EQ(RgbAt(shown, w, view.x / 2, h / 2), 0u);
  }
  EXPECT_TRUE(view.x > 0 || view.y > 0) << "the picture should not fill the whole desktop";

  // Back to a window of the application's size.
  app.SetWindowed(true);
  // The reference taken before the switch is used again here, so the device object must survive a
  // change between full screen and window and only be set up anew.
  ASSERT_TRUE(device.initialised) << device.errorText;
  EXPECT_TRUE(device.windowed);
  EXPECT_EQ(platform::client_rect(app.GetMainWindow()).width, 1024);
  ASSERT_TRUE(device.Redraw()) << device.errorText;
}

TEST_F(SoftDisplayTest, AClosedWindowMakesThePresentFail) {
  HeadlessDisplayApp app(320, 240);
  app.want3D = false;
  app.CreateMainWindow();
  DDInterface& device = app.Device();
  ASSERT_TRUE(device.initialised) << device.errorText;
  ASSERT_TRUE(device.Redraw());
  // The window goes while the device stays, so the next Redraw has to report failure by its result
  // and errorText.
  app.DestroyAppWindow(app.GetMainWindow());
  EXPECT_FALSE(device.Redraw());
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix
  // and leaves the rest of the message open.
  EXPECT_EQ(device.errorText.rfind("Redraw Windowed: ", 0), 0u) << device.errorText;
}
