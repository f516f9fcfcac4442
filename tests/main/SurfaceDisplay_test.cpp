// The application runs without 3D at 16 and at 32 bits per pixel, headless: its loop presents
// frames drawn through the surface loops, and the demo pictures of the data folder land on the
// screen as the memory image's software would draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/app/GleamAppBase.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "support/HeadlessRun.h"
#include "support/GameProgram.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RepositoryData;

// The demo pictures over a backdrop: the photograph opaque, the badge with its soft edge.
class Scene : public Gleam::Widget {
 public:
  Scene() { Resize(0, 0, 1024, 768); }
  void Draw(Gleam::Graphics* g) override { Paint(*g, dusk, badge); }

  // Static, so the same drawing serves both the widget on the screen and the reference image. A
  // null picture is skipped, leaving the backdrop and the line.
  static void Paint(Gleam::Graphics& g, Gleam::Image* photo, Gleam::Image* sprite) {
    g.SetColor(Gleam::Color(20, 40, 70));
    g.FillRect(0, 0, 1024, 768);
    if (photo != nullptr) g.DrawImage(photo, 100, 100);
    if (sprite != nullptr) {
      g.DrawImage(sprite, 150, 140);
      g.DrawImage(sprite, 400, 300);
    }
    // Alpha 160 makes the line translucent, so blending over the pictures is compared too.
    g.SetColor(Gleam::Color(255, 255, 255, 160));
    g.DrawLine(0, 0, 600, 500);
  }

  Gleam::Image* dusk = nullptr;
  Gleam::Image* badge = nullptr;
};

class SurfaceGame : public Gleam::GleamAppBase {
 public:
  explicit SurfaceGame(int bits) {
    want3D = false;
    colourDepth = bits;
    width = 1024;
    height = 768;
    windowedWanted = false;
  }
  // The scene is a member and dies before the base class, so it is taken out of the widget manager
  // first; otherwise the manager would keep a pointer to a destroyed widget.
  ~SurfaceGame() override {
    if (GetWidgetManager() != nullptr) GetWidgetManager()->RemoveWidget(&scene);
  }
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
  bool PaceFrame(bool allowSleep) override {
    const bool paced = GleamAppBase::PaceFrame(allowSleep);
    // Ends the loop once more than 3 frames are drawn and more than 30 updates are done. The cap
    // of 3000 updates stops a run that never draws, which the draw count check after Start then
    // reports.
    if ((GetDrawCount() > 3 && GetUpdateCount() > 30) || GetUpdateCount() > 3000) Shutdown();
    return paced;
  }

  Scene scene;
};

class SurfaceDisplayTest : public ::testing::TestWithParam<int> {
 protected:
  SurfaceDisplayTest() {
    fs::create_directories(temp / "data");
    fs::copy(RepositoryData() + "/images", temp / "data/images", fs::copy_options::recursive);
    // Lets the relative data/images paths in the test find the copied pictures.
    platform::set_current_folder(temp.path());
  }
  ~SurfaceDisplayTest() override { platform::set_current_folder(folder); }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running at all.
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder temp;
  testing_support::HeadlessRun headless{temp};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Depths, SurfaceDisplayTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Bits" + std::to_string(param.param);
                         });

TEST_P(SurfaceDisplayTest, TheGameDrawsItsPicturesWithout3D) {
  const int bits = GetParam();
  SurfaceGame app(bits);
  app.Init();
  ASSERT_TRUE(app.IsInitialised());
  Gleam::DDInterface* device = app.GetDisplayDevice();
  ASSERT_NE(device, nullptr);
  ASSERT_FALSE(app.Is3DAccelerated());
  // The channel widths used in the comparison below depend on the device really having the
  // requested depth.
  ASSERT_EQ(device->rgbBits, static_cast<uint32_t>(bits));

  // The scene keeps plain pointers to these images, so the handles must outlive the loop run by
  // Start.
  Gleam::SharedImageHandle dusk = app.GetImageByPath("data/images/dusk.jpg", "");
  Gleam::SharedImageHandle badge = app.GetImageByPath("data/images/badge.png", "");
  ASSERT_NE(dusk.GetDDImage(), nullptr);
  ASSERT_NE(badge.GetDDImage(), nullptr);
  app.scene.dusk = dusk.GetDDImage();
  app.scene.badge = badge.GetDDImage();
  app.GetWidgetManager()->AddWidget(&app.scene);
  // Returns only after PaceFrame has called Shutdown; the last presented frame is read afterwards.
  app.Start();
  ASSERT_GT(app.GetDrawCount(), 0);

  std::vector<uint32_t> frame;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(Gleam::ReadPresentedFrame(device->directDraw, frame, w, h));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);

  // The expected picture comes from the same Paint call, drawn into a memory image instead of the
  // display.
  Gleam::MemoryImage reference(nullptr);
  reference.CreateBlank(1024, 768);
  {
    Gleam::Graphics g(&reference);
    Scene::Paint(g, dusk.GetDDImage(), badge.GetDDImage());
  }
  const uint32_t* expected = reference.GetBits();
  // Bits kept for red, green and blue: 5, 6 and 5 at 16 bits per pixel, 8 each at 32.
  const int widths[3] = {bits == 16 ? 5 : 8, bits == 16 ? 6 : 8, bits == 16 ? 5 : 8};
  int worst = 0;
  // The checks on w and h above matter here, as the index also runs through the 1024 by 768
  // reference.
  for (size_t i = 0; i < frame.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      // Gives 16, 8 and 0, the positions of red, green and blue in a pixel.
      const int shift = 16 - 8 * c;
      // Both sides are cut to the bits the screen can hold before they are compared. At 16 bits,
      // red values 200 and 207 both become 25 and count as equal.
      const int ours = static_cast<int>((frame[i] >> shift & 0xFF) >> (8 - widths[c]));
      const int theirs = static_cast<int>((expected[i] >> shift & 0xFF) >> (8 - widths[c]));
      worst = std::max(worst, std::abs(ours - theirs));
    }
  // The limit is in steps of the shortened channel: 3 steps of red are 24 of 255 at 16 bits, but
  // only 3 at 32.
  EXPECT_LE(worst, 3) << "at " << bits << " bits";
}
