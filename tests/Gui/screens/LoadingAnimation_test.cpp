#include "Gui/screens/LoadingAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Clock.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "support/ManualClock.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

constexpr const char* kPath = "menu/LumicraftLoading";

class LoadingAnimationTest : public ::testing::Test {
 protected:
  LoadingAnimationTest() {
    platform::set_clock(&clock);
    skin.fonts["LumicraftLoading/loading_progress_text_font0"] = &font0;
    skin.fonts["LumicraftLoading/loading_progress_text_font1"] = &font1;
    skin.texts["menu/loading"] = u"Loading";
    skin.texts["menu/loading_value"] = u"%value%%";
    skin.positions[std::string(kPath) + "/loading_progress_text"] = {200, 500};
    skin.values[{std::string(kPath) + "/loading_progress_text", "x_max"}] = "600";
    screen.CreateBlank(1024, 768);
  }
  ~LoadingAnimationTest() override { platform::set_clock(nullptr); }

  // Animation i of the skin with its picture (a strip of `rows` frames of width x height) and
  // its attributes.
  void add_animation(int i, int x, int y, int width, int height, int rows,
                     const std::vector<std::pair<std::string, std::string>>& attributes) {
    const std::string q = std::string(kPath) + "/animation" + std::to_string(i);
    skin.positions[q] = {x, y};
    skin.values[{q, "position"}] = std::to_string(x) + "; " + std::to_string(y);
    for (const auto& [name, value] : attributes) skin.values[{q, name}] = value;
    auto picture = std::make_shared<Gleam::MemoryImage>();
    picture->CreateBlank(width, height * rows);
    picture->rows = rows;
    skin.files["data/Gui/Screens/Loading/animation" + std::to_string(i)] = picture;
    skin.animations[picture.get()] = std::make_shared<gleam::AnimationRegularData>(*picture);
    pictures.push_back(picture);
  }
  void at_ms(uint32_t ms) { clock.ms = ms; }
  void draw(LoadingAnimation& animation) {
    Gleam::Graphics g(&screen);
    animation.draw(g);
  }

  testing_support::ManualClock clock{0, testing_support::ManualClock::Sleep::StandsStill};
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  testing_support::SpotTestFont font0;
  testing_support::SpotTestFont font1;
  Gleam::MemoryImage screen;
  std::vector<std::shared_ptr<Gleam::MemoryImage>> pictures;
};

TEST_F(LoadingAnimationTest, TimerCountsMillisecondsAndHoldsWhileStopped) {
  at_ms(100);
  LoadingTimer timer;
  timer.start();
  struct Step {
    uint32_t at;
    int action;  // 0 none, 1 stop, 2 resume
    uint64_t expected;
    uint64_t ticks;  // the counter's, a million a second: it runs on through a stop, which a resume takes off
    bool stopped;
  };
  for (const Step& step : {Step{1600, 0, 1500, 1500000, false}, Step{1600, 1, 1500, 1500000, true},
                           Step{5000, 0, 1500, 4900000, true}, Step{5000, 2, 1500, 1500000, false},
                           Step{5500, 0, 2000, 2000000, false}}) {
    at_ms(step.at);
    if (step.action == 1) timer.stop();
    if (step.action == 2) timer.resume();
    EXPECT_EQ(timer.elapsed_ms(), step.expected) << step.at;
    EXPECT_EQ(timer.elapsed_ticks(), step.ticks) << step.at;
    EXPECT_EQ(timer.stopped(), step.stopped) << step.at;
  }
  EXPECT_EQ(LoadingTimer::performance_frequency(), 1000000u);
}

