#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/CursorDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster16/SpanWalkers16.h"
#include "platform/D3D8.h"
#include "platform/Window.h"
#include "support/D3DDeviceSpy.h"
#include "support/Pictures.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/ThreeDApp.h"

using Gleam::Color;
using Gleam::MemoryImage;
using Gleam::Rect;
using platform::D3DCall;
using testing_support::DeviceSpy;

namespace {

constexpr int k3DWidth = 160;
constexpr int k3DHeight = 120;

using testing_support::Sprite;

// --- The program's display ---

using testing_support::ScopedEnv;

// The application as the program makes it: 3D wanted unless told otherwise.
class ThreeDApp : public testing_support::ThreeDApp {
 public:
  ThreeDApp() : testing_support::ThreeDApp(k3DWidth, k3DHeight, "Vantorel41\\D3DTest") {}
};

class D3DAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    Gleam::gLastD3DError.clear();
  }
  void TearDown() override {
    platform::clear_messages();
    Gleam::gLastD3DError.clear();
  }

  // The device even where GL rasterises in software, as these tests are of it.
  ScopedEnv forced{"VAROK_FORCE_GL", "1"};
  testing_support::TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
};

TEST_F(D3DAppTest, TheProgramDrawsThroughTheDeviceByDefault) {
  ThreeDApp app;
  app.CreateMainWindow();
  ASSERT_TRUE(app.Device().initialised) << app.Device().errorText;
  EXPECT_TRUE(app.Is3DAccelerated());
  Gleam::DDImage* screen = app.Device().GetScreenImage();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsDrawnBy3D());

  auto sprite = Sprite(32);
  screen->FillRect(Rect(0, 0, k3DWidth, k3DHeight), Color(0, 0, 128), 0);
  screen->FillRect(Rect(10, 10, 20, 20), Color(200, 0, 0), 0);
  screen->DrawImage(sprite.get(), 60, 40, Rect(0, 0, 32, 32), Color::White, 0);
  ASSERT_TRUE(app.Device().Redraw());
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
  ASSERT_EQ(w, k3DWidth);
  EXPECT_EQ(pixels[static_cast<size_t>(15 * k3DWidth + 15)], 0xC80000u);
  EXPECT_EQ(pixels[static_cast<size_t>(5 * k3DWidth + 5)], 0x000080u);
  // The sprite's opaque middle, drawn one to one.
  const uint32_t middle = sprite->GetBits()[16 * 32 + 16] & 0xFFFFFF;
  EXPECT_EQ(pixels[static_cast<size_t>((40 + 16) * k3DWidth + 60 + 16)], middle);
}

// Triangles without a texture show their vertex colours under the drawing colour, as the software
// rasteriser draws them into a memory image; triangles whose vertices have no colour stay unseen.
TEST_F(D3DAppTest, TrianglesWithoutATextureShowTheirVertexColours) {
  struct Case {
    uint32_t corner;  // every vertex's colour
    Color colour;
    uint32_t expected;
  };
  const Case cases[] = {{0xFF20C040, Color::White, 0x20C040},
                        {0xFFFFFFFF, Color(255, 128, 0), 0xFF8000},
                        {0x00000000, Color::White, 0x000080},
                        {0x80FFFFFF, Color::White, 0x8080C0}};
  ThreeDApp app;
  app.CreateMainWindow();
  ASSERT_TRUE(app.Is3DAccelerated());
  Gleam::DDImage* screen = app.Device().GetScreenImage();
  MemoryImage software(nullptr);
  software.CreateBlank(k3DWidth, k3DHeight);
  Gleam::InstallSoftwareTriangles();
  for (Gleam::Image* target : {static_cast<Gleam::Image*>(screen), static_cast<Gleam::Image*>(&software)}) {
    target->FillRect(Rect(0, 0, k3DWidth, k3DHeight), Color(0, 0, 128), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const uint32_t c = cases[i].corner;
      const Gleam::TriangleVertex square[2][3] = {{{0, 0, 0, 0, c}, {20, 0, 0, 0, c}, {0, 20, 0, 0, c}},
                                                 {{20, 0, 0, 0, c}, {20, 20, 0, 0, c}, {0, 20, 0, 0, c}}};
      target->DrawTexturedTriangles(nullptr, square, 2, Rect(0, 0, k3DWidth, k3DHeight), cases[i].colour, 0,
                                    10.0f + 30.0f * static_cast<float>(i), 10.0f, false);
    }
  }
  Gleam::SetTriangleRasteriser(nullptr);
  ASSERT_TRUE(app.Device().Redraw());
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
  ASSERT_EQ(w, k3DWidth);
  for (size_t i = 0; i < std::size(cases); ++i) {
    for (const int inside : {15, 25}) {  // one pixel in each triangle
      const int x = 10 + 30 * static_cast<int>(i) + inside - 10;
      const uint32_t drawn = pixels[static_cast<size_t>(inside * k3DWidth + x)];
      const uint32_t reference = software.GetBits()[inside * k3DWidth + x];
      for (int shift : {0, 8, 16}) {
        const auto channel = [&](uint32_t v) { return static_cast<int>((v >> shift) & 0xFF); };
        EXPECT_NEAR(channel(drawn), channel(cases[i].expected), 2) << "case " << i << std::hex << " drawn " << drawn;
        EXPECT_NEAR(channel(drawn), channel(reference), 2) << "case " << i << std::hex << " software " << reference;
      }
    }
  }
}

