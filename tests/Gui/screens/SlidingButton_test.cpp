#include "Gui/screens/SlidingButton.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {
namespace {

const lib::Mover1DParams kUnit{2, 1, 2};
const lib::Mover1DParams kPixels{100, 100, 100};

struct Slide {
  Slide() {
    button.set_position({10, 20});
    button.set_dimensions({8, 8});
    picture.CreateBlank(8, 8);
    for (int i = 0; i < 64; ++i) picture.GetBits()[i] = 0xFF20C040u;
    for (int state = 0; state < 4; ++state) button.set_state_image(&picture, state);
  }
  void RunOut(SlidingButton& slide) {
    for (int i = 0; i < 1000 && slide.is_moving(); ++i) slide.update(0.01f);
  }
  gleam::Control root;
  gleam::ImageTextPushButton button{root, "slide"};
  Gleam::MemoryImage picture{nullptr};
};

// Each start goes to the next place, so two bring the button home; the button hides while it
// slides and shows at the place it reached.
TEST(SlidingButtonTest, TwoStartsBringTheButtonHome) {
  for (const bool unit : {true, false}) {
    Slide s;
    SlidingButton slide;
    slide.setup(s.button, {110, 20}, unit ? kUnit : kPixels, unit);
    const math::Point2<int> places[] = {{110, 20}, {10, 20}};
    for (const math::Point2<int>& place : places) {
      slide.start();
      EXPECT_TRUE(slide.is_moving());
      EXPECT_FALSE(s.button.is_visible());
      slide.update(0.01f);
      EXPECT_TRUE(slide.is_moving()) << unit;
      s.RunOut(slide);
      EXPECT_FALSE(slide.is_moving()) << unit;
      EXPECT_TRUE(s.button.is_visible());
      EXPECT_EQ(s.button.position(), place) << unit;
    }
  }
}

TEST(SlidingButtonTest, StopMidSlidePlacesTheButtonAtItsDestination) {
  Slide s;
  SlidingButton slide;
  slide.setup(s.button, {10, 320}, kUnit, true);
  slide.start();
  for (int i = 0; i < 30; ++i) slide.update(0.01f);
  ASSERT_TRUE(slide.is_moving());
  EXPECT_GT(slide.position().y, 20.0f);
  EXPECT_LT(slide.position().y, 320.0f);
  slide.stop();
  EXPECT_FALSE(slide.is_moving());
  EXPECT_TRUE(s.button.is_visible());
  EXPECT_EQ(s.button.position(), (math::Point2<int>{10, 320}));
}

// In unit mode the picture starts exactly on the first place and ends exactly on the second,
// whatever the distance; it is drawn only while sliding.
TEST(SlidingButtonTest, TheSlidingPictureRunsFromPlaceToPlace) {
  for (const int far : {1, 37, 900}) {
    Slide s;
    SlidingButton slide;
    slide.setup(s.button, {10 + far, 20 + far}, kUnit, true);
    slide.start();
    EXPECT_EQ(slide.position().x, 10.0f);
    EXPECT_EQ(slide.position().y, 20.0f);
    Gleam::MemoryImage target(nullptr);
    target.CreateBlank(1000, 1000);
    target.ClearAll();
    {
      Gleam::Graphics g(&target);
      slide.draw(g);
    }
    // The sub-pixel blit filters the picture, which takes a few steps off a channel.
    const uint32_t inside = target.GetBits()[24 * 1000 + 14];
    EXPECT_EQ(inside >> 24, 0xFFu) << far;
    EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 0xC0, 3) << far;
    EXPECT_EQ(target.GetBits()[19 * 1000 + 9], 0u) << "nothing before the first place";
    float last = 0;
    while (slide.is_moving()) {
      const math::Vector2<float> at = slide.position();
      EXPECT_GE(at.x, last);
      last = at.x;
      slide.update(0.01f);
    }
    EXPECT_EQ(s.button.position(), (math::Point2<int>{10 + far, 20 + far}));
  }
  Slide s;
  SlidingButton slide;
  slide.setup(s.button, {10, 20}, kPixels, false);
  slide.start();
  EXPECT_EQ(slide.position().x, 10.0f) << "two equal places: no direction, no NaN";
  slide.update(0.01f);
  EXPECT_FALSE(slide.is_moving());
}

}  // namespace
}  // namespace varok::game::gui
