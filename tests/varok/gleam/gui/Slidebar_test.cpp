/*
 * Checks how a Slidebar turns a slider position between 0 and 1 into a whole percent and back, and
 * which skin pictures it needs. The fixture installs a skin, and the tests build bars from the
 * path of a skin entry, which gives the place and the picture ids. Positions reach the change
 * callback through the listener or by a press and release on the thumb.
 */
#include "src/varok/gleam/gui/Slidebar.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "framework/widgets/Widget.h"
#include "SkinnedControls.h"

namespace {

using varok::gleam::Slidebar;

const char* const kSlidebarSkin = R"(<menu><opt>
  <volume position="30;40" dimensions="200;20"/><bare position="0;0" dimensions="200;20"/>
</opt></menu>)";

class SlidebarTest : public ::testing::Test {
 protected:
  testing_support::SkinnedControls skin{
      kSlidebarSkin, {{"menu/opt/volume/thumb", 10, 20, 0xFFFFFFFF}, {"menu/opt/volume/track", 200, 20, 0xFF404040}}};
  Gleam::Widget parent;
};

TEST_F(SlidebarTest, ValuesAreReadAndReportedInWholePercent) {
  Slidebar bar(parent, "menu/opt/volume");
  EXPECT_EQ(bar.GetRect(), Gleam::Rect(30, 40, 200, 20));
  EXPECT_EQ(bar.thumbImage, skin.image("menu/opt/volume/thumb"));
  EXPECT_EQ(bar.trackImage, skin.image("menu/opt/volume/track"));
  struct Case {
    int set;
    int read;
  };
  for (const Case& c : {Case{50, 50}, Case{0, 0}, Case{100, 100}, Case{150, 100}, Case{-5, 0}}) {
    bar.set_value(c.set);
    EXPECT_EQ(bar.value(), c.read) << c.set;
  }
  std::vector<int> reported;
  bar.set_on_change([&](int percent) { reported.push_back(percent); });
  // The percent is cut down, not rounded: 0.999 is 99.9 percent and must arrive as 99.
  bar.listener->OnSliderValue(bar.id(), 0.999);
  bar.listener->OnSliderValue(bar.id(), 0.5);
  EXPECT_EQ(reported, (std::vector<int>{99, 50}));
}

// A volume shown on the slider and read back, or reported when the thumb is pressed and let go
// where it stands, is the volume that was set: a percent whose hundredth has no exact binary form
// (29, 57, 58) must not come back one lower.
TEST_F(SlidebarTest, EveryWholePercentComesBackAsItWasSet) {
  Slidebar bar(parent, "menu/opt/volume");
  std::vector<int> reported;
  bar.set_on_change([&](int percent) { reported.push_back(percent); });
  for (int percent = 0; percent <= 100; ++percent) {
    bar.set_value(percent);
    EXPECT_EQ(bar.value(), percent);
    // One pixel inside the thumb's left edge, so the press takes hold of the thumb and not the
    // track. Mouse places count from the bar's own corner: y 10 is half its height, though the bar
    // stands at y 40.
    const int x = bar.ThumbPlace().x + 1;
    bar.MouseDownCode(x, 10, 1);
    bar.MouseUpAt(x, 10);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), percent) << "pressed and let go where it stands";
  }
}

TEST_F(SlidebarTest, TheThumbIsRequiredTheTrackIsNot) {
  try {
    Slidebar bar(parent, "menu/opt/bare");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Image resource not found: menu/opt/bare/thumb");
  }
  // The constructor that threw must leave no child behind in the parent.
  EXPECT_TRUE(parent.children.empty());
  Slidebar unskinned(parent, nullptr, skin.image("menu/opt/volume/thumb"));
  EXPECT_EQ(unskinned.trackImage, nullptr);
  EXPECT_EQ(parent.children.size(), 1u);
}

}  // namespace
