// The options in the real program, headless on the software path: from the main menu and from a
// level's break screen; the measuring sound at a click on the sound track and after a drag, its
// mix at two volumes measured by sox; the full-screen box switching the window; the credits
// cross-fading their slides and giving the options back as they were.
#include "Gui/screens/OptionsScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Gui/screens/CreditsScreen.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "platform/Audio.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Slidebar.h"
#include "support/GameProgram.h"
#include "support/MixedLoudness.h"
#include "support/RunProgram.h"
#include "support/SoftwareGameRun.h"
#include "support/Sounds.h"

namespace {

namespace gui = varok::game::gui;

class OptionsRunTest : public testing_support::SoftwareGameRun {
 protected:
  static gui::OptionsScreen* Options(varok::game::GameApp& app) {
    return dynamic_cast<gui::OptionsScreen*>(app.game_screen_system()->top_screen());
  }
  // The main menu's options button, and the options' push transition over.
  gui::OptionsScreen& FromTheMenu(varok::game::GameApp& app) {
    ToTheMainMenu(app);
    Click(app, 512, 372);
    Settle(app, 30);
    gui::OptionsScreen* options = Options(app);
    if (options == nullptr) throw std::runtime_error("no options screen");
    return *options;
  }
  // A point of the slider, in its own coordinates, on the window.
  static uint32_t OnSlider(const gui::OptionsScreen& options, const varok::gleam::Slidebar& slider, int x, int y) {
    const auto at = options.control().absolute_position();
    return static_cast<uint32_t>(((at.y + slider.y + y) << 16) | (at.x + slider.x + x));
  }
  // The program's loop hands the mouse to the framework's widgets, the sliders among them.
  void Mouse(varok::game::GameApp& app, uint32_t message, uint32_t buttons, uint32_t at) {
    platform::send_message(app.GetMainWindow(), message, buttons, at);
    app.HandleQueuedMessage(false);
    Step(app);
  }
  static std::vector<std::string> Stored() {
    std::vector<std::string> texts;
    for (const char* key : {"screen/@full_screen", "screen/@acceleration_3d", "screen/@custom_cursors", "sound/@volume",
                            "music/@volume"}) {
      const varok::gleam::ConfigAttribute* attribute = varok::gleam::user_config().lookup(key);
      texts.push_back(attribute ? attribute->str() : "<missing>");
    }
    return texts;
  }
  // sox's RMS amplitude of a WAV file.
  static double SoxRms(const std::string& path) {
    const testing_support::ProgramRun run = testing_support::RunProgram({"sox", path, "-n", "stat"}, true);
    EXPECT_EQ(run.exitCode, 0) << "sox is needed";
    const size_t at = run.output.find("RMS     amplitude:");
    if (at == std::string::npos) return -1;
    return std::stod(run.output.substr(at + 18));
  }
};

// The options over the menu, and over the garden from its break screen; Escape closes them and
// the level plays on.
TEST_F(OptionsRunTest, TheOptionsOpenFromTheMenuAndFromTheBreakScreen) {
  {
    testing_support::ProgramInItsFolder app;
    gui::OptionsScreen& options = FromTheMenu(app);
    EXPECT_FALSE(options.cancel_button().is_visible());
    ExpectGolden(Area{"options_from_menu", 0, 0, kWidth, kHeight});
    Press(app, platform::VK_ESCAPE);
    Step(app, 2);
    EXPECT_TRUE(MenuOnTop(app));
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& game = OpenLevelByKey(app, '2', 7);
  game.open_break_screen();
  Settle(app, 30);
  game.on_break_button(gui::GameBreakScreen::kOptions);
  Settle(app, 30);
  ASSERT_NE(Options(app), nullptr);
  EXPECT_TRUE(game.desktop().is_paused());
  ExpectGolden(Area{"options_over_garden", 0, 0, kWidth, kHeight});
  Press(app, platform::VK_ESCAPE);
  Step(app, 2);
  EXPECT_EQ(app.game_screen_system()->top_screen(), &game);
  EXPECT_FALSE(game.desktop().is_paused());
}

// A drag of the sound thumb plays nothing until it is let go; a click on the track plays the
// measuring sound at once. Its mix at volume 50 against volume 100, by sox, has the RMS ratio of
// the sound manager's volume curve.
TEST_F(OptionsRunTest, TheMeasuringSoundPlaysWhenTheThumbRests) {
  testing_support::ProgramInItsFolder app;
  gui::OptionsScreen& options = FromTheMenu(app);
  app.stop_music();
  Settle(app, 120);
  platform::AudioDevice::pause(true);  // the test takes the samples
  testing_support::MixedLoudness(44100);
  varok::gleam::Slidebar& slider = options.sound_slider();
  const int middle = slider.height / 2;
  const auto capture = [](const std::string& path) {
    std::vector<int16_t> samples(2 * 15000);
    platform::AudioDevice::mixer().mix(samples.data(), 15000);
    testing_support::WriteWav(path, samples, 2, platform::kMixRate);
    testing_support::MixedLoudness(44100);  // the rest of the sound
  };

  // A click at the middle of the track: the volume is 50 when the button comes up.
  const uint32_t half = OnSlider(options, slider, slider.width / 2, middle);
  Mouse(app, platform::WM_MOUSEMOVE, 0, half);
  Mouse(app, platform::WM_LBUTTONDOWN, 1, half);
  EXPECT_LT(testing_support::MixedLoudness(2205), 1.0) << "nothing before the button comes up";
  Mouse(app, platform::WM_LBUTTONUP, 0, half);
  EXPECT_EQ(Stored()[3], "50");
  capture(program / "measure50.wav");

  // The thumb dragged past the end of the track: silence until it is let go at 100.
  const int thumb = slider.ThumbPlace().x + 4;
  Mouse(app, platform::WM_MOUSEMOVE, 0, OnSlider(options, slider, thumb, middle));
  Mouse(app, platform::WM_LBUTTONDOWN, 1, OnSlider(options, slider, thumb, middle));
  for (int x = thumb + 40; x < slider.width + 60; x += 40) Mouse(app, platform::WM_MOUSEMOVE, 1, OnSlider(options, slider, x, middle));
  EXPECT_LT(testing_support::MixedLoudness(2205), 1.0) << "no sound while the thumb is dragged";
  Mouse(app, platform::WM_LBUTTONUP, 0, OnSlider(options, slider, slider.width + 60, middle));
  EXPECT_EQ(Stored()[3], "100");
  capture(program / "measure100.wav");
  platform::AudioDevice::pause(false);

  const double half_rms = SoxRms(program / "measure50.wav");
  const double full_rms = SoxRms(program / "measure100.wav");
  ASSERT_GT(full_rms, 0.01) << "the sound is heard";
  // The sound manager's curve: (log10(9 v + 1) - 1) x 2333 hundredths of a decibel.
  const double expected = std::pow(10.0, (std::log10(5.5) - 1.0) * 2333.0 / 2000.0);
  EXPECT_NEAR(half_rms / full_rms, expected, 0.01);
}

// The full-screen box switches the window through the user options, and back; the credits cross
// their slides, and closing them gives the options back in the states they had.
TEST_F(OptionsRunTest, FullScreenSwitchesTheWindowAndTheCreditsKeepTheStates) {
  testing_support::ProgramInItsFolder app;
  gui::OptionsScreen& options = FromTheMenu(app);
  ASSERT_TRUE(app.IsWindowedNow());
  ClickControl(app, options.full_screen_box());
  EXPECT_FALSE(app.IsWindowedNow());
  EXPECT_EQ(Stored()[0], "1");
  ClickControl(app, options.full_screen_box());
  EXPECT_TRUE(app.IsWindowedNow());
  ClickControl(app, options.custom_cursors_box());
  const std::vector<std::string> before = Stored();
  const bool cursors = options.custom_cursors_box().is_checked();

  ClickControl(app, options.credits_button());
  auto* credits = dynamic_cast<gui::CreditsScreen*>(app.game_screen_system()->top_screen());
  ASSERT_NE(credits, nullptr);
  ASSERT_EQ(credits->slides().count(), 3);
  // Slide 0 stands four seconds; after the switch slide 1 fades in over it for a second.
  const float step = gui::update_step_seconds();
  int updates = 0;
  for (; credits->slides().current() == 0; ++updates) Update(app);
  app.DrawFrame();
  EXPECT_NEAR(updates + 2, 4.0f / step, 1.5f) << "two updates ran as the credits were clicked";
  EXPECT_EQ(credits->slides().previous(), 0);
  Step(app, static_cast<int>(0.5f / step));
  EXPECT_NEAR(credits->slides().slide_alpha(), 127.5f, 255.0f * step);
  ExpectGolden(Area{"credits_crossfade", 0, 0, kWidth, kHeight});
  Press(app, platform::VK_ESCAPE);
  Step(app, 4);
  ASSERT_EQ(Options(app), &options);
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(options.custom_cursors_box().is_checked(), cursors);
  EXPECT_FALSE(options.full_screen_box().is_checked());
  EXPECT_TRUE(app.IsWindowedNow());
}

}  // namespace
