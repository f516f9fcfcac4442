/*
 * Checks how a prize becomes score through the purse: the purse drains step by step, drops coins
 * that each carry a share, and the score rises when coins or purse are paid out. Some tests build
 * a purse by hand and update it alone, so its coins stay where they are; others give the host a
 * prize and run whole frames, so purse and coins both move. What ties them together is the sum:
 * value still pending, value in flight and value already paid must add up to the prize, however
 * the purse ends.
 */
#include "Gui/play/PurseRenderer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "Gui/scene/DemoSkinValues.h"
#include "Gui/scene/PrizeTestSupport.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "logic/PlayMode.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace varok::game::gui {
namespace {

class PurseTest : public test::PrizeTest {
 protected:
  // The purse of the scene, made by a prize; null when none lives.
  std::shared_ptr<PurseRenderer> purse() {
    auto purses = renderers_of<PurseRenderer>();
    return purses.empty() ? nullptr : purses.front();
  }
  // Empties the purse in small steps, noting each coin's value and the fill it dropped at.
  void empty_purse(PurseRenderer& p, std::vector<int32_t>& values, std::vector<float>& fills) {
    // The limit of 1000 steps, ten seconds in all, makes a purse that never finishes fail its
    // checks instead of hanging the test.
    for (int i = 0; i < 1000 && !p.is_finished(); ++i) {
      const size_t coins = renderers_of<CoinRenderer>().size();
      p.update(0.01f);
      auto all = renderers_of<CoinRenderer>();
      // Only the purse is updated here, not the scene, so no coin arrives in between and a larger
      // count means a drop. The last coin in the list is taken as the new one.
      if (all.size() > coins) {
        values.push_back(all.back()->value());
        fills.push_back(p.fill_level());
      }
    }
  }
};

TEST_F(PurseTest, CoinsDropInTheMiddleOfTheirBandsAndSplitThePrize) {
  struct Case {
    int32_t prize;
    std::vector<int32_t> values;
  };
  // The shares match dividing what is left by the coins left, rounding down: 7/5, 6/4 and 5/3 give
  // 1, then 4/2 and 2/1 give 2. A prize of 3 therefore starts with two coins worth 0.
  const Case cases[] = {{100, {20, 20, 20, 20, 20}}, {7, {1, 1, 1, 2, 2}}, {3, {0, 0, 1, 1, 1}}};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    for (const Case& c : cases) {
      platform::srand(seed);
      PurseRenderer p(&host, c.prize);
      std::vector<int32_t> values;
      std::vector<float> fills;
      empty_purse(p, values, fills);
      EXPECT_EQ(values, c.values) << c.prize;
      ASSERT_EQ(fills.size(), 5u);
      for (size_t i = 0; i < 5; ++i) {
        // The i-th coin drops in the middle half of its fifth, from the top.
        const float centre = 0.9f - 0.2f * static_cast<float>(i);
        // The first fifth runs from 1.0 to 0.8, so its middle half is 0.9 plus or minus 0.05. The
        // further 0.006 allows for the fill being read after the step that crossed the drop point.
        EXPECT_NEAR(fills[i], centre, 0.05f + 0.006f) << "seed " << seed << " coin " << i;
      }
      EXPECT_EQ(p.pending(), 0);
      host.scene().clear();
    }
  }
}

TEST_F(PurseTest, APrizeWhileEmptyingRefillsThePurse) {
  PurseRenderer p(&host, 100);
  // Stops with two of five coins gone, 20 each, which leaves 60 of the 100 pending.
  for (int i = 0; i < 1000 && p.coins_left() > 3; ++i) p.update(0.01f);
  ASSERT_EQ(p.coins_left(), 3u);
  EXPECT_EQ(p.pending(), 60);
  p.fill(50);
  EXPECT_EQ(p.pending(), 110);
  EXPECT_EQ(p.coins_left(), 5u);
  EXPECT_FLOAT_EQ(p.fill_level(), 1.0f);
}

TEST_F(PurseTest, ALargeStepDropsOneCoinAndTheDestructorPaysTheRest) {
  auto p = std::make_unique<PurseRenderer>(&host, 100);
  // The one coin stays in flight because the scene is not updated, so its 20 are not in the final
  // score and only the other 80 are.
  const int32_t before = score();
  p->update(10.0f);
  EXPECT_TRUE(p->is_finished());
  ASSERT_EQ(renderers_of<CoinRenderer>().size(), 1u);
  EXPECT_EQ(renderers_of<CoinRenderer>().front()->value(), 20);
  p.reset();
  EXPECT_EQ(score(), before + 80);
}

TEST_F(PurseTest, LevelEndsActionPaysThePendingScore) {
  host.take_score_prize(100);
  auto p = purse();
  for (int i = 0; i < 1000 && p->coins_left() > 4; ++i) frames(1);
  const int32_t before = score();
  host.pay_out_prizes();
  EXPECT_EQ(p->pending(), 0);
  // 80 from the purse, 20 from the coin in flight.
  EXPECT_EQ(score(), before + 100);
  // The test's own pointer would keep the purse alive after the scene lets it go, and its
  // destructor, which pays what is pending, would not run before the last check. The score must
  // not rise a second time.
  p.reset();
  frames(600);
  EXPECT_FALSE(purse());
  EXPECT_EQ(score(), before + 100);
}

