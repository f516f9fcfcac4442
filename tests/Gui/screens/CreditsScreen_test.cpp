#include "Gui/screens/CreditsScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

constexpr const char* kSlides = "menu/credits/slides";
// A quarter second is exact in binary: the times below add up without rounding.
constexpr float kStep = 0.25f;

class SlideShowTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  SlideShowTest() {
    common.values[{kSlides, "images_dir"}] = "slides";
    common.values[{kSlides, "slide_time"}] = "4";
    common.values[{kSlides, "alpha_inc_time"}] = "1";
    common.positions[std::string(kSlides) + "/image"] = {10, 10};
    common.positions[std::string(kSlides) + "/text"] = {0, 40};
    common.sizes[std::string(kSlides) + "/text"] = {40, 20};
    common.values[{std::string(kSlides) + "/text", "id"}] = "credits";
    common.fonts["credits"] = &font;
  }
  void Slides(const std::vector<int>& numbers) {
    for (int n : numbers) {
      auto picture = std::make_shared<Gleam::MemoryImage>();
      picture->CreateBlank(4, 4);
      picture->FillRect(Gleam::Rect(0, 0, 4, 4), Gleam::Color(200, 100, 40, 255), 0);
      skin.files["slides/slide" + std::to_string(n)] = picture;
    }
  }

  testing_support::SpotTestFont font;
};

// The slides up to the first missing picture; without "slide_time" none.
TEST_F(SlideShowTest, TheSlidesEndAtTheFirstMissingPicture) {
  struct Case {
    const char* name;
    std::vector<int> pictures;
    bool timed;
    int count;
  };
  const Case cases[] = {
      {"three", {0, 1, 2}, true, 3}, {"slide1 missing", {0, 2}, true, 1}, {"no slide time", {0, 1}, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skin.files.clear();
    Slides(c.pictures);
    if (!c.timed) common.values.erase({kSlides, "slide_time"});
    SlideShow show(kSlides);
    EXPECT_EQ(show.count(), c.count);
  }
}

// Slide 0 fades in over its first second; the switch comes at the first update after four
// seconds, the next slide fading in over the one before; after the last the show starts again.
// With a single slide the switch makes it its own previous slide.
TEST_F(SlideShowTest, SlidesSwitchAtTheFirstUpdateAfterTheirTime) {
  struct State {
    int updates;
    int current, previous;
    float alpha;
  };
  struct Case {
    const char* name;
    std::vector<int> pictures;
    std::vector<State> states;
  };
  const std::vector<Case> cases = {
      {"three slides",
       {0, 1, 2},
       {{0, 0, -1, 0}, {2, 0, -1, 127.5f}, {4, 0, -1, 255}, {16, 0, -1, 255}, {17, 1, 0, 0}, {19, 1, 0, 127.5f},
        {34, 2, 1, 0}, {51, 0, 2, 0}}},
      {"one slide", {0}, {{16, 0, -1, 255}, {17, 0, 0, 0}, {19, 0, 0, 127.5f}, {34, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skin.files.clear();
    Slides(c.pictures);
    SlideShow show(kSlides);
    int done = 0;
    for (const State& state : c.states) {
      for (; done < state.updates; ++done) show.update(kStep);
      SCOPED_TRACE(state.updates);
      EXPECT_EQ(show.current(), state.current);
      EXPECT_EQ(show.previous(), state.previous);
      EXPECT_FLOAT_EQ(show.slide_alpha(), state.alpha);
    }
  }
}

// Halfway through a fade the slide going out and the slide coming in are both drawn: with one
// slide, the same picture twice, at alpha 255 - a and a, covering more than one draw would.
TEST_F(SlideShowTest, ASingleSlideFadesIntoItself) {
  Slides({0});
  SlideShow show(kSlides);
  Gleam::MemoryImage once;
  once.CreateBlank(32, 32);
  once.FillRect(Gleam::Rect(0, 0, 32, 32), Gleam::Color(0, 0, 0, 255), 0);
  for (int i = 0; i < 2; ++i) show.update(kStep);
  Gleam::Graphics first(&once);
  show.draw(first);
  const int single = once.GetPixel(11, 11).red;
  for (int i = 2; i < 19; ++i) show.update(kStep);
  ASSERT_EQ(show.previous(), 0);
  Gleam::MemoryImage twice;
  twice.CreateBlank(32, 32);
  twice.FillRect(Gleam::Rect(0, 0, 32, 32), Gleam::Color(0, 0, 0, 255), 0);
  Gleam::Graphics second(&twice);
  show.draw(second);
  EXPECT_NEAR(single, 100, 2) << "half of the picture's red";
  EXPECT_NEAR(twice.GetPixel(11, 11).red, 150, 3) << "the slide over itself";
}

// Times past their ends are kept to them: a slide holds the screen for a minute at most, and its
// fade neither runs backward (a negative time) nor stalls (NaN, 1e30).
TEST_F(SlideShowTest, TimesPastTheirEndsStillSwitchTheSlidesWithinTheMinute) {
  const struct {
    const char* slide_time;
    const char* alpha_inc_time;
  } cases[] = {{"60", "60"}, {"61", "61"}, {"1e30", "1e30"}, {"0", "0"}, {"-4", "-1"}, {"nan", "nan"}};
  Slides({0, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.slide_time) + " / " + c.alpha_inc_time);
    common.values[{kSlides, "slide_time"}] = c.slide_time;
    common.values[{kSlides, "alpha_inc_time"}] = c.alpha_inc_time;
    logic::test::LogCapture log;
    SlideShow show(kSlides);
    float time = 0;
    while (show.current() == 0 && time < 70) {
      show.update(kStep);
      time += kStep;
      ASSERT_GE(show.slide_alpha(), 0.0f) << time;
      ASSERT_LE(show.slide_alpha(), 255.0f) << time;
    }
    EXPECT_EQ(show.current(), 1);
    EXPECT_LE(time, 60 + kStep);
  }
}

// A switch before the fade ended is noted, and the new slide still starts from nothing.
TEST_F(SlideShowTest, AnEarlySwitchIsNoted) {
  common.values[{kSlides, "alpha_inc_time"}] = "8";
  Slides({0, 1});
  SlideShow show(kSlides);
  logic::test::LogCapture log;
  for (int i = 0; i < 17; ++i) show.update(kStep);
  EXPECT_TRUE(log.has("EXPECT: m_slide_alpha == 255"));
  EXPECT_EQ(show.current(), 1);
  EXPECT_FLOAT_EQ(show.slide_alpha(), 0);
}

}  // namespace
}  // namespace varok::game::gui