TEST_F(LoadingAnimationTest, PercentageIsTheSmallerOfProgressAndTimeShare) {
  struct Case {
    float minimum;
    uint32_t elapsed_ms;
    float progress;
    int percentage;
    bool done;
  };
  for (const Case& c : {Case{4, 1000, 1.0f, 25, false}, Case{4, 4000, 0.5f, 50, true}, Case{0, 0, 0.3f, 30, true},
                        Case{2, 500, 0.1f, 10, false}, Case{4, 6000, 1.0f, 100, true}, Case{1, 999, 1.0f, 99, false}}) {
    at_ms(0);
    LoadingAnimation animation(kPath);
    animation.set_loading_time_min(c.minimum);
    at_ms(c.elapsed_ms);
    animation.update(c.progress);
    EXPECT_EQ(animation.percentage(), c.percentage) << c.minimum << " s, " << c.elapsed_ms << " ms";
    EXPECT_EQ(animation.done(), c.done) << c.minimum << " s, " << c.elapsed_ms << " ms";
    EXPECT_LE(animation.time_fraction(), 1.0f);
  }
}

TEST_F(LoadingAnimationTest, WithoutAnimationsTheMinimumIsZeroAndTheFirstUpdateIsDone) {
  LoadingAnimation animation(kPath);
  EXPECT_TRUE(animation.animations().empty());
  EXPECT_EQ(animation.loading_time_min(), 0.0f);
  animation.update(0.0f);
  EXPECT_TRUE(animation.done());
  EXPECT_EQ(animation.time_fraction(), 1.0f);
  draw(animation);
  EXPECT_EQ(animation.split_x(), 200) << "no progress: the split stands at the caption's left";
  EXPECT_EQ(common.groups, (std::vector<std::string>{"+LumicraftLoading"}));
}

TEST_F(LoadingAnimationTest, SkinTextsGiveTypesAndTheMinimumDefaultsToTheLongestCycle) {
  struct Case {
    const char* appear;
    const char* play;
    int32_t appear_type;
    int32_t play_type;
    const char* reported;  // the one name that is no type, or null
  };
  for (const Case& c : {Case{"by_alpha", "", 1, 0, nullptr}, Case{"", "play_time_constant", 0, 0, nullptr},
                        Case{"sideways", "play_while_loading", 0, 1, "EXPECT: appear_type_str.empty()"},
                        Case{"left_to_right", "slow", 2, 0, "EXPECT: play_time_type_str.empty()"}}) {
    skin.values.clear();
    skin.files.clear();
    add_animation(0, 10, 10, 20, 20, 1,
                  {{"level", "0"}, {"start_time", "0.5"}, {"appear_time", "1"}, {"appear_type", c.appear},
                   {"play_time_type", c.play}, {"play_time", "0"}});
    add_animation(1, 10, 10, 20, 20, 2, {{"level", "1"}, {"start_time", "1"}, {"play_time", "2.5"}});
    logic::test::LogCapture log;
    LoadingAnimation animation(kPath);
    ASSERT_EQ(animation.animations().size(), 2u);
    if (c.reported != nullptr) EXPECT_TRUE(log.has(c.reported)) << c.appear << ", " << c.play << ": " << log.text();
    EXPECT_EQ(log.count("EXPECT: "), c.reported != nullptr ? 1 : 0) << c.appear << ", " << c.play << ": " << log.text();
    const LoadingAnimationData& first = animation.animations()[0];
    EXPECT_EQ(first.appear_type, c.appear_type) << c.appear;
    EXPECT_EQ(first.play_time_type, c.play_type) << c.play;
    EXPECT_TRUE(first.started) << "the first animation starts at once";
    EXPECT_EQ(animation.loading_time_min(), 3.5f) << "the second ends at 1 + 2.5 s";
    EXPECT_EQ(animation.all_animations_one_cycle_done_time(), 3.5f);
  }
}

