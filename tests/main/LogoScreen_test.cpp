// The logos of the real program, run headless on the software path: the publisher's two and the
// developer's in turn, each golden at the middle of its hold, and a click during the third that
// ends the sequence. Half-second updates keep the sequence short.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Gui/screens/LogoScreen.h"
#include "main/GameApp.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/screens/LoadingScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/utils.h"
#include "src/varok/gleam/gui/LogoFaderScreen.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

using testing_support::ProgramInItsFolder;

class LogoScreenGoldenTest : public testing_support::SoftwareGameRun {
 protected:
  void SetUp() override {
    SoftwareGameRun::SetUp();
    if (IsSkipped()) return;
    const std::string file = program / "data/config/config.cfg.xml";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string config = text.str();
    const std::string dt = "dt=\"0.032\"";
    config.replace(config.find(dt), dt.size(), "dt=\"0.5\"");
    std::ofstream(file) << config;
  }
  // One half-second update and one frame.
  void HalfSecond(varok::game::GameApp& app, int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.ms += 500;
      // The input the window took since the last update reaches the program first, as in its loop.
      app.HandleQueuedMessage(false);
      app.RunUpdate();
      app.DrawFrame();
    }
  }
};

TEST_F(LogoScreenGoldenTest, TheThreeLogosInTurnAndAClickEndsTheSequence) {
  ProgramInItsFolder app;
  app.Init();
  ASSERT_EQ(app.update_step_ms(), 500u);
  varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
  // Each logo fades in, holds and fades out over four updates each; the hold's middle is the
  // sixth update of a logo.
  const char* const holds[] = {"logo_publisher", "logo_publisher2", "logo_developer"};
  int done = 0;
  for (int i = 0; i < 3; ++i) {
    HalfSecond(app, 12 * i + 6 - done);
    done = 12 * i + 6;
    auto* logos = dynamic_cast<varok::gleam::LogoFaderScreen*>(screens.top_screen());
    ASSERT_NE(logos, nullptr) << holds[i];
    EXPECT_EQ(logos->phase(), 2) << holds[i];
    EXPECT_EQ(logos->logo_count(), static_cast<size_t>(3 - i));
    ExpectGolden(Area{holds[i], 96, 560, 832, 80});
  }
  platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);
  HalfSecond(app);
  HalfSecond(app);
  EXPECT_NE(dynamic_cast<varok::game::gui::LoadingScreen*>(screens.top_screen()), nullptr);
  EXPECT_EQ(screens.stack_size(), 1u) << "the logos have left";
}

// The logos hide the pointer, and the game's own pointer picture with it: the frame under the
// pointer is the logo alone.
TEST_F(LogoScreenGoldenTest, NoPointerIsDrawnOverTheLogos) {
  ProgramInItsFolder app;
  app.Init();
  HalfSecond(app, 5);
  auto under_pointer = [&](int x, int y) {
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, static_cast<uint32_t>((y << 16) | x));
    HalfSecond(app);
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    screen.ClearAll();
    varok::gleam::capture_screen(screen);
    std::vector<uint32_t> area;
    for (int row = 680; row < 740; ++row)
      for (int column = 40; column < 100; ++column)
        area.push_back(screen.GetBits()[static_cast<size_t>(row * kWidth + column)] | 0xFF000000u);
    return area;
  };
  const std::vector<uint32_t> with_pointer = under_pointer(60, 700);
  const std::vector<uint32_t> without = under_pointer(900, 100);
  auto* logos = dynamic_cast<varok::gleam::LogoFaderScreen*>(app.game_screen_system()->top_screen());
  ASSERT_NE(logos, nullptr);
  EXPECT_EQ(logos->phase(), 2) << "both frames in the first logo's hold";
  EXPECT_EQ(with_pointer, without) << "a pointer was drawn over the logo";
}

}  // namespace
