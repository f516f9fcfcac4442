/*
 * Checks that a rectangle is built from its corner and size, and that a quarter turn in radians
 * gives the vector (0, 1).
 */
#include "Gui/scene/BasicRenderer.h"

#include <gtest/gtest.h>

namespace varok::game::gui {
namespace {

TEST(BasicRendererTest, Utilities) {
  const math::Rect2<int> r = rect_from_pos_size({3, 4}, {10, 20});
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.width(), 10);
  EXPECT_EQ(r.height(), 20);
  const math::Vector2<float> v = unit_vector_of_angle(1.5707964f);
  EXPECT_NEAR(v.x, 0.f, 1e-6f);
  EXPECT_NEAR(v.y, 1.f, 1e-6f);
}

}  // namespace
}  // namespace varok::game::gui
