// The title screen of the real program, run headless on the software path: golden pictures of its
// caption writing itself out, its lantern burning, and the bell's tooltip after the pointer rests
// on the bell.
#include "main/TitleScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gui/ConfirmationScreens.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "main/GameApp.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

using testing_support::ProgramInItsFolder;
using varok::game::gui::TitleScreen;


class TitleScreenTest : public testing_support::SoftwareGameRun {
 protected:
  // Started on the software path, past the logos and the loading, and opened by the main menu's
  // Play; null when the title is not on top.
  TitleScreen* ShowTitle(ProgramInItsFolder& app) {
    PastTheLogos(app);
    EXPECT_FALSE(app.Is3DAccelerated());
    Step(app, 2);
    return dynamic_cast<TitleScreen*>(app.game_screen_system()->top_screen());
  }
};

TEST_F(TitleScreenTest, TheCaptionWritesItselfOutTheLanternBurnsAndTheBellShowsItsTooltip) {
  ProgramInItsFolder app;
  TitleScreen* title = ShowTitle(app);
  ASSERT_NE(title, nullptr);
  const Gleam::WindowHandle window = app.GetMainWindow();
  EXPECT_EQ(title->lantern().frame_count(), 8);
  EXPECT_TRUE(title->lantern().is_playing());
  EXPECT_EQ(title->lantern().dimensions(), (varok::math::Dimensions2{40, 56})) << "the frame box of its frame data";

  Step(app, 12);
  EXPECT_FALSE(title->caption().is_revealed());
  EXPECT_GT(title->caption().shown_count(), 2);
  ExpectGolden(Area{"title_caption_revealing", 112, 160, 800, 60});
  ExpectGolden(Area{"title_lantern", 150, 520, 40, 56});
  const int frame = title->lantern().current_frame();
  Step(app, 3);
  EXPECT_NE(title->lantern().current_frame(), frame);
  ExpectGolden(Area{"title_lantern_later", 150, 520, 40, 56});

  platform::send_message(window, platform::WM_MOUSEMOVE, 0, (550 << 16) | 860);
  Step(app);
  platform::send_message(window, platform::WM_MOUSEHOVER, 0, (550 << 16) | 860);
  Step(app);
  auto tip = std::dynamic_pointer_cast<varok::gleam::TextTooltip>(title->bell().tooltip());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->is_shown());
  EXPECT_EQ(tip->text(), u"The harbour bell rings when the voyage begins.");
  const varok::math::Point2<int> at = tip->position();
  const varok::math::Dimensions2 size = tip->dimensions();
  EXPECT_EQ(at.x, std::min(860 - size.width / 2, kWidth - size.width));
  EXPECT_EQ(at.y, 550 - size.height + 2);
  ExpectGolden(Area{"title_bell_tooltip", at.x - 4, at.y - 4, size.width + 8, size.height + 8});
}

TEST_F(TitleScreenTest, ACardTurnsOverThePictureAndAButtonShinesUnderThePointer) {
  ProgramInItsFolder app;
  TitleScreen* title = ShowTitle(app);
  ASSERT_NE(title, nullptr);
  const Gleam::WindowHandle window = app.GetMainWindow();
  ASSERT_TRUE(title->emblem().has_animation());
  EXPECT_FLOAT_EQ(title->emblem().animation()->duration(), 1);
  // Mid-turn: past edge on, showing its back, not yet face on.
  Step(app, 6);
  const float turn = title->emblem().time();
  EXPECT_GT(turn, 0.3f);
  EXPECT_LT(turn, 0.45f);
  ExpectGolden(Area{"title_card_turning", 470, 362, 86, 116});

  // Two buttons of one style; the shine of its active state plays on the one under the pointer.
  EXPECT_EQ(title->sail().text(), u"Set sail");
  EXPECT_EQ(title->leave().text(), u"Leave");
  EXPECT_EQ(title->sail().state_image(0), title->leave().state_image(0));
  ASSERT_NE(title->sail().state_animation(1), nullptr);
  EXPECT_EQ(title->sail().state_animation(0), nullptr);
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, (610 << 16) | 500);
  Step(app, 4);
  EXPECT_EQ(title->sail().state_index(), 1);
  EXPECT_EQ(title->leave().state_index(), 0);
  EXPECT_GT(title->sail().state_animation(1)->time(), 0);
  EXPECT_EQ(title->leave().state_animation(1)->time(), 0);
  ExpectGolden(Area{"title_buttons_hover", 424, 582, 176, 106});

  // Leave asks whether to leave.
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, (660 << 16) | 500);
  Step(app);
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, (660 << 16) | 500);
  Step(app);
  platform::send_message(window, platform::WM_LBUTTONUP, 0, (660 << 16) | 500);
  Step(app, 2);
  EXPECT_NE(dynamic_cast<varok::game::gui::ConfirmCloseGameScreen*>(app.game_screen_system()->top_screen()), nullptr);
}

}  // namespace
