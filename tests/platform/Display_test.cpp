/*
 * Sends frames through Display into windows on SDL's offscreen driver and compares what comes
 * back. A frame enters by attach and present and is read twice: last_frame gives it in the
 * application's size, read_window in the window's own pixels. A test opens the fixture's window
 * first, attaches it with a size and a pixel format, and only then presents. Window and Display
 * are shared between the test body and TearDown, which releases them in the opposite order.
 */
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Window.h"

using namespace platform;

namespace {

class DisplayTest : public ::testing::Test {
 protected:
  // SDL reads these variables when it starts its video and audio, so they are set before the first
  // test can start either.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    // A skip here leaves out the test body, but TearDown still runs and has to cope with a window
    // that was never opened.
    if (!video_available()) GTEST_SKIP() << "no video driver";
    register_window_class("DisplayTest", true, &default_window_proc);
  }
  void TearDown() override {
    // The display lets go first, so it is not still bound to the window when that is closed.
    display.detach();
    // The id is still kNoWindowId after a skip, and a test that closes the window itself puts that
    // value back.
    if (window != kNoWindowId) close_window(window);
    clear_messages();
  }
  void Open(int width, int height, bool full_screen) {
    WindowDesc desc;
    desc.class_name = "DisplayTest";
    desc.client_width = width;
    desc.client_height = height;
    desc.full_screen = full_screen;
    window = open_window(desc);
    ASSERT_NE(window, kNoWindowId);
  }

  WindowId window = kNoWindowId;
  Display display;
};

// A frame whose every pixel differs from its neighbours, so a shift or a swap shows.
std::vector<uint32_t> Pattern(int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // Along a row red grows by 7 and blue by 1; down a column green grows by 5 and blue by 1. Pixel
  // (1,0) is 0x070001 and pixel (0,1) is 0x000501. The top byte stays zero, so a pattern can be
  // compared with a read-back directly.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x + y) & 0xFF));
  return pixels;
}

}  // namespace

TEST_F(DisplayTest, AWindowedFrameIsShownOneToOne) {
  Open(64, 48, false);
  ASSERT_EQ(display.attach(window, 64, 48, PixelFormat::Xrgb8888), DisplayResult::Ok) << display.error_text();
  EXPECT_EQ(display.format().bits, 32u);
  EXPECT_EQ(display.format().red_mask, 0xFF0000u);
  std::vector<uint32_t> frame = Pattern(64, 48);
  // The top byte is not part of the picture.
  for (uint32_t& p : frame) p |= 0xAB000000u;
  // The second argument is the length of a row in bytes, here 64 pixels of four bytes, 256.
  ASSERT_EQ(display.present(frame.data(), 64 * 4), DisplayResult::Ok) << display.error_text();

  // Built afresh without the 0xAB byte: a pixel presented as 0xAB070001 must be read back as
  // 0x00070001 from both places.
  std::vector<uint32_t> expected = Pattern(64, 48);
  EXPECT_EQ(display.last_frame(), expected);
  std::vector<uint32_t> shown;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(display.read_window(shown, w, h)) << display.error_text();
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(shown, expected);
}

TEST_F(DisplayTest, SixteenBitFramesWidenToFullScale) {
  struct Row {
    PixelFormat format;
    uint16_t pixel;
    uint32_t expected;
  };
  // A full channel has to reach 0xFF, not stop at 0xF8. 0x4210 holds 16 in each five-bit channel,
  // and repeating the high bits below gives (16 << 3) | (16 >> 2) = 0x84.
  const Row rows[] = {
      {PixelFormat::Rgb565, 0xF800, 0xFF0000}, {PixelFormat::Rgb565, 0x07E0, 0x00FF00},
      {PixelFormat::Rgb565, 0x001F, 0x0000FF}, {PixelFormat::Rgb565, 0x0000, 0x000000},
      {PixelFormat::Rgb555, 0x7C00, 0xFF0000}, {PixelFormat::Rgb555, 0x03E0, 0x00FF00},
      {PixelFormat::Rgb555, 0x4210, 0x848484},
  };
  Open(8, 4, false);
  for (const Row& row : rows) {
    // The same window is attached again for each row without a detach, so a change between the two
    // 16-bit formats is covered as well.
    ASSERT_EQ(display.attach(window, 8, 4, row.format), DisplayResult::Ok) << display.error_text();
    EXPECT_EQ(display.format().bits, 16u);
    std::vector<uint16_t> frame(8 * 4, row.pixel);
    ASSERT_EQ(display.present(frame.data(), 8 * 2), DisplayResult::Ok);
    std::vector<uint32_t> got = display.last_frame();
    ASSERT_EQ(got.size(), 32u);
    EXPECT_EQ(got[0], row.expected) << std::hex << row.pixel;
    std::vector<uint32_t> shown;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(display.read_window(shown, w, h));
    // The window may widen the channels its own way; within a step of the narrowest channel.
    for (int shift : {0, 8, 16}) {
      int want = static_cast<int>((row.expected >> shift) & 0xFF);
      // The frame has one colour throughout, so pixel 5 stands for all of them. For 0x4210 the
      // wanted channel is 132, and 128 to 136 pass.
      int got_channel = static_cast<int>((shown[5] >> shift) & 0xFF);
      EXPECT_NEAR(got_channel, want, 4) << "the window shows what was presented";
    }
  }
}

