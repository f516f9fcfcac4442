/*
 * Checks the two end-of-level bonuses, one paid by the number of bad clicks and one for using no
 * tips. A test sets the play parameters, adds the bonus to a level, posts clicks or tips as game
 * actions and then posts a settling action whose payload brings the prize back. The parameters
 * must be set before the bonus is added, since a disabled one leaves the level. Other tests save,
 * restore or damage the counters and check the subscriptions.
 */
#include "logic/BonusGoodClicks.h"

#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "logic/GameAction.h"
#include "logic/PlayParams.h"

namespace varok::game::logic::test {
namespace {

class EndBonusTest : public testing::Test {
 protected:
  // Delivery is immediate: the listeners have run when this returns, which lets the settle helpers
  // read the result straight from the payload they still share.
  void post(int id, std::shared_ptr<GameActionData> payload = nullptr) {
    GameAction a(id, std::move(payload));
    fixture.sender.send(a);
  }
  int settle_good_clicks() {
    auto data = std::make_shared<GameActionData_BonusGoodClicks>();
    post(game_action_bonus_good_clicks, data);
    return data->result;
  }
  int settle_without_tips() {
    auto data = std::make_shared<GameActionData_BonusWithoutTips>();
    post(game_action_bonus_without_tips, data);
    return data->result;
  }
  bool in_level(const Obj& obj) {
    // The update comes before the lookup, so an object that drops out during it counts as gone.
    fixture.game.update(0.01f);
    return fixture.game.obj_shared_ptr(&obj) != nullptr;
  }

