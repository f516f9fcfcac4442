#include "logic/AcceleratedMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace varok::game::lib {
namespace {

TEST(AcceleratedMoveTest, StartDerivesTheBrakingRateWithTheAccelerationsSign) {
  const struct {
    float limit, acceleration, path, deceleration;
  } cases[] = {
      {2, 5, 1, 2},      // 2 * 2 / (2 * 1)
      {2, -5, 1, -2},    // towards a lower target
      {3, 5, 0.5f, 9},   // a short braking path brakes hard
      {2, 0, 1, 0},      // no acceleration, no direction
      {2, 5, 0, 0},      // no braking path: no braking at all
      {2, 5, -1, 0},
  };
  for (const auto& c : cases) {
    AcceleratedMove move;
    move.start(0.5f, c.limit, c.acceleration, c.path);
    EXPECT_FLOAT_EQ(move.deceleration(), c.deceleration) << c.limit << " " << c.acceleration << " " << c.path;
    EXPECT_FLOAT_EQ(move.speed(), 0.5f);
    EXPECT_FLOAT_EQ(move.speed_limit(), c.limit);
    EXPECT_FLOAT_EQ(move.acceleration(), c.acceleration);
  }
  AcceleratedMove cleared;
  cleared.start(1, 2, 3, 4);
  cleared.clear();
  EXPECT_EQ(cleared.speed(), 0.0f);
  EXPECT_EQ(cleared.deceleration(), 0.0f);
}

TEST(AcceleratedMoveTest, OneStepByTheRules) {
  const struct {
    const char* name;
    float speed, limit, acceleration, path;
    float dt, position, target;
    float result, speed_after;
  } cases[] = {
      // At rest on the target: the target at once, whatever the motion.
      {"at the target", 0, 1, 1, 1, 0.1f, 0.5f, 0.5f, 0.5f, 0},
      // Far from the target: speeds up by dt * acceleration and moves by the new speed.
      {"speeding up", 0, 10, 4, 1, 0.5f, 0, 10, 1, 2},
      // The speed is held to the limit.
      {"at the limit", 9, 10, 4, 1, 0.5f, 0, 100, 5, 10},
      // Within the way the brake still needs (10 * 0.125 * 8 - 0.125 * 1.25 * 8 * 9 / 2 = 4.375):
      // brakes by dt * deceleration (10 * 10 / (2 * 5) = 10).
      {"braking", 10, 10, 4, 5, 0.125f, 0, 4, 1.09375f, 8.75f},
      // Beyond it: speeds up (here held at the limit).
      {"not yet braking", 10, 10, 4, 5, 0.125f, 0, 4.5f, 1.25f, 10},
      // A braking step that would turn the speed round stops it and snaps onto the target.
      {"speed crossing zero", 1, 10, 4, 1, 0.1f, 0.97f, 1, 1, 0},
      // A step past the target gives the target.
      {"passing the target", 0, 10, 100, 0, 0.5f, 0, 1, 1, 10},
      // Downwards the same, with the acceleration's sign.
      {"downwards", 0, 10, -4, 1, 0.5f, 10, 0, 9, -2},
  };
  for (const auto& c : cases) {
    AcceleratedMove move;
    move.start(c.speed, c.limit, c.acceleration, c.path);
    EXPECT_FLOAT_EQ(move.step(c.dt, c.position, c.target), c.result) << c.name;
    EXPECT_FLOAT_EQ(move.speed(), c.speed_after) << c.name;
  }
}

// Moves of random limits, accelerations, braking paths, steps and targets, some of whose targets
// move on while they run (as the progress bar's does): the value never passes its target or
// leaves the range between its start and the target, the speed never exceeds the limit, and the
// move rests exactly on the target within a bound of steps.
TEST(AcceleratedMoveTest, RandomMovesRestOnTheirTargetsWithoutPassingThem) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    const float limit = 0.2f + unit(random) * 5;
    const float acceleration = 0.5f + unit(random) * 20;
    const float path = unit(random) < 0.1f ? 0.0f : 0.02f + unit(random) * 2;
    const float dt = unit(random) < 0.5f ? 0.01f : 0.032f;
    float target = unit(random);
    float position = 0;
    AcceleratedMove move;
    move.start(0, limit, acceleration, path);
    int steps = 0;
    bool rested = false;
    for (; steps < 20000 && !rested; ++steps) {
      // Now and then the target grows, as a bar's progress does.
      if (unit(random) < 0.01f && target < 1) target = std::min(1.0f, target + unit(random) * 0.3f);
      const float before = position;
      position = move.step(dt, position, target);
      ASSERT_LE(std::fabs(move.speed()), limit) << "seed " << seed << " step " << steps;
      ASSERT_GE(position, before) << "seed " << seed << " step " << steps;
      ASSERT_LE(position, target) << "seed " << seed << " step " << steps;
      rested = position == target && target == 1.0f;
      if (position == target && target < 1) target = 1;
    }
    EXPECT_TRUE(rested) << "seed " << seed << " after " << steps << " steps";
  }
}

}  // namespace
}  // namespace varok::game::lib