// The missing picture is reported; the animations after it still read, time and draw.
TEST_F(LoadingAnimationTest, AnimationWithoutPictureKeepsItsPlaceAndNoTime) {
  add_animation(0, 10, 10, 20, 20, 1, {{"level", "0"}, {"start_time", "0"}, {"play_time", "2"}});
  skin.files.erase("data/Gui/Screens/Loading/animation0");
  add_animation(1, 40, 50, 20, 20, 1, {{"level", "0"}, {"start_time", "0"}, {"play_time", "1"}});
  pictures.back()->FillRect(Gleam::Rect(0, 0, 20, 20), Gleam::Color(0, 200, 0), 0);
  logic::test::LogCapture log;
  at_ms(0);
  LoadingAnimation animation(kPath);
  EXPECT_EQ(log.count("EXPECT: image"), 1) << log.text();
  ASSERT_EQ(animation.animations().size(), 2u);
  EXPECT_FALSE(animation.animations()[0].has_image);
  EXPECT_TRUE(animation.animations()[1].has_image);
  EXPECT_EQ(animation.all_animations_one_cycle_done_time(), 1.0f);
  EXPECT_EQ(animation.loading_time_min(), 1.0f);
  at_ms(500);
  animation.update(1.0f);
  draw(animation);
  EXPECT_TRUE(animation.animations()[1].started);
  const uint32_t shown = screen.GetBits()[50 * 1024 + 40];
  EXPECT_EQ(shown & 0xFF00FFu, 0u) << std::hex << shown;
  EXPECT_GT((shown >> 8) & 0xFFu, 0xC0u) << std::hex << shown;
}

TEST_F(LoadingAnimationTest, LeftToRightRevealMovesTheSplitAndKeepsItsLastEdge) {
  // The picture spans 300..400, the text 200..600: the edge runs from 200 to 600 over the 2 s
  // from the start at 0.5 s to the minimum of 2.5 s.
  add_animation(0, 300, 100, 100, 20, 1,
                {{"level", "0"}, {"start_time", "0.5"}, {"appear_type", "left_to_right"}, {"play_time", "0"}});
  skin.values[{kPath, "loading_time_min"}] = "2.5";
  at_ms(0);
  LoadingAnimation animation(kPath);
  EXPECT_EQ(animation.animations()[0].appear_time, 2.0f);
  struct Step {
    uint32_t at;
    int32_t split;
  };
  for (const Step& s : {Step{250, -1}, Step{500, 200}, Step{1000, 300}, Step{1500, 400}, Step{2000, 500},
                        Step{3000, 500}}) {
    at_ms(s.at);
    animation.update(1.0f);
    draw(animation);
    EXPECT_EQ(animation.split_x(), s.split) << s.at << " ms";
  }
}

TEST_F(LoadingAnimationTest, WithoutLeftToRightTheSplitFollowsTheProgress) {
  LoadingAnimation animation(kPath);
  for (const auto& [progress, split] : {std::pair{0.0f, 200}, std::pair{0.25f, 300}, std::pair{1.0f, 600}}) {
    animation.update(progress);
    draw(animation);
    EXPECT_EQ(animation.split_x(), split) << progress;
  }
}

