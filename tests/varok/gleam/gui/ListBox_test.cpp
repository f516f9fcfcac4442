/*
 * Drives the list box through a skin held in a string: where it stands and how it is coloured, how
 * a long line is cut, when the scroll bar comes and goes, and which line a click or the wheel
 * picks. The fixture sets up the skin first, so a box built in a test body finds its positions,
 * image and font by path. Input then reaches the box either through its mouse methods or through
 * its listener, which is told the box's id.
 */
#include "src/varok/gleam/gui/ListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/widgets/Widget.h"
#include "src/varok/gleam/gui/ScrollBar.h"
#include "SkinnedControls.h"

namespace {

using varok::gleam::ListBox;

const char* const kListBoxSkin = R"(<menu><dlg>
  <list position="10;20" dimensions="200;60">
    <text color="1;2;3"/><select color="4;5;6"/><background color="7;8;9"/>
    <scrollbar dimensions="16;60"><thumb dimensions="16;10"/></scrollbar>
  </list>
  <nofont position="0;0" dimensions="10;10"/>
</dlg></menu>)";

class ListBoxTest : public ::testing::Test {
 protected:
  // Declared before the parent, so it is built first and destroyed last. A font is given for the
  // list's path only, which is why a box built on "nofont" fails.
  testing_support::SkinnedControls skin{kListBoxSkin, {{"menu/dlg/list/scrollbar/thumb_normal", 16, 10, 0xFF0000FF}},
                                        {"menu/dlg/list/font"}};
  Gleam::Widget parent;
};

