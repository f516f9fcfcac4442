/*
 * Checks the screen that shows a finished level's picture and shrinks it into a box, first through
 * the pure placement function and then through the whole screen. The screen moves from slide to
 * scaling to complete, by advancing time or by clicks and Escape, which skip ahead. Callback and
 * sounds are recorded in one list, so the tests can check their order as well as their number.
 */
#include "Gui/screens/ScalingGameScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

const std::string kS = ScalingGameScreen::skin_path;

// Where the spot draws the picture: scaled about its centre from its fractional position.
math::Rect2<float> drawn(float w, float h, const ZoomPlacement& p) {
  // Scaling about the centre moves each edge inwards by half the lost size. At width 1024 and
  // scale 0.5 that is 256 pixels, so a position of -156 puts the left edge at 100.
  const float left = p.position.x + w * (1 - p.scale) / 2;
  const float top = p.position.y + h * (1 - p.scale) / 2;
  return {left, top, left + w * p.scale, top + h * p.scale};
}

TEST(ZoomPlacement, StartsFullSizeEndsOnAProportionalBoxAndStaysForTheMeanSize) {
  struct Case {
    math::Rect2<int> box;
    float t;
    math::Rect2<float> picture;
  };
  // Marks the row that has no exact rectangle to compare; none of the real expected pictures has a
  // left edge of -1.
  const float inf = -1;
  const Case cases[] = {
      {{100, 100, 612, 484}, 0, {0, 0, 1024, 768}},
      {{100, 100, 612, 484}, 1, {100, 100, 612, 484}},
      {{256, 192, 768, 576}, 1, {256, 192, 768, 576}},
      // The mean size: the picture stays as it is all the way.
      {{0, 0, 1024, 768}, 0.5f, {0, 0, 1024, 768}},
      {{300, 40, 1324, 808}, 1, {0, 0, 1024, 768}},
      // No box: the picture stays whole rather than scaled by a division by zero.
      {{0, 0, 0, 0}, 0, {0, 0, 1024, 768}},
      {{0, 0, 0, 0}, 0.5f, {0, 0, 1024, 768}},
      // Not proportional: the zoom ends at the mean scale, not on the box.
      {{100, 100, 612, 584}, 1, {inf, inf, inf, inf}},
  };
  for (const Case& c : cases) {
    const ZoomPlacement p = zoom_placement(1024, 768, c.box, c.t);
    const math::Rect2<float> r = drawn(1024, 768, p);
    if (c.picture.left == inf) {
      // The mean of the two shrink ratios: 1024 / 512 = 2 and 768 / 484 is about 1.59, so k is
      // about 1.79 and the final scale about 0.56.
      const float k = (1024.0f / 512 + 768.0f / 484) / 2;
      EXPECT_NEAR(p.scale, 1 / k, 1e-5f);
      EXPECT_NE(std::lround(r.bottom), c.box.bottom);
      continue;
    }
    EXPECT_NEAR(r.left, c.picture.left, 1e-3f) << c.box.left << " t " << c.t;
    EXPECT_NEAR(r.top, c.picture.top, 1e-3f);
    EXPECT_NEAR(r.right, c.picture.right, 1e-3f);
    EXPECT_NEAR(r.bottom, c.picture.bottom, 1e-3f);
  }
}

// A finished play field of 64 x 48 without a head-up display, the screen's box a quarter of it
// at (8, 6), texts for the garden and in general.
class ScalingScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  ScalingScreenTest() {
    GameDesktop::Setup setup;
    setup.level_info = std::make_shared<LevelInfo>(LevelInfo{core::LevelActionID(), "garden", "d"});
    setup.bus = &sender;
    desktop = std::make_unique<GameDesktop>(root, std::move(setup));
    desktop->set_dimensions({64, 48});
    common.values[{kS, "background_fname"}] = "bg";
    common.values[{kS + "/game_image_box_dst", "position"}] = "8;6";
    common.values[{kS + "/game_image_box_dst", "dimensions"}] = "32;24";
    common.positions[kS + "/game_image_box_dst"] = {8, 6};
    common.sizes[kS + "/game_image_box_dst"] = {32, 24};
    skin.texts[kS + "/garden"] = u"The garden is tidy";
    skin.texts[kS + "/text_1"] = u"Well done";
  }
  // The screen was made from the desktop, so it is released first.
  ~ScalingScreenTest() override {
    screen.reset();
    desktop.reset();
  }

  // Replaces the current screen, so an earlier one must already have been popped. Settings a test
  // changes have to be in place before the call. The events of building and pushing are dropped at
  // the end, leaving each test what follows.
  ScalingGameScreen& make() {
    screen = make_scaling_game_screen(system, *desktop, [this] { events.push_back("callback"); });
    // Keeps the file name after the last slash. Without a slash, rfind gives npos, and adding 1
    // wraps to 0, which keeps the whole path.
    screen->set_sound_player([this](const std::string& path) { events.push_back(path.substr(path.rfind('/') + 1)); });
    system.push(*screen);
    system.calculate();
    events.clear();
    return *screen;
  }
  void draw() {
    Gleam::MemoryImage target;
    target.CreateBlank(64, 48);
    Gleam::Graphics g(&target);
    screen->on_draw(g);
  }
  void run_to_complete() {
    // The limit of 1000 steps turns a zoom that does not end into a failed state check instead of
    // a hang.
    for (int i = 0; i < 1000 && screen->state() != ScalingGameScreen::state_complete; ++i) screen->advance(0.01f);
  }

  gleam::Control root;
  // Declared before the desktop, which is given a pointer to it, so the sender is destroyed after
  // the desktop.
  logic::GamePacketSender sender;
  std::unique_ptr<GameDesktop> desktop;
  std::shared_ptr<ScalingGameScreen> screen;
  std::vector<std::string> events;
};

