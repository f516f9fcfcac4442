/*
 * Drives the pause and break screens through the screen system with window messages and frame
 * steps. The pause screen waits for its push effect to end before it asks for sleep, and answers a
 * key or click on the following frame by notifying once and leaving. The break screen just reports
 * a code for each choice and stays until its caller pops it.
 */
#include "Gui/screens/PauseScreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/WinMessages.h"

namespace varok::game::gui {
namespace {

class PauseScreensTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  PauseScreensTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
    // The effect and background settings go in before a test creates its screen. The short fade
    // lets the effect finish within the few frames the tests step through.
    common.values[{"menu/wave_push_screen_effect", "fade_time"}] = "0.1";
    common.values[{"menu/game-pause", "push_screen_effect_type"}] = "WavePushScreenEffect";
    skin.values[{"menu/game-pause", "background"}] = "data/gui/pause.png";
    picture->CreateBlank(1024, 768);
    skin.files["data/gui/pause.png"] = picture;
  }
  std::shared_ptr<Gleam::MemoryImage> picture = std::make_shared<Gleam::MemoryImage>();
  BasicScreen base{system, "base"};
};

TEST_F(PauseScreensTest, AKeyResumesAtTheNextFrameOnceAndTheSleepFollowsTheEffectAndTheTop) {
  for (const uint32_t message : {platform::WM_KEYDOWN, platform::WM_LBUTTONDOWN}) {
    game.sleeps.clear();
    int notified = 0;
    auto pause = GamePauseScreen::create(system);
    pause->set_notify([&] { ++notified; });
    system.push_modal(*pause);
    system.calculate();
    ASSERT_NE(pause->push_effect(), nullptr);
    EXPECT_TRUE(game.sleeps.empty()) << "no sleep while the effect runs";
    for (int i = 0; i < 3; ++i) system.calculate();
    EXPECT_EQ(pause->push_effect(), nullptr);
    EXPECT_EQ(game.sleeps, (std::vector<bool>{true}));

    // A screen over it takes the key; the pause does not resume, and stops the sleep.
    BasicScreen over(system, "");
    system.push(over);
    system.calculate();
    EXPECT_EQ(game.sleeps, (std::vector<bool>{true, false}));
    // For the mouse message the last argument packs y into the high 16 bits and x into the low
    // ones, here the point (10, 10).
    system.translate_message(message, 32, (10 << 16) | 10);
    EXPECT_FALSE(pause->resuming());
    system.pop();
    system.calculate();

    // The message merely marks the pause as resuming: no screen command is queued and no callback
    // runs until the next calculate().
    system.translate_message(message, 32, (10 << 16) | 10);
    EXPECT_TRUE(pause->resuming());
    EXPECT_EQ(notified, 0) << "not at once";
    EXPECT_TRUE(system.commands_empty());
    system.calculate();
    EXPECT_EQ(notified, 1);
    // Further frames show that the notification is not repeated once the screen has gone.
    for (int i = 0; i < 3; ++i) system.calculate();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(system.top_screen(), &base);
    EXPECT_EQ(game.sleeps.back(), false);
  }
}

TEST_F(PauseScreensTest, TheBreakButtonsAndEscapeGiveTheirCodesAndTheScreenStays) {
  skin.sizes["menu/game-break"] = {1024, 768};
  auto screen = GameBreakScreen::create(system);
  std::vector<int32_t> codes;
  system.push_modal(*screen);
  system.calculate();
  system.translate_message(platform::WM_KEYDOWN, 27, 0);
  // This first Escape leaves no entry, so the list checked at the end starts with the second one.
  EXPECT_TRUE(codes.empty()) << "nothing to tell without a callback";
  screen->set_notify([&](int32_t code) { codes.push_back(code); });
  system.translate_message(platform::WM_KEYDOWN, 27, 0);
  for (const int32_t code : {GameBreakScreen::kExit, GameBreakScreen::kContinue, GameBreakScreen::kOptions}) {
    gleam::ImageTextPushButton& button = screen->button(code);
    // Buttons start 100 pixels apart and are 50 wide, so they cannot overlap. The click lands 5
    // pixels inside: code 2 is hit at (205, 5).
    button.set_position({100 * code, 0});
    button.set_dimensions({50, 20});
    const uint32_t at = static_cast<uint32_t>((5 << 16) | (100 * code + 5));
    system.translate_message(platform::WM_MOUSEMOVE, 0, at);
    system.translate_message(platform::WM_LBUTTONDOWN, 1, at);
    system.translate_message(platform::WM_LBUTTONUP, 0, at);
  }
  // The leading 1 comes from Escape, which thus gives the same code as the continue button; 0, 1
  // and 2 are the three clicks in loop order.
  EXPECT_EQ(codes, (std::vector<int32_t>{1, 0, 1, 2}));
  EXPECT_TRUE(system.commands_empty()) << "the caller pops it";
  EXPECT_EQ(system.top_screen(), screen.get());
  // The system outlives the local pointer that owns the screen, so the screen is popped before the
  // test returns.
  system.pop();
  system.calculate();
}

}  // namespace
}  // namespace varok::game::gui
