/*
 * Checks a scrollbar from clamped values and listener reports through thumb geometry to held
 * buttons, dragging and drawing. The input tests build a BarRig and feed scripted mouse messages
 * to its widget manager; where a button is held, UpdateFrame drives the repeat. The drawing tests
 * call Draw directly and compare the log of a RecordingImage. The expected thumb numbers follow
 * from a bar 200 long whose two arrows of 16 leave a track of 168, so a change of those sizes
 * shifts them.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetTestSupport.h"

using Gleam::Graphics;
using Gleam::ScrollbarWidget;
using Gleam::ScrollbuttonWidget;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using standard_widgets_test::App;
using standard_widgets_test::Log;
using standard_widgets_test::RecordingImage;
using widget_test::Feed;
using widget_test::Mouse;

namespace {

class ScrollbarWidgetRecordingListener : public Gleam::ScrollListener {
 public:
  void OnScrollPosition(int id, double position) override {
    // The cast drops the fraction, so a position of 44.7 would be logged as 44.
    positions.push_back(std::to_string(id) + ":" + std::to_string(static_cast<int>(position)));
  }
  Log positions;
};

// A vertical bar of 16 x 200 at the origin: arrows of 16 x 16, a track of 168.
struct BarRig {
  BarRig() {
    app.manager.AddWidget(&bar);
    bar.ResizeScrollbar(0, 0, 16, 200);
    bar.SetMaxValue(100);
    bar.SetPageSize(10);
    // Sizing the bar and setting its range may already have reported positions; clearing leaves
    // only what the test itself causes.
    listener.positions.clear();
  }
  App app;
  ScrollbarWidgetRecordingListener listener;
  // Members are destroyed in reverse order, so the bar goes first, while its listener and the
  // manager still exist.
  ScrollbarWidget bar{9, &listener};
};

// The upper limit is the maximum less the page, 100 - 10 = 90, so 500 ends as 90. The 40 is in
// range, needs no clamp and is reported once.
TEST(ScrollbarWidget, SetValueReportsItsClampAndItself) {
  BarRig rig;
  // Out of range: the clamp reports the value it made, then SetValue reports it again.
  rig.bar.SetValue(-5);
  rig.bar.SetValue(40);
  rig.bar.SetValue(500);
  EXPECT_EQ(rig.listener.positions, (Log{"9:0", "9:0", "9:40", "9:90", "9:90"}));
}

// The bar can scroll when its maximum exceeds its page; 100 against 100 is not enough. If it
// cannot, it is disabled, but it disappears only when hiding was asked for.
TEST(ScrollbarWidget, ScrollabilityEnablesAndShowsBarAndArrows) {
  struct Case {
    double max, page;
    bool hide;
    bool enabled, shown;
  } cases[] = {
      {100, 10, false, true, true},   {100, 100, false, false, true}, {0, 0, false, false, true},
      {100, 100, true, false, false}, {100, 10, true, true, true},
  };
  for (const Case& c : cases) {
    App app;
    ScrollbarWidget bar(1, nullptr);
    app.manager.AddWidget(&bar);
    bar.ResizeScrollbar(0, 0, 16, 200);
    bar.SetHiddenWhenNotScrollable(c.hide);
    bar.SetMaxValue(c.max);
    bar.SetPageSize(c.page);
    // The arrows are widgets with flags of their own, so the bar has to pass its state on to them.
    for (Gleam::Widget* w : {static_cast<Gleam::Widget*>(&bar), static_cast<Gleam::Widget*>(bar.upButton.get()),
                             static_cast<Gleam::Widget*>(bar.downButton.get())}) {
      EXPECT_EQ(!w->disabled, c.enabled) << c.max << "/" << c.page;
      EXPECT_EQ(w->visible, c.shown) << c.max << "/" << c.page << " hide " << c.hide;
    }
  }
}

// Positions count from the start of the bar, so 16 is right after the first arrow. The thumb of 17
// can travel 168 - 17 = 151 while the value runs from 0 to 90. At 90 it lies at 16 + 151 = 167 and
// ends at 184, where the second arrow begins.
TEST(ScrollbarWidget, ThumbSizeAndPosition) {
  struct Case {
    double max, page, value;
    int size, position;
  } cases[] = {
      {100, 100, 0, 168, 16},  // the thumb fills the track from the first arrow on
      {100, 10, 0, 17, 16},    // 168 * 10 / 100 = 16.8 rounds up
      {100, 10, 90, 17, 167},  // at the end it touches the second arrow
      {100, 10, 45, 17, 92},   // 151 * 45 / 90 = 75.5 rounds up
      {100000, 1, 0, 8, 16},   // never smaller than 8
      {0, 0, 0, 0, 16},        // nothing to scroll, no thumb
  };
  for (const Case& c : cases) {
    App app;
    ScrollbarWidget bar(1, nullptr);
    bar.ResizeScrollbar(0, 0, 16, 200);
    bar.SetMaxValue(c.max);
    bar.SetPageSize(c.page);
    // SetValue clamps against the maximum and the page, so both have to be set first for 45 or 90
    // to survive.
    bar.SetValue(c.value);
    EXPECT_EQ(bar.GetThumbSize(), c.size) << c.max << "/" << c.page << "@" << c.value;
    EXPECT_EQ(bar.GetThumbPosition(), c.position) << c.max << "/" << c.page << "@" << c.value;
  }
}

TEST(ScrollbarWidget, HeldArrowStepsOnceWaitsThenRepeatsEveryUpdate) {
  BarRig rig;
  // The second arrow covers 184..199. The press itself makes the first step, so the value is 1
  // before any update.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 8, 192), Mouse(WM_LBUTTONDOWN, 8, 192)});
  std::vector<int> stepsAt;
  double last = rig.bar.value;
  EXPECT_EQ(last, 1);
  for (int update = 1; update <= 30; ++update) {
    rig.app.manager.UpdateFrame();
    if (rig.bar.value != last) stepsAt.push_back(update);
    last = rig.bar.value;
  }
  // Updates 1 to 24 are the wait; the six steps after it take the value from 1 to 7.
  EXPECT_EQ(stepsAt, (std::vector<int>{25, 26, 27, 28, 29, 30}));
  // Off the arrow the repeat pauses; back on it, it goes on.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 8, 100)});
  for (int i = 0; i < 5; ++i) rig.app.manager.UpdateFrame();
  EXPECT_EQ(rig.bar.value, 7);
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 8, 192)});
  rig.app.manager.UpdateFrame();
  EXPECT_EQ(rig.bar.value, 8);
  Feed(rig.app.manager, {Mouse(WM_LBUTTONUP, 8, 192)});
  rig.app.manager.UpdateFrame();
  EXPECT_EQ(rig.bar.value, 8);
}

TEST(ScrollbarWidget, HeldTrackPagesUntilTheThumbReachesTheMouse) {
  BarRig rig;
  // A press on the track beyond the thumb moves one page of 10 at once, which is logged as update
  // 0.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 8, 150), Mouse(WM_LBUTTONDOWN, 8, 150)});
  std::vector<std::pair<int, int>> pages;  // (update, value)
  pages.emplace_back(0, static_cast<int>(rig.bar.value));
  // The loop runs well past the last expected page, so a bar that went on paging would add entries
  // and fail. At 70 the thumb covers 133..149, one pixel short of the mouse, hence one more page.
  for (int update = 1; update <= 100; ++update) {
    const double before = rig.bar.value;
    rig.app.manager.UpdateFrame();
    if (rig.bar.value != before) pages.emplace_back(update, static_cast<int>(rig.bar.value));
  }
  // At 80 the thumb (150..166) covers the mouse at 150 and paging stops.
  EXPECT_EQ(pages, (std::vector<std::pair<int, int>>{
                       {0, 10}, {25, 20}, {30, 30}, {35, 40}, {40, 50}, {45, 60}, {50, 70}, {55, 80}}));
  EXPECT_EQ(rig.bar.pagingState, 0);
  Feed(rig.app.manager, {Mouse(WM_LBUTTONUP, 8, 150)});
}

TEST(ScrollbarWidget, DraggedThumbFollowsTheMouse) {
  BarRig rig;
  // At value 0 the thumb covers 16..32, so the press grabs it 4 pixels in, and the drag keeps that
  // offset.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 8, 20), Mouse(WM_LBUTTONDOWN, 8, 20)});
  EXPECT_TRUE(rig.bar.dragging);
  struct Step {
    int mouseY, value;
  } steps[] = {{20, 0}, {95, 44}, {300, 90}, {-50, 0}};
  // With the mouse at 95 the thumb starts at 91, which is 75 along its travel: 75 * 90 / 151 =
  // 44.7, cut to 44 by the cast. 300 and -50 lie outside the bar and give the two limits without
  // ending the drag.
  for (const Step& s : steps) {
    Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 8, s.mouseY)});
    EXPECT_EQ(static_cast<int>(rig.bar.value), s.value) << s.mouseY;
  }
  Feed(rig.app.manager, {Mouse(WM_LBUTTONUP, 8, 20)});
  EXPECT_FALSE(rig.bar.dragging);
}

TEST(ScrollbarWidget, ThumbFillingTheTrackIsNotDraggedAnywhere) {
  App app;
  ScrollbarWidgetRecordingListener listener;
  ScrollbarWidget bar(1, &listener);
  bar.ResizeScrollbar(0, 0, 16, 40);  // a track of 8 and the smallest thumb of 8
  bar.SetMaxValue(100);
  bar.SetPageSize(1);
  listener.positions.clear();
  // The thumb has no room to travel, so a position cannot be converted by dividing by the travel.
  // The call must leave both value and listener alone.
  bar.ValueAtThumbPosition(30);
  EXPECT_EQ(bar.value, 0);
  EXPECT_TRUE(listener.positions.empty());
}

TEST(ScrollbarWidget, TrackIsDarkOnTheSideBeingPaged) {
  BarRig rig;
  rig.bar.SetValue(45);
  struct Case {
    int paging;
    const char* before;
    const char* after;
  } cases[] = {{0, "232,232,232", "232,232,232"}, {1, "48,48,48", "232,232,232"}, {2, "232,232,232", "48,48,48"}};
  for (const Case& c : cases) {
    // Set by hand instead of through a held press: 1 darkens the part before the thumb, 2 the part
    // after it. At 45 the thumb covers 92..108, and the two track fills meet it on either side.
    rig.bar.pagingState = c.paging;
    RecordingImage image(16, 200);
    Graphics g(&image);
    rig.bar.Draw(&g);
    ASSERT_FALSE(image.ops.empty());
    EXPECT_EQ(image.ops.front(), std::string("fill 0,0,16,92 ") + c.before);
    EXPECT_EQ(image.ops[1], "fill 0,92,16,17 212,212,212");
    EXPECT_EQ(image.ops.back(), std::string("fill 0,109,16,91 ") + c.after);
  }
  rig.bar.pagingState = 0;
}

TEST(ScrollbuttonWidget, ArrowPointsWhereItsKindSays) {
  // The four strokes of an arrow in a 16 x 16 button: the one-pixel tip comes first.
  struct Case {
    int id, kind;
    bool horizontal;
    const char* tip;
    const char* base;
  } cases[] = {
      {0, 0, false, "fill 7,6,1,1 0,0,0", "fill 4,9,7,1 0,0,0"},  // up
      {1, 0, false, "fill 7,9,1,1 0,0,0", "fill 4,6,7,1 0,0,0"},  // down
      {0, 2, false, "fill 7,9,1,1 0,0,0", "fill 4,6,7,1 0,0,0"},  // down, whatever the id
      {1, 1, false, "fill 7,6,1,1 0,0,0", "fill 4,9,7,1 0,0,0"},  // up, whatever the id
      {0, 0, true, "fill 6,7,1,1 0,0,0", "fill 9,4,1,7 0,0,0"},   // left
      {1, 3, false, "fill 6,7,1,1 0,0,0", "fill 9,4,1,7 0,0,0"},  // left by kind
      {0, 4, false, "fill 9,7,1,1 0,0,0", "fill 6,4,1,7 0,0,0"},  // right by kind
  };
  for (const Case& c : cases) {
    // Kind 0 leaves the direction to the id and the horizontal flag; kinds 1 to 4 fix it as up,
    // down, left and right.
    ScrollbuttonWidget arrow(c.id, nullptr, c.kind);
    arrow.horizontal = c.horizontal;
    arrow.Resize(0, 0, 16, 16);
    RecordingImage image(16, 16);
    Graphics g(&image);
    arrow.Draw(&g);
    ASSERT_GE(image.ops.size(), 4u);
    // The arrow is painted last, so counting back from the end finds it whatever was drawn before.
    // The size check above keeps the unsigned subtraction from wrapping.
    EXPECT_EQ(image.ops[image.ops.size() - 4], c.tip) << c.id << "/" << c.kind;
    EXPECT_EQ(image.ops.back(), c.base) << c.id << "/" << c.kind;
  }
}

}  // namespace