// Damaged numbers of an animation are taken at their nearest sensible value: a drawing level of
// 1e30 is no integer, and times past a minute would hold the loading screen.
TEST_F(LoadingAnimationTest, DamagedNumbersAreTakenAtTheirEnds) {
  add_animation(0, 10, 10, 20, 20, 1, {{"level", "1e30"}, {"start_time", "1e30"}, {"play_time", "1e30"}});
  add_animation(1, 40, 50, 20, 20, 1, {{"level", "-1e30"}, {"start_time", "-3"}, {"play_time", "2"}, {"appear_time", "1e30"}});
  at_ms(0);
  LoadingAnimation animation(kPath);
  ASSERT_EQ(animation.animations().size(), 2u);
  EXPECT_EQ(animation.animations()[0].level, 1'000'000'000);
  EXPECT_EQ(animation.animations()[1].level, -1'000'000'000);
  EXPECT_EQ(animation.animations()[0].start_time, 60.0f);
  EXPECT_EQ(animation.animations()[1].start_time, 0.0f);
  EXPECT_EQ(animation.animations()[1].appear_time, 60.0f);
  EXPECT_LE(animation.loading_time_min(), 60.0f);
}

// A frame follows from the updates alone: an animation drawn after every update and one drawn
// after every seventh, a while later, show the same frame each time both are drawn, through the
// wheel's first turns, the gulls' start and the reveal's end; and drawing again without an update
// changes nothing, neither what the animations are at nor what they show. (Stepped by the draws,
// the seldom drawn wheel lags, a looped turn loses what it ran over its end by a different amount
// in each, and the reveal's split stays where the last draw inside it left it.)
TEST_F(LoadingAnimationTest, AFrameFollowsFromTheUpdatesNotFromTheDraws) {
  add_animation(0, 400, 100, 16, 16, 8,
                {{"level", "1"}, {"start_time", "0"}, {"appear_time", "0.4"}, {"appear_type", "by_alpha"},
                 {"play_time_type", "play_while_loading"}, {"looped", "true"}, {"hide_at_end", "false"}});
  add_animation(1, 300, 300, 100, 20, 1,
                {{"level", "0"}, {"start_time", "0.2"}, {"play_time", "0"}, {"appear_type", "left_to_right"},
                 {"hide_at_end", "false"}});
  add_animation(2, 600, 100, 16, 16, 4,
                {{"level", "2"}, {"start_time", "0.6"}, {"appear_time", "0.3"}, {"appear_type", "by_alpha"},
                 {"play_time", "1"}, {"looped", "true"}, {"hide_at_end", "false"}});
  // Each frame in a colour of its own, so that the frame shown tells which it is.
  for (size_t i = 0; i < pictures.size(); ++i) {
    Gleam::MemoryImage& picture = *pictures[i];
    const int height = picture.Height() / picture.rows;
    for (int row = 0; row < picture.rows; ++row)
      picture.FillRect(Gleam::Rect(0, row * height, picture.Width(), height),
                       Gleam::Color(40 + 25 * row, 80 * static_cast<int>(i), 200 - 20 * row), 0);
  }
  skin.values[{kPath, "loading_time_min"}] = "2";
  at_ms(0);
  LoadingAnimation often(kPath);
  LoadingAnimation seldom(kPath);
  Gleam::MemoryImage other;
  other.CreateBlank(1024, 768);
  auto times = [](const LoadingAnimation& animation) {
    std::vector<float> at;
    for (const LoadingAnimationData& data : animation.animations()) at.push_back(data.spot->time());
    return at;
  };
  int compared = 0;
  for (uint32_t update = 1; update <= 100; ++update) {
    at_ms(update * 33);
    often.update(1.0f);
    seldom.update(1.0f);
    draw(often);
    if (update % 7 != 3) continue;
    at_ms(update * 33 + 20);
    const std::vector<float> before = times(often);
    const int32_t split = often.split_x();
    const std::vector<uint32_t> first(screen.GetBits(), screen.GetBits() + 1024 * 768);
    for (int again = 0; again < 3; ++again) draw(often);
    EXPECT_EQ(times(often), before) << update;
    EXPECT_EQ(often.split_x(), split) << update;
    EXPECT_TRUE(std::equal(first.begin(), first.end(), screen.GetBits())) << update;
    Gleam::Graphics g(&other);
    seldom.draw(g);
    ++compared;
    EXPECT_EQ(seldom.split_x(), often.split_x()) << update;
    EXPECT_EQ(times(seldom), times(often)) << update;
    EXPECT_TRUE(std::equal(screen.GetBits(), screen.GetBits() + 1024 * 768, other.GetBits())) << update;
  }
  EXPECT_EQ(compared, 14);
  EXPECT_EQ(often.split_x(), 595) << "past the reveal the edge stands where the last update inside it (1.98 s) left it";
}

}  // namespace
}  // namespace varok::game::gui
