#include "Gui/play/GhostRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Gui/scene/CharacterTestSupport.h"
#include "Gui/play/Ghost.h"
#include "logic/GameAction.h"

namespace varok::game::gui {
namespace {

class GhostRendererTest : public test::CharacterTest {
 protected:
  GhostRendererTest() { GhostRenderer::set_bar_offset(150); }
  // A ghost renderer on the play field over a new ghost, grown at once (it had no picture).
  std::shared_ptr<GhostRenderer> add_ghost() {
    auto renderer = std::make_shared<GhostRenderer>(&host, std::make_shared<Ghost>(&host, 1.0f));
    host.add_renderer(renderer);
    return renderer;
  }
  static math::Point2<int> centre(const GhostRenderer& r) {
    const PathPoint& p = r.ghost()->position();
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
  }
};

TEST_F(GhostRendererTest, TenHitsKillTheGhostTheTenthWithItsOwnSound) {
  auto ghost = add_ghost();
  ASSERT_TRUE(ghost->is_hittable());
  for (int hit = 1; hit <= 10; ++hit) {
    sounds.clear();
    click(centre(*ghost));
    EXPECT_EQ(sounds, std::vector<std::string>{hit < 10 ? "data//sound//game//ghost_damage"
                                                         : "data//sound//game//ghost_kill"})
        << hit;
    EXPECT_EQ(ghost->life() > 0, hit < 10) << hit;
  }
  EXPECT_EQ(ghost->life(), 0.0f);
  EXPECT_FALSE(ghost->is_hittable());
  sounds.clear();
  click(centre(*ghost));
  EXPECT_TRUE(sounds.empty()) << "a beaten ghost hears no more clicks";
  EXPECT_TRUE(host.has_live_ghost()) << "until it has faded";
  const std::weak_ptr<GhostRenderer> weak = ghost;
  ghost.reset();
  frames(120);
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(host.has_live_ghost());
}

// The hit test is the ghost picture's alpha under the point, from the threshold up.
TEST_F(GhostRendererTest, APixelBelowTheAlphaThresholdMisses) {
  auto& picture = *skin.pictures["data/gui/images/ghost_big"];
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) picture.GetBits()[y * 100 + x] = (x < 50 ? 99u : 100u) << 24 | 0xffffffu;
  auto ghost = add_ghost();
  const math::Point2<int> c = centre(*ghost);
  struct Case {
    int dx, dy;
    bool hit;
  };
  for (const Case& k : {Case{-1, 0, false}, Case{0, 0, true}, Case{49, 49, true}, Case{50, 0, false},
                        Case{10, -50, true}, Case{10, -51, false}, Case{-50, 0, false}}) {
    EXPECT_EQ(ghost->on_cursor({c.x + k.dx, c.y + k.dy}), k.hit) << k.dx << "," << k.dy;
    sounds.clear();
    click({c.x + k.dx, c.y + k.dy});
    EXPECT_EQ(sounds, std::vector<std::string>{k.hit ? "data//sound//game//ghost_damage"
                                                     : "data//sound//game//ghost_miss"});
  }
}

TEST_F(GhostRendererTest, AGrowingGhostIsNotHitYet) {
  auto small = std::make_shared<Ghost>(&host, 1.0f);
  small->set_image_in_rect(skin.pictures["data/gui/images/ghost_life"], 1, 0, 0, 1024, 768);
  auto ghost = std::make_shared<GhostRenderer>(&host, small);
  host.add_renderer(ghost);
  EXPECT_FALSE(ghost->is_hittable());
  click(centre(*ghost));
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(ghost->life(), 1.0f);
  frames(110);
  EXPECT_TRUE(ghost->is_hittable());
}

// Two quick hits: the speed doubles within half a second, stays double for two seconds, and is
// back to 1 half a second later.
TEST_F(GhostRendererTest, TwoQuickHitsKeepDoubleSpeedForTwoSeconds) {
  auto ghost = add_ghost();
  click(centre(*ghost));
  ghost->update(0.3f);
  click(centre(*ghost));
  EXPECT_FLOAT_EQ(ghost->speed().boost_time, 2.0f);
  float reached = -1, left = -1, back = -1;
  for (int i = 1; i <= 400; ++i) {
    ghost->update(0.01f);
    const float t = 0.3f + static_cast<float>(i) * 0.01f;
    const float f = ghost->speed().factor;
    if (f == 2.0f && reached < 0) reached = t;
    if (reached >= 0 && f < 2.0f && left < 0) left = t;
    if (left >= 0 && f == 1.0f && back < 0) back = t;
    EXPECT_NEAR(ghost->ghost()->speed(), 100.0f * f, 0.01f);
  }
  EXPECT_NEAR(reached, 0.5f, 0.02f);
  EXPECT_NEAR(left - reached, 2.0f, 0.02f);
  EXPECT_NEAR(back - left, 0.5f, 0.02f);
}

TEST_F(GhostRendererTest, EachSecondOfALiveGhostAddsTwoSecondsOfPlay) {
  auto ghost = add_ghost();
  const float before = progress->play_time();
  for (int i = 0; i < 100; ++i) ghost->update(0.01f);
  EXPECT_NEAR(progress->play_time() - before, 2.0f, 1e-3f);
  for (int hit = 0; hit < 10; ++hit) click(centre(*ghost));
  const float beaten = progress->play_time();
  for (int i = 0; i < 50; ++i) ghost->update(0.01f);
  EXPECT_EQ(progress->play_time(), beaten) << "a fading ghost leaves the clock alone";
}

// From out of sight the bar slides up and rests 6 pixels low; a beaten ghost's bar slides down
// past 150, out of sight, where the next ghost's starts.
TEST_F(GhostRendererTest, TheLifeBarRestsSixPixelsLow) {
  struct Case {
    int from;
    bool alive;
    int steps;
    int to;
  };
  for (const Case& c : {Case{150, true, 100, 6}, Case{6, false, 100, 159}, Case{40, true, 100, 6},
                        Case{150, false, 10, 150}, Case{159, true, 100, 6}}) {
    int s = c.from;
    for (int i = 0; i < c.steps; ++i) s = ghost_bar_offset_step(s, c.alive);
    EXPECT_EQ(s, c.to) << c.from << (c.alive ? " alive" : " beaten");
  }
  EXPECT_EQ(ghost_bar_offset_step(150, true), 129);
  EXPECT_EQ(ghost_bar_offset_step(6, false), 7);
  // Drawn: the bar's top row sits 2 bar heights plus 6 above the play area's bottom.
  auto ghost = add_ghost();
  ghost->ghost()->set_position({300, 200});
  for (int i = 0; i < 40; ++i) frames(1);
  EXPECT_EQ(GhostRenderer::bar_offset(), 6);
  const int x = 512 - 100, y = 768 - 20 + 6;
  EXPECT_TRUE(test::near_colour(target.GetBits()[y * 1024 + x + 10], 0xff2020u));
  EXPECT_TRUE(test::near_colour(target.GetBits()[(y - 1) * 1024 + x + 10], 0u));
  for (int hit = 0; hit < 3; ++hit) click(centre(*ghost));
  frames(1);
  EXPECT_TRUE(test::near_colour(target.GetBits()[y * 1024 + x + 138], 0xff2020u)) << "life 0.7 of the bar";
  EXPECT_TRUE(test::near_colour(target.GetBits()[y * 1024 + x + 141], 0x202020u));
}

// The bar slides with the updates: however few of them were followed by a frame, and however many
// frames were drawn after one, it stands where the same updates put it, paused ones included.
TEST_F(GhostRendererTest, TheLifeBarSlidesWithTheUpdatesNotTheFrames) {
  struct Case {
    int updates_per_frame;
    int extra_frames;  // drawn after each update that has a frame
  };
  for (const Case& c : {Case{1, 0}, Case{5, 0}, Case{20, 0}, Case{1, 3}}) {
    GhostRenderer::set_bar_offset(150);
    auto ghost = add_ghost();
    int expected = 150;
    for (int update = 1; update <= 20; ++update) {
      if (update == 12) level.game.pause();
      level.game.update(0.01f);
      host.step_scene();
      expected = ghost_bar_offset_step(expected, true);
      if (update % c.updates_per_frame != 0) continue;
      for (int frame = 0; frame <= c.extra_frames; ++frame) {
        Gleam::Graphics g(&target);
        host.draw_scene(g);
      }
      EXPECT_EQ(GhostRenderer::bar_offset(), expected) << c.updates_per_frame << " " << c.extra_frames << " " << update;
    }
    EXPECT_EQ(expected, 10) << "still sliding";
    level.game.resume();
    host.scene().remove_if([](const BasicGameRenderer&) { return true; });
  }
}

// A ghost holds the level's clicks while it lives, as any other blocker does; clicks come back
// only with the last one, not with the first ghost that goes.
TEST_F(GhostRendererTest, ClicksComeBackWithTheLastBlocker) {
  auto first = std::make_unique<GhostRenderer>(&host, std::make_shared<Ghost>(&host, 1.0f));
  auto second = std::make_unique<GhostRenderer>(&host, std::make_shared<Ghost>(&host, 1.0f));
  EXPECT_FALSE(host.game_clicks_enabled());
  first.reset();
  EXPECT_FALSE(host.game_clicks_enabled()) << "the second ghost still holds the clicks";
  second.reset();
  EXPECT_TRUE(host.game_clicks_enabled());
}

TEST_F(GhostRendererTest, TheCursorShowsTheGhostAndItsKick) {
  auto ghost = add_ghost();
  EXPECT_EQ(host.ghost_cursor_type(), 10);
  click(centre(*ghost));
  EXPECT_EQ(host.ghost_cursor_type(), 9);
  frames(60);
  EXPECT_EQ(host.ghost_cursor_type(), 10);
  for (int hit = 0; hit < 9; ++hit) click(centre(*ghost));
  frames(60);
  EXPECT_EQ(host.ghost_cursor_type(), -1);
}

TEST_F(GhostRendererTest, WithoutItsPictureTheGhostEndsAtOnce) {
  skin.pictures.erase("data/gui/images/ghost_big");
  GhostRenderer ghost(&host, std::make_shared<Ghost>(&host, 1.0f));
  EXPECT_TRUE(ghost.is_finished());
  EXPECT_FALSE(ghost.is_alive());
}

}  // namespace
}  // namespace varok::game::gui
