/*
 * Exercises single widgets and small widget trees and checks what they answer, draw or mark dirty.
 * The tree tests put recording widgets into one manager, feed it mouse and key messages or call a
 * setter, then compare the shared log, the focus and hover pointers or the dirty flags. DrawScreen
 * has to run and the log be cleared before a redraw is measured, or the first full draw would be
 * counted too. The text and number tests bypass the manager and draw from a bare widget into a
 * memory image.
 */
#include "framework/widgets/Widget.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"

using namespace platform;
using Gleam::Color;
using Gleam::Rect;
using widget_test::Feed;
using widget_test::FixedFont;
using widget_test::Key;
using widget_test::Log;
using widget_test::Mouse;
using widget_test::RecordingWidget;

namespace {

class WidgetTest : public ::testing::Test {
 protected:
  // Both rectangles are the same, so a mouse message at (65, 65) reaches the widgets as (65, 65),
  // without scaling.
  WidgetTest() { manager.SetMouseMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200)); }

  // Bounds are relative to the container, which is the manager when into is null. The fixture owns
  // the widget and the tree gets a plain pointer, so a caller must not delete the result.
  RecordingWidget* Add(const std::string& name, Rect bounds, Gleam::WidgetContainer* into = nullptr) {
    widgets.push_back(std::make_unique<RecordingWidget>(&log, name, bounds));
    (into != nullptr ? into : &manager)->AddWidget(widgets.back().get());
    return widgets.back().get();
  }

  // Members are destroyed in reverse order: the widgets go first, while the manager they are
  // attached to and the log they were given still exist.
  Log log;
  Gleam::WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<RecordingWidget>> widgets;
};

TEST_F(WidgetTest, TheColourTableGrowsWithOpaqueBlackAndAnswersBlackPastItsEnd) {
  Gleam::Widget w;
  EXPECT_EQ(w.GetColor(3), Color::Black);
  EXPECT_EQ(w.GetColorOr(3, Color(1, 2, 3)), Color(1, 2, 3));
  // Setting index 5 in an empty table makes six entries; 0 to 4 are the filler checked below.
  w.SetColor(5, Color(10, 20, 30, 40));
  ASSERT_EQ(w.colors.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.GetColor(i), Color::Black) << i;
  EXPECT_EQ(w.GetColor(5), Color(10, 20, 30, 40));
  EXPECT_EQ(w.GetColorOr(5, Color::White), Color(10, 20, 30, 40));

  static const int rgb[][3] = {{1, 2, 3}, {4, 5, 6}};
  // Replaces the whole table instead of overwriting its start: six entries become two, each with
  // alpha 255.
  w.SetColorsRgb(rgb, 2);
  EXPECT_EQ(w.colors, (std::vector<Color>{Color(1, 2, 3, 255), Color(4, 5, 6, 255)}));
  static const int rgba[][4] = {{7, 8, 9, 10}};
  w.SetColorsRgba(rgba, 1);
  EXPECT_EQ(w.colors, std::vector<Color>{Color(7, 8, 9, 10)});
}

TEST(Widget, CountDigits) {
  Gleam::Widget w;
  struct Row {
    int n, digits;
  } rows[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999999999, 9}, {1000000000, 10}, {INT_MAX, 10}, {-7, 1}};
  for (const Row& row : rows) EXPECT_EQ(w.CountDigits(row.n), row.digits) << row.n;
}

TEST(Widget, ContainsLeavesOutTheRightAndBottomEdgesAndInsetsShrinkTheHitRectangle) {
  Gleam::Widget w;
  w.x = 10;
  w.y = 20;
  w.width = 30;
  w.height = 40;
  struct Row {
    int x, y;
    bool inside;
  } rows[] = {{10, 20, true}, {39, 59, true}, {40, 30, false}, {20, 60, false}, {9, 30, false}, {20, 19, false}};
  for (const Row& row : rows) EXPECT_EQ(w.Contains(row.x, row.y), row.inside) << row.x << "," << row.y;
  w.insetLeft = 1;
  w.insetTop = 2;
  w.insetRight = 3;
  w.insetBottom = 4;
  // Left and top insets move the origin, and both insets of an axis come off its size: 30 - 1 - 3
  // = 26 and 40 - 2 - 4 = 34.
  EXPECT_EQ(w.GetInsetRect(), Rect(11, 22, 26, 34));
}

TEST_F(WidgetTest, ResizingToTheSameRectangleMarksNothing) {
  RecordingWidget* a = Add("a", Rect(0, 0, 20, 20));
  manager.DrawScreen();
  // The manager's flag is reset by hand, so a mark found at the end can come only from the three
  // calls below.
  manager.dirty = false;
  a->Resize(0, 0, 20, 20);
  a->ResizeRect(Rect(0, 0, 20, 20));
  a->Move(0, 0);
  EXPECT_FALSE(a->dirty);
  EXPECT_FALSE(manager.dirty);
}

