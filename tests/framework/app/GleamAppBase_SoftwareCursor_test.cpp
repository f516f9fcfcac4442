/*
 * Checks that a cursor drawn in software appears in the presented frame without being left in the
 * screen image. A drawer that paints a plain square is given to the device, one redraw is made,
 * and pixels are read back from both places. The cursor's drawer and position must be set before
 * the redraw, since that is when it is painted.
 */
#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/CursorDrawer.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "platform/Window.h"
#include "support/HeadlessDisplayApp.h"

using Gleam::DDInterface;
using testing_support::HeadlessDisplayApp;
using testing_support::RgbAt;

namespace {

// A 10 x 10 magenta square.
class SquareDrawer : public Gleam::BaseCursorDrawer {
 public:
  // The square reaches from five before the position to four after it: at (50, 40) it covers
  // columns 45 to 54 and rows 35 to 44.
  void Draw(Gleam::Graphics* g, int x, int y) override {
    g->SetColor(Gleam::Color(255, 0, 255));
    g->FillRect(x - 5, y - 5, 10, 10);
  }
};

}  // namespace

TEST(SoftwareCursorOnScreen, ThePresentedFrameShowsTheCursorAndTheDrawBufferKeepsThePicture) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  {
    // The inner scope destroys the application, and its window with it, before the message queue
    // is cleared.
    HeadlessDisplayApp app(320, 240);
    // Chosen before the window is created, because the display is set up along with it.
    app.want3D = false;
    app.CreateMainWindow();
    DDInterface& device = *app.GetDisplayDevice();
    ASSERT_TRUE(device.initialised) << device.errorText;
    ASSERT_EQ(device.rgbBits, 32u);
    Gleam::DDImage* screen = device.GetScreenImage();
    ASSERT_NE(screen, nullptr);
    screen->FillRect(Gleam::Rect(0, 0, 320, 240), Gleam::Color(0, 0, 128), 0);

    device.SetCursorDrawer(std::make_shared<SquareDrawer>());
    device.cursorX = 50;
    device.cursorY = 40;
    ASSERT_TRUE(device.Redraw()) << device.errorText;

    std::vector<uint32_t> frame;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(Gleam::ReadPresentedFrame(device.directDraw, frame, w, h));
    ASSERT_EQ(w, 320);
    // Full opaque channels are filled one step short.
    EXPECT_EQ(RgbAt(frame, w, 45, 35), 0xFE00FEu);
    // This is the square's last pixel; the next two checks fall just outside its right and left
    // edges.
    EXPECT_EQ(RgbAt(frame, w, 54, 44), 0xFE00FEu);
    EXPECT_EQ(RgbAt(frame, w, 55, 44), 0x00007Fu);
    EXPECT_EQ(RgbAt(frame, w, 44, 40), 0x00007Fu);

    // The next frame is drawn over a clean picture.
    const uint32_t* bits = screen->GetBits();
    ASSERT_NE(bits, nullptr);
    // The middle and the first corner of the square, read from the screen image, still have the
    // background colour.
    EXPECT_EQ(bits[40 * 320 + 50] & 0xFFFFFF, 0x00007Fu);
    EXPECT_EQ(bits[35 * 320 + 45] & 0xFFFFFF, 0x00007Fu);
  }
  platform::clear_messages();
}