TEST_F(ListBoxTest, TheSkinPlacesAndColoursTheList) {
  ListBox box(parent, "menu/dlg/list");
  EXPECT_EQ(box.parent, &parent);
  EXPECT_EQ(box.GetRect(), Gleam::Rect(10, 20, 200, 60));
  EXPECT_NE(box.font, nullptr);
  // Entry 3 is read from the box itself: it fills the slot so that the select colour lines up with
  // index 4, and its value is left open.
  const Gleam::Color expected[] = {{7, 8, 9}, {0, 0, 0, 0}, {1, 2, 3}, box.GetColor(3), {4, 5, 6}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(box.GetColor(i), expected[i]) << "entry " << i;
}

TEST_F(ListBoxTest, ALineTooWideIsShownCutWithDotsAndKeptWhole) {
  ListBox box(parent, "menu/dlg/list");
  const std::u16string wide = u"The quick brown fox jumps over the lazy dog";
  const std::u16string narrow = u"Ann";
  // The text must be wider than the 170 it is cut to, or no dots would be added and the checks
  // below would have nothing to test.
  ASSERT_GT(box.font->StringWidth(wide), 170);
  EXPECT_EQ(box.add_line(narrow), 0);
  EXPECT_EQ(box.add_line(wide), 1);

  EXPECT_EQ(box.GetLine(0), narrow);
  const std::u16string shown = box.GetLine(1);
  ASSERT_GE(shown.size(), 4u);
  // Splits off the three dots. The size check above keeps the subtraction from wrapping and makes
  // sure at least one character of the text was kept.
  const std::u16string kept = shown.substr(0, shown.size() - 3);
  EXPECT_EQ(shown.substr(kept.size()), u"...");
  EXPECT_EQ(wide.compare(0, kept.size(), kept), 0);
  EXPECT_LE(box.font->StringWidth(shown), 170);
  EXPECT_GT(box.font->StringWidth(wide.substr(0, kept.size() + 1) + u"..."), 170) << "the longest that fits";
  EXPECT_EQ(box.line_text(1), wide);
  EXPECT_EQ(box.line_count(), 2);
}

TEST_F(ListBoxTest, TheScrollBarComesWithTheFirstOverflowAndGoesWhenTheLinesFit) {
  ListBox box(parent, "menu/dlg/list");
  int lines = 0;
  // Adds a line only while the height with one more still fits in the box's 60, so the number of
  // lines follows the font and the next one added is the first to overflow.
  while (box.GetOptimalHeight() + box.LineHeight() <= box.height) {
    box.add_line(u"line");
    ++lines;
    EXPECT_EQ(box.scroll_bar(), nullptr) << lines << " lines fit";
  }
  box.add_line(u"over");
  varok::gleam::ScrollBar* bar = box.scroll_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(box.scrollbar, bar);
  EXPECT_EQ(bar->parent, &box);
  EXPECT_EQ(bar->x, 200 - 16);
  EXPECT_EQ(bar->maxValue, lines + 1);
  box.add_line(u"more");
  EXPECT_EQ(box.scroll_bar(), bar) << "made once";

  // The list now holds lines + 2 entries, so lines + 1 is the last index. Removing it leaves one
  // line too many and the bar stays; removing the next brings back a count that fits and the bar
  // goes.
  box.set_selected_index(lines + 1);
  box.remove_line(lines + 1);
  EXPECT_EQ(box.selected_index(), lines) << "clamped to the last line";
  EXPECT_NE(box.scroll_bar(), nullptr);
  box.remove_line(lines);
  EXPECT_EQ(box.scroll_bar(), nullptr);
  EXPECT_EQ(box.scrollbar, nullptr);
  while (box.line_count() > 0) box.remove_line(0);
  EXPECT_EQ(box.selected_index(), -1);
  box.add_line(u"again");
  box.clear();
  EXPECT_EQ(box.line_count(), 0);
  EXPECT_EQ(box.GetLineCount(), 0);
}

TEST_F(ListBoxTest, OneClickSelectsTwoOpenAnyOtherCountDoesNothing) {
  struct Case {
    int count;
    int selected;
    std::vector<int> clicks;
    std::vector<int> doubles;
  };
  // A count of 2 reaches only the double-click handler and leaves the selection at -1; a count of
  // 3 reaches neither handler.
  for (const Case& c : {Case{1, 1, {1}, {}}, Case{2, -1, {}, {1}}, Case{3, -1, {}, {}}}) {
    ListBox box(parent, "menu/dlg/list");
    box.add_line(u"a");
    box.add_line(u"b");
    std::vector<int> clicks, doubles;
    box.set_on_click([&](int i) { clicks.push_back(i); });
    box.set_on_double_click([&](int i) { doubles.push_back(i); });
    box.listener->OnListClicked(box.id(), 1, c.count);
    EXPECT_EQ(box.selected_index(), c.selected) << c.count;
    EXPECT_EQ(clicks, c.clicks) << c.count;
    EXPECT_EQ(doubles, c.doubles) << c.count;
  }
}

// A press reports the line under it: after the wheel scrolled the list under a mouse that did
// not move, the line now there, not the one highlighted before.
TEST_F(ListBoxTest, APressAfterTheWheelScrolledChoosesTheLineNowUnderTheMouse) {
  ListBox box(parent, "menu/dlg/list");
  for (int i = 0; i < 30; ++i) box.add_line(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  ASSERT_NE(box.scroll_bar(), nullptr);
  std::vector<int> clicks;
  box.set_on_click([&](int i) { clicks.push_back(i); });
  // The middle of the third row: 4 above the first line, then two and a half line heights, which
  // is index 2 while nothing is scrolled.
  const int y = 4 + box.LineHeight() * 2 + box.LineHeight() / 2;
  struct Case {
    int wheel;
    int clicked;
  };
  // One wheel step moves five lines: -1 twice takes the line under the mouse from 2 to 7 to 12,
  // and +1 brings it back to 7 and 2. The last +1 finds the list at its top and changes nothing.
  for (const Case& c : {Case{0, 2}, Case{-1, 7}, Case{-1, 12}, Case{1, 7}, Case{1, 2}, Case{1, 2}}) {
    box.MouseWheel(c.wheel);
    box.MouseDown(20, y, 1, 1);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back(), c.clicked) << "after the wheel " << c.wheel << " at scroll " << box.scrollPosition;
    EXPECT_EQ(box.selected_index(), c.clicked);
  }
  box.MouseMove(20, y);
  EXPECT_EQ(box.highlightIndex, 2);
}

TEST_F(ListBoxTest, AListWithoutAFontIsRefusedAndLeavesNoTraceForItsListener) {
  auto first = std::make_unique<ListBox>(parent, "menu/dlg/list");
  try {
    // No destructor runs for an object whose constructor throws, so whatever was registered by
    // then has to be undone another way; the child count at the end checks that.
    ListBox box(parent, "menu/dlg/nofont");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Font resource not found: menu/dlg/nofont/font");
  }
  ListBox third(parent, "menu/dlg/list");
  EXPECT_EQ(third.id(), first->id() + 2) << "the refused list used its number";
  // An event for the refused list, or for one destroyed since, reaches nothing.
  const int gone = first->id();
  // Fetched while the box lives but called after it is destroyed, so the listener must outlive the
  // box it was taken from.
  Gleam::ListListener* listener = first->listener;
  first.reset();
  listener->OnListClicked(gone + 1, 0, 1);
  listener->OnListClicked(gone, 0, 1);
  EXPECT_EQ(parent.children.size(), 1u);
}

}  // namespace
