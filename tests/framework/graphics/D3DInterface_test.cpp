/*
 * Drives D3DInterface on an offscreen window and checks both its calls and its pixels. A DeviceSpy
 * counts device calls, makes chosen ones fail or edits the reported capabilities for as long as it
 * lives. The later tests read the finished frame back and compare it with the same scene drawn
 * into a MemoryImage, or with products worked out by hand. Last error, texture limits and current
 * filter are globals shared by the tests, so the fixture clears the error before and after each
 * one.
 */
#include "framework/graphics/D3DInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Point.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"
#include "platform/Window.h"
#include "support/D3DDeviceSpy.h"
#include "support/Pictures.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using Gleam::Color;
using Gleam::D3DInterface;
using Gleam::MemoryImage;
using Gleam::Rect;
using platform::D3DCall;
using testing_support::DeviceSpy;
using platform::D3DResult;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Opens the window and prepares the interface but creates no device. Tests call InitFromDisplay
// themselves, so a spy can be in place before or after creation, as the case needs.
class D3DInterfaceTest : public ::testing::Test {
 protected:
  // SDL picks its drivers when it starts up, so the variables must be set before the first window
  // is opened. The final 1 replaces a value already in the environment.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    platform::register_window_class("D3DInterfaceTest", false, &platform::default_window_proc);
    platform::WindowDesc desc;
    desc.class_name = "D3DInterfaceTest";
    desc.client_width = kWidth;
    desc.client_height = kHeight;
    window = platform::open_window(desc);
    ASSERT_NE(window, platform::kNoWindowId);
    d3d = std::make_unique<D3DInterface>();
    d3d->window = window;
    d3d->width = kWidth;
    d3d->height = kHeight;
    Gleam::gLastD3DError.clear();
  }
  // This runs after a skipped or failed SetUp too, so there may be no window to close. The
  // interface goes first because its device draws into that window.
  void TearDown() override {
    d3d.reset();
    if (window != platform::kNoWindowId) platform::close_window(window);
    platform::clear_messages();
    Gleam::gLastD3DError.clear();
  }

  // Reads back the picture last finished, as width * height pixels row by row. Call it after
  // EndFrameAndPresent.
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(d3d->ReadFrame(pixels, w, h));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return pixels;
  }

  // The device even where GL rasterises in software, asked for before the window is made.
  testing_support::ScopedEnv forced{"VAROK_FORCE_GL", "1"};
  platform::WindowId window = platform::kNoWindowId;
  std::unique_ptr<D3DInterface> d3d;
};