TEST_F(WidgetTest, MovingAWidgetRedrawsBothItsOldPlaceAndWhatLiesAboveItsNewOne) {
  RecordingWidget* ground = Add("ground", Rect(0, 0, 50, 50));
  RecordingWidget* mover = Add("mover", Rect(0, 0, 20, 20));
  RecordingWidget* roof = Add("roof", Rect(100, 100, 30, 30));
  manager.DrawScreen();
  log.clear();
  // The mover leaves the ground's area and lands at 110 to 129, under the roof. The ground must
  // fill the uncovered place and the roof must be painted again over the mover, in the order the
  // widgets were added.
  mover->Move(110, 110);
  manager.DrawScreen();
  EXPECT_EQ(log, (Log{"ground:draw", "mover:draw", "roof:draw"}));
  EXPECT_FALSE(ground->dirty || mover->dirty || roof->dirty);
}

TEST_F(WidgetTest, TabAndShiftTabMoveTheFocusToTheTabNeighbours) {
  RecordingWidget* first = Add("1", Rect(0, 0, 10, 10));
  RecordingWidget* second = Add("2", Rect(20, 0, 10, 10));
  RecordingWidget* third = Add("3", Rect(40, 0, 10, 10));
  first->tabNext = second;
  second->tabNext = third;
  second->tabPrevious = first;
  manager.SetFocus(first);
  Feed(manager, {Key(WM_KEYDOWN, VK_TAB), Key(WM_KEYUP, VK_TAB), Key(WM_KEYDOWN, VK_TAB)});
  EXPECT_EQ(manager.focusWidget, third);
  // Shift goes down here and no key-up follows, so it is still held for the last Tab, which
  // therefore goes back from the second widget to the first.
  Feed(manager, {Key(WM_KEYDOWN, VK_SHIFT), Key(WM_KEYDOWN, VK_TAB)});
  EXPECT_EQ(manager.focusWidget, third) << "no previous neighbour: the focus stays";
  manager.SetFocus(second);
  Feed(manager, {Key(WM_KEYDOWN, VK_TAB)});
  EXPECT_EQ(manager.focusWidget, first);
}

TEST_F(WidgetTest, EnablingAWidgetUnderTheMouseMakesItTheHoveredOneAtAnyDepth) {
  RecordingWidget* panel = Add("panel", Rect(50, 50, 100, 100));
  RecordingWidget* button = Add("button", Rect(10, 10, 20, 20), panel);
  button->SetDisabled(true);
  // The button starts at 50 + 10 = 60 on both axes, so the mouse is 5 pixels inside it.
  Feed(manager, {Mouse(WM_MOUSEMOVE, 65, 65)});
  EXPECT_EQ(manager.overWidget, nullptr) << "a disabled widget hides the panel under it";
  log.clear();
  // No mouse message follows: the change of state alone has to look again under the last known
  // mouse position, and likewise when the button is disabled again.
  button->SetDisabled(false);
  EXPECT_EQ(log, Log{"button:enter"});
  EXPECT_EQ(manager.overWidget, button);
  button->SetDisabled(true);
  EXPECT_EQ(manager.overWidget, nullptr);
  EXPECT_EQ(log, (Log{"button:enter", "button:leave"}));
}

TEST_F(WidgetTest, HidingAWidgetRedrawsWhatItCoveredAndShowingItRedrawsIt) {
  RecordingWidget* ground = Add("ground", Rect(0, 0, 100, 100));
  RecordingWidget* panel = Add("panel", Rect(10, 10, 50, 50));
  RecordingWidget* inner = Add("inner", Rect(5, 5, 10, 10), panel);
  manager.DrawScreen();
  log.clear();
  inner->SetVisible(false);
  manager.DrawScreen();
  EXPECT_EQ(log, (Log{"ground:draw", "panel:draw"})) << "a nested widget's area is its top-level ancestor's";
  log.clear();
  panel->SetVisible(false);
  manager.DrawScreen();
  EXPECT_EQ(log, Log{"ground:draw"});
  log.clear();
  // The child is shown while its parent is still hidden; both are drawn once the parent appears,
  // and the ground below is left alone.
  inner->SetVisible(true);
  panel->SetVisible(true);
  manager.DrawScreen();
  EXPECT_EQ(log, (Log{"panel:draw", "inner:draw"}));
  EXPECT_FALSE(ground->dirty);
}

TEST_F(WidgetTest, DeletingAWidgetStillInTheTreeTakesItOut) {
  RecordingWidget* panel = Add("panel", Rect(0, 0, 100, 100));
  // Created outside Add, because the fixture would otherwise delete it a second time.
  auto* doomed = new RecordingWidget(&log, "doomed", Rect(5, 5, 10, 10));
  panel->AddWidget(doomed);
  manager.SetFocus(doomed);
  Feed(manager, {Mouse(WM_MOUSEMOVE, 7, 7)});
  ASSERT_EQ(manager.overWidget, doomed);
  delete doomed;
  EXPECT_TRUE(panel->children.empty());
  EXPECT_EQ(manager.overWidget, nullptr);
  EXPECT_EQ(manager.focusWidget, nullptr);
  // A further move proves that no pointer to the deleted widget is left in the tree: the hit now
  // falls through to the panel.
  Feed(manager, {Mouse(WM_MOUSEMOVE, 8, 8)});
  EXPECT_EQ(manager.overWidget, panel);
}