TEST_F(PurseTest, ALivingPurseTakesLaterPrizesAndThePairsSearchEveryOtherOne) {
  struct Case {
    logic::PlayMode mode;
    int32_t pending_after_three;  // after the prize that made the purse and three more notices of 10
  };
  // No frame runs between the prizes, so no coin drops and pending is the plain sum. In the pairs
  // search just one of the three later notices adds its 10.
  const Case cases[] = {{logic::search_pairs, 10 + 10}, {logic::PlayMode{0}, 10 + 30}};
  for (const Case& c : cases) {
    level.game.set_play_mode(c.mode);
    host.take_score_prize(10);
    auto p = purse();
    ASSERT_TRUE(p);
    for (int i = 0; i < 3; ++i) host.take_score_prize(10);
    EXPECT_EQ(renderers_of<PurseRenderer>().size(), 1u);
    EXPECT_EQ(p->pending(), c.pending_after_three) << c.mode;
    // Without this the next case would fill the living purse instead of making one in its own
    // mode.
    host.scene().clear();
  }
}

TEST_F(PurseTest, NoPurseWhenTheSkinDoesNotEnableIt) {
  for (const char* enable : {"false", ""}) {
    if (*enable)
      skin.values["menu/game/PurseRenderer/@enable"] = enable;
    else
      skin.values.erase("menu/game/PurseRenderer/@enable");
    host.take_score_prize(100);
    EXPECT_FALSE(purse()) << enable;
  }
}

TEST_F(PurseTest, ThePurseFollowsThePointerAndShowsItsFill) {
  host.take_score_prize(100);
  auto p = purse();
  host.set_cursor_pos({300, 200});
  frames(100);  // half empty
  // The purse sits 10 right of the pointer and 20 above it.
  EXPECT_EQ(p->spot().position(), (math::Point2<int>{310, 180}));
  EXPECT_NEAR(p->spot().time(), 0.5f, 0.02f);
  EXPECT_FALSE(host.effects_finished());
}

// Whatever ends first, a prize of 100 raises the score by exactly 100.
TEST_F(PurseTest, APrizeAlwaysPaysExactlyItsValue) {
  enum Ending { arrival, level_ends_action, purse_end, level_end };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (Ending ending : {arrival, level_ends_action, purse_end, level_end}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " ending " << ending);
      platform::srand(seed);
      // Each pass has its own host, so that destroying it can be one of the endings.
      auto local_host = std::make_unique<GameDesktop>(
          GameDesktop::Services{&level.game, &level.sender, &images, "objects", progress.get()});
      local_host->set_cursor_pos({static_cast<int>(seed * 37 % 800), static_cast<int>(seed * 53 % 600)});
      const int32_t before = score();
      local_host->take_score_prize(100);
      auto frame = [&](float dt) { local_host->scene().update(dt); };
      // From 1 to 150 steps, so the ending strikes at different stages of draining and flight,
      // repeatably for each seed.
      const int steps = 1 + static_cast<int>(platform::rand() % 150);
      for (int i = 0; i < steps; ++i) frame(0.01f);
      if (ending == arrival)
        for (int i = 0; i < 3000 && !local_host->effects_finished(); ++i) frame(0.01f);
      if (ending == level_ends_action) local_host->pay_out_prizes();
      if (ending == purse_end) frame(10.0f);
      if (ending != level_end) EXPECT_LE(score() - before, 100);
      // Destroying the host must settle whatever the chosen ending left unpaid; for level_end it
      // is the only thing that ends the prize.
      local_host.reset();
      EXPECT_EQ(score() - before, 100);
    }
  }
}

// The demo purse with its numbers changed as a damaged skin would have them: a prize is paid in a
// hundred coins at most, and the purse is empty within the minute.
TEST_F(PurseTest, TheDemoPurseIsBoundedWhateverItsSkinSays) {
  struct Case {
    const char* coins;
    const char* speed;
    uint32_t most_coins;
  };
  const Case cases[] = {{"5", "0.6", 5}, {"1e30", "0.6", 100}, {"2e9", "0.6", 100}, {"5", "0.0001", 5}, {"5", "nan", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.coins) + " " + c.speed);
    test::DemoSkinValues demo(skin, {{"game/PurseRenderer/@coins_all", c.coins}, {"game/PurseRenderer/@unfilling_speed", c.speed}});
    // Declared after the values it installs, so it is destroyed before them.
    test::ScopedCommonSkin installed(demo);
    const int32_t before = score();
    {
      // The inner block ends the purse before the payout below, so anything it still held is paid
      // by its destructor and the coins in the scene supply the rest of the 1000.
      PurseRenderer p(&host, 1000);
      EXPECT_LE(p.coins_left(), c.most_coins);
      EXPECT_GT(p.coins_left(), 0u);
      float lived = 0;
      while (!p.is_finished() && lived < 61.0f) {
        p.update(0.05f);
        lived += 0.05f;
      }
      EXPECT_TRUE(p.is_finished()) << "still paying out after a minute";
    }
    host.pay_out_prizes();
    EXPECT_EQ(score(), before + 1000);
    host.scene().clear();
  }
}

}  // namespace
}  // namespace varok::game::gui
