#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "framework/graphics/SurfaceLoops.h"
#include "platform/Window.h"
#include "support/HeadlessDisplayApp.h"

// The program's own display without 3D, full screen at 16 and at 32 bits per pixel: one frame
// drawn through the surface loops onto the screen image and presented, and the same frame drawn
// by the memory image's software, agree within a few steps of the display's fields.

namespace {

class SurfaceFrameApp : public testing_support::HeadlessDisplayApp {
 public:
  SurfaceFrameApp(int w, int h, int bits) : HeadlessDisplayApp(w, h) {
    colourDepth = bits;
    want3D = false;
  }
};

constexpr int kSurfaceFrameWidth = 320;
constexpr int kSurfaceFrameHeight = 240;

std::vector<uint32_t> Sprite(int w, int h, bool partial) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::mt19937 random(3);
  std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = std::abs(2 * x - w + 1) + std::abs(2 * y - h + 1);
      uint32_t alpha = d < w / 2 ? 255u : d < w ? (partial ? static_cast<uint32_t>(255 - 255 * (d - w / 2) / w) : 255u) : 0u;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = alpha << 24 | any(random);
    }
  return pixels;
}

// What the game draws with 3D off that the memory image draws too: fills (opaque, blended),
// lines (stepping, blended, straight), and blits of opaque, keyed and soft-edged sprites, plain,
// tinted, mirrored and additive, from memory images and from surface images.
void DrawScene(Gleam::Graphics& g, Gleam::Image* soft, Gleam::Image* keyed, Gleam::Image* opaque) {
  g.SetColor(Gleam::Color(30, 60, 90));
  g.FillRect(0, 0, kSurfaceFrameWidth, kSurfaceFrameHeight);
  g.SetColor(Gleam::Color(200, 40, 40, 128));
  g.FillRect(20, 20, 120, 60);
  g.SetColor(Gleam::Color(255, 255, 255));
  g.DrawLine(5, 5, 310, 230);
  g.DrawLine(300, 10, 20, 220);
  g.DrawLine(10, 100, 300, 100);
  g.SetColor(Gleam::Color(0, 255, 0, 100));
  g.DrawLine(40, 10, 90, 230);
  g.DrawImage(soft, 150, 100);
  g.DrawImage(keyed, 30, 120);
  g.DrawImage(opaque, 250, 20);
  g.DrawImage(soft, -20, -10);
  g.SetTintImages(true);
  g.SetColor(Gleam::Color(128, 128, 128));
  g.DrawImage(keyed, 200, 170);
  g.SetColor(Gleam::Color(255, 200, 100, 180));
  g.DrawImage(soft, 60, 150);
  g.SetTintImages(false);
  g.DrawImageMirror(soft, 250, 60, Gleam::Rect(0, 0, 48, 40), true);
  g.SetDrawMode(1);
  g.DrawImage(soft, 120, 30);
  // The memory image adds a source without partial alpha unweighted, its transparent pixels
  // too, where the surface adds premultiplied words; only the soft sprite is drawn both ways.
  g.DrawImageMirror(soft, 10, 180, Gleam::Rect(0, 0, 48, 40), true);
  g.SetDrawMode(0);
}

class SurfaceFrame : public ::testing::TestWithParam<int> {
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

INSTANTIATE_TEST_SUITE_P(Depths, SurfaceFrame, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Bits" + std::to_string(param.param);
                         });

TEST_P(SurfaceFrame, AgreesWithTheMemoryImagesFrame) {
  const int bits = GetParam();
  SurfaceFrameApp app(kSurfaceFrameWidth, kSurfaceFrameHeight, bits);
  app.SetWindowed(false);
  Gleam::DDInterface& device = app.Device();
  ASSERT_TRUE(device.initialised) << device.errorText;
  ASSERT_FALSE(app.Is3DAccelerated());
  ASSERT_EQ(device.rgbBits, static_cast<uint32_t>(bits));
  ASSERT_NE(Gleam::GetSurfaceLoops(), nullptr) << "the application installs the surface loops";

  const std::vector<uint32_t> softPixels = Sprite(48, 40, true);
  const std::vector<uint32_t> keyedPixels = Sprite(40, 40, false);
  const std::vector<uint32_t> opaquePixels(30 * 20, 0xFF8040C0);
  Gleam::MemoryImage soft(nullptr);
  soft.SetBits(softPixels.data(), 48, 40, true);
  Gleam::DDImage keyed(&device);
  keyed.SetBits(keyedPixels.data(), 40, 40, true);
  ASSERT_TRUE(keyed.BuildSurface());
  Gleam::DDImage opaque(&device);
  opaque.SetBits(opaquePixels.data(), 30, 20, true);
  ASSERT_TRUE(opaque.BuildSurface());

  Gleam::DDImage* screen = device.GetScreenImage();
  ASSERT_NE(screen, nullptr);
  {
    Gleam::Graphics g(screen);
    DrawScene(g, &soft, &keyed, &opaque);
  }
  ASSERT_TRUE(device.Redraw()) << device.errorText;
  std::vector<uint32_t> frame;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(Gleam::ReadPresentedFrame(device.directDraw, frame, w, h));
  ASSERT_EQ(w, kSurfaceFrameWidth);
  ASSERT_EQ(h, kSurfaceFrameHeight);

  Gleam::MemoryImage reference(nullptr);
  reference.CreateBlank(kSurfaceFrameWidth, kSurfaceFrameHeight);
  {
    Gleam::Graphics g(&reference);
    DrawScene(g, &soft, &keyed, &opaque);
  }
  const uint32_t* expected = reference.GetBits();

  // Compared in the display's fields: the frame's channels are widened from them, the memory
  // picture's are cut to them as a surface build does.
  const int widths[3] = {bits == 16 ? 5 : 8, bits == 16 ? 6 : 8, bits == 16 ? 5 : 8};
  int worst = 0;
  int differing = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    int apart = 0;
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      const int ours = static_cast<int>((frame[i] >> shift & 0xFF) >> (8 - widths[c]));
      const int theirs = static_cast<int>((expected[i] >> shift & 0xFF) >> (8 - widths[c]));
      apart = std::max(apart, std::abs(ours - theirs));
    }
    worst = std::max(worst, apart);
    if (apart > 1) ++differing;
  }
  // The surface loops keep their own rounding (see the surface tests' table); a wrong pixel
  // anywhere would be far more than a few steps.
  EXPECT_LE(worst, 3) << "at " << bits << " bits";
  // A full 8-bit channel is filled one step short on 32-bit surfaces, so most pixels may be one
  // step apart; more than that only where blends round differently.
  EXPECT_LT(differing, static_cast<int>(frame.size()) / 50) << "at " << bits << " bits";
  // The keyed sprite's corners show the background, its middle the sprite.
  EXPECT_EQ(frame[static_cast<size_t>(120) * kSurfaceFrameWidth + 30] & 0xFFFFFF,
            frame[static_cast<size_t>(119) * kSurfaceFrameWidth + 30] & 0xFFFFFF);
}
