// The pick lock over a lock of the test's own: the angle helpers, the iterations with their
// warnings and fouls at the six thresholds, angles near 0 and 2π, the door handle's frames, the key's
// depth limits, a foul's return, the free play of the developer switch, the drawing of the key and
// its shadow, and random play over many seeds.
#include "minigames/pick_lock/PickLock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "minigames/pick_lock/PickLockDoorHandle.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "src/varok/gleam/TextSpot.h"
#include "PickLockFixture.h"

namespace varok::pick_lock {
namespace {

using test::kKeyH;
using test::kUp;
using test::PickLockDocument;
using test::PickLockGame;

TEST(PickLockTest, AnglesWrapAndMeasureRoundTheCircle) {
  const struct {
    float a, b, distance;
  } distances[] = {{0.05f, 6.25f, 0.0831853f}, {6.25f, 0.05f, 0.0831853f}, {1, 2, 1},
                   {0, 3.1415927f, 3.1415927f}, {-0.1f, 0.1f, 0.2f},      {7, 0.7168147f, 0}};
  for (const auto& c : distances) EXPECT_NEAR(circular_distance(c.a, c.b), c.distance, 1e-5f) << c.a << " " << c.b;
  EXPECT_NEAR(wrap_angle(-0.5f), kTwoPi - 0.5f, 1e-5f);
  EXPECT_EQ(wrap_angle(-1e-9f), 0.0f) << "never 2π itself";
  EXPECT_EQ(wrap_angle(NAN), 0.0f);
  const struct {
    const char* what;
    float angle, first, second, clamped;
  } arcs[] = {
      {"inside", 4, 3.3f, 6.1f, 4},
      {"past the second", 6.2f, 3.3f, 6.1f, 6.1f},
      {"before the first", 3, 3.3f, 6.1f, 3.3f},
      {"nearer the second round 0", 0.5f, 3.3f, 6.1f, 6.1f},
      {"an arc through 0, inside", 0.2f, 5.5f, 1, 0.2f},
      {"an arc through 0, inside near 2π", 6.2f, 5.5f, 1, 6.2f},
      {"an arc through 0, outside", 2, 5.5f, 1, 1},
      {"a tie takes the second", 3.25f, 6, 0.5f, 0.5f},
  };
  for (const auto& c : arcs) EXPECT_NEAR(clamp_to_arc(c.angle, {c.first, c.second}), c.clamped, 1e-5f) << c.what;
  EXPECT_NEAR(shortest_turn(6.2f, 0.1f), 0.1831853f, 1e-5f);
  EXPECT_NEAR(shortest_turn(0.1f, 6.2f), -0.1831853f, 1e-5f);
  EXPECT_NEAR(shortest_turn(1, 2.5f), 1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(warning_factor(8, 6, 12), 8.0f / 6);
  EXPECT_EQ(warning_factor(6, 6, 12), 0) << "the band's ends are outside";
  EXPECT_EQ(warning_factor(12, 6, 12), 0);
}

// Sequences after a catch on the key's axis, each against what the six thresholds make of it:
// the turn's success, the depth's warning and foul while turning, the push's success, the angle's
// warning and foul while pushing.
TEST(PickLockTest, IterationsSucceedWarnAndFoulAtTheirThresholds) {
  enum Move { turn, push };
  struct Step {
    Move move;
    float value;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
    unsigned count;
    KeyAction action;
    int successes;
    int fouls;
    std::vector<int> warnings;
  } cases[] = {
      {"a turn short of the band", {{turn, 4.28f}}, 0, KeyAction::rotation, 0, 0, {}},
      {"a turn into the band", {{turn, 4.23f}}, 0, KeyAction::pushing, 1, 0, {}},
      {"a turn onto the angle", {{turn, 4.2f}}, 0, KeyAction::pushing, 1, 0, {}},
      {"a turn drawn out into the warning band", {{push, 12}, {turn, 4.4f}}, 0, KeyAction::rotation, 0, 0, {0}},
      {"a turn pushed past the foul", {{push, 34}}, 0, KeyAction::rotation, 0, 1, {}},
      {"a push short of the band", {{turn, 4.2f}, {push, 30}}, 0, KeyAction::pushing, 1, 0, {}},
      {"a push into the band", {{turn, 4.2f}, {push, 33}}, 1, KeyAction::rotation, 2, 0, {}},
      {"a push turned into the warning band", {{turn, 4.2f}, {turn, 4.05f}}, 0, KeyAction::pushing, 1, 0, {1}},
      {"a push turned past the foul", {{turn, 4.2f}, {turn, 3.95f}}, 0, KeyAction::pushing, 1, 1, {}},
      {"both iterations", {{turn, 4.2f}, {push, 35}, {turn, 5}, {push, 45}}, 2, KeyAction::rotation, 4, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PickLockGame t;
    t.create();
    t.press();
    ASSERT_EQ(t.key().state(), PickLockKey::held);
    for (const Step& s : c.steps) {
      if (s.move == turn) t.turn_to(s.value);
      if (s.move == push) t.push_to(s.value);
      t.step(40);
    }
    EXPECT_EQ(t.key().count(), c.count);
    if (c.fouls == 0) EXPECT_EQ(t.key().action(), c.action);
    EXPECT_EQ(t.heard("success_lock_click"), c.successes);
    EXPECT_EQ(t.fouls, c.fouls);
    // A key held in the band warns again each time the handle has swung back.
    if (c.warnings.empty()) EXPECT_TRUE(t.warnings.empty());
    for (int w : t.warnings) EXPECT_EQ(std::vector<int>{w}, c.warnings);
    EXPECT_GE(t.heard("lock_click_warning"), static_cast<int>(t.warnings.size()));
  }
}

// A target of 0.05 with the key at 6.25 lies 0.083 away round the circle: while pushing, inside the
// warning band, not a foul; a plain difference would make it one.
TEST(PickLockTest, AnglesNearZeroAndTwoPiAreClose) {
  PickLockGame t(PickLockDocument(" key_angle_initial=\"5.9\" key_angle_interval=\"5.0;1.5\"",
                                  " angle_xoy_0=\"0.05\" angle_xoy_1=\"1.0\""));
  t.create();
  t.press();
  t.turn_to(0.05f);
  ASSERT_EQ(t.key().action(), KeyAction::pushing);
  t.turn_to(6.25f, 2);
  t.step(30);
  EXPECT_EQ(t.fouls, 0);
  EXPECT_EQ(t.key().state(), PickLockKey::held);
  EXPECT_TRUE(t.warnings.empty()) << "0.083 lies inside the warning threshold";
  t.turn_to(6.2f, 2);
  t.step(30);
  EXPECT_EQ(t.fouls, 0);
  ASSERT_FALSE(t.warnings.empty()) << "0.133 warns";
  EXPECT_EQ(t.warnings[0], 1);
  t.turn_to(0.06f, 2);
  t.push_to(36);
  EXPECT_EQ(t.key().count(), 1u);
}

// The handle's frames: at rest on the warning frames' count; a warning swings back by that many
// and forth again; each success advances two frames; a foul falls back to the first rest frame.
TEST(PickLockTest, TheHandleClicksByItsFrames) {
  PickLockGame t;
  t.create();
  EXPECT_EQ(t.handle().frame_count(), 12u);
  EXPECT_FLOAT_EQ(t.handle().frame(), 3);
  t.press();
  t.push_to(29);
  ASSERT_EQ(t.handle().state(), PickLockDoorHandle::warning);
  float lowest = 3;
  for (int i = 0; i < 200 && t.handle().state() == PickLockDoorHandle::warning; ++i) {
    t.step();
    lowest = std::min(lowest, t.handle().frame());
  }
  EXPECT_FLOAT_EQ(lowest, 0.5f) << "swung back by three frames";
  EXPECT_FLOAT_EQ(t.handle().frame(), 3);
  EXPECT_EQ(t.warnings, std::vector<int>{0});
  t.push_to(20);
  t.turn_to(4.2f);
  EXPECT_EQ(t.handle().state(), PickLockDoorHandle::success);
  ASSERT_TRUE(t.settle());
  EXPECT_FLOAT_EQ(t.handle().frame(), 5.5f);
  EXPECT_EQ(t.handle().base_frame(), 5u);
  EXPECT_EQ(t.success_clicks, 1);
  t.press();
  t.push_to(35);
  ASSERT_TRUE(t.settle());
  EXPECT_EQ(t.handle().base_frame(), 7u);
  t.press();
  t.push_to(60);
  EXPECT_EQ(t.handle().state(), PickLockDoorHandle::foul_return);
  EXPECT_EQ(t.handle().clicks(), 0u);
  ASSERT_TRUE(t.settle());
  EXPECT_FLOAT_EQ(t.handle().frame(), 3.5f);
}

// A foul in the second iteration: the key turns back the short way and slides to its start, cannot
// be caught meanwhile, and once back the lock starts again from the first iteration (action 53).
TEST(PickLockTest, AFoulSendsTheKeyBackAndLosesTheProgress) {
  PickLockGame t;
  t.create();
  t.press();
  t.turn_to(4.2f);
  t.push_to(35);
  t.turn_to(4.6f);
  ASSERT_EQ(t.key().count(), 1u);
  t.push_to(60);
  ASSERT_EQ(t.key().state(), PickLockKey::returning);
  EXPECT_EQ(t.fouls, 0) << "announced once the key is back";
  t.game.select_release();
  t.press();
  EXPECT_EQ(t.key().state(), PickLockKey::returning) << "not caught while it returns";
  ASSERT_TRUE(t.settle());
  EXPECT_EQ(t.fouls, 1);
  EXPECT_EQ(t.key().state(), PickLockKey::free);
  EXPECT_EQ(t.key().count(), 0u);
  EXPECT_EQ(t.key().action(), KeyAction::rotation);
  EXPECT_FLOAT_EQ(t.key().angle(), kUp);
  EXPECT_FLOAT_EQ(t.key().depth(), 20);
  EXPECT_EQ(t.actions.back(), 0) << "the first turn is asked again";
}

// The key stops at the keyhole when drawn out and at its own length when pushed in; with the
// iterations switched off it moves freely, and the handle still warns in the band.
TEST(PickLockTest, TheKeysDepthStopsAtItsEndsAndPlaysFreelyWithoutIterations) {
  PickLockGame t;
  t.create();
  t.game.set_iterations_disabled(true);
  // Caught just past its tip, the key reaches the keyhole pushed in by more than its length.
  t.at(kUp, 88);
  t.game.select_press();
  t.grip = 88 + 20;
  ASSERT_EQ(t.key().state(), PickLockKey::held);
  t.push_to(108);
  EXPECT_FLOAT_EQ(t.key().depth(), static_cast<float>(kKeyH));
  t.push_to(-30);
  EXPECT_FLOAT_EQ(t.key().depth(), 0);
  t.push_to(28);
  t.turn_to(4.2f);
  t.turn_to(3.0f);
  EXPECT_FLOAT_EQ(t.key().angle(), 3.3f) << "held to the arc";
  t.step(100);
  EXPECT_EQ(t.heard("success_lock_click"), 0);
  EXPECT_EQ(t.fouls, 0);
  EXPECT_EQ(t.key().state(), PickLockKey::held);
  EXPECT_FALSE(t.warnings.empty());
}

// Every iteration done: the hint goes, and the game is won once the last click has run.
TEST(PickLockTest, TheLockOpensWhenTheLastClickHasRun) {
  PickLockGame t;
  t.create();
  EXPECT_EQ(t.actions, std::vector<int>{0});
  EXPECT_NE(t.key().action_hint_image(), nullptr);
  t.press();
  t.turn_to(4.2f);
  t.step(20);
  t.push_to(35);
  t.step(20);
  t.turn_to(5.0f);
  t.step(20);
  t.push_to(45);
  EXPECT_EQ(t.key().count(), 2u);
  EXPECT_FALSE(t.game.is_finished()) << "the handle still turns";
  EXPECT_EQ(t.actions, (std::vector<int>{0, 1, 0, 1, 0}));
  ASSERT_TRUE(t.settle());
  EXPECT_TRUE(t.game.is_finished());
  EXPECT_EQ(t.success_clicks, 4);
  EXPECT_EQ(t.key().action_hint_image(), nullptr);
  EXPECT_FALSE(t.key().hint_text().is_visible());
  EXPECT_EQ(t.handle().base_frame(), 11u);
}

// With the plate in the screen and the light along the eye's axis the shadow lies under the key,
// which covers it; a tilted plate casts it beside the key. Only the part out of the keyhole shows.
TEST(PickLockTest, TheKeyIsDrawnOverItsShadow) {
  for (const bool tilted : {false, true}) {
    SCOPED_TRACE(tilted);
    PickLockGame t(tilted ? PickLockDocument("", "", "normal=\"0.3;0.3;1\"", "axis=\"0.6;0;1\"") : PickLockDocument());
    t.create();
    Gleam::MemoryImage frame;
    frame.CreateBlank(400, 400);
    std::fill_n(frame.GetBits(), 400 * 400, 0xFFFFFFFFu);
    Gleam::Graphics g(&frame);
    t.game.draw(g);
    const uint32_t* bits = frame.GetBits();
    // The key points up: its visible 80 rows run from y 120 to 200 about x 200.
    const uint32_t on_key = bits[150 * 400 + 200];
    EXPECT_NEAR(static_cast<int>((on_key >> 16) & 0xFF), 200, 8) << std::hex << on_key;
    EXPECT_NEAR(static_cast<int>((on_key >> 8) & 0xFF), 150, 8) << std::hex << on_key;
    EXPECT_EQ(bits[215 * 400 + 200], 0xFFFFFFFFu) << "the part inside the lock is not drawn";
    int shadowed = 0;
    for (int y = 100; y < 260; ++y)
      for (int x = 100; x < 300; ++x) {
        const bool under_key = x >= 188 && x <= 212 && y >= 118 && y <= 202;
        shadowed += !under_key && bits[y * 400 + x] != 0xFFFFFFFFu;
      }
    EXPECT_EQ(shadowed > 20, tilted) << shadowed;
  }
}

// The line drawing blends an opaque colour to within a step of it.
bool Near(uint32_t pixel, uint32_t colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 2) return false;
  return true;
}

// With the developer's switch the key's tolerances are drawn: while turning, the success band's
// arrows green at the target angle (up and to the left of the keyhole, where the plate's own green
// axis, straight up, does not reach); once every iteration is done only the key's white line stays.
TEST(PickLockTest, CheatingDrawsTheKeysTolerances) {
  auto green_left = [](Gleam::MemoryImage& frame) {
    int found = 0;
    for (int y = 100; y < 200; ++y)
      for (int x = 100; x < 195; ++x) found += Near(frame.GetBits()[y * 400 + x], 0x00FF00u);
    return found;
  };
  PickLockGame t;
  t.create();
  t.game.set_cheating(true);
  Gleam::MemoryImage frame;
  frame.CreateBlank(400, 400);
  std::fill_n(frame.GetBits(), 400 * 400, 0xFF000000u);
  Gleam::Graphics g(&frame);
  t.game.draw(g);
  EXPECT_GT(green_left(frame), 40);
  t.press();
  t.turn_to(4.2f);
  t.push_to(35);
  t.turn_to(5.0f);
  t.push_to(45);
  ASSERT_EQ(t.key().count(), 2u);
  std::fill_n(frame.GetBits(), 400 * 400, 0xFF000000u);
  t.game.draw(g);
  EXPECT_EQ(green_left(frame), 0);
  int white = 0;
  for (int y = 100; y < 200; ++y)
    for (int x = 201; x < 300; ++x) white += Near(frame.GetBits()[y * 400 + x], 0xFFFFFFu);
  EXPECT_GT(white, 20) << "the key's line, turned to the right";
}

// Random catches, moves, pushes and releases over many seeds: the key stays on its arc and within
// its length, the count within the iterations, the handle's clicks match the successes since the
// last foul, and a won game has every iteration done.
TEST(PickLockTest, RandomPlayKeepsTheLocksInvariants) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    PickLockGame t;
    t.create();
    std::uniform_real_distribution<float> angle(3.0f, 6.3f), radius(5, 110);
    for (int frame = 0; frame < 300; ++frame) {
      const unsigned r = random() % 10;
      if (r == 0) {
        t.press();
      } else if (r == 1) {
        t.game.select_release();
      } else if (r < 5) {
        t.at(t.key().angle() + (static_cast<float>(random() % 21) - 10) * 0.01f,
             t.grip - t.key().depth() + (static_cast<float>(random() % 9) - 4));
      } else if (r == 5) {
        t.at(angle(random), radius(random));
      }
      t.step();
      const PickLockKey& key = t.key();
      ASSERT_LE(key.count(), 2u);
      ASSERT_GE(key.depth(), 0);
      ASSERT_LE(key.depth(), static_cast<float>(kKeyH));
      if (key.state() == PickLockKey::held)
        ASSERT_EQ(clamp_to_arc(key.angle(), {3.3f, 6.1f}), key.angle());
      if (key.state() != PickLockKey::returning && t.handle().state() != PickLockDoorHandle::foul_return)
        ASSERT_EQ(t.handle().clicks(), 2 * key.count() + (key.action() == KeyAction::pushing ? 1u : 0u));
      ASSERT_LE(t.handle().frame(), static_cast<float>(test::kHandleFrames));
      if (t.game.is_finished()) ASSERT_EQ(key.count(), 2u);
    }
  }
}

}  // namespace
}  // namespace varok::pick_lock
