// The dark cellar in the real program, headless on the software path: developer key 8 opens it
// under the common software darkening; a click on the candle lights a hole around its flame;
// with the item "torch" that a new campaign gives a light follows the pointer; with cheating on, the key D hides the
// darkening and shows it again. Golden pictures of the cellar dark, lit and with the torch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Gui/play/GameDesktop.h"
#include "Gui/scene/DrawingByMesh.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "Gui/scene/Lighting.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "main/GameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "platform/D3D8.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/ScopedEnv.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace game = varok::game;
namespace gui = varok::game::gui;

class DarkLevelTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  gui::GameScreen& OpenCellar(testing_support::ProgramInItsFolder& app) {
    gui::GameScreen& screen = OpenLevelByKey(app, '8', 7);
    window = app.GetMainWindow();
    return screen;
  }
  // The mean brightness of a square of the shown frame.
  static int Brightness(int cx, int cy, int half) {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    varok::gleam::capture_screen(screen);
    long sum = 0;
    int n = 0;
    for (int y = cy - half; y < cy + half; ++y) {
      for (int x = cx - half; x < cx + half; ++x) {
        const uint32_t p = screen.GetBits()[static_cast<size_t>(y * kWidth + x)];
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        ++n;
      }
    }
    return static_cast<int>(sum / (3 * n));
  }
  std::shared_ptr<game::logic::MaterialObj> Candle(gui::GameDesktop& desktop) {
    for (const auto& obj : desktop.game().objs()) {
      auto material = std::dynamic_pointer_cast<game::logic::MaterialObj>(obj);
      if (material && material->presentation_curr_name().str() == "candle") return material;
    }
    return nullptr;
  }

  Gleam::WindowHandle window{};
};

TEST_F(DarkLevelTest, TheCandleAndTheTorchLightTheCellar) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenCellar(app);
  gui::GameDesktop& desktop = screen.desktop();
  ASSERT_EQ(desktop.level_info().level_name, "cellar");
  gui::Lighting& lighting = desktop.lighting();
  EXPECT_TRUE(lighting.has_darkening());
  EXPECT_TRUE(lighting.software());
  ExpectGolden(Area{"cellar_dark", 0, 0, kWidth, kHeight});
  const int dark = Brightness(342, 520, 20);

  const std::shared_ptr<game::logic::MaterialObj> candle = Candle(desktop);
  ASSERT_TRUE(candle) << "the cellar's candle";
  EXPECT_FALSE(candle->light_on());
  ASSERT_TRUE(candle->on_click());  // as the player's click reaches it
  EXPECT_TRUE(candle->light_on());
  ASSERT_EQ(lighting.light_objects().size(), 1u);
  const int rebuilds = lighting.rebuild_count();
  Step(app, 3);
  EXPECT_GT(lighting.rebuild_count(), rebuilds);
  EXPECT_GT(Brightness(342, 520, 20), dark + 20) << "the candle's glow cuts through the darkness";
  ExpectGolden(Area{"cellar_candle_lit", 0, 0, kWidth, kHeight});

  // The torch that the campaign gave: the light follows the pointer.
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(760, 300));
  Step(app, 2);
  EXPECT_TRUE(lighting.torch_enabled());
  EXPECT_GT(Brightness(760, 300, 20), dark + 20);
  ExpectGolden(Area{"cellar_torch", 560, 100, 400, 400});
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(200, 200));
  Step(app, 2);
  EXPECT_GT(Brightness(200, 200, 20), dark + 20);
  EXPECT_LT(Brightness(760, 300, 20), dark + 20) << "the torch left";

  // The debug key: nothing without cheating, the darkening hidden and shown again with it.
  const int torch_lit = Brightness(600, 200, 20);
  platform::send_message(window, platform::WM_KEYDOWN, 'D', 0);
  Step(app);
  EXPECT_EQ(Brightness(600, 200, 20), torch_lit);
  varok::gleam::app_config().set<bool>("debug/@cheating", true);
  platform::send_message(window, platform::WM_KEYDOWN, 'D', 0);
  Step(app);
  EXPECT_FALSE(gui::Lighting::darkening_shown());
  EXPECT_GT(Brightness(600, 200, 20), torch_lit + 20);
  platform::send_message(window, platform::WM_KEYDOWN, 'D', 0);
  Step(app);
  EXPECT_TRUE(gui::Lighting::darkening_shown());
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
}

