/*
 * Follows the fairy from its appearance to its end: caught by a click or left alone until it flies
 * away, paused, and flown to its box under good and damaged skin values. A click sent through the
 * host reaches a fairy even when it was not added to the scene, so many tests hold the fairy
 * themselves and step it directly. The tip is charged when a caught fairy is destroyed, which
 * makes it matter who holds the last pointer to it.
 */
#include "Gui/play/FairyRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Gui/scene/CharacterTestSupport.h"
#include "Gui/scene/DemoSkinValues.h"
#include "Gui/play/TrophyAction.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

class FairyTest : public test::CharacterTest {
 protected:
  // The fairy is not added to the host's renderers: the caller's pointer is what keeps it alive,
  // and dropping that pointer ends it.
  std::shared_ptr<FairyRenderer> fairy_at(PathPoint at) {
    auto fairy = std::make_shared<FairyRenderer>(&host);
    fairy->set_position(at);
    return fairy;
  }
};

TEST_F(FairyTest, AClickWithin69PixelsCatchesIt) {
  struct Case {
    PathPoint fairy;
    math::Point2<int> click;
    bool caught;
  };
  // The distance is measured in a straight line: a click 48 across and 49 down is about 68.6
  // pixels away and catches, while 49 and 50 is just over 70 and misses.
  const Case cases[] = {
      {{500, 300}, {569, 300}, true},   {{500, 300}, {570, 300}, false}, {{500, 300}, {548, 349}, true},
      {{500, 300}, {549, 350}, false},  {{500.9f, 300.9f}, {569, 300}, true}, {{500, 300}, {500, 231}, true},
      {{500, 300}, {431, 300}, true},   {{500, 300}, {430, 300}, false},
  };
  for (const Case& c : cases) {
    sounds.clear();
    auto fairy = fairy_at(c.fairy);
    bool reached_game = true;
    // Subscribed after the fairy is made, as the test needs to read pass_to_game once the fairy
    // has dealt with the click.
    const auto listener = level.sender.subscribe(logic::game_action_on_click, [&](logic::GameAction& a) {
      reached_game = a.data<logic::GameActionData_OnClick>()->pass_to_game;
    });
    click(c.click);
    EXPECT_EQ(fairy->caught(), c.caught) << c.click.x << "," << c.click.y;
    EXPECT_EQ(reached_game, !c.caught) << "a catching click is the fairy's";
    EXPECT_EQ(sounds, std::vector<std::string>{c.caught ? "data//sound//game//fairy_kill"
                                                         : "data//sound//game//fairy_miss"});
    // The listener refers to variables of this pass of the loop, so it must go before they do.
    level.sender.unsubscribe(listener);
  }
}

// Over many seeds: an unclicked fairy starts to leave 20 to 30 s of play after it came, flies off
// the screen, ends, and charges nothing.
TEST_F(FairyTest, AnUnclickedFairyLeavesBetween20And30Seconds) {
  // The charge stops at 1, so it is first lowered to a half; at full, a wrongly given charge would
  // not show.
  level.game.add_tip_charge(-0.5f);
  for (unsigned seed = 1; seed <= 30; ++seed) {
    platform::srand(seed);
    const float came = level.game.play_time();
    auto fairy = std::make_shared<FairyRenderer>(&host);
    EXPECT_GE(fairy->leave_time() - came, 20.0f);
    EXPECT_LE(fairy->leave_time() - came, 30.0f);
    host.add_renderer(fairy);
    // With the test's own pointer dropped, the weak one expires when the scene lets the fairy go.
    const std::weak_ptr<FairyRenderer> weak = fairy;
    fairy.reset();
    float left_at = -1;
    // 4000 steps of 0.02 s are 80 s of play: room for the longest wait and the flight out, and an
    // end to the loop if the fairy stays.
    for (int i = 0; i < 4000 && !weak.expired(); ++i) {
      frames(1, 0.02f);
      const auto f = weak.lock();
      if (f && f->leaving() && left_at < 0) left_at = level.game.play_time();
    }
    EXPECT_TRUE(weak.expired()) << seed;
    EXPECT_GE(left_at - came, 20.0f) << seed;
    // Leaving is noticed only after a whole step, so the time seen may run slightly past 30 s.
    EXPECT_LE(left_at - came, 30.1f) << seed;
    EXPECT_FLOAT_EQ(level.game.tip_charge(), 0.5f);
  }
}

TEST_F(FairyTest, APausedFairyIsDrawnButStill) {
  auto fairy = fairy_at({500, 300});
  host.add_renderer(fairy);
  frames(5);
  const PathPoint at = fairy->position();
  const float leave = fairy->leave_time();
  host.pause();
  target.ClearAll();
  // Only drawing runs here, so any movement would have to come from the draw itself.
  for (int i = 0; i < 200; ++i) {
    Gleam::Graphics g(&target);
    host.draw_scene(g);
  }
  EXPECT_EQ(fairy->position(), at);
  EXPECT_EQ(fairy->leave_time(), leave);
  EXPECT_FALSE(fairy->leaving());
  EXPECT_EQ(target.GetBits()[static_cast<size_t>(at.y) * 1024 + static_cast<size_t>(at.x)] & 0xffffffu, 0xffe0a0u)
      << "the fairy's picture under its centre";
  host.resume();
  frames(5);
  EXPECT_NE(fairy->position(), at);
}

