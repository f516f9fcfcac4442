#include "Gui/tutor/TutorTooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Gui/play/TutorTestHost.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::test {
namespace {

using gui::TutorTooltip;
using math::Point2;

class TutorTooltipTest : public TutorSkinTest {};

// The text at the top-left paddings, the box as wide as the wider of text and button plus the
// side paddings, the bottom padding twice (between text and button, under the button), the
// button centred with truncation.
TEST_F(TutorTooltipTest, TheLayoutKeepsThePaddings) {
  struct Case {
    std::u16string text;
    int width;
    int ok_x;
  };
  for (const Case& c : {Case{u"abc", 80 + 6 + 6, 6}, Case{u"a longer text here", 180 + 6 + 6, 56}}) {
    TutorTooltip tooltip(TutorTooltip::plain_path);
    tooltip.set_text(c.text);
    const int text_height = tooltip.text_control().dimensions().height;
    ASSERT_GT(text_height, 0);
    EXPECT_EQ(tooltip.text_control().position(), (Point2<int>{6, 5}));
    EXPECT_EQ(tooltip.dimensions().width, c.width);
    EXPECT_EQ(tooltip.dimensions().height, 5 + text_height + 2 * 7 + 24);
    EXPECT_EQ(tooltip.ok_button().position(), (Point2<int>{c.ok_x, 5 + text_height + 7}));
  }
}

// Above and left of the point with the tail 20 px from the right edge; clamped at the right and
// bottom edges keeping its orientation; mirrored away from the left (px - 20) and top edges.
TEST_F(TutorTooltipTest, PointerPlacementClampsAndMirrors) {
  const math::Rect2<int> screen{0, 0, 1024, 768};
  TutorTooltip probe(TutorTooltip::pointer_path);
  probe.set_text(u"Look here");
  const int w = probe.dimensions().width;
  const int h = probe.dimensions().height;
  struct Case {
    const char* name;
    int px, py;
    Point2<int> at;
    bool left_right, top_bottom;
  };
  const Case cases[] = {
      {"inside", 500, 400, {500 - w + 20, 400 - h}, false, false},
      {"right edge", 1020, 400, {1024 - w, 400 - h}, false, false},
      {"bottom edge", 500, 800, {500 - w + 20, 768 - h}, false, false},
      {"right and bottom", 1020, 800, {1024 - w, 768 - h}, false, false},
      {"left edge", 30, 400, {30 - 20, 400 - h}, true, false},
      {"top edge", 500, 10, {500 - w + 20, 10}, false, true},
      {"top-left corner", 30, 10, {30 - 20, 10}, true, true},
  };
  for (const Case& c : cases) {
    TutorTooltip tooltip(TutorTooltip::pointer_path);
    tooltip.set_text(u"Look here");
    gui::place_pointer_tooltip(tooltip, c.px, c.py, 20, screen);
    EXPECT_EQ(tooltip.position(), c.at) << c.name;
    EXPECT_EQ(tooltip.is_mirrored_horizontally(), c.left_right) << c.name;
    EXPECT_EQ(tooltip.is_mirrored_vertically(), c.top_bottom) << c.name;
  }
  auto lost = gui::make_tooltip_with_pointer(u"Look here", {5, 400}, {});
  EXPECT_EQ(lost->position(), (Point2<int>{0, 0})) << "mirrored past the left edge it goes to the corner";

  common.images.clear();
  TutorTooltip frameless(TutorTooltip::pointer_path);
  frameless.set_text(u"Look here");
  gui::place_pointer_tooltip(frameless, 30, 10, 20, screen);
  EXPECT_EQ(frameless.position(), (Point2<int>{30 - w + 20, 10 - h})) << "a frame that cannot turn stays put";
}

// A text whose box would be more than half the screen high is relaid at 2 x 768 / 3 = 512 px.
TEST_F(TutorTooltipTest, ATallTextIsRelaidAt512Pixels) {
  std::u16string text;
  for (int i = 0; i < 400; ++i) text += u"word ";
  TutorTooltip tooltip(TutorTooltip::pointer_path);
  tooltip.set_text(text);
  ASSERT_GT(2 * tooltip.dimensions().height, 768);
  gui::place_pointer_tooltip(tooltip, 500, 400, 20, {0, 0, 1024, 768});
  EXPECT_EQ(tooltip.max_width(), 512);
  EXPECT_EQ(tooltip.text_control().dimensions().width, 500) << "ten words of 50 px fit in 512";
}

// Without a skin font both kinds speak in the 14-point SansSerif; both close with the plain
// tooltip's OK button.
TEST_F(TutorTooltipTest, BothKindsFallBackToSansSerifAndShareTheOkButton) {
  skin.fonts.clear();
  for (const char* path : {TutorTooltip::plain_path, TutorTooltip::pointer_path}) {
    TutorTooltip tooltip(path);
    ASSERT_NE(tooltip.own_font(), nullptr) << path;
    EXPECT_EQ(tooltip.text_control().spot().font(), tooltip.own_font()) << path;
    EXPECT_EQ(tooltip.ok_button().skin_path(), "menu/tutor/tooltip/ok") << path;
  }
}

// make_tooltip centres on the rectangle; OK runs the close callback once per press and leaves
// the tooltip disabled, hidden and detached, its light spot gone.
TEST_F(TutorTooltipTest, CentredTooltipsCloseOnOk) {
  auto tooltip = gui::make_tooltip(u"abc", {100, 100, 601, 400});
  const math::Dimensions2 size = tooltip->dimensions();
  EXPECT_EQ(tooltip->position(), (Point2<int>{100 + (501 - size.width) / 2, 100 + (300 - size.height) / 2}));
  gleam::Control parent;
  parent.add_child(*tooltip);
  int closed = 0;
  tooltip->set_on_close([&closed] { ++closed; });
  tooltip->on_ok();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(tooltip->is_enabled());
  EXPECT_FALSE(tooltip->is_visible());
  EXPECT_EQ(tooltip->parent(), nullptr);
}

}  // namespace
}  // namespace varok::game::test
