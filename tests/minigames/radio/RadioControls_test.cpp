// The screen's six radio buttons over a radio of the test's own: which show in each state (the
// tuning buttons go for good once the second background starts to show, the key comes with the
// sending), and one signal per press and release of the key, however many frames pass between.
#include "minigames/radio/RadioControls.h"

#include <gtest/gtest.h>

#include <string>

#include "minigames/radio/Radio.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/RadioTestGame.h"
#include "support/ScreenTestApp.h"

namespace varok::radio {
namespace {

struct ControlsGame : test::RadioGame {
  ControlsGame() {
    create();
    controls = std::make_unique<RadioControls>(root, game, "menu/RadioScreen");
  }
  // Which of the six show, in the order of RadioControls::Button.
  std::string shown() const {
    std::string s;
    for (size_t b = 0; b < 6; ++b)
      s += controls->button(static_cast<RadioControls::Button>(b)).is_visible() ? '1' : '0';
    return s;
  }
  // A frame as the screen runs it: the game, then its buttons.
  void frame(float dt = 0.05f) {
    game.update(dt);
    controls->update();
  }

  testing_support::TestAppAccess app;
  gleam::Control root;
  std::unique_ptr<RadioControls> controls;
};

TEST(RadioControlsTest, ButtonsShowByTheRadiosState) {
  ControlsGame t;
  const struct {
    const char* when;
    int state;
    bool fading;
    const char* shown;
  } expected[] = {
      {"tuning", Radio::state_tuning, false, "111100"},
      {"matched, the second background not yet showing", Radio::state_matched, false, "111100"},
      {"matched, the second background showing", Radio::state_matched, true, "000000"},
      {"transmitting", Radio::state_transmitting, true, "000001"},
  };
  t.frame();
  for (const auto& e : expected) {
    SCOPED_TRACE(e.when);
    if (e.state == Radio::state_matched && t.game.state() == Radio::state_tuning) {
      t.tune();
      t.frame();
    }
    for (int i = 0; i < 100 && (t.game.state() != e.state || (t.game.progress() > 0) != e.fading); ++i) t.frame();
    ASSERT_EQ(t.game.state(), e.state);
    EXPECT_EQ(t.shown(), e.shown);
  }
}

// Each press and release of the key is one signal: the key held over several frames gives one
// dash, and frames without a change give nothing.
TEST(RadioControlsTest, OneSignalPerPressOfTheKey) {
  ControlsGame t;
  t.tune();
  for (int i = 0; i < 100 && t.game.state() != Radio::state_transmitting; ++i) t.frame();
  ASSERT_EQ(t.game.state(), Radio::state_transmitting);
  gleam::ImageTextPushButton& key = t.controls->button(RadioControls::transmitter_switch);
  const struct {
    int frames_held;
    const char* signals;
  } presses[] = {{1, "."}, {2, ".."}, {12, ""}, {1, "."}};
  for (const auto& p : presses) {
    key.set_selected(true);
    for (int i = 0; i < p.frames_held; ++i) t.frame();
    key.set_selected(false);
    t.frame();
    t.frame();
    EXPECT_EQ(t.game.dots_and_dashes_curr(), p.signals) << p.frames_held;
  }
  EXPECT_EQ(t.game.message_sent(), u"") << "S needs a third dot; the dash broke the letter";
}

}  // namespace
}  // namespace varok::radio
