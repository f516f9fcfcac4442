#include "Gui/play/CoinRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Gui/scene/DemoSkinValues.h"
#include "Gui/scene/DeviceSwitchApp.h"
#include "Gui/scene/EffectRenderers.h"
#include "Gui/scene/PrizeTestSupport.h"
#include "Gui/scene/SceneTestSupport.h"
#include "Gui/scene/TextRenderer.h"
#include "logic/GameAction.h"
#include "logic/InterpolatorsManager.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace varok::game::gui {
namespace {

using CoinTest = test::PrizeTest;

// A coin on a chosen straight flight of `length` pixels to the right of the pointer.
std::shared_ptr<CoinRenderer> straight_coin(GameDesktop& host, int32_t value, float length, float speed,
                                            float acceleration) {
  auto coin = std::make_shared<CoinRenderer>(&host, value);
  coin->set_speeds(speed, acceleration);
  const math::Vector2<float> start = host.cursor_pos_f();
  coin->lay_flight(start, start + math::Vector2<float>{length, 0}, 0.5f, 0);
  return coin;
}

TEST_F(CoinTest, FlightTimesFollowTheSpeedAndItsGain) {
  struct Case {
    float length, speed, acceleration;
    int steps;            // of 10 ms
    float flight_time;    // the flight's own time after them
    bool finished;
  };
  const Case cases[] = {
      {200, 100, 0, 199, 1.99f, false},
      {200, 100, 0, 201, 2.01f, true},
      // The speed doubles in the first second: the flight's time runs at twice the rate then.
      {1000, 100, 100, 100, 1.5f, false},
      {400, 200, 0, 100, 1.0f, false},
      // A braking coin slows to a tenth of its speed and no further, so it still arrives.
      {200, 100, -1000, 1950, 1.986f, false},
      {200, 100, -1000, 2000, 2.036f, true},
  };
  add_drawer();
  for (const Case& c : cases) {
    auto coin = straight_coin(host, 0, c.length, c.speed, c.acceleration);
    for (int i = 0; i < c.steps; ++i) coin->update(0.01f);
    EXPECT_NEAR(coin->flight().time(), c.flight_time, 0.01f) << c.length << " " << c.acceleration;
    EXPECT_EQ(coin->is_finished(), c.finished) << c.length << " " << c.acceleration;
    if (c.acceleration > 0) EXPECT_NEAR(coin->speed() / coin->base_speed(), 2.0f, 1e-3f);
    if (c.acceleration < 0) EXPECT_NEAR(coin->speed() / coin->base_speed(), 0.1f, 1e-3f);
  }
}

TEST_F(CoinTest, SparkTimesCoverTheNominalFlightAndUnreachedOnesNeverStart) {
  auto drawer = add_drawer();
  frames(10);
  auto coin = straight_coin(host, 0, 150, 100, 0);
  ASSERT_EQ(coin->spark_times().size(), 15u);
  for (float t : coin->spark_times()) {
    EXPECT_GE(t, drawer->time());
    EXPECT_LE(t, drawer->time() + 1.5f);
  }
  // A fast coin arrives long before the last of its spark times.
  coin->set_speeds(100, 2000);
  host.add_renderer(coin);
  const size_t planned = coin->spark_times().size();
  std::weak_ptr<CoinRenderer> alive = coin;
  coin.reset();
  int steps = 0;
  while (!alive.expired() && steps++ < 1000) frames(1);
  ASSERT_TRUE(alive.expired());
  EXPECT_LT(drawer->sparks_count(), planned);
  frames(200);
  EXPECT_LT(drawer->sparks_count(), planned) << "sparks started after the coin arrived";
}

TEST_F(CoinTest, APausedCoinIsDrawnButStill) {
  add_drawer();
  auto coin = straight_coin(host, 5, 400, 100, 0);
  host.add_renderer(coin);
  frames(20);
  const math::Vector2<float> before = coin->spot().float_position();
  const size_t sparks = host.coins_drawer().lock()->sparks_count();
  level.game.pause();
  target.ClearAll();
  frames(30);
  EXPECT_EQ(coin->spot().float_position(), before);
  EXPECT_EQ(host.coins_drawer().lock()->sparks_count(), sparks);
  const int x = static_cast<int>(before.x) + 4, y = static_cast<int>(before.y) + 4;
  EXPECT_EQ(target.GetBits()[y * 1024 + x] & 0xffffffu, 0xffd700u) << "the paused coin was not drawn";
  level.game.resume();
}

// A frame shows each coin once, where the updates so far put it, however many updates went by
// without a frame and however many frames follow one update.
TEST_F(CoinTest, AFrameShowsTheCoinsWhereTheUpdatesLeftThem) {
  add_drawer();
  auto coin = straight_coin(host, 5, 400, 100, 0);
  host.add_renderer(coin);
  const auto update = [this] {
    level.game.update(0.01f);
    host.step_scene();
  };
  update();
  const float first = coin->spot().float_position().x;
  for (int i = 0; i < 30; ++i) update();
  const math::Vector2<float> at = coin->spot().float_position();
  ASSERT_GT(at.x, first + 5) << "the coin flew";
  for (int frame = 0; frame < 2; ++frame) {
    target.ClearAll();
    Gleam::Graphics g(&target);
    host.draw_scene(g);
    int left = 1024, right = -1, painted = 0;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x)
        if ((target.GetBits()[y * 1024 + x] & 0xffffffu) != 0) {
          left = std::min(left, x);
          right = std::max(right, x);
          ++painted;
        }
    EXPECT_GT(painted, 0) << frame;
    EXPECT_GE(left, static_cast<int>(std::floor(at.x))) << frame;
    EXPECT_LE(right, static_cast<int>(std::ceil(at.x)) + 8) << frame;
  }
}

