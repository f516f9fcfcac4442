#include "framework/widgets/ListWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/ListListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetTestSupport.h"

using Gleam::Color;
using Gleam::Graphics;
using Gleam::ListWidget;
using Gleam::ScrollbarWidget;
using platform::WM_LBUTTONDBLCLK;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using platform::WM_RBUTTONDOWN;
using platform::WM_RBUTTONUP;
using standard_widgets_test::App;
using standard_widgets_test::Log;
using standard_widgets_test::RecordingImage;
using standard_widgets_test::TextFont;
using standard_widgets_test::Utf8;
using widget_test::Feed;
using widget_test::Mouse;
using widget_test::Wheel;

namespace {

class ListWidgetRecordingListener : public Gleam::ListListener {
 public:
  // Listeners may be given the same log, so the order of notices between columns can be checked.
  // The log is not owned and must outlive the listener.
  explicit ListWidgetRecordingListener(Log* shared) : log(shared) {}
  void OnListClicked(int id, int index, int clickCount) override {
    log->push_back("click " + std::to_string(id) + " line " + std::to_string(index) + " x" +
                   std::to_string(clickCount));
  }
  void OnListClosed(int id) override { log->push_back("closed " + std::to_string(id)); }
  void OnListHighlightChanged(int id, int oldIndex, int newIndex) override {
    log->push_back("highlight " + std::to_string(id) + " " + std::to_string(oldIndex) + ">" + std::to_string(newIndex));
  }
  Log* log;
};

// Reads the lines back as UTF-8 in their current order, for comparison in one step.
std::vector<std::string> Lines(ListWidget& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetLineCount(); ++i) out.push_back(Utf8(list.GetLine(i)));
  return out;
}

TEST(ListWidget, NewListIsEmpty) {
  TextFont font;
  ListWidget list(1, &font, nullptr);
  list.Resize(0, 0, 100, 50);
  RecordingImage image(200, 100);
  Graphics g(&image);
  list.Draw(&g);
  // The outline is given one less than the size, 99 by 49 for 100 by 50, so that its far edges
  // fall on the last column and row.
  EXPECT_EQ(image.ops, (Log{"fill 0,0,100,50 255,255,255", "outline 0,0,99,49 255,255,255"}));
  EXPECT_EQ(list.FindLine(u"x"), -1);
  EXPECT_EQ(list.GetOptimalWidth(), 16);
  // With no lines there is just the inset left, 4 above and 4 below.
  EXPECT_EQ(list.GetOptimalHeight(), 8);
}

TEST(ListWidget, AddLineSortedOrAppended) {
  struct Case {
    bool sorted;
    std::vector<std::string> lines;
    int indexOfA;
  } cases[] = {{true, {"a", "b"}, 0}, {false, {"b", "a"}, 1}};
  for (const Case& c : cases) {
    ListWidget list(1, nullptr, nullptr);
    list.AddLine(u"b", c.sorted);
    // AddLine returns where the new line ended up: "a" goes before "b" when sorted and after it
    // when appended.
    EXPECT_EQ(list.AddLine(u"a", c.sorted), c.indexOfA);
    EXPECT_EQ(Lines(list), c.lines);
  }
}

// Adding to one column gives the other a "-" in the same row, so both always have the same count.
// Removing a row or colouring it works from either column, while SetLine changes just the column
// it is called on.
TEST(ListWidget, ChainedColumnsKeepTheSameLines) {
  ListWidget names(1, nullptr, nullptr);
  ListWidget scores(2, nullptr, nullptr);
  names.nextList = &scores;
  scores.prevList = &names;
  names.AddLine(u"ann", false);
  scores.AddLine(u"10", false);
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"ann", "-"}));
  EXPECT_EQ(Lines(scores), (std::vector<std::string>{"-", "10"}));
  scores.SetLine(0, u"7");
  names.SetLine(1, u"bob");
  scores.SetLineColor(1, Color(1, 2, 3));
  EXPECT_EQ(names.lineColors[1], Color(1, 2, 3));
  // Takes away "ann" together with its "7", though called on the second column.
  scores.RemoveLine(0);
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"bob"}));
  EXPECT_EQ(Lines(scores), (std::vector<std::string>{"10"}));
  // An index outside the lines removes nothing.
  names.RemoveLine(-1);
  EXPECT_EQ(names.GetLineCount(), 1);
}

