// The dark cellar in the real program, headless on the software path: key 8 on the title opens
// it under the common software darkening; a click on the candle lights a hole around its flame;
// with the item "torch" a light follows the pointer; with cheating on, the key D hides the
// darkening and shows it again. Golden pictures of the cellar dark, lit and with the torch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Gui/GameDesktop.h"
#include "Gui/Lighting.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "main/GameScreen.h"
#include "main/GameScreenSystem.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace game = varok::game;
namespace gui = varok::game::gui;

class DarkLevelTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  gui::GameScreen& OpenCellar(testing_support::ProgramInItsFolder& app) {
    app.Init();
    window = app.GetMainWindow();
    Step(app, 2);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(300, 200));  // past the logos
    Step(app, 4);
    platform::srand(7);
    platform::send_message(window, platform::WM_KEYDOWN, '8', 0);
    Step(app, 3);
    auto* screen = dynamic_cast<gui::GameScreen*>(app.game_screen_system()->top_screen());
    EXPECT_NE(screen, nullptr) << "key 8 opens the cellar";
    return *screen;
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

  // The torch: the item held, the light follows the pointer.
  desktop.game().items().add("torch");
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

}  // namespace
