#include "Gui/play/HoverHint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Gui/play/GameDesktop.h"
#include "Gui/play/TutorTestHost.h"
#include "src/varok/gleam/TextTooltip.h"

namespace varok::game::gui {
namespace {

class HoverHintTest : public game::test::TutorSkinTest {
 protected:
  HoverHintTest() {
    skin.texts["menu/tips/need_candle"] = u"The candlestick waits for a candle.";
    skin.texts["menu/tips/need_match"] = u"A match would light the candle.";
    field.set_dimensions(window);
  }
  // Where a new hint of its own width goes beside the cursor, and whether it turns.
  static TooltipPlace expected(const HoverHint& shown, math::Point2<int> at, math::Dimensions2 window) {
    const math::Dimensions2 size = shown.tooltip()->dimensions();
    return place_tooltip(at, size.width, size, window, false, false);
  }

  const math::Dimensions2 window{1024, 768};
  gleam::Control field;
  HoverHint hint;
};

// A hint stays the same tooltip while its text does and follows the cursor; another text makes a
// new one, and an empty key takes it off the play field.
TEST_F(HoverHintTest, ShowsMovesAndGoes) {
  hint.show(field, "menu/tips/need_candle", {500, 400}, window);
  ASSERT_NE(hint.tooltip(), nullptr);
  const std::shared_ptr<gleam::TextTooltip> first = hint.tooltip();
  EXPECT_EQ(first->parent(), &field);
  EXPECT_EQ(first->text(), u"The candlestick waits for a candle.");
  EXPECT_EQ(first->position(), expected(hint, {500, 400}, window).pos);
  EXPECT_EQ(first->position().y + first->dimensions().height, 400) << "above the cursor";
  hint.show(field, "menu/tips/need_candle", {600, 300}, window);
  EXPECT_EQ(hint.tooltip(), first);
  EXPECT_EQ(first->position(), expected(hint, {600, 300}, window).pos);

  hint.show(field, "menu/tips/need_match", {500, 400}, window);
  ASSERT_NE(hint.tooltip(), nullptr);
  EXPECT_EQ(hint.tooltip()->text(), u"A match would light the candle.");
  EXPECT_EQ(first->parent(), nullptr) << "the old text's tooltip went";
  const std::shared_ptr<gleam::TextTooltip> second = hint.tooltip();
  hint.show(field, "", {500, 400}, window);
  EXPECT_EQ(hint.tooltip(), nullptr);
  EXPECT_EQ(second->parent(), nullptr);
}

// A new hint sits above and to the right of the cursor: by the right edge it is pushed back into
// the window, by the top edge its frame turns to go below.
TEST_F(HoverHintTest, StaysInsideTheWindowAndTurnsAtTheTop) {
  struct Case {
    math::Point2<int> at;
    bool left_right, top_bottom;
  };
  for (const Case& c : {Case{{600, 300}, false, false}, Case{{3, 300}, false, false}, Case{{1020, 300}, false, false},
                        Case{{600, 2}, false, true}}) {
    HoverHint shown;
    shown.show(field, "menu/tips/need_candle", c.at, window);
    ASSERT_NE(shown.tooltip(), nullptr);
    const TooltipPlace place = expected(shown, c.at, window);
    EXPECT_EQ(shown.tooltip()->is_mirrored_horizontally(), c.left_right) << c.at.x << "," << c.at.y;
    EXPECT_EQ(shown.tooltip()->is_mirrored_vertically(), c.top_bottom) << c.at.x << "," << c.at.y;
    EXPECT_EQ(place.mirrored_left_right, c.left_right);
    EXPECT_EQ(place.mirrored_top_bottom, c.top_bottom);
    EXPECT_EQ(shown.tooltip()->position(), place.pos) << c.at.x << "," << c.at.y;
    const math::Point2<int> at = shown.tooltip()->position();
    const math::Dimensions2 size = shown.tooltip()->dimensions();
    EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + size.width <= window.width && at.y + size.height <= window.height)
        << c.at.x << "," << c.at.y;
  }
}

}  // namespace
}  // namespace varok::game::gui