TEST(ListWidget, LineColourOutsideTheLinesIsIgnored) {
  ListWidget list(1, nullptr, nullptr);
  list.AddLine(u"one", false);
  list.AddLine(u"two", false);
  // With two lines the valid indexes are 0 and 1, so these are the nearest misses on both sides.
  for (int index : {-1, 2}) list.SetLineColor(index, Color(9, 9, 9));
  list.SetColorByText(u"three", Color(9, 9, 9));
  list.SetColorByText(u"two", Color(5, 5, 5));
  EXPECT_EQ(list.lineColors, (std::vector<Color>{Color(0, 0, 0), Color(5, 5, 5)}));
}

// Lines compare as text, so unpadded "300" comes before "40" and "5". Padding keys on the left to
// a width of 3 makes "5" sort below "40" and "40" below "300", as numbers would.
TEST(ListWidget, SortsByPaddedKeysAcrossColumns) {
  struct Case {
    unsigned width;
    bool ascending;
    std::vector<std::string> expected;
  } cases[] = {
      {3, true, {"5", "40", "300"}},
      {0, true, {"300", "40", "5"}},
      {3, false, {"300", "40", "5"}},
  };
  for (const Case& c : cases) {
    ListWidget list(1, nullptr, nullptr);
    list.minSortKeyWidth = c.width;
    for (const char16_t* line : {u"40", u"5", u"300"}) list.AddLine(line, false);
    list.Sort(c.ascending);
    EXPECT_EQ(Lines(list), c.expected) << c.width << c.ascending;
  }
  // Ties in the first column are broken by the next; with sortByNextFirst the next column leads.
  for (bool nextFirst : {false, true}) {
    ListWidget names(1, nullptr, nullptr);
    ListWidget ranks(2, nullptr, nullptr);
    names.nextList = &ranks;
    ranks.prevList = &names;
    names.sortByNextFirst = nextFirst;
    const char16_t* rows[][2] = {{u"b", u"1"}, {u"a", u"2"}, {u"a", u"1"}};
    for (int i = 0; i < 3; ++i) {
      names.AddLine(rows[i][0], false);
      // The row already exists here, since adding the name put a placeholder in this column;
      // AddLine would make a second row.
      ranks.SetLine(i, rows[i][1]);
    }
    names.SetLineColor(0, Color(7, 7, 7));
    names.Sort(true);
    std::vector<std::string> table;
    for (int i = 0; i < 3; ++i) table.push_back(Utf8(names.GetLine(i)) + Utf8(ranks.GetLine(i)));
    // From b1, a2, a1: by name first the order is a1, a2, b1; by rank first it is a1, b1, a2. The
    // coloured row b1 thus lands at index 2 or 1.
    EXPECT_EQ(table,
              nextFirst ? (std::vector<std::string>{"a1", "b1", "a2"}) : (std::vector<std::string>{"a1", "a2", "b1"}));
    // Colours travel with their lines.
    EXPECT_EQ(ranks.lineColors[nextFirst ? 1 : 2], Color(7, 7, 7));
  }
}

// A list of lines 10 high at (10, 10), 100 x 88: a page of 8 lines.
struct ListRig {
  // The columns are linked before the lines are added, so the second one gets three placeholder
  // lines of its own.
  ListRig() {
    list.Resize(10, 10, 100, 88);
    other.Resize(110, 10, 100, 88);
    list.nextList = &other;
    other.prevList = &list;
    for (const char16_t* line : {u"zero", u"one", u"two"}) list.AddLine(line, false);
    app.manager.AddWidget(&list);
    app.manager.AddWidget(&other);
  }
  App app;
  TextFont font;
  // Declared before the listeners that point to it, which in turn come before the lists that use
  // them, so each outlives its users.
  Log log;
  ListWidgetRecordingListener listener{&log};
  ListWidgetRecordingListener otherListener{&log};
  ListWidget list{1, &font, &listener};
  ListWidget other{2, &font, &otherListener};
};