TEST_F(FairyTest, ACaughtFairyFadesOnlyWithin100PixelsOfTheBox) {
  struct Case {
    float distance;
    int alpha;
  };
  // Below 100 pixels the alpha is 255 * distance / 100 with the fraction cut off: 50 gives 127.5,
  // so 127, and 1 gives 2.55, so 2.
  for (const Case& c : {Case{300, 255}, Case{100, 255}, Case{99.9f, 254}, Case{50, 127}, Case{1, 2}, Case{0, 0}})
    EXPECT_EQ(caught_fairy_alpha(c.distance), c.alpha) << c.distance;
  // Without a head-up display the fairy flies to the corner, and says why.
  logic::test::LogCapture log;
  auto fairy = fairy_at({300, 400});
  click({300, 400});
  EXPECT_TRUE(log.has("game_desktop().interface_()"));
  // The fairy is not in the scene, so it is updated and drawn by hand, for at most 1000 steps of
  // 10 ms, to cover the 500 pixels to the corner.
  for (int i = 0; i < 1000 && !fairy->is_finished(); ++i) {
    fairy->update(0.01f);
    Gleam::Graphics g(&target);
    fairy->draw(g);
  }
  EXPECT_TRUE(fairy->is_finished());
  EXPECT_EQ(log.count("game_desktop().interface_()"), 1) << "reported once, not every frame";
  EXPECT_LT(fairy->position().length(), 5.0f);
}

TEST_F(FairyTest, ACaughtFairyChargesTheTipWhenItGoes) {
  struct Case {
    float charge, after;
  };
  // A catch is worth 0.25 and the sum is capped: 0.9 ends at 1.0, not 1.15.
  for (const Case& c : {Case{0.5f, 0.75f}, Case{0.9f, 1.0f}, Case{0.0f, 0.25f}}) {
    // There is only an adding call, so the difference to the wanted charge is added.
    level.game.add_tip_charge(c.charge - level.game.tip_charge());
    auto fairy = fairy_at({200, 200});
    click({210, 210});
    ASSERT_TRUE(fairy->caught());
    EXPECT_FLOAT_EQ(level.game.tip_charge(), c.charge) << "only when it goes";
    fairy.reset();
    EXPECT_FLOAT_EQ(level.game.tip_charge(), c.after) << c.charge;
  }
  // The click lands about 566 pixels away, so this fairy goes uncaught and its end leaves the
  // charge alone.
  auto missed = fairy_at({200, 200});
  level.game.add_tip_charge(0.5f - level.game.tip_charge());
  click({600, 600});
  missed.reset();
  EXPECT_FLOAT_EQ(level.game.tip_charge(), 0.5f);
}

// The timer's due fairy joins the scene with its sound and game action 25, which carries it.
TEST_F(FairyTest, TheTimerMakesAFairyAndAnnouncesIt) {
  // Held weakly, so the announcement does not keep the fairy alive; the host's list does.
  std::weak_ptr<FairyRenderer> announced;
  level.sender.subscribe(logic::game_action_fairy, [&](logic::GameAction& a) {
    announced = a.data<GameActionData_Fairy>()->fairy;
  });
  host.make_fairy();
  ASSERT_FALSE(announced.expired());
  EXPECT_EQ(host.renderers().back(), announced.lock());
  EXPECT_EQ(sounds, std::vector<std::string>{"data//sound//game//fairy_appear"});
  EXPECT_EQ(announced.lock()->width(), 30);
  EXPECT_EQ(announced.lock()->height(), 30);
}

TEST_F(FairyTest, BadPicturesAndRows) {
  {
    // No row count of 0 divides the picture's height: it is reported and read as one row.
    logic::test::LogCapture log;
    skin.values["menu/game/fairy/@animation_num_rows"] = "0";
    FairyRenderer fairy(&host);
    EXPECT_TRUE(log.has("animation_num_rows >= 1"));
    // Read as one row, the frame is the whole picture, 60 high; the timer's fairy above is 30
    // high.
    EXPECT_EQ(fairy.height(), 60);
    EXPECT_FALSE(fairy.is_finished());
  }
  skin.pictures.erase("data/gui/images/fairy_hint");
  FairyRenderer fairy(&host);
  EXPECT_TRUE(fairy.is_finished()) << "a fairy without its picture ends at once";
  EXPECT_TRUE(fairy.fairy_light_image());
}

// The demo fairy with its speeds changed as a damaged skin would have them: caught, it reaches its
// box within the minute, since the level's end waits for it.
TEST_F(FairyTest, TheDemoFairyCaughtArrivesWithinTheMinuteWhateverItsSkinSays) {
  for (const char* speed : {"700", "0.001", "0", "-5", "1e-30"}) {
    SCOPED_TRACE(speed);
    // Declared before the fairy, so the changed skin is in place when it is made and outlasts it.
    test::DemoSkinValues demo(skin, {{"game/fairy/@speed_after_click", speed}, {"game/fairy/@speed_average", speed}});
    test::ScopedCommonSkin installed(demo);
    auto fairy = fairy_at({1000, 700});
    click({1000, 700});
    ASSERT_TRUE(fairy->caught());
    int steps = 0;
    // 1210 steps of 0.05 s are 60.5 s. Taken as pixels a second, 0.001 would need about two weeks
    // for the roughly 1221 pixels to the corner.
    for (; steps < 1210 && !fairy->is_finished(); ++steps) fairy->update(0.05f);
    EXPECT_TRUE(fairy->is_finished()) << "still flying after a minute";
  }
}

}  // namespace
}  // namespace varok::game::gui
