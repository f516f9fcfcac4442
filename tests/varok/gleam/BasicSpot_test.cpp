/*
 * Checks which change hooks a BasicSpot calls when its rectangle, position or size is set, by
 * logging the hook calls of a subclass in one list and comparing the whole sequence.
 */
#include "src/varok/gleam/BasicSpot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using varok::gleam::BasicSpot;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

// The hooks a base spot calls, in order.
class HookSpot : public BasicSpot {
 public:
  void on_position_changed() override { calls.push_back("position"); }
  void on_dimensions_changed() override { calls.push_back("size"); }
  std::vector<std::string> calls;
};

TEST(BasicSpotTest, HooksRunOnlyForWhatChanged) {
  HookSpot spot;
  spot.set_rect({0, 0, 10, 10});
  spot.calls.clear();
  spot.set_position({0, 0});
  spot.set_dimensions({10, 10});
  spot.set_rect({0, 0, 20, 10});
  // The corners 5,5 and 25,15 still span 20 by 10, so only the position hook adds an entry.
  spot.set_rect({5, 5, 25, 15});
  EXPECT_EQ(spot.calls, (std::vector<std::string>{"position", "size", "position"}))
      << "the same point still calls; the same size does not";
  EXPECT_EQ(spot.position(), (Point2<int>{5, 5}));
  EXPECT_EQ(spot.dimensions(), (Dimensions2{20, 10}));
}

}  // namespace
