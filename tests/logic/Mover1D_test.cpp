#include "logic/Mover1D.h"

#include <gtest/gtest.h>

#include "LogicTestSupport.h"

namespace varok::game::lib {
namespace {

struct MoveCase {
  float from, to;
  Mover1DParams params;
  int max_steps;  // at dt 0.01
};

TEST(Mover1DTest, MovesMonotonicallyAndStopsExactlyOnTheTarget) {
  const MoveCase cases[] = {
      {0, 1, {40, 20, 40}, 60},   // speeds up, cruises, brakes
      {1, 0, {40, 20, 40}, 60},   // the other way
      {0, 1, {100, 5, 0}, 30},    // no braking: it passes the target and stops on it
      {0, 1, {0, 5, 5}, 1},       // no acceleration would never arrive: it is there at once
      {0, 100, {1e6f, 1e6f, 1e6f}, 5},
  };
  for (const MoveCase& c : cases) {
    Mover1D m;
    m.start(c.from, c.to, c.params);
    EXPECT_EQ(m.value(), c.from);
    float last = c.from;
    int steps = 0;
    while (!m.arrived() && steps < 1000) {
      m.update(0.01f);
      ++steps;
      EXPECT_GE((m.value() - last) * (c.to - c.from), 0) << "step " << steps;
      last = m.value();
    }
    EXPECT_TRUE(m.arrived());
    EXPECT_EQ(m.value(), c.to);
    EXPECT_LE(steps, c.max_steps) << c.from << " to " << c.to;
  }
}

TEST(Mover1DTest, AMoveHalfWayRoundTrips) {
  Mover1D m;
  m.start(0, 1, {40, 20, 40});
  for (int i = 0; i < 5; ++i) m.update(0.01f);
  const auto body = game::logic::test::written([&](io::OStream& out) { m.write(out); });
  Mover1D back;
  ASSERT_TRUE(game::logic::test::read_back(body, [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back.value(), m.value());
  EXPECT_FALSE(back.arrived());
  for (int i = 0; i < 100; ++i) {
    m.update(0.01f);
    back.update(0.01f);
  }
  EXPECT_EQ(back.value(), m.value());
  EXPECT_TRUE(back.arrived());
}

}  // namespace
}  // namespace varok::game::lib