// Two coins home in one frame both pay; each shows its value rising over the arrival point, which
// holds the level's end until it has faded, and bursts into the skin's stars.
TEST_F(CoinTest, TwoCoinsArrivingInOneFrameBothPayAndCelebrate) {
  set_coin_arrival_effects({});
  skin.add("data/gui/effects/star.png", 4, 4);
  skin.values["menu/game/CoinRenderer/explosion/@star_fname"] = "data/gui/effects/star";
  skin.values["menu/game/CoinRenderer/explosion/@num_rows"] = "1";
  skin.values["menu/game/CoinRenderer/explosion/@play_time"] = "0.5";
  skin.values["menu/game/CoinRenderer/explosion/@stars_num"] = "4";
  add_drawer();
  const int32_t before = score();
  host.add_renderer(straight_coin(host, 30, 100, 100, 0));
  host.add_renderer(straight_coin(host, 12, 100, 100, 0));
  frames(99);
  EXPECT_EQ(score(), before);
  EXPECT_TRUE(renderers_of<TextRenderer>().empty());
  frames(3);
  EXPECT_EQ(score(), before + 42);
  std::vector<std::u16string> texts;
  for (const auto& text : renderers_of<TextRenderer>()) texts.push_back(text->lines().at(0));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"+30!", u"+12!"}));
  EXPECT_EQ(renderers_of<ExplosionRenderer>().size(), 2u);
  // The bursts are gone after their half second; the rising values still hold the level.
  frames(100);
  EXPECT_TRUE(renderers_of<ExplosionRenderer>().empty());
  ASSERT_EQ(renderers_of<TextRenderer>().size(), 2u);
  EXPECT_FALSE(test::level_may_end(level.sender));
  frames(250);
  EXPECT_TRUE(renderers_of<TextRenderer>().empty());
  EXPECT_TRUE(test::level_may_end(level.sender));
}

// A coin whose skin gives it no sensible speed (none, less than none, not a number, a crawl) flies
// at the slowest speed the skin may give, and whatever its speeds, it is home, paid and popped up
// within a minute: the level's end waits for it.
TEST_F(CoinTest, ACoinOfAnySkinSpeedIsHomeWithinTheMinute) {
  add_drawer();
  const std::pair<const char*, const char*> cases[] = {{"0", "0"},     {"-40", "0"},      {"nan", "0"},
                                                       {"0.001", "0"}, {"1e-30", "0"},    {"0.001", "-20000"},
                                                       {"420", "-1e30"}};
  for (const auto& [speed, acceleration] : cases) {
    SCOPED_TRACE(std::string(speed) + " " + acceleration);
    test::DemoSkinValues demo(skin, {{"game/CoinRenderer/@speed", speed}, {"game/CoinRenderer/@acceleration", acceleration}});
    test::ScopedCommonSkin installed(demo);
    logic::test::LogCapture log;
    pop_ups.clear();
    const int32_t before = score();
    auto coin = std::make_shared<CoinRenderer>(&host, 7);
    EXPECT_GE(coin->base_speed(), 40 * 0.75f);
    if (std::string(speed) != "420") EXPECT_TRUE(log.has("CoinRenderer/@speed in ")) << log.text();
    host.add_renderer(coin);
    std::weak_ptr<CoinRenderer> alive = coin;
    coin.reset();
    int steps = 0;
    // Steps of 50 ms: a minute is 1200 of them.
    while (!alive.expired() && steps < 1205) {
      frames(1, 0.05f);
      ++steps;
    }
    EXPECT_TRUE(alive.expired()) << "still flying after a minute";
    EXPECT_EQ(score(), before + 7);
    EXPECT_EQ(pop_ups, std::vector<int32_t>{7});
    host.scene().clear();
    add_drawer();
  }
}

