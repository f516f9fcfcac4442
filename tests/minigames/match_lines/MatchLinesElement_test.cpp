// A match-lines element's five states: the rows and times of their animations, the idle's second
// animation after its timer, the preview's "active" with its sound once, the disappearing that
// ends, the hint drawn only over idle, and the copies a dragged line draws.
#include "minigames/match_lines/MatchLinesElement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MatchLinesFixture.h"
#include "framework/graphics/Graphics.h"

namespace varok::match_lines {
namespace {

using test::kStep;
using test::MatchLinesBoard;

// Steps until the time has passed, and one more for the rounding of the spots' milliseconds.
int StepsFor(float seconds) { return static_cast<int>(std::ceil(seconds / kStep)) + 1; }

TEST(MatchLinesElementTest, EachStatePlaysItsRowsOverItsTime) {
  for (int state = 0; state < match_lines_states_num; ++state) {
    SCOPED_TRACE(match_lines_state_names[static_cast<size_t>(state)]);
    MatchLinesBoard t;
    MatchLinesElement& e = *t.game.element_at({2, 3});
    const gleam::AnimationSpot& spot = e.spot(state);
    EXPECT_EQ(spot.frame_count(), test::kRows[state]);
    EXPECT_EQ(spot.frame_size().x, test::kCell);
    EXPECT_EQ(spot.frame_size().y, test::kCell) << "a frame is the picture's height over its rows";
    EXPECT_FLOAT_EQ(spot.play_time(), test::kTimes[state]);
    if (state == state_normal0 || state == state_disappear) {
      e.set_state(state);
      EXPECT_TRUE(spot.is_playing());
      EXPECT_EQ(spot.current_frame(), 0);
    }
  }
}

TEST(MatchLinesElementTest, TheDisappearingEndsAfterItsTimeAndNeverStartsAgain) {
  MatchLinesBoard t;
  MatchLinesElement& e = *t.game.element_at({0, 0});
  e.set_state(state_disappear);
  const int steps = StepsFor(test::kTimes[state_disappear]);
  for (int i = 0; i < steps - 2; ++i) e.update(kStep);
  EXPECT_FALSE(e.disappeared());
  EXPECT_EQ(e.spot(state_disappear).current_frame(), test::kRows[state_disappear] - 1);
  e.update(kStep);
  e.update(kStep);
  EXPECT_TRUE(e.disappeared());
  for (int i = 0; i < 20; ++i) e.update(kStep);
  EXPECT_TRUE(e.disappeared());
  EXPECT_EQ(e.state(), state_disappear);
}

// The idle timer runs out; at the end of the idle pass "normal1" plays once over it (its sound
// once), then the element is idle again with a new timer from the interval.
TEST(MatchLinesElementTest, TheSecondIdleAnimationComesAfterTheTimer) {
  MatchLinesBoard t;
  MatchLinesElement& e = *t.game.element_at({1, 1});
  const float timer = e.normal1_timer();
  ASSERT_GE(timer, 1.0f);
  ASSERT_LE(timer, 2.0f);
  int steps = 0;
  while (e.state() == state_normal0 && steps < 200) {
    e.update(kStep);
    ++steps;
  }
  ASSERT_EQ(e.state(), state_normal1);
  EXPECT_GE(static_cast<float>(steps) * kStep, timer);
  EXPECT_LE(static_cast<float>(steps) * kStep, timer + test::kTimes[state_normal0] + 2 * kStep);
  EXPECT_EQ(t.Count("normal1"), 1);
  EXPECT_TRUE(e.spot(state_normal0).is_playing()) << "the idle animation goes on under it";
  for (int i = 0; i < StepsFor(test::kTimes[state_normal1]); ++i) e.update(kStep);
  EXPECT_EQ(e.state(), state_normal0);
  EXPECT_EQ(t.Count("normal1"), 1);
  EXPECT_GE(e.normal1_timer(), 1.0f - 2 * kStep);
  EXPECT_LE(e.normal1_timer(), 2.0f);
}

// In the preview the element plays "active" (its sound once, however long it stays); a hint set
// meanwhile shows only once the element is idle again.
TEST(MatchLinesElementTest, ActiveWhileInThePreviewAndTheHintOnlyOverIdle) {
  MatchLinesBoard t;
  MatchLinesElement& e = *t.game.element_at({3, 2});
  e.set_active(true);
  for (int i = 0; i < 40; ++i) e.update(kStep);
  EXPECT_EQ(e.state(), state_active);
  EXPECT_EQ(t.Count("active"), 1);
  EXPECT_TRUE(e.spot(state_active).is_playing()) << "restarted at each end";
  e.set_hint(true);
  e.update(kStep);
  EXPECT_FALSE(e.spot(state_hint).is_playing());
  e.set_active(false);
  e.update(kStep);
  EXPECT_EQ(e.state(), state_normal0);
  e.update(kStep);
  EXPECT_TRUE(e.spot(state_hint).is_playing());
  e.set_hint(false);
  e.update(kStep);
  EXPECT_FALSE(e.spot(state_hint).is_playing());
}

// A row dragged half a board to the left: the elements now left of the board are drawn also one
// board width to the right, where they fill the board; the others once. The board clips.
TEST(MatchLinesElementTest, ADraggedRowFillsTheBoardWithItsCopies) {
  MatchLinesBoard t;
  t.Set({"012301", "123012", "230123", "301230", "012301", "123012"});
  t.Step();
  const int width = 6 * test::kCell;
  t.Drag({2, 0}, -width / 2, 0);
  const MatchLinesLine* line = t.game.user_line();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->orientation(), MatchLinesLine::row);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const MatchLinesElement& e = *line->elements()[static_cast<size_t>(i)];
    const std::vector<math::Vector2<float>> at = e.draw_positions();
    const float x = static_cast<float>(test::kLeft - width / 2 + i * test::kCell);
    ASSERT_EQ(at.size(), i < 3 ? 2u : 1u);
    EXPECT_EQ(at[0].x, x);
    EXPECT_EQ(at[0].y, static_cast<float>(test::kTop));
    if (i < 3) EXPECT_EQ(at[1].x, x + static_cast<float>(width));
  }
  Gleam::MemoryImage target;
  target.CreateBlank(240, 240);
  target.ClearAll();
  Gleam::Graphics g(&target);
  t.game.draw(g);
  // The blend of an opaque picture may round a channel by one.
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
    return true;
  };
  auto pixel = [&](int x, int y) { return target.GetBits()[y * 240 + x]; };
  // Row 0 reads 3 0 1 | 0 1 2 now: element 0 (kind 0) is drawn at column 3.
  EXPECT_TRUE(near(pixel(test::kLeft + 3 * test::kCell + 4, test::kTop + 4), test::ElementSkin::Colour(0)));
  EXPECT_TRUE(near(pixel(test::kLeft + 4, test::kTop + 4), test::ElementSkin::Colour(3)));
  EXPECT_EQ(pixel(test::kLeft - 4, test::kTop + 4), 0u) << "outside the board";
  EXPECT_TRUE(near(pixel(test::kLeft + 4, test::kTop + test::kCell + 4), test::ElementSkin::Colour(1)));
}

}  // namespace
}  // namespace varok::match_lines