// On the 3D device the darkening multiplies the scene: the frame is the scene shown without the
// darkening times the composite (the image path), or times the mesh's vertex colours at its grid
// points (the mesh path).
class DarkLevelDeviceTest : public DarkLevelTest, public testing::WithParamInterface<bool> {
 protected:
  // The device's own frame, as shown (the screen capture would draw the screens in memory).
  static std::vector<uint32_t> DeviceFrame(testing_support::ProgramInItsFolder& app) {
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    Gleam::DDInterface* display = app.GetDisplayDevice();
    EXPECT_TRUE(display && display->d3d && display->d3d->GetDevice());
    if (display && display->d3d && display->d3d->GetDevice()) display->d3d->GetDevice()->ReadBackBuffer(pixels, w, h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    return pixels;
  }
};

TEST_P(DarkLevelDeviceTest, TheFrameIsTheSceneTimesTheComposite) {
  const bool mesh = GetParam();
  const testing_support::ScopedEnv device = OnTheDevice();
  if (!mesh) {
    const std::string path = program.path() + "/data/common_skin.xml";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string skin = text.str();
    const std::string on = "<Lighting draw_by_mesh=\"true\">";
    ASSERT_NE(skin.find(on), std::string::npos);
    skin.replace(skin.find(on), on.size(), "<Lighting draw_by_mesh=\"false\">");
    std::ofstream(path, std::ios::binary) << skin;
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenCellar(app);
  ASSERT_TRUE(app.Is3DAccelerated());
  gui::Lighting& lighting = screen.desktop().lighting();
  EXPECT_FALSE(lighting.software());
  EXPECT_EQ(lighting.draw_by_mesh(), mesh);
  Step(app, 2);
  const std::vector<uint32_t> dark = DeviceFrame(app);
  varok::gleam::app_config().set<bool>("debug/@cheating", true);
  platform::send_message(window, platform::WM_KEYDOWN, 'D', 0);
  Step(app);
  const std::vector<uint32_t> scene = DeviceFrame(app);
  platform::send_message(window, platform::WM_KEYDOWN, 'D', 0);
  Step(app);
  varok::gleam::app_config().set<bool>("debug/@cheating", false);

  auto expect_multiplied = [&](int x, int y, uint32_t by, int tolerance) {
    const uint32_t s = scene[static_cast<size_t>(y * kWidth + x)];
    const uint32_t d = dark[static_cast<size_t>(y * kWidth + x)];
    for (int shift : {0, 8, 16}) {
      const int want = static_cast<int>(((s >> shift) & 0xFF) * ((by >> shift) & 0xFF) / 255);
      if (std::abs(static_cast<int>((d >> shift) & 0xFF) - want) > tolerance) return false;
    }
    return true;
  };
  // The pointer stays at the top left corner; the demo's head-up display, its upper rim from row
  // 574, lies over the darkening.
  ASSERT_NE(screen.desktop().interface_(), nullptr);
  constexpr int kSceneBottom = 574;
  auto outside_pointer = [](int x, int y) { return (x >= 64 || y >= 64) && y < kSceneBottom; };
  int checked = 0;
  int differing = 0;
  // The campaign's torch is held: the frame is made with the darkening it cuts.
  const bool torch = lighting.torch_enabled();
  if (mesh) {
    const gui::DrawingByMesh::MeshDarkening& grid = lighting.mesh().mesh(torch ? 1 : 0);
    const varok::math::Vector2<float> cell = grid.image_regular_triangles.cell_size();
    const Gleam::MemoryImage& colours = *grid.vertices_image;
    for (int j = 0; j < colours.Height(); ++j) {
      for (int i = 0; i < colours.Width(); ++i) {
        const int x = std::min(static_cast<int>(static_cast<float>(i) * cell.x), kWidth - 1);
        const int y = std::min(static_cast<int>(static_cast<float>(j) * cell.y), kHeight - 1);
        if (!outside_pointer(x, y)) continue;
        ++checked;
        differing += !expect_multiplied(x, y, colours.bits[j * colours.Width() + i], 3);
      }
    }
  } else {
    const Gleam::MemoryImage& composite = torch ? *lighting.composite_torch() : *lighting.composite();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!outside_pointer(x, y)) continue;
        ++checked;
        differing += !expect_multiplied(x, y, composite.bits[y * kWidth + x], 2);
      }
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(differing, 0) << "of " << checked;
}

INSTANTIATE_TEST_SUITE_P(Paths, DarkLevelDeviceTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Mesh" : "Image"; });

// The torch that every new campaign gives its player lights the cellar where the pointer goes, on
// the software path and on the 3D device alike, with nothing added by hand.
using DarkLevelTorchTest = DarkLevelDeviceTest;

TEST_P(DarkLevelTorchTest, TheCampaignsTorchFollowsThePointer) {
  const bool device = GetParam();
  // On the device in place of the run's software path, even where GL rasterises in software.
  std::optional<testing_support::ScopedEnv> forced;
  if (device) {
    platform::set_d3d_test_hooks({});
    forced.emplace("VAROK_FORCE_GL", "1");
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenCellar(app);
  EXPECT_EQ(app.Is3DAccelerated(), device);
  gui::Lighting& lighting = screen.desktop().lighting();
  EXPECT_TRUE(lighting.torch_enabled()) << "the campaign's torch is held in the cellar";
  auto brightness = [&](int cx, int cy) {
    if (!device) return Brightness(cx, cy, 20);
    const std::vector<uint32_t> frame = DeviceFrame(app);
    long sum = 0;
    for (int y = cy - 20; y < cy + 20; ++y)
      for (int x = cx - 20; x < cx + 20; ++x) {
        const uint32_t p = frame[static_cast<size_t>(y * kWidth + x)];
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      }
    return static_cast<int>(sum / (3 * 40 * 40));
  };
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(200, 200));
  Step(app, 3);
  const int dark = brightness(760, 300);
  const int lit_here = brightness(200, 200);
  EXPECT_GT(lit_here, dark + 20) << "the light at the pointer";
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(760, 300));
  Step(app, 3);
  EXPECT_GT(brightness(760, 300), dark + 20) << "the light went with the pointer";
  EXPECT_LT(brightness(200, 200), lit_here - 20) << "and left where it was";
}

INSTANTIATE_TEST_SUITE_P(Paths, DarkLevelTorchTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Device" : "Software"; });

}  // namespace
