#include "Gui/scene/FlightPath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Random.h"

namespace varok::game::gui {
namespace {

float distance(const PathPoint& a, const PathPoint& b) { return (a - b).length(); }

TEST(FlightPath, MeasuresAStraightPathByItsLengths) {
  struct Case {
    std::vector<PathPoint> points;
    std::vector<float> times;
  };
  const Case cases[] = {
      {{{0, 0}, {500, 0}}, {0, 500}},
      {{{10, 10}, {10, 40}, {10, 100}}, {0, 30, 90}},
      {{{3, 4}}, {0}},
      {{{5, 5}, {5, 5}}, {0, 0}},
  };
  for (const Case& c : cases) {
    g::CubicVector2Interpolator path;
    measure_path(c.points, 0.01f, path);
    ASSERT_EQ(path.key_count(), c.times.size());
    for (size_t i = 0; i < c.times.size(); ++i) {
      EXPECT_NEAR(path.key_time(i), c.times[i], 0.05f);
      EXPECT_EQ(path.keys()[i].value, c.points[i]);
    }
  }
}

TEST(FlightPath, FlyToEndsShortOfThePointAfterItsLength) {
  FlightPath flight(0.01f);
  flight.set_position({100, 100});
  flight.set_motion(100, 5);
  flight.fly_to({400, 500});
  EXPECT_NEAR(flight.curve().keys().back().time, 500.0f, 0.5f);
  PathPoint before = flight.position();
  int updates = 0;
  while (!flight.is_finished() && updates < 1000) {
    before = flight.position();
    flight.update(0.1f);
    ++updates;
  }
  EXPECT_NEAR(updates, 50, 1);
  EXPECT_EQ(flight.position(), before);
  EXPECT_GT(distance(flight.position(), {400, 500}), 0.0f);
  EXPECT_LT(distance(flight.position(), {400, 500}), 10.5f);
  flight.update(0.1f);
  EXPECT_EQ(flight.position(), before);
}

// Over many seeds a wandering object never finishes, stays on a path, and covers the distance its
// speed gives (less the rests of paths it leaves early, at most a step each; the time runs evenly
// along a segment, not the distance, so a path left early may be ahead a little).
TEST(FlightPath, WanderingNeverEndsAndKeepsItsSpeed) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    platform::srand(seed);
    FlightPath flight(0.5f);
    flight.set_area_rect(100, 100, 600, 400);
    flight.set_position({300, 200});
    flight.set_motion(250, 5);
    int paths = 0;
    float moved = 0;
    for (int i = 0; i < 400; ++i) {
      const PathPoint before = flight.position();
      const float travelled = flight.time();
      flight.update(0.05f);
      if (flight.time() < travelled) ++paths;
      ASSERT_FALSE(flight.is_finished()) << "seed " << seed;
      moved += distance(before, flight.position());
      ASSERT_LT(flight.time(), flight.curve().keys().back().time) << "seed " << seed;
    }
    EXPECT_GT(paths, 1) << "seed " << seed;
    EXPECT_LE(moved, 400 * 250 * 0.05f * 1.02f) << "seed " << seed;
    EXPECT_GE(moved, 400 * 250 * 0.05f - static_cast<float>(paths + 1) * 250 * 0.05f) << "seed " << seed;
  }
}

}  // namespace
}  // namespace varok::game::gui
