/*
 * The tests call a scroll bar's mouse, button and update handlers directly and look at the picture
 * it would show, its value and its links to a list. Pictures are compared by pointer with those
 * that SkinnedControls made for the same path, so nothing has to be drawn. The skin leaves gaps on
 * purpose: what a bar shows depends on whether the thumb's length and each of its pictures are
 * given. Where a list is used it is declared before the bar, so it outlives the bar attached to
 * it.
 */
#include "src/varok/gleam/gui/ScrollBar.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/widgets/ListWidget.h"
#include "SkinnedControls.h"

namespace {

using testing_support::SkinnedControls;
using varok::gleam::ScrollBar;
using varok::gleam::ScrollBarButton;

// Bars of 16 x 100 with 16 px arrows: "sized" has a thumb of the skin's length (10), "free" the
// framework's, "partial" lacks the active thumb picture.
const char* const kBarsSkin = R"(<bars>
  <sized dimensions="16;100"><thumb dimensions="16;10"/></sized>
  <free dimensions="16;100"/>
  <partial dimensions="16;100"><thumb dimensions="16;10"/></partial>
</bars>)";

class ScrollBarTest : public ::testing::Test {
 protected:
  // No active thumb is listed for the partial bar and no pictures for the sized bar's down arrow.
  // The tests below rely on both gaps, so filling one changes what they expect.
  SkinnedControls skin{kBarsSkin,
                       {{"bars/sized/thumb_normal", 16, 10, 0xFF000001},
                        {"bars/sized/thumb_active", 16, 10, 0xFF000002},
                        {"bars/sized/thumb_selected", 16, 10, 0xFF000003},
                        {"bars/sized/buttons/up/normal", 16, 16, 0xFF000004},
                        {"bars/sized/buttons/up/active", 16, 16, 0xFF000005},
                        {"bars/sized/buttons/up/selected", 16, 16, 0xFF000006},
                        {"bars/free/thumb_normal", 16, 10, 0xFF000007},
                        {"bars/free/thumb_active", 16, 10, 0xFF000008},
                        {"bars/free/thumb_selected", 16, 10, 0xFF000009},
                        {"bars/partial/thumb_normal", 16, 10, 0xFF00000A},
                        {"bars/partial/thumb_selected", 16, 10, 0xFF00000B}}};

  // A list of 20 lines with room for about five.
  static void Fill(Gleam::ListWidget& list) {
    // The list is sized again once its row height is set, so that its room is worked out with 18
    // px rows: 100 / 18 gives about five.
    list.Resize(0, 0, 120, 100);
    list.itemHeight = 18;
    list.Resize(0, 0, 120, 100);
    for (int i = 0; i < 20; ++i) list.AddLine(u"line", false);
  }

  // Over the thumb, or over the track below it; then a drag on the thumb and an update.
  static Gleam::Image* After(ScrollBar& bar, const char* what) {
    // For a 10 px thumb, p + 2 lies on it and p + 40 lies 30 px below its end.
    const int p = bar.GetThumbPosition();
    if (std::string(what) == "over") bar.MouseMove(4, p + 2);
    if (std::string(what) == "off") bar.MouseMove(4, p + 40);
    if (std::string(what) == "drag") {
      // The drag is set by hand, and the picture changes in Update, not in a mouse handler. The
      // flag stays set on return, so the caller has to clear it.
      bar.dragging = true;
      bar.Update();
    }
    if (std::string(what) == "leave") bar.MouseLeave();
    return bar.thumb_image();
  }
};

// expected[0] is the thumb right after attaching and expected[i + 1] the thumb after step i. An
// empty string stands for a null picture, which leaves the thumb to the framework.
TEST_F(ScrollBarTest, TheThumbShowsItsStatesOnlyWhenTheSkinGivesItsLength) {
  struct Case {
    const char* path;
    const char* steps[4];
    const char* expected[5];
  };
  const Case cases[] = {
      {"bars/sized", {"over", "off", "drag", "leave"}, {"bars/sized/thumb_normal", "bars/sized/thumb_active", "bars/sized/thumb_normal",
                                                   "bars/sized/thumb_selected", "bars/sized/thumb_normal"}},
      {"bars/free", {"over", "off", "drag", "leave"},
       {"bars/free/thumb_normal", "bars/free/thumb_normal", "bars/free/thumb_normal", "bars/free/thumb_normal", "bars/free/thumb_normal"}},
      // Reading stopped at the missing active picture: the framework draws the thumb until a
      // move off it shows the normal one; the dragged picture was never read, so a drag hands the
      // thumb back to the framework.
      {"bars/partial", {"over", "drag", "off", "drag"}, {"", "", "", "bars/partial/thumb_normal", ""}},
  };
  for (const Case& c : cases) {
    Gleam::ListWidget list(1, nullptr, nullptr);
    Fill(list);
    ScrollBar bar(c.path);
    bar.attach(&list);
    EXPECT_EQ(bar.thumb_image(), c.expected[0][0] ? skin.image(c.expected[0]) : nullptr) << c.path;
    for (int i = 0; i < 4; ++i) {
      Gleam::Image* shown = After(bar, c.steps[i]);
      EXPECT_EQ(shown, c.expected[i + 1][0] ? skin.image(c.expected[i + 1]) : nullptr) << c.path << " " << c.steps[i];
      // Without this the step after a drag would still count as dragging, and "leave" or "off"
      // would not be tested on its own.
      bar.dragging = false;
    }
  }
}

