// The close question of the real program, run headless on the software path: over the campaign
// map it arrives on the wave of its dialog type, golden half-way and at rest; Escape takes it away and
// Enter ends the game. The software path ends the wave at once, as it has no 3D drawing: here
// the program takes its drawing for 3D, so that the software path draws the wave's strips.
#include <gtest/gtest.h>

#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/play/PushScreenEffects.h"
#include "main/GameApp.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/CampaignScreen.h"
#include "main/GameScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

using varok::game::gui::ConfirmCloseGameScreen;
using varok::game::gui::CampaignScreen;
using varok::game::gui::WavePushScreenEffect;

class WaveOnTheSoftwarePath : public testing_support::ProgramInItsFolder {
 public:
  bool app_3d_enabled() const override { return wave; }
  bool wave = true;
};

class ConfirmCloseGameTest : public testing_support::SoftwareGameRun {};

TEST_F(ConfirmCloseGameTest, OverTheMapOnAWaveThenEscapeAndEnter) {
  WaveOnTheSoftwarePath app;
  PastTheLogos(app);  // the main menu's Play opens the campaign map
  ASSERT_FALSE(app.Is3DAccelerated());
  const Gleam::WindowHandle window = app.GetMainWindow();
  varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
  ASSERT_NE(dynamic_cast<CampaignScreen*>(screens.top_screen()), nullptr);

  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  Step(app, 8);
  auto* confirm = dynamic_cast<ConfirmCloseGameScreen*>(screens.top_screen());
  ASSERT_NE(confirm, nullptr);
  auto* wave = dynamic_cast<WavePushScreenEffect*>(confirm->push_screen_effect());
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(confirm->push_effect(), nullptr) << "the wave still runs";
  EXPECT_NEAR(wave->progress(), 0.512f, 1e-4f) << "eight of its sixteen updates";
  // The frame is 600 x 300 in the middle; its strips swing up to 48 pixels to either side.
  ExpectGolden(Area{"confirm_close_wave", 160, 234, 704, 300});
  Step(app, 8);
  EXPECT_EQ(confirm->push_effect(), nullptr) << "ended after sixteen updates";
  ExpectGolden(Area{"confirm_close", 160, 234, 704, 300});
  EXPECT_EQ(confirm->title().text(), u"Leave the harbour?");

  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
  Step(app, 2);
  EXPECT_NE(dynamic_cast<CampaignScreen*>(screens.top_screen()), nullptr);
  EXPECT_FALSE(app.exiting());

  // Without 3D drawing the wave ends at its first update.
  app.wave = false;
  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  Step(app, 1);
  confirm = dynamic_cast<ConfirmCloseGameScreen*>(screens.top_screen());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->push_effect(), nullptr);
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
  Step(app, 2);
  EXPECT_TRUE(app.exiting());
}

// The question over a level holds the level still: its play time stands while it is asked, and
// Escape lets the level go on.
TEST_F(ConfirmCloseGameTest, OverALevelThePlayStandsUntilEscape) {
  testing_support::ProgramInItsFolder app;
  varok::game::gui::GameScreen& level = OpenLevelByKey(app, '2', 7);
  varok::game::gui::GameDesktop& desktop = level.desktop();
  Step(app, 4);
  ASSERT_FALSE(desktop.is_paused());
  const float before = desktop.play_time();
  Step(app, 2);
  ASSERT_GT(desktop.play_time(), before) << "the level runs";

  const Gleam::WindowHandle window = app.GetMainWindow();
  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  Settle(app, 20);
  ASSERT_NE(Top<ConfirmCloseGameScreen>(app), nullptr) << TopName(app);
  EXPECT_TRUE(desktop.is_paused());
  const float asked = desktop.play_time();
  Settle(app, 10);
  EXPECT_EQ(desktop.play_time(), asked) << "the level runs on under the question";

  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
  Step(app, 2);
  ASSERT_EQ(Top<varok::game::gui::GameScreen>(app), &level) << TopName(app);
  EXPECT_FALSE(desktop.is_paused());
  EXPECT_FALSE(app.exiting());
  Step(app, 2);
  EXPECT_GT(desktop.play_time(), asked);
}

}  // namespace
