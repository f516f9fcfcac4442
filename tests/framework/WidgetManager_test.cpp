/*
 * Checks that the mouse mapping sets the manager's size and scales window positions into
 * application coordinates.
 */
#include "framework/WidgetManager.h"

#include <gtest/gtest.h>

TEST(WidgetManager, MouseMappingSizesTheManagerAndMapsWindowToApplication) {
  Gleam::WidgetManager manager(nullptr);
  // A 1024 x 768 picture letter-boxed into a 1600 x 1000 window.
  manager.SetMouseMapping(Gleam::Rect(0, 0, 1024, 768), Gleam::Rect(133, 0, 1333, 1000));
  EXPECT_EQ(manager.width, 1024);
  EXPECT_EQ(manager.height, 768);
  // 799 gives (799 - 133) * 1024 / 1333 = 511.6, cut to 511; positions left of the picture come
  // out negative.
  struct Case {
    int x, y, appX, appY;
  } cases[] = {{133, 0, 0, 0}, {1466, 1000, 1024, 768}, {799, 500, 511, 384}, {0, 0, -102, 0}};
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    manager.MapWindowToApp(x, y);
    EXPECT_EQ(x, c.appX) << c.x;
    EXPECT_EQ(y, c.appY) << c.y;
  }
  // The offset counts on both sides: 100 + 2 * 10 = 120.
  manager.SetMouseMapping(Gleam::Rect(10, 20, 100, 50), Gleam::Rect(0, 0, 100, 50));
  EXPECT_EQ(manager.width, 120);
  EXPECT_EQ(manager.height, 90);
}