TEST_F(ScalingScreenTest, TheZoomEndsExactlyOnAProportionalBoxAndCompletesOnce) {
  ScalingGameScreen& s = make();
  EXPECT_EQ(s.scene_picture()->Width(), 64);
  EXPECT_EQ(s.level_text().text(), u"The garden is tidy");
  EXPECT_EQ(s.general_text().text(), u"Well done");
  s.advance(0.01f);
  EXPECT_EQ(s.state(), ScalingGameScreen::state_slide) << "the finished scene is seen first";
  // The finished scene is drawn once between the two steps, and the second step then starts the
  // zoom.
  draw();
  s.advance(0.01f);
  ASSERT_EQ(s.state(), ScalingGameScreen::state_scaling) << "nothing to slide without a head-up display";
  run_to_complete();
  ASSERT_EQ(s.state(), ScalingGameScreen::state_complete);
  // The box is half the 64 x 48 field in both directions, so the picture must end at scale 0.5
  // with its edges at 8, 6, 40 and 30.
  const math::Rect2<float> r = drawn(64, 48, {s.zoom_spot().scale(), s.zoom_spot().float_position()});
  EXPECT_NEAR(r.left, 8, 1e-3f);
  EXPECT_NEAR(r.top, 6, 1e-3f);
  EXPECT_NEAR(r.right, 40, 1e-3f);
  EXPECT_NEAR(r.bottom, 30, 1e-3f);
  // The callback comes before the completion sound, and both come once.
  EXPECT_EQ(events, (std::vector<std::string>{"scaling", "callback", "complete"}));
  draw();
  // Escape and Enter after completion do not complete again: the campaign would move on twice.
  events.clear();
  s.on_cancel();
  s.on_forward();
  EXPECT_TRUE(events.empty());
}

TEST_F(ScalingScreenTest, ClicksSkipAheadAndPopByClickCallsBackOnTheLastClick) {
  // The first click starts the zoom and the second completes it. By default the callback comes
  // with completion; with poping_by_click it waits for the third click, which pops the screen in
  // both cases.
  struct Case {
    bool by_click;
    std::vector<std::string> after_second_click, after_third_click;
  };
  const Case cases[] = {
      {false, {"callback", "complete"}, {}},
      {true, {"complete"}, {"callback"}},
  };
  for (const Case& c : cases) {
    if (c.by_click)
      common.values[{kS, "poping_type"}] = "poping_by_click";
    else
      common.values.erase({kS, "poping_type"});
    ScalingGameScreen& s = make();
    // A click during the slide starts the zoom from the full-size picture.
    s.on_select();
    EXPECT_EQ(s.state(), ScalingGameScreen::state_scaling);
    EXPECT_EQ(s.zoom_spot().scale(), 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"scaling"});
    events.clear();
    s.on_select();
    EXPECT_EQ(s.state(), ScalingGameScreen::state_complete);
    EXPECT_EQ(events, c.after_second_click) << c.by_click;
    events.clear();
    s.on_select();
    EXPECT_EQ(events, c.after_third_click) << c.by_click;
    // Carries out the pop, which must be done before the next case's make() replaces the screen.
    system.calculate();
    EXPECT_NE(system.top_screen(), screen.get()) << "popped";
  }
}

TEST_F(ScalingScreenTest, EscapeSkipsTheZoomAndADisproportionateBoxIsReported) {
  common.sizes[kS + "/game_image_box_dst"] = {32, 30};
  // Capture starts before make(), because the box is reported while the screen is being set up. 64
  // / 32 = 2 but 48 / 30 = 1.6, so the box is not proportional.
  logic::test::LogCapture log;
  ScalingGameScreen& s = make();
  EXPECT_NE(log.text().find("непропорционален"), std::string::npos);
  s.on_cancel();
  EXPECT_EQ(s.state(), ScalingGameScreen::state_complete);
  // Escape during the slide goes straight to completion, so no scaling sound is heard.
  EXPECT_EQ(events, (std::vector<std::string>{"callback", "complete"}));
  // The box stays as configured, 8 + 32 = 40 and 6 + 30 = 36; it is not adjusted to the picture's
  // proportions.
  EXPECT_EQ(s.box(), (math::Rect2<int>{8, 6, 40, 36}));
}

TEST_F(ScalingScreenTest, WithoutALevelTextOnlyTheGeneralTextShows) {
  // The level's text is looked up by the level name "garden" given in the fixture's setup. A
  // missing one leaves its control empty and does not fall back to the general text.
  skin.texts.erase(kS + "/garden");
  ScalingGameScreen& s = make();
  EXPECT_TRUE(s.level_text().text().empty());
  EXPECT_EQ(s.general_text().text(), u"Well done");
}

}  // namespace
}  // namespace varok::game::gui