TEST_F(D3DInterfaceTest, DeviceCreationReportsTheFailedCall) {
  struct Case {
    const char* name;
    D3DCall failing;
    D3DResult code;
    bool created;
    const char* error;
  };
  // A failed capability query is recorded with no call name, so its text begins with the colon. A
  // failed Clear is tolerated: the device counts as created and no error is left.
  const Case cases[] = {
      {"no Direct3D", D3DCall::Create, platform::D3DERR_NOTAVAILABLE, false, "Direct3DCreate8: D3DERR_NOTAVAILABLE"},
      {"device refused", D3DCall::CreateDevice, platform::D3DERR_NOTAVAILABLE, false,
       "CreateDevice: D3DERR_NOTAVAILABLE"},
      {"out of video memory", D3DCall::CreateDevice, platform::D3DERR_OUTOFVIDEOMEMORY, false,
       "CreateDevice: D3DERR_OUTOFVIDEOMEMORY"},
      {"capabilities unreadable", D3DCall::GetDeviceCaps, platform::D3DERR_INVALIDCALL, false,
       ": D3DERR_INVALIDCALL"},
      {"a clear that fails is no failed creation", D3DCall::Clear, platform::D3DERR_INVALIDCALL, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceSpy spy;
    spy.failures[c.failing] = c.code;
    EXPECT_EQ(d3d->InitFromDisplay(nullptr), c.created);
    // The loop does not clear the error itself, so the empty text expected last also shows that a
    // new attempt does not inherit the message of the one before.
    EXPECT_EQ(Gleam::gLastD3DError, c.error);
    // Released after failed attempts as well, so that the next case starts without a device.
    d3d->ReleaseDevice();
  }
}

TEST_F(D3DInterfaceTest, TextureLimitsFollowTheCapabilities) {
  struct Case {
    const char* name;
    uint32_t maxWidth, maxHeight, aspect;
    Gleam::TextureLimits expected;
  };
  // A width of 0 makes the other reported values irrelevant: height 4096 and aspect 8 still end as
  // 64 x 64 pieces with aspect 1. A reported aspect of 0 means no limit and becomes 65536.
  const Case cases[] = {
      {"no limit reported cuts everything into 64 x 64", 0, 4096, 8, {64, 64, 64, 64, 1}},
      {"4096 is cut to 2048", 4096, 4096, 0, {2, 2, 2048, 2048, 65536}},
      {"small cards keep their own", 1024, 512, 8, {2, 2, 1024, 512, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceSpy spy;
    // The edit must be in place before InitFromDisplay, which reads the capabilities and derives
    // the limits from them.
    spy.editCaps = [&c](platform::D3DCaps8& caps) {
      caps.maxTextureWidth = c.maxWidth;
      caps.maxTextureHeight = c.maxHeight;
      caps.maxTextureAspectRatio = c.aspect;
    };
    ASSERT_TRUE(d3d->InitFromDisplay(nullptr));
    const Gleam::TextureLimits& got = Gleam::gTextureLimits;
    EXPECT_EQ(got.minWidth, c.expected.minWidth);
    EXPECT_EQ(got.minHeight, c.expected.minHeight);
    EXPECT_EQ(got.maxWidth, c.expected.maxWidth);
    EXPECT_EQ(got.maxHeight, c.expected.maxHeight);
    EXPECT_EQ(got.maxAspect, c.expected.maxAspect);
    EXPECT_EQ(Gleam::gSupportedTextureFormats, 7u);
    d3d->ReleaseDevice();
  }
}

TEST_F(D3DInterfaceTest, FiltersChangeOnlyWhenTheWantedOneDiffers) {
  ASSERT_TRUE(d3d->InitFromDisplay(nullptr));
  MemoryImage image(nullptr);
  image.CreateBlank(8, 8);
  DeviceSpy spy;
  // Each step: draw with this filter, and how many stage states that set (the three filters).
  struct Step {
    bool linear;
    int filterCalls;
  };
  // A frame begins with the nearest filter, so the first step sets nothing. Each switch sets three
  // states, and repeating the linear filter sets none.
  const Step steps[] = {{false, 0}, {true, 3}, {true, 0}, {false, 3}};
  d3d->BeginFrame();
  for (const Step& step : steps) {
    const int before = spy.Count(D3DCall::SetTextureStageState);
    d3d->DrawImage(&image, 0, 0, Rect(0, 0, 8, 8), Color::White, 0, step.linear);
    EXPECT_EQ(spy.Count(D3DCall::SetTextureStageState) - before, step.filterCalls) << step.linear;
  }
  // Leaves the linear filter on at the end of the frame, so that the next BeginFrame has something
  // to put back.
  d3d->DrawImage(&image, 0, 0, Rect(0, 0, 8, 8), Color::White, 0, true);
  EXPECT_TRUE(Gleam::gTextureFilterLinear);
  // A new frame starts with the nearest filter.
  EXPECT_TRUE(d3d->EndFrameAndPresent());
  d3d->BeginFrame();
  EXPECT_FALSE(Gleam::gTextureFilterLinear);
  d3d->EndFrameAndPresent();
}

TEST_F(D3DInterfaceTest, PresentFollowsTheDeviceState) {
  struct Case {
    const char* name;
    D3DResult cooperative;
    D3DResult reset;
    bool shown;
    int presents;
  };
  // A lost device that resets counts as shown although this frame is never presented; drawing can
  // simply go on. With D3DERR_DEVICENOTRESET the answer is false even though Reset would succeed
  // here, since the caller has to rebuild the device.
  const Case cases[] = {
      {"ready", platform::D3D_OK, platform::D3D_OK, true, 1},
      {"lost and reset", platform::D3DERR_DEVICELOST, platform::D3D_OK, true, 0},
      {"lost and not reset", platform::D3DERR_DEVICELOST, platform::D3DERR_DEVICELOST, false, 0},
      {"needs the application to rebuild it", platform::D3DERR_DEVICENOTRESET, platform::D3D_OK, false, 0},
  };
  ASSERT_TRUE(d3d->InitFromDisplay(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceSpy spy;
    spy.failures[D3DCall::TestCooperativeLevel] = c.cooperative;
    spy.failures[D3DCall::Reset] = c.reset;
    d3d->FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_EQ(d3d->EndFrameAndPresent(), c.shown);
    EXPECT_EQ(spy.Count(D3DCall::Present), c.presents);
    // The scene has to be closed whatever the outcome, or the next case would begin inside an open
    // one.
    EXPECT_FALSE(d3d->inScene);
  }
}

TEST_F(D3DInterfaceTest, AFailedCallIsRecordedUntilTheFrameEnds) {
  ASSERT_TRUE(d3d->InitFromDisplay(nullptr));
  {
    // The inner block ends the spy, and with it the forced failure, before the next rectangle is
    // drawn.
    DeviceSpy spy;
    spy.failures[D3DCall::DrawPrimitiveUP] = platform::D3DERR_INVALIDCALL;
    d3d->FillRect(Rect(0, 0, 4, 4), Color::White, 0);
  }
  EXPECT_EQ(Gleam::gLastD3DError, "DrawPrimitive (Rect): D3DERR_INVALIDCALL");
  // Later calls that succeed leave the error standing for the present to see.
  d3d->FillRect(Rect(0, 0, 4, 4), Color::White, 0);
  EXPECT_EQ(Gleam::gLastD3DError, "DrawPrimitive (Rect): D3DERR_INVALIDCALL");
  // The recorded error does not make the present fail; finishing the frame succeeds and then
  // clears the text.
  EXPECT_TRUE(d3d->EndFrameAndPresent());
  EXPECT_TRUE(Gleam::gLastD3DError.empty());
}

TEST_F(D3DInterfaceTest, NothingIsDrawnWithoutADeviceOrWithTooFewPoints) {
  DeviceSpy spy;
  d3d->FillRect(Rect(0, 0, 4, 4), Color::White, 0);
  EXPECT_FALSE(d3d->BeginFrame());
  ASSERT_TRUE(d3d->InitFromDisplay(nullptr));
  const Gleam::Point two[2] = {{0, 0}, {10, 10}};
  d3d->FillPolygon(two, 2, nullptr, Color::White, 0, 0, 0);
  // The spy has been counting since before the device existed, so this covers the early FillRect
  // as well as the polygon of two points.
  EXPECT_EQ(spy.Count(D3DCall::DrawPrimitiveUP), 0);
  EXPECT_TRUE(d3d->EndFrameAndPresent());
}

// --- The same scene drawn by the device and by the software path ---

using testing_support::Sprite;

// Opaque grey steps, for the multiply mode.
std::unique_ptr<MemoryImage> Shades(int size) {
  auto image = std::make_unique<MemoryImage>(nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // For size 32 this gives eight columns of four pixels with levels 0, 36, 72 and so on up to
      // 255. The size must be at least 8, or the divisor becomes zero.
      const auto level = static_cast<uint32_t>((x / 4) * 255 / (size / 4 - 1));
      // In the lower half blue stays at 255, so multiplying leaves the blue below it alone while
      // red and green still darken. A mix-up of channels would show there.
      pixels[static_cast<size_t>(y * size + x)] = 0xFF000000u | level << 16 | level << 8 | (y < size / 2 ? level : 255);
    }
  image->SetBits(pixels.data(), size, size, true);
  return image;
}

// Both paths draw from the same pictures and rectangles, so a difference in the result comes from
// the drawing alone.
struct Scene {
  std::unique_ptr<MemoryImage> sprite = Sprite(32);
  std::unique_ptr<MemoryImage> shades = Shades(32);
  const Rect whole{0, 0, kWidth, kHeight};
  const Rect spriteRect{0, 0, 32, 32};
  // Two triangles over the square of pixels 110..141 x 60..91, each pixel centre on a texel
  // centre.
  Gleam::TriangleVertex triangles[2][3] = {
      {{109.5f, 59.5f, 0, 0, 0}, {141.5f, 59.5f, 1, 0, 0}, {109.5f, 91.5f, 0, 1, 0}},
      {{141.5f, 59.5f, 1, 0, 0}, {141.5f, 91.5f, 1, 1, 0}, {109.5f, 91.5f, 0, 1, 0}},
  };
};

// Inside the rotated sprite (with a pixel of margin) the two filters differ by more than
// rounding: the software rotation weighs its taps by alpha and leaves out the outermost half
// texel, the device samples straight texels bilinearly up to the edge. Over the sprite's steep
// alpha ring that comes to a few tens of steps.
bool InRotatedSprite(int x, int y, double angle) {
  // The sprite is drawn at (70, 60) and turns about (16, 16) within itself, which puts the centre
  // at (86, 76). These numbers must follow the DrawImageRotated calls in the scene test.
  const double dx = x - 86.0, dy = y - 76.0;
  // Back into the sprite's own frame (centre 16, 16).
  const double lx = std::cos(angle) * dx + std::sin(angle) * dy + 16.0;
  // This undoes the rotation. The centre maps to (16, 16), while pixel (70, 60), a corner of the
  // unrotated sprite, maps to about x = -5.7 and so lies outside.
  const double ly = -std::sin(angle) * dx + std::cos(angle) * dy + 16.0;
  return lx > -1.5 && lx < 33.5 && ly > -1.5 && ly < 33.5;
}

TEST_F(D3DInterfaceTest, ASceneLooksAsTheSoftwarePathDrawsIt) {
  ASSERT_TRUE(d3d->InitFromDisplay(nullptr));
  Scene scene;
  const double angle = 0.5;

  d3d->FillRect(scene.whole, Color(30, 60, 90), 0);
  d3d->FillRect(Rect(10, 10, 50, 30), Color(255, 0, 0, 128), 0);
  d3d->DrawImage(scene.sprite.get(), 70, 10, scene.spriteRect, Color::White, 0, false);
  d3d->DrawImage(scene.sprite.get(), 110, 10, scene.spriteRect, Color::White, 1, false);
  d3d->DrawImage(scene.shades.get(), 10, 50, scene.spriteRect, Color::White, 2, false);
  d3d->DrawImageRotated(scene.sprite.get(), 70, 60, &scene.whole, Color::White, 0, angle, 16, 16, scene.spriteRect);
  d3d->DrawTexturedTriangles(scene.triangles, 2, Color(255, 255, 255, 200), 0, scene.sprite.get(), 0, 0, false);
  ASSERT_TRUE(d3d->EndFrameAndPresent());
  EXPECT_TRUE(Gleam::gLastD3DError.empty()) << Gleam::gLastD3DError;
  // The frame is read only after the present has finished it; the software picture below repeats
  // the same steps.
  const std::vector<uint32_t> device = Frame();

  MemoryImage software(nullptr);
  software.CreateBlank(kWidth, kHeight);
  software.FillRect(scene.whole, Color(0, 0, 0), 0);
  software.FillRect(scene.whole, Color(30, 60, 90), 0);
  software.FillRect(Rect(10, 10, 50, 30), Color(255, 0, 0, 128), 0);
  software.DrawImage(scene.sprite.get(), 70, 10, scene.spriteRect, Color::White, 0);
  software.DrawImage(scene.sprite.get(), 110, 10, scene.spriteRect, Color::White, 1);
  // Memory images have no multiply blit (the screen's surface does); the product by hand.
  uint32_t* target = software.GetBits();
  const uint32_t* shades = scene.shades->GetBits();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t& d = target[(50 + y) * kWidth + 10 + x];
      const uint32_t s = shades[y * 32 + x];
      uint32_t product = 0xFF000000u;
      // Channels multiply as fractions of 255, rounded down: the background's red 30 under level
      // 36 gives 1080 / 255 = 4. Alpha is left opaque.
      for (int shift : {0, 8, 16}) product |= (((d >> shift) & 0xFF) * ((s >> shift) & 0xFF) / 255) << shift;
      d = product;
    }
  // The product was written straight into the bits, so the image is told before it is drawn on
  // again.
  software.MarkBitsChanged();
  software.DrawImageRotated(scene.sprite.get(), 70, 60, scene.spriteRect, scene.whole, Color::White, 0, angle, 16, 16);
  // The software triangle rasteriser is not part of the memory image; the triangles map the
  // sprite one to one, as a tinted blit does.
  software.DrawImage(scene.sprite.get(), 110, 60, scene.spriteRect, Color(255, 255, 255, 200), 0);
  const uint32_t* expected = software.GetBits();

  // Small rounding differences between the two paths pass at 4 steps per channel. The wider limit
  // applies only to pixels that InRotatedSprite accepts, so the rest of the picture is still held
  // to the narrow one.
  constexpr int kTolerance = 4;
  constexpr int kRotatedTolerance = 32;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t a = device[static_cast<size_t>(y * kWidth + x)];
      const uint32_t b = expected[y * kWidth + x];
      const int tolerance = InRotatedSprite(x, y, angle) ? kRotatedTolerance : kTolerance;
      // Only blue, green and red are compared; the alpha byte is left out.
      for (int shift : {0, 8, 16}) {
        const int difference = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        // ASSERT ends the test at the first bad pixel, where EXPECT could print a message for each
        // channel of 19200 pixels.
        ASSERT_LE(difference, tolerance) << "at " << x << "," << y << std::hex << " device " << a << " software " << b;
      }
    }
}

TEST_F(D3DInterfaceTest, MultiplyByWhiteKeepsByBlackBlackens) {
  struct Case {
    Color colour;
    uint32_t expected;
  };
  // Over 0x405060, Color(128, 255, 0) gives red 64 * 128 / 255 = 32, which is 0x20, keeps green
  // 0x50 and removes blue.
  const Case cases[] = {{Color(255, 255, 255), 0x405060}, {Color(0, 0, 0), 0x000000}, {Color(128, 255, 0), 0x205000}};
  ASSERT_TRUE(d3d->InitFromDisplay(nullptr));
  for (const Case& c : cases) {
    d3d->FillRect(Rect(0, 0, kWidth, kHeight), Color(0x40, 0x50, 0x60), 0);
    d3d->FillRect(Rect(10, 10, 10, 10), c.colour, 2);
    ASSERT_TRUE(d3d->EndFrameAndPresent());
    const std::vector<uint32_t> pixels = Frame();
    // Pixel (15, 15) lies well inside the square from 10 to 19, away from its edges. The expected
    // values have a zero top byte, so the frame read back must carry no alpha.
    EXPECT_EQ(pixels[static_cast<size_t>(15 * kWidth + 15)], c.expected) << std::hex << c.expected;
  }
}

}  // namespace
