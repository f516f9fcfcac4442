// The pause and break screens in the real program, run headless on the software path, pushed over
// the campaign map through the session controller as the play screen pushes them. Golden pictures
// of both; a click on the pause screen resumes at the next frame, and the break screen's buttons
// give their codes. The software path ends the break screen's brush at once, as it has no 3D
// drawing: one test takes the drawing for 3D, so that the brush paints the screen in.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Gui/screens/PauseScreens.h"
#include "Gui/play/PushScreenEffects.h"
#include "main/GameApp.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/CampaignScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

using varok::game::gui::BrushPushScreenEffect;
using varok::game::gui::GameBreakScreen;
using varok::game::gui::GamePauseScreen;
using varok::game::gui::CampaignScreen;

class PauseScreensGoldenTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }
  void Click(Gleam::WindowHandle window, int x, int y) {
    platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(x, y));
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(x, y));
    platform::send_message(window, platform::WM_LBUTTONUP, 0, At(x, y));
  }
};

TEST_F(PauseScreensGoldenTest, PauseResumesAtTheNextFrameAndTheBreakButtonsGiveTheirCodes) {
  testing_support::ProgramInItsFolder app;
  PastTheLogos(app);  // the main menu's Play opens the campaign map
  const Gleam::WindowHandle window = app.GetMainWindow();
  varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
  ASSERT_NE(dynamic_cast<CampaignScreen*>(screens.top_screen()), nullptr);

  std::shared_ptr<GamePauseScreen> pause = GamePauseScreen::create(screens);
  int resumed = 0;
  pause->set_notify([&] { ++resumed; });
  screens.session_controller()->push_modal_screen(pause);
  Step(app, 2);
  ASSERT_EQ(screens.top_screen(), pause.get());
  EXPECT_EQ(app.update_sleep(), 1) << "the application sleeps while the pause shows";
  ExpectGolden(Area{"game_pause", 212, 234, 600, 300});
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(100, 100));
  Step(app);
  EXPECT_EQ(resumed, 1);
  Step(app);
  EXPECT_EQ(resumed, 1);
  EXPECT_NE(dynamic_cast<CampaignScreen*>(screens.top_screen()), nullptr);
  EXPECT_EQ(app.update_sleep(), 0);

  std::shared_ptr<GameBreakScreen> menu = GameBreakScreen::create(screens);
  std::vector<int32_t> codes;
  menu->set_notify([&](int32_t code) { codes.push_back(code); });
  screens.session_controller()->push_modal_screen(menu);
  Step(app, 2);
  ASSERT_EQ(screens.top_screen(), menu.get());
  ExpectGolden(Area{"game_break", 212, 234, 600, 300});
  // The buttons' middles: the frame stands at (212, 234), the buttons 140 x 48 in its row at 226.
  for (const int x : {212 + 400 + 70, 212 + 60 + 70, 212 + 230 + 70}) {
    Click(window, x, 234 + 226 + 24);
    Step(app);
  }
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
  Step(app);
  EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 2, 1}));
  EXPECT_EQ(screens.top_screen(), menu.get()) << "its caller pops it";
}

class BrushOnTheSoftwarePath : public testing_support::ProgramInItsFolder {
 public:
  bool app_3d_enabled() const override { return true; }
};

// Half-way through its 0.6 s the brush has painted the upper passes of the break menu in, the
// brush picture on the stroke; at the end the menu is as it is without the transition.
TEST_F(PauseScreensGoldenTest, TheBreakMenuIsPaintedInByTheBrush) {
  BrushOnTheSoftwarePath app;
  PastTheLogos(app);
  varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
  std::shared_ptr<GameBreakScreen> menu = GameBreakScreen::create(screens);
  screens.session_controller()->push_modal_screen(menu);
  Step(app, 9);
  ASSERT_EQ(screens.top_screen(), menu.get());
  auto* brush = dynamic_cast<BrushPushScreenEffect*>(menu->push_screen_effect());
  ASSERT_NE(brush, nullptr);
  ASSERT_NE(menu->push_effect(), nullptr) << "the brush still paints";
  EXPECT_FALSE(brush->disabled());
  // The frame at (212, 234), 600 x 300; the brush picture reaches 138 pixels above the stroke.
  ExpectGolden(Area{"game_break_brush", 172, 100, 700, 460});
  int steps = 9;
  for (; menu->push_effect() != nullptr && steps < 40; ++steps) Update(app);
  app.DrawFrame();
  EXPECT_EQ(steps, 19) << "0.6 s at 0.032 s a step";
  Step(app);
  ExpectGolden(Area{"game_break", 212, 234, 600, 300});
}

}  // namespace