TEST_F(DisplayTest, AnUpdateRectangleReplacesOnlyItsPart) {
  Open(16, 16, false);
  ASSERT_EQ(display.attach(window, 16, 16, PixelFormat::Xrgb8888), DisplayResult::Ok);
  std::vector<uint32_t> red(16 * 16, 0xFF0000);
  std::vector<uint32_t> blue(16 * 16, 0x0000FF);
  ASSERT_EQ(display.present(red.data(), 16 * 4), DisplayResult::Ok);
  // Left, top, width and height: columns 4 to 6 and rows 2 to 6 turn blue.
  WindowRect part{4, 2, 3, 5};
  // The source is still a whole frame with the full row length, not a cut-out of 3 by 5 pixels.
  ASSERT_EQ(display.present(blue.data(), 16 * 4, &part), DisplayResult::Ok);
  std::vector<uint32_t> got = display.last_frame();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 4 && x < 7 && y >= 2 && y < 7;
      ASSERT_EQ(got[static_cast<size_t>(y) * 16 + x], inside ? 0x0000FFu : 0xFF0000u) << x << "," << y;
    }
  }
  // A rectangle reaching out of the frame is cut to it.
  WindowRect outside{12, 12, 100, 100};
  EXPECT_EQ(display.present(blue.data(), 16 * 4, &outside), DisplayResult::Ok);
  // Only the 4 by 4 corner from (12,12) lies inside the frame; index 255 is its last pixel.
  EXPECT_EQ(display.last_frame()[15 * 16 + 15], 0x0000FFu);
}

TEST_F(DisplayTest, FullScreenScalesThePictureWithBlackBars) {
  Open(640, 400, true);
  // A frame of the window's own shape first covers all of it; the bars of the next shape must be
  // cleared of it.
  ASSERT_EQ(display.attach(window, 1024, 768, PixelFormat::Xrgb8888), DisplayResult::Ok);
  std::vector<uint32_t> red(1024 * 768, 0xC00000);
  ASSERT_EQ(display.present(red.data(), 1024 * 4), DisplayResult::Ok);
  ASSERT_EQ(display.attach(window, 640, 400, PixelFormat::Xrgb8888), DisplayResult::Ok);
  std::vector<uint32_t> green(640 * 400, 0x00C000);
  ASSERT_EQ(display.present(green.data(), 640 * 4), DisplayResult::Ok);
  std::vector<uint32_t> shown;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(display.read_window(shown, w, h));
  // Full screen the window measures 1024 by 768, not the 640 by 400 asked for. The scale is 1024 /
  // 640 = 1.6, the picture becomes 400 * 1.6 = 640 rows high, and the 128 rows left over split
  // into 64 above and 64 below. It therefore covers rows 64 to 703.
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(at(512, 10), 0u) << "bar above";
  EXPECT_EQ(at(512, 760), 0u) << "bar below";
  EXPECT_EQ(at(512, 384), 0x00C000u);
  EXPECT_EQ(at(0, 64), 0x00C000u) << "the picture fills the width";
  EXPECT_EQ(at(1023, 703), 0x00C000u);
  EXPECT_EQ(display.last_frame().size(), 640u * 400u) << "read-back keeps the application's size";
}

TEST_F(DisplayTest, FailuresAreResultsNotCrashes) {
  EXPECT_EQ(display.attach(12345, 64, 48, PixelFormat::Xrgb8888), DisplayResult::NoWindow);
  EXPECT_FALSE(display.attached());
  uint32_t pixel = 0;
  // Presenting before a successful attach has its own result, distinct from a present that fails
  // later.
  EXPECT_EQ(display.present(&pixel, 4), DisplayResult::NotAttached);
  Open(32, 32, false);
  EXPECT_EQ(display.attach(window, 0, 32, PixelFormat::Xrgb8888), DisplayResult::InvalidFormat);
  // The refused attach with zero width must not spoil the display for a proper one.
  ASSERT_EQ(display.attach(window, 32, 32, PixelFormat::Xrgb8888), DisplayResult::Ok);
  EXPECT_EQ(display.present(nullptr, 128), DisplayResult::PresentFailed);
  close_window(window);
  // Keeps TearDown from closing the same window a second time.
  window = kNoWindowId;
  std::vector<uint32_t> frame(32 * 32);
  // The display was attached while the window existed, so its loss only shows at the next present.
  EXPECT_EQ(display.present(frame.data(), 128), DisplayResult::PresentFailed) << "the window went away";
  EXPECT_STRNE(display_result_name(DisplayResult::PresentFailed), "");
}

TEST_F(DisplayTest, AttachingAgainReplacesTheEarlierBinding) {
  Open(32, 32, false);
  ASSERT_EQ(display.attach(window, 32, 32, PixelFormat::Xrgb8888), DisplayResult::Ok);
  Display second;
  ASSERT_EQ(second.attach(window, 16, 16, PixelFormat::Rgb565), DisplayResult::Ok) << second.error_text();
  std::vector<uint16_t> frame(16 * 16, 0xF800);
  EXPECT_EQ(second.present(frame.data(), 32), DisplayResult::Ok);
  std::vector<uint32_t> big(32 * 32);
  // The size and row length fit the first binding, so the failure comes from the second attach
  // having taken the window over.
  EXPECT_EQ(display.present(big.data(), 128), DisplayResult::PresentFailed) << "the first one lost the window";
  second.detach();
}