// With no list the presses leave the value at 0. With one, two presses down and one up take it 0,
// 1, 2, 1, and the list's scroll position goes along.
TEST_F(ScrollBarTest, ArrowsStepTheAttachedListAndNothingWithoutOne) {
  ScrollBar bar("bars/sized");
  bar.upButton->listener->OnButtonPress(1);
  bar.downButton->listener->OnButtonPress(2);
  EXPECT_EQ(bar.value, 0);
  EXPECT_EQ(bar.list(), nullptr);

  Gleam::ListWidget list(1, nullptr, nullptr);
  Fill(list);
  bar.attach(&list);
  bar.downButton->listener->OnButtonPress(2);
  bar.downButton->listener->OnButtonPress(2);
  EXPECT_EQ(bar.value, 2);
  EXPECT_EQ(list.scrollPosition, 2) << "the list scrolls with the bar";
  bar.upButton->listener->OnButtonPress(1);
  EXPECT_EQ(list.scrollPosition, 1);
  // The bar takes its range from the list: 20 lines give a maximum of 20.
  EXPECT_EQ(bar.maxValue, 20);
  EXPECT_EQ(bar.pageSize, list.pageSize);
}

TEST_F(ScrollBarTest, AttachingToASecondListLeavesTheFirst) {
  Gleam::ListWidget first(1, nullptr, nullptr), second(2, nullptr, nullptr);
  Fill(first);
  Fill(second);
  // The second list is wider than the first, so the bar's place tells which one it follows: x is
  // 300 - 16 = 284 here and would be 104 on a list 120 wide.
  second.Resize(0, 0, 300, 100);
  {
    // The inner block destroys the bar while both lists are still alive, so the second list can be
    // checked afterwards.
    ScrollBar bar("bars/sized");
    bar.attach(&first);
    bar.attach(&second);
    EXPECT_EQ(first.scrollbar, nullptr);
    EXPECT_TRUE(first.children.empty());
    EXPECT_EQ(second.scrollbar, &bar);
    EXPECT_EQ(bar.parent, &second);
    EXPECT_EQ(bar.GetRect(), Gleam::Rect(300 - 16, 0, 16, 100));
  }
  EXPECT_EQ(second.scrollbar, nullptr) << "a destroyed bar leaves its list";
  EXPECT_TRUE(second.children.empty());
}

TEST_F(ScrollBarTest, ArrowPicturesFollowTheMouse) {
  ScrollBar bar("bars/sized");
  auto& up = static_cast<ScrollBarButton&>(*bar.upButton);
  auto& down = static_cast<ScrollBarButton&>(*bar.downButton);
  EXPECT_EQ(up.type(), 1);
  EXPECT_EQ(down.type(), 2);
  EXPECT_EQ(down.current_image(), nullptr) << "no pictures: the framework's arrow";
  EXPECT_EQ(up.current_image(), skin.image("bars/sized/buttons/up/normal"));
  up.MouseEnter();
  EXPECT_EQ(up.current_image(), skin.image("bars/sized/buttons/up/active"));
  up.MouseDownCode(1, 1, 1);
  EXPECT_EQ(up.current_image(), skin.image("bars/sized/buttons/up/selected"));
  // The button is released with the mouse still over it, so the active picture comes back; the
  // normal one returns only on MouseLeave.
  up.MouseUpAt(1, 1);
  EXPECT_EQ(up.current_image(), skin.image("bars/sized/buttons/up/active"));
  up.MouseLeave();
  EXPECT_EQ(up.current_image(), skin.image("bars/sized/buttons/up/normal"));
}

}  // namespace