// Sparks by the second of flight have an end: a skin's 1e12 makes a trail of one spark a frame.
TEST_F(CoinTest, SparksPerSecondAreBounded) {
  auto drawer = add_drawer();
  const std::pair<const char*, size_t> cases[] = {{"14", 14}, {"1e12", 100}, {"-3", 0}, {"nan", 0}};
  for (const auto& [rate, per_second] : cases) {
    test::DemoSkinValues demo(skin, {{"game/CoinRenderer/stars/@stars_per_sec", rate}});
    test::ScopedCommonSkin installed(demo);
    auto coin = std::make_shared<CoinRenderer>(&host, 0);
    // A straight flight of two seconds.
    coin->set_speeds(100, 0);
    const math::Vector2<float> start = host.cursor_pos_f();
    coin->lay_flight(start, start + math::Vector2<float>{200, 0}, 0.5f, 0);
    EXPECT_EQ(coin->spark_times().size(), 2 * per_second) << rate;
  }
}

// Sparks are stars of the game: drawn only when the play field draws through the 3D device.
TEST_F(CoinTest, SparksShowOnlyThroughTheDevice) {
  test::DeviceSwitchApp device;
  auto drawer = add_drawer();
  host.add_renderer(straight_coin(host, 0, 400, 100, 0));
  frames(50);
  ASSERT_GT(drawer->sparks_count(), 0u);
  for (bool with_3d : {false, true}) {
    device.with_3d = with_3d;
    target.ClearAll();
    {
      Gleam::Graphics g(&target);
      drawer->draw_shadow(g);
    }
    size_t lit = 0;
    for (int i = 0; i < 1024 * 768; ++i) lit += (target.GetBits()[i] & 0xffffffu) != 0;
    EXPECT_EQ(lit > 0, with_3d) << lit << " pixels lit";
  }
}

TEST_F(CoinTest, LevelEndsActionPaysAtOnceAndTheArrivalPaysNothingMore) {
  add_drawer();
  auto coin = straight_coin(host, 25, 100, 100, 0);
  host.add_renderer(coin);
  coin.reset();
  const int32_t before = score();
  host.pay_out_prizes();
  EXPECT_EQ(score(), before + 25);
  EXPECT_FALSE(host.effects_finished()) << "a flying coin holds the level's end";
  frames(150);
  EXPECT_EQ(score(), before + 25);
  EXPECT_TRUE(pop_ups.empty());
  EXPECT_TRUE(host.effects_finished());
}

// The play field of these tests has no head-up display: every coin reports it and heads for (0, 0).
TEST_F(CoinTest, FaultsAreReportedAndTheCoinStillPays) {
  struct Case {
    const char* missing;
    const char* report;
  };
  const Case cases[] = {{"picture", "EXPECT: image"},
                        {"drawer", "EXPECT: coins_drawer_renderer"},
                        {"display", "EXPECT: game_desktop.interface_()"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    logic::test::LogCapture log;
    const std::string missing = c.missing;
    if (missing == "picture") {
      skin.pictures.erase("data/gui/images/coin");
      images.clear();
    }
    std::shared_ptr<CoinsDrawerRenderer> drawer = missing == "drawer" ? nullptr : add_drawer();
    const int32_t before = score();
    auto coin = std::make_shared<CoinRenderer>(&host, 9);
    EXPECT_TRUE(log.has(c.report));
    if (missing == "picture") EXPECT_TRUE(coin->is_finished());
    EXPECT_EQ(coin->flight().position_keys().positions.back().position, (math::Vector2<float>{0, 0}));
    if (missing == "drawer") {
      const math::Vector2<float> at = coin->spot().float_position();
      for (int i = 0; i < 50; ++i) coin->update(0.01f);
      EXPECT_EQ(coin->spot().float_position(), at) << "a coin without its drawer moved";
    }
    coin.reset();
    EXPECT_EQ(score(), before + 9);
    host.scene().clear();
    skin.add("data/gui/images/coin", 8, 8, 2, 0xffffd700u);
    images.clear();
  }
}

TEST_F(CoinTest, FrameRowsBelowOneReadAsOne) {
  const std::pair<const char*, int> cases[] = {{"3", 3}, {"1", 1}, {"0", 1}, {"-2", 1}};
  for (const auto& [text, rows] : cases) {
    logic::test::LogCapture log;
    skin.values["menu/game/CoinRenderer/@coin_num_rows"] = text;
    EXPECT_EQ(frame_rows_value(coin_skin_path, "coin_num_rows"), rows) << text;
    EXPECT_EQ(log.has("coin_num_rows >= 1"), rows == 1 && std::string(text) != "1") << text;
  }
}

}  // namespace
}  // namespace varok::game::gui