// The line is (y - 14) / 10, as the list starts at 10 and its inset is 4. For y = 50 that gives 3,
// but the three lines end at index 2, so the result is -1. A change is told to the first column's
// listener, then to the second's; the same line again tells nothing.
TEST(ListWidget, MouseHighlightsLinesInEveryColumn) {
  ListRig rig;
  EXPECT_DOUBLE_EQ(rig.list.pageSize, 8);
  struct Step {
    int y, line;
  } steps[] = {
      {11, 0},   // above the first line's top, by less than a line
      {24, 1},   // 14 below the top edge: line 1 starts at 14
      {25, 1},   // no change, no notice
      {50, -1},  // below the last line
      {60, -1},
  };
  for (const Step& s : steps) {
    Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 50, s.y)});
    EXPECT_EQ(rig.list.highlightIndex, s.line) << s.y;
    EXPECT_EQ(rig.other.highlightIndex, s.line) << s.y;
  }
  EXPECT_EQ(rig.log, (Log{"highlight 1 -1>0", "highlight 2 -1>0", "highlight 1 0>1", "highlight 2 0>1",
                          "highlight 1 1>-1", "highlight 2 1>-1"}));
}

TEST(ListWidget, HandCursorWhileALineIsHighlighted) {
  ListRig rig;
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 50, 20)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 1);
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 500, 500)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 0);
  EXPECT_EQ(rig.list.highlightIndex, -1);
  // Switches off the hand cursor alone; the mouse goes back over a line to show that the arrow
  // stays.
  rig.list.handCursor = false;
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 50, 20)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 0);
}

TEST(ListWidget, ClicksAreReportedOnlyOnAHighlightedLine) {
  ListRig rig;
  // At y = 80 the line would be 6 of three, so nothing is highlighted and the click goes
  // unreported.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 50, 80), Mouse(WM_LBUTTONDOWN, 50, 80), Mouse(WM_LBUTTONUP, 50, 80)});
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 50, 36), Mouse(WM_LBUTTONDOWN, 50, 36), Mouse(WM_LBUTTONUP, 50, 36),
                         Mouse(WM_LBUTTONDBLCLK, 50, 36), Mouse(WM_LBUTTONUP, 50, 36), Mouse(WM_RBUTTONDOWN, 50, 36),
                         Mouse(WM_RBUTTONUP, 50, 36)});
  // At y = 36 the line is 2. The single click gives x1, the double click x2 and the right button
  // x1 again, and just the column under the mouse reports them.
  EXPECT_EQ(rig.log, (Log{"highlight 1 -1>2", "highlight 2 -1>2", "click 1 line 2 x1", "click 1 line 2 x2",
                          "click 1 line 2 x1"}));
  EXPECT_EQ(rig.list.selectedIndex, -1) << "the list never selects by itself";
}

TEST(ListWidget, ScrollBarScrollsTheWholeChain) {
  ListRig rig;
  ScrollbarWidget bar(5, &rig.list);
  rig.app.manager.AddWidget(&bar);
  bar.ResizeScrollbar(210, 10, 16, 88);
  rig.list.scrollbar = &bar;
  bar.SetPageSize(rig.list.pageSize);
  for (int i = 0; i < 17; ++i) rig.list.AddLine(u"more", false);
  // The 3 lines from the rig and the 17 added here; the attached bar's range follows the line
  // count.
  EXPECT_EQ(bar.maxValue, 20);
  // The wheel goes to the focused widget, so the list must have focus. Each notch moves 5 lines:
  // 0, 5, 10, then back to 5, in both columns.
  rig.app.manager.SetFocus(&rig.list);
  rig.app.manager.OnMouseWheel(-1);
  EXPECT_DOUBLE_EQ(rig.list.scrollPosition, 5);
  EXPECT_DOUBLE_EQ(rig.other.scrollPosition, 5);
  rig.app.manager.OnMouseWheel(-1);
  EXPECT_DOUBLE_EQ(rig.other.scrollPosition, 10);
  rig.app.manager.OnMouseWheel(1);
  EXPECT_DOUBLE_EQ(rig.list.scrollPosition, 5);
  // Scrolled by 5, the mouse over the first line shows line 5.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 50, 15)});
  EXPECT_EQ(rig.list.highlightIndex, 5);
  // Emptying one column also empties the other, clears its highlight and brings the bar's range
  // down to 0.
  rig.list.RemoveAll();
  EXPECT_EQ(bar.maxValue, 0);
  EXPECT_EQ(rig.other.GetLineCount(), 0);
  EXPECT_EQ(rig.other.highlightIndex, -1);
}