// On a machine without a graphics card Mesa rasterises GL in software, slower than our own
// software path: the device is declined and the program draws in software, every operation
// included (a rotated image goes through the software triangle rasteriser).
TEST_F(D3DAppTest, WithoutAGraphicsCardTheProgramDrawsInSoftware) {
  ScopedEnv notForced{"VAROK_FORCE_GL", std::nullopt};
  ThreeDApp app;
  app.CreateMainWindow();
  ASSERT_TRUE(app.Device().initialised) << app.Device().errorText;
  EXPECT_FALSE(app.Is3DAccelerated());
  EXPECT_NE(Gleam::gLastD3DError.find("rasterises in software"), std::string::npos) << Gleam::gLastD3DError;
  Gleam::DDImage* screen = app.Device().GetScreenImage();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->IsDrawnBy3D());
  // What the application's start does; this test makes only the window.
  Gleam::InstallSoftwareTriangles();
  auto sprite = Sprite(32);
  screen->FillRect(Rect(0, 0, k3DWidth, k3DHeight), Color(0, 0, 128), 0);
  const uint32_t background = screen->GetBits()[5 * k3DWidth + 5] & 0xFFFFFF;
  Gleam::Matrix3 turn;
  turn.Rotate(0.5f);
  screen->DrawImageTransformed(sprite.get(), 80, 60, turn, Rect(0, 0, k3DWidth, k3DHeight), Color::White, 0,
                               Rect(0, 0, 32, 32), false);
  // The sprite's opaque middle lands on the centre of the turn (within the display format's
  // precision); the corner keeps the background.
  const uint32_t middle = sprite->GetBits()[16 * 32 + 16];
  const uint32_t drawn = screen->GetBits()[60 * k3DWidth + 80];
  for (int shift : {0, 8, 16}) {
    EXPECT_NEAR(static_cast<int>((drawn >> shift) & 0xFF), static_cast<int>((middle >> shift) & 0xFF), 8);
  }
  EXPECT_EQ(screen->GetBits()[5 * k3DWidth + 5] & 0xFFFFFF, background);
  Gleam::SetTriangleRasteriser(nullptr);
}

// A green square of 8 x 8 centred on the cursor position.
class SquareCursor : public Gleam::BaseCursorDrawer {
 public:
  void Draw(Gleam::Graphics* g, int x, int y) override {
    g->SetColor(Color(0, 255, 0));
    g->FillRect(x - 4, y - 4, 8, 8);
  }
};

TEST_F(D3DAppTest, ThePresentDrawsTheCursorOnTheFrame) {
  ThreeDApp app;
  app.CreateMainWindow();
  ASSERT_TRUE(app.Is3DAccelerated());
  app.Device().SetCursorDrawer(std::make_shared<SquareCursor>());
  app.Device().SetCursorPos(50, 30);
  app.Device().GetScreenImage()->FillRect(Rect(0, 0, k3DWidth, k3DHeight), Color(0, 0, 128), 0);
  ASSERT_TRUE(app.Device().Redraw());
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
  ASSERT_EQ(w, k3DWidth);
  EXPECT_EQ(pixels[static_cast<size_t>(30 * k3DWidth + 50)], 0x00FF00u) << "the cursor is on the frame";
  EXPECT_EQ(pixels[static_cast<size_t>(25 * k3DWidth + 45)], 0x000080u) << "and only where it lies";
}

TEST_F(D3DAppTest, AnErrorInAFrameHandsTheDisplayToSoftwareAtThePresent) {
  ThreeDApp app;
  app.CreateMainWindow();
  ASSERT_TRUE(app.Is3DAccelerated());
  {
    DeviceSpy spy;
    spy.failures[D3DCall::DrawPrimitiveUP] = platform::D3DERR_DRIVERINTERNALERROR;
    app.Device().GetScreenImage()->FillRect(Rect(0, 0, 8, 8), Color::White, 0);
  }
  EXPECT_EQ(Gleam::gLastD3DError, "DrawPrimitive (Rect): D3DERR_DRIVERINTERNALERROR");
  char text[128] = {};
  uint32_t type = 0;
  uint32_t size = sizeof(text);
  ASSERT_TRUE(app.ReadRegistryValue("Test3D\\RuntimeError", type, text, size));
  EXPECT_STREQ(text, "DrawPrimitive (Rect): D3DERR_DRIVERINTERNALERROR");

  // The present refuses the frame and gives up 3D; the application sets the display up again
  // without it.
  EXPECT_FALSE(app.Device().Redraw());
  EXPECT_FALSE(app.Is3DAccelerated());
  EXPECT_FALSE(app.want3D);
  app.PresentFrame(nullptr);
  ASSERT_TRUE(app.Device().initialised) << app.Device().errorText;
  EXPECT_FALSE(app.Is3DAccelerated());
  ASSERT_NE(app.Device().GetScreenImage(), nullptr);
  EXPECT_FALSE(app.Device().GetScreenImage()->IsDrawnBy3D());
  EXPECT_EQ(app.Device().d3d->device, nullptr);
  app.Device().GetScreenImage()->FillRect(Rect(0, 0, 8, 8), Color::White, 0);
  EXPECT_TRUE(app.Device().Redraw());
}

}  // namespace
