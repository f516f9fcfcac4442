/*
 * Checks how an array of controls places what is added to it. Each test builds its own array,
 * gives it a starting size, adds controls with a target rectangle, then reads back positions,
 * parent links and the array's size.
 */
#include "Core/ControlsArray.h"

#include <gtest/gtest.h>

#include <memory>

#include "logic/LogCapture.h"
#include "support/ScreenTestApp.h"

namespace varok::game::lib {
namespace {

using math::Dimensions2;
using math::Point2;
using math::Rect2;

class ControlsArrayTest : public ::testing::Test {
 protected:
  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
};

std::shared_ptr<gleam::Control> control_of_size(int width, int height) {
  auto control = std::make_shared<gleam::Control>();
  control->set_dimensions({width, height});
  return control;
}

TEST_F(ControlsArrayTest, CentresEachControlInItsRectangleAndGrowsToTakeItIn) {
  ControlsArray array;
  array.set_dimensions({100, 50});
  struct Case {
    Dimensions2 control;
    Rect2<int> rect;
    Point2<int> position;
    Dimensions2 array_after;
  };
  // The cases share one array, so order matters: the width 120 reached in the third is still
  // expected in the fourth. There x = 90 + (120 - 90 - 7) / 2 = 101, the half dropped.
  for (const Case& c : {Case{{10, 10}, {0, 0, 40, 30}, {15, 10}, {100, 50}},     // inside: no resize
                        Case{{20, 5}, {60, 40, 100, 50}, {70, 42}, {100, 50}},  // touching the edges
                        Case{{7, 8}, {90, 10, 120, 20}, {101, 11}, {120, 50}},  // wider
                        Case{{30, 30}, {0, 60, 10, 70}, {-10, 50}, {120, 70}}}) {  // taller; odd halves
    auto control = control_of_size(c.control.width, c.control.height);
    array.add(control, c.rect);
    EXPECT_EQ(control->position(), c.position) << c.rect.left << ", " << c.rect.top;
    // Growth follows the rectangle, not the control: the last one spans rows 50 to 80, yet the
    // height becomes 70.
    EXPECT_EQ(array.dimensions(), c.array_after) << c.rect.left << ", " << c.rect.top;
    EXPECT_EQ(control->parent(), &array);
    EXPECT_EQ(array.controls().back(), control);
  }
  EXPECT_EQ(array.controls().size(), 4u);
}

TEST_F(ControlsArrayTest, AnEmptyControlIsReportedAndNotAdded) {
  logic::test::LogCapture log;
  ControlsArray array;
  array.set_dimensions({10, 10});
  // The rectangle exceeds the 10 by 10 array, so an unchanged size shows that the rejected add
  // grew nothing.
  array.add(nullptr, {0, 0, 40, 40});
  EXPECT_TRUE(log.has("EXPECT: control"));
  EXPECT_TRUE(array.controls().empty());
  EXPECT_EQ(array.dimensions(), (Dimensions2{10, 10}));
}

}  // namespace
}  // namespace varok::game::lib