// The page is (height - 8) / line height and may be a fraction: (29 - 8) / 20 = 1.05. It is never
// below 1 here, as 12 / 20 shows, and an itemHeight of -1 takes the font's height: 40 / 10 = 4.
TEST(ListWidget, PageSizeFromHeightAndLineHeight) {
  struct Case {
    int height, itemHeight;
    double pageSize;
  } cases[] = {{20, 20, 1}, {28, 20, 1}, {29, 20, 1.05}, {108, 20, 5}, {48, -1, 4}};
  for (const Case& c : cases) {
    TextFont font;
    ListWidget list(1, &font, nullptr);
    list.itemHeight = c.itemHeight;
    list.Resize(0, 0, 50, c.height);
    EXPECT_DOUBLE_EQ(list.pageSize, c.pageSize) << c.height << "/" << c.itemHeight;
  }
}

TEST(ListWidget, DrawsSelectionHighlightAndLineColours) {
  TextFont font;
  ListWidget list(1, &font, nullptr);
  list.Resize(0, 0, 60, 48);  // a page of 4 lines
  for (const char16_t* line : {u"a", u"b", u"c", u"d", u"e", u"f"}) list.AddLine(line, false);
  list.SetLineColor(2, Color(9, 9, 9));
  // Set directly, without the mouse, so that selection, highlight and a line's own colour fall on
  // three different lines.
  list.selectedIndex = 1;
  list.highlightIndex = 3;
  RecordingImage image(100, 100);
  Graphics g(&image);
  list.Draw(&g);
  // The page and the two lines that may show partly at its bottom; the clip cuts what does not.
  EXPECT_EQ(image.ops, (Log{"fill 0,0,60,48 255,255,255", "fill 0,14,60,10 0,0,128", "outline 0,0,59,47 255,255,255"}));
  EXPECT_EQ(*font.drawn, (Log{"\"a\" at 4,12 in 0,0,0 clip 4,4,52,40", "\"b\" at 4,22 in 255,255,255 clip 4,4,52,40",
                              "\"c\" at 4,32 in 9,9,9 clip 4,4,52,40", "\"d\" at 4,42 in 0,192,0 clip 4,4,52,40",
                              "\"e\" at 4,52 in 0,0,0 clip 4,4,52,40", "\"f\" at 4,62 in 0,0,0 clip 4,4,52,40"}));
  font.drawn->clear();
  list.justification = 2;
  list.scrollPosition = 4;
  list.Draw(&g);
  EXPECT_EQ(*font.drawn, (Log{"\"e\" at 50,12 in 0,0,0 clip 4,4,52,40", "\"f\" at 50,22 in 0,0,0 clip 4,4,52,40"}));
}

TEST(ListWidget, KeepsItsNextColumnAndScrollBarJustAboveIt) {
  ListRig rig;
  ScrollbarWidget bar(5, &rig.list);
  rig.list.scrollbar = &bar;
  Gleam::Widget cover;
  rig.app.manager.AddWidget(&bar);
  rig.app.manager.AddWidget(&cover);
  rig.app.manager.BringToFront(&rig.list);
  std::vector<Gleam::Widget*> order(rig.app.manager.children.begin(), rig.app.manager.children.end());
  // Children run from back to front. They began as list, other, bar, cover; raising the list alone
  // also raises its bar and next column, leaving the cover behind all three.
  EXPECT_EQ(order, (std::vector<Gleam::Widget*>{&cover, &rig.list, &bar, &rig.other}));
}

TEST(ListWidget, TellsItsListenerWhenItLeavesTheManager) {
  ListRig rig;
  rig.app.manager.RemoveWidget(&rig.other);
  rig.app.manager.RemoveWidget(&rig.list);
  // Each column reports its own removal under its own id, in the order of removal; taking one out
  // does not close the column linked to it.
  EXPECT_EQ(rig.log, (Log{"closed 2", "closed 1"}));
}

}  // namespace