  LevelFixture fixture;
};

// Each key is the highest count its band covers: 3 still pays 100, 4 falls to the band ending at
// 10 and pays 40, and 11 is past the last band, so nothing is found.
TEST(GoodClicksPrizeTest, TheFirstBandThatHoldsTheCount) {
  const std::map<uint32_t, int32_t> table{{3, 100}, {10, 40}};
  const std::pair<uint32_t, int32_t> cases[] = {{0, 100}, {3, 100}, {4, 40}, {10, 40}, {11, 0}, {1000, 0}};
  for (const auto& [bad_clicks, prize] : cases) {
    bool found = false;
    EXPECT_EQ(good_clicks_prize(table, bad_clicks, found), prize) << bad_clicks;
    EXPECT_EQ(found, prize != 0) << bad_clicks;
  }
}

TEST_F(EndBonusTest, GoodClicksPaysTheBandOfTheBadClicks) {
  fixture.game.play_params().set_bonus_good_clicks_params({true, {{3, 100}, {10, 40}}});
  auto bonus = std::make_shared<BonusGoodClicks>();
  fixture.game.add_obj(bonus);
  const std::pair<int, int> cases[] = {{0, 100}, {3, 100}, {4, 40}, {10, 40}, {11, 0}};
  // The clicks add up on one bonus across the cases, so the cases must be in rising order.
  // Settling neither resets the count nor ends the bonus: going from 4 to 10 posts just six more
  // clicks.
  int clicks = 0;
  for (const auto& [bad_clicks, prize] : cases) {
    for (; clicks < bad_clicks; ++clicks) post(game_action_bad_click, std::make_shared<GameActionData_BadClick>());
    EXPECT_EQ(settle_good_clicks(), prize) << bad_clicks;
  }
  EXPECT_EQ(bonus->bad_clicks(), 11u);
}

TEST_F(EndBonusTest, NoTipsPaysOnlyWithoutATip) {
  struct Case {
    int tips;
    int32_t prize;
    int result;
  };
  for (const Case& c : {Case{0, 70, 70}, Case{1, 70, 0}, Case{0, 0, 0}}) {
    // A level of its own for each case, so that a tip counted in one cannot spoil the next.
    LevelFixture level;
    level.game.play_params().set_bonus_without_tips_params({true, c.prize});
    auto bonus = std::make_shared<BonusWithoutTips>();
    level.game.add_obj(bonus);
    for (int i = 0; i < c.tips; ++i) {
      GameAction tip(game_action_tip_used);
      level.sender.send(tip);
    }
    auto data = std::make_shared<GameActionData_BonusWithoutTips>();
    // Starts from a known value, so the cases that pay nothing hold whether the bonus writes 0 or
    // leaves the payload alone.
    data->result = 0;
    GameAction settle(game_action_bonus_without_tips, data);
    level.sender.send(settle);
    EXPECT_EQ(data->result, c.result) << c.tips << " tips, prize " << c.prize;
  }
}

TEST_F(EndBonusTest, DisabledBonusesLeaveTheLevel) {
  auto good = std::make_shared<BonusGoodClicks>();
  auto tips = std::make_shared<BonusWithoutTips>();
  fixture.game.add_obj(good);
  fixture.game.add_obj(tips);
  EXPECT_FALSE(in_level(*good));
  EXPECT_FALSE(in_level(*tips));
  // Leaving must not leave a subscription behind, or later clicks would still be sent to a bonus
  // outside the level.
  EXPECT_EQ(fixture.sender.listeners_count(game_action_bad_click), 0u);
}

TEST_F(EndBonusTest, ARestoredBonusKeepsItsCountAndListensOnce) {
  fixture.game.play_params().set_bonus_without_tips_params({true, 70});
  fixture.game.play_params().set_bonus_good_clicks_params({true, {{0, 20}}});
  BonusWithoutTips saved_tips;
  BonusGoodClicks saved_clicks;
  {
    // Counted before the save: one tip, no bad click.
    auto tips = std::make_shared<BonusWithoutTips>();
    fixture.game.add_obj(tips);
    post(game_action_tip_used);
    const Bytes body = written([&](io::OStream& out) { tips->write(out); });
    // The count is the four-byte word at offset 2, lowest byte first, here 1. The length is passed
    // because the literal contains zero bytes.
    EXPECT_EQ(body, Bytes("\0\0\1\0\0\0", 6));
    ASSERT_TRUE(read_back(body, [&](io::IStream& in) { saved_tips.read(in); }));
    // Takes the first bonus out, so that the listener counts below see the restored copy alone.
    fixture.game.remove_obj(tips.get());
  }
  EXPECT_EQ(saved_tips.tips_used(), 1u);
  auto tips = std::make_shared<BonusWithoutTips>(saved_tips);
  auto clicks = std::make_shared<BonusGoodClicks>(saved_clicks);
  // The restore runs on_loaded and then on_added.
  for (const std::shared_ptr<Obj>& obj : std::vector<std::shared_ptr<Obj>>{tips, clicks}) {
    // The game has to be set before on_loaded, which subscribes through it. Adding the object
    // afterwards must not subscribe again, or one click would be counted twice.
    obj->set_game(&fixture.game);
    obj->on_loaded();
  }
  fixture.game.add_obj(tips);
  fixture.game.add_obj(clicks);
  EXPECT_EQ(fixture.sender.listeners_count(game_action_tip_used), 1u);
  EXPECT_EQ(fixture.sender.listeners_count(game_action_bad_click), 1u);
  post(game_action_bad_click, std::make_shared<GameActionData_BadClick>());
  EXPECT_EQ(clicks->bad_clicks(), 1u);
  // The tip used before the save still costs the prize of 70. The single new click exceeds the
  // band that ends at 0, so the other bonus pays nothing either.
  EXPECT_EQ(settle_without_tips(), 0);
  EXPECT_EQ(settle_good_clicks(), 0);
}

// A count past a billion in one level comes only from damage (0xFFFFFFFF would wrap to none at the
// next click and pay the whole bonus): it fails the read naming the count.
TEST(BonusCountersTest, ACountPastABillionFailsTheRead) {
  const struct {
    uint32_t word;
    bool ok;
  } cases[] = {{0, true}, {7, true}, {1000000000u, true}, {1000000001u, false}, {0x80000000u, false}, {0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // Both classes keep their count at the same offset, so one body serves both reads.
    const Bytes body = with_word(Bytes("\0\0\0\0\0\0", 6), 2, c.word);
    BonusWithoutTips tips;
    BonusGoodClicks clicks;
    // The text picks the class to read and is also what the error message has to contain.
    for (const char* what : {"tips used", "bad clicks counted"}) {
      std::string reason;
      bool read = false;
      try {
        // With failbit passed, a bad count can surface as an exception; its message is kept for
        // the check below, and read stays false.
        read = read_back(body, [&](io::IStream& in) {
          if (std::string(what) == "tips used") tips.read(in);
          else clicks.read(in);
        }, io::Stream::failbit);
      } catch (const std::exception& e) {
        reason = e.what();
      }
      EXPECT_EQ(read, c.ok) << what << " " << reason;
      // The reason must name the count exactly when the read should fail; after a good read it is
      // empty.
      EXPECT_EQ(reason.find(what) != std::string::npos, !c.ok) << reason;
    }
    if (c.ok) {
      EXPECT_EQ(tips.tips_used(), c.word);
      EXPECT_EQ(clicks.bad_clicks(), c.word);
    }
  }
}

TEST_F(EndBonusTest, ARestoredDisabledBonusListensButPaysNothing) {
  auto tips = std::make_shared<BonusWithoutTips>();
  tips->set_game(&fixture.game);
  // Called directly, without adding the object: loading subscribes even when the bonus is
  // disabled, and the settling action is then answered with 0.
  tips->on_loaded();
  EXPECT_EQ(fixture.sender.listeners_count(game_action_bonus_without_tips), 1u);
  EXPECT_EQ(settle_without_tips(), 0);
}

TEST_F(EndBonusTest, SettlingWithoutAPayloadIsReported) {
  LogCapture log;
  // Both bonuses are enabled so that they stay in the level and receive the actions posted without
  // a payload.
  fixture.game.play_params().set_bonus_good_clicks_params({true, {{3, 100}}});
  fixture.game.play_params().set_bonus_without_tips_params({true, 5});
  fixture.game.add_obj(std::make_shared<BonusGoodClicks>());
  fixture.game.add_obj(std::make_shared<BonusWithoutTips>());
  post(game_action_bonus_good_clicks);
  post(game_action_bonus_without_tips);
  EXPECT_TRUE(log.has("EXPECT: action.data<GameActionData_BonusGoodClicks>()"));
  EXPECT_TRUE(log.has("EXPECT: action.data<GameActionData_BonusWithoutTips>()"));
}

}  // namespace
}  // namespace varok::game::logic::test