TEST_F(WidgetTest, CentredLinesAreMeasuredWithTheContextsFont) {
  Gleam::MemoryImage image;
  image.CreateBlank(100, 50);
  Gleam::Graphics g(&image);
  // The offset shows up in what the font records but not in the returned rectangles, which stay in
  // the context's own coordinates: 35 + 3 = 38 and 20 + 4 = 24 for the first line.
  g.Translate(3, 4);
  FixedFont font;
  g.SetFont(&font);
  Gleam::Widget w;
  w.width = 100;

  // Five characters are 30 wide: (100 - 30) / 2 = 35.
  EXPECT_EQ(w.DrawCentredLine(&g, 20, u"hello"), Rect(35, 12, 30, 10));
  Rect shadowed = w.DrawCentredLineShadowed(&g, 20, u"hey", Color(200, 0, 0), Color(9, 0, 0), Gleam::Point(-2, 3));
  // Three characters are 18 wide, so the text starts at (100 - 18) / 2 = 41. The result spans text
  // and shadow: 2 more to the left, 3 more below. The shadow is drawn first, so the text lies over
  // it.
  EXPECT_EQ(shadowed, Rect(41 - 2, 12, 18 + 2, 10 + 3));
  EXPECT_EQ(font.drawn, (std::vector<std::string>{"38,24 5 #0", "42,27 3 #9", "44,24 3 #200"}));

  w.width = 5;
  // Two characters are 12 wide, and (5 - 12) / 2 gives -3 where rounding down would give -4.
  EXPECT_EQ(w.DrawCentredLine(&g, 0, u"ab").x, -3) << "integer division toward zero";
  g.SetFont(nullptr);
  // Without a font the text measures 0 by 0, so x is 5 / 2 = 2 and y stays at the given 8.
  EXPECT_EQ(w.DrawCentredLine(&g, 8, u"ab"), Rect(2, 8, 0, 0));
}

TEST_F(WidgetTest, TaggedTextIsDrawnWithColourTagsWhateverTheContextSays) {
  Gleam::MemoryImage image;
  image.CreateBlank(100, 50);
  Gleam::Graphics g(&image);
  FixedFont font;
  g.SetFont(&font);
  g.colourTags = false;
  Gleam::Widget w;
  // The tag takes no room: two visible characters of 6 make 12, against ten characters and 60 when
  // it is read as text. The context's flag must be back to false afterwards.
  EXPECT_EQ(w.DrawTextLine(&g, u"^FF0000^ab", 0, 10, 100, -1), 12);
  EXPECT_FALSE(g.colourTags);
  EXPECT_EQ(g.DrawTextLine(u"^FF0000^ab", 0, 10, 100, -1), 60) << "the context itself reads the tag as text";
}

TEST_F(WidgetTest, NumbersAreDrawnDigitByDigitFromTheStrip) {
  // Cel d is a solid colour whose blue channel says d (20 apart, so blending's rounding cannot
  // blur one into the next).
  Gleam::MemoryImage strip;
  std::vector<uint32_t> cels(100 * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 100; ++x)
      cels[static_cast<size_t>(y * 100 + x)] = 0xFF000000u | static_cast<uint32_t>(x / 10 * 20 + 10);
  strip.SetBits(cels.data(), 100, 2, false);
  Gleam::MemoryImage screen;
  screen.CreateBlank(60, 5);
  Gleam::Graphics g(&screen);
  Gleam::Widget w;
  // Reads the digit back from a screen pixel, or -1 where nothing was drawn. Digit 5 has blue 5 *
  // 20 + 10 = 110, and 110 / 20 = 5; starting mid-step leaves room for rounding both ways.
  auto digitAt = [&](int x, int y) {
    uint32_t pixel = screen.GetBits()[y * 60 + x];
    return pixel == 0 ? -1 : static_cast<int>(pixel & 0xFF) / 20;
  };

  // Returns the number of digits drawn. Cels are 10 wide with a gap of 1, so they start at x = 2,
  // 13 and 24, and the gaps at 12 and 23 stay empty.
  EXPECT_EQ(w.DrawNumberFromStrip(&g, 305, 2, 1, &strip, 1), 3);
  struct Row {
    int x, digit;
  } rows[] = {{1, -1}, {2, 3}, {11, 3}, {12, -1}, {13, 0}, {22, 0}, {23, -1}, {24, 5}, {33, 5}, {34, -1}};
  for (const Row& row : rows) EXPECT_EQ(digitAt(row.x, 1), row.digit) << row.x;
  EXPECT_EQ(digitAt(2, 0), -1);
  EXPECT_EQ(digitAt(2, 3), -1);

  screen.ClearAll();
  EXPECT_EQ(w.DrawNumberFromStrip(&g, -42, 0, 0, &strip, 0), 1) << "no minus sign: shown as 0";
  EXPECT_EQ(digitAt(0, 0), 0);
  EXPECT_EQ(digitAt(10, 0), -1);
}

}  // namespace
