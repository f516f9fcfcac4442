/*
 * Checks a widget manager by the exact order of the hooks its widgets receive, and by the pixels
 * it leaves on an image. The fixture tests add recording widgets, send scripted messages or call
 * the manager directly, then compare the shared log and the manager's fields with what is
 * expected. Because a log is compared as a whole, an extra, missing or reordered hook fails a
 * test, so set-up events have to be cleared before the part under test. The last test needs no
 * log: it changes a random tree of widgets and compares the partly redrawn screen with a complete
 * redraw.
 */
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"

using namespace platform;
using widget_test::Char;
using widget_test::Feed;
using widget_test::Key;
using widget_test::Log;
using widget_test::Mouse;
using widget_test::RecordingWidget;
using widget_test::Wheel;
using Gleam::Rect;

namespace {

class WidgetManagerTest : public ::testing::Test {
 protected:
  // Maps a 200 x 200 area onto itself, so the coordinates in the tests serve as both window and
  // application coordinates, and the manager gets a size that holds the widgets placed in it.
  WidgetManagerTest() { manager.SetMouseMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200)); }

  // The manager receives a raw pointer while the fixture keeps the ownership. Each widget is
  // allocated on its own, so the returned pointer stays good when the vector grows, and also after
  // RemoveWidget.
  RecordingWidget* Add(const std::string& name, Rect bounds) {
    widgets.push_back(std::make_unique<RecordingWidget>(&log, name, bounds));
    manager.AddWidget(widgets.back().get());
    return widgets.back().get();
  }
  // Drops what set-up produced, so that a test sees only its own events.
  void Settle() {
    // Drawing has to come before the clearing: it uses up the dirty marks left by adding widgets,
    // and its own draw entries are then dropped too. A later DrawScreen therefore shows just what
    // the test itself marked.
    manager.DrawScreen();
    log.clear();
  }

  // Declared first and so destroyed last: the widgets hold a pointer to this log, and they go
  // before it does.
  Log log;
  Gleam::WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<RecordingWidget>> widgets;
};

TEST(WidgetManager, MouseMappingSizesTheManagerAndMapsWindowToApplication) {
  Gleam::WidgetManager manager(nullptr);
  // A 1024 x 768 picture letter-boxed into a 1600 x 1000 window.
  manager.SetMouseMapping(Rect(0, 0, 1024, 768), Rect(133, 0, 1333, 1000));
  // The size is the picture's extent plus its offset on both sides. Here the offset is 0, so it is
  // 1024 x 768; the mapping at the end of the test has offsets 10 and 20, which gives 100 + 2 * 10
  // = 120 and 50 + 2 * 20 = 90.
  EXPECT_EQ(manager.width, 1024);
  EXPECT_EQ(manager.height, 768);
  struct Case {
    int x, y, appX, appY;
  } cases[] = {{133, 0, 0, 0}, {1466, 1000, 1024, 768}, {799, 500, 511, 384}, {0, 0, -102, 0}};
  // The window offset is taken off before scaling, and the result is cut towards zero. For x =
  // 799: (799 - 133) * 1024 / 1333 = 511.6, which gives 511. For x = 0, left of the picture: -133
  // * 1024 / 1333 = -102.2, which gives -102, so points outside are neither clamped nor rounded
  // down.
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    manager.MapWindowToApp(x, y);
    EXPECT_EQ(x, c.appX) << c.x;
    EXPECT_EQ(y, c.appY) << c.y;
  }
  // A second call replaces the first mapping altogether: at half size and without an offset, 100
  // becomes 200 and 51 becomes 102.
  manager.SetMouseMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 512, 384));
  int x = 100, y = 51;
  manager.MapWindowToApp(x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 102);
  manager.SetMouseMapping(Rect(10, 20, 100, 50), Rect(0, 0, 100, 50));
  EXPECT_EQ(manager.width, 120);
  EXPECT_EQ(manager.height, 90);
}

TEST_F(WidgetManagerTest, EveryButtonPressedWhileOneIsHeldGoesToTheWidgetThatTookTheFirst) {
  RecordingWidget* a = Add("A", Rect(10, 10, 50, 50));
  Add("B", Rect(100, 10, 50, 50));
  Settle();
  // The capture starts with the left press on A. The right press lands on B's area but is
  // delivered to A, in A's own coordinates: 110 - 10 = 100 across and 20 - 10 = 10 down.
  Feed(manager, {Mouse(WM_MOUSEMOVE, 20, 20), Mouse(WM_LBUTTONDOWN, 20, 20), Mouse(WM_MOUSEMOVE, 110, 20),
                 Mouse(WM_RBUTTONDOWN, 110, 20), Mouse(WM_RBUTTONUP, 110, 20)});
  EXPECT_EQ(manager.lastDownWidget, a) << "the left button still holds the capture";
  Feed(manager, {Mouse(WM_LBUTTONUP, 110, 20)});
  // B:enter comes with the right press, not with the move before it: a move during a hold enters
  // no other widget, but a press works out the hover afresh. B still gets no button event, because
  // A holds the capture.
  EXPECT_EQ(log, (Log{"A:enter", "A:down 10,10 b0 x1", "A:drag 100,10", "A:leave", "B:enter", "A:down 100,10 b1 x1",
                      "A:up 100,10 b1 x1", "A:up 100,10 b0 x1"}));
  // The capture ends with the last button released, not with the release of the one that began it
  // or of any other before that.
  EXPECT_EQ(manager.lastDownWidget, nullptr);
  EXPECT_EQ(manager.heldOnCapture, 0);
  EXPECT_FALSE(a->isDown);
}

TEST_F(WidgetManagerTest, AReleaseOfAPressOutsideEveryWidgetReachesNoneAndStillRecomputesHover) {
  Add("A", Rect(10, 10, 50, 50));
  Settle();
  // The press hits no widget, yet it counts as held. That is why the move onto A enters nothing
  // until the release, which reaches no widget but tests the position again.
  Feed(manager, {Mouse(WM_MOUSEMOVE, 100, 100), Mouse(WM_LBUTTONDOWN, 100, 100), Mouse(WM_MOUSEMOVE, 20, 20)});
  EXPECT_TRUE(log.empty()) << "no widget is entered while a button is held";
  Feed(manager, {Mouse(WM_LBUTTONUP, 20, 20)});
  EXPECT_EQ(log, Log{"A:enter"});
  EXPECT_EQ(manager.heldOnCapture, 0);
}

TEST_F(WidgetManagerTest, WhileAButtonIsHeldOnlyTheCapturingWidgetCanBeHovered) {
  RecordingWidget* a = Add("A", Rect(0, 0, 50, 50));
  RecordingWidget* b = Add("B", Rect(60, 0, 50, 50));
  Settle();
  Feed(manager, {Mouse(WM_MOUSEMOVE, 10, 10), Mouse(WM_LBUTTONDOWN, 10, 10), Mouse(WM_MOUSEMOVE, 70, 10)});
  // Leaving the capturing widget empties the hover instead of passing it to B, although the mouse
  // is over B. Coming back to 20,5 enters A again.
  EXPECT_EQ(manager.overWidget, nullptr);
  Feed(manager, {Mouse(WM_MOUSEMOVE, 20, 5)});
  EXPECT_EQ(manager.overWidget, a);
  Feed(manager, {Mouse(WM_MOUSEMOVE, 70, 10), Mouse(WM_LBUTTONUP, 70, 10)});
  // During the hold each drag is noted before the enter or leave that the same move causes. At the
  // end A gets its release first, and only then is B entered, since the hover is worked out again
  // once no button is held.
  EXPECT_EQ(log, (Log{"A:enter", "A:down 10,10 b0 x1", "A:drag 70,10", "A:leave", "A:drag 20,5", "A:enter",
                      "A:drag 70,10", "A:leave", "A:up 70,10 b0 x1", "B:enter"}));
  EXPECT_EQ(manager.overWidget, b);
}

// The sign and size of a click code carry both button and count: 1 and 2 are one and two left
// clicks, -1 and -2 the same for the right button, and 3 is the middle button. A release reports a
// count of 1 even after a double click.
TEST_F(WidgetManagerTest, ClickCodesReachTheWidgetAsButtonAndClickCount) {
  Add("A", Rect(0, 0, 50, 50));
  Settle();
  struct Row {
    uint32_t down, up;
    const char* expectDown;
    const char* expectUp;
  } rows[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, "A:down 5,6 b0 x1", "A:up 5,6 b0 x1"},
      {WM_LBUTTONDBLCLK, WM_LBUTTONUP, "A:down 5,6 b0 x2", "A:up 5,6 b0 x1"},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, "A:down 5,6 b1 x1", "A:up 5,6 b1 x1"},
      {WM_RBUTTONDBLCLK, WM_RBUTTONUP, "A:down 5,6 b1 x2", "A:up 5,6 b1 x1"},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, "A:down 5,6 b2 x1", "A:up 5,6 b2 x1"},
  };
  Feed(manager, {Mouse(WM_MOUSEMOVE, 5, 6)});
  for (const Row& row : rows) {
    // Clearing in each round also drops the A:enter that the move above produced, so a row
    // compares just its own press and release.
    log.clear();
    Feed(manager, {Mouse(row.down, 5, 6), Mouse(row.up, 5, 6)});
    EXPECT_EQ(log, (Log{row.expectDown, row.expectUp}));
  }
}

TEST_F(WidgetManagerTest, ADefaultModalLayerShutsTheWidgetsBelowOffAndPoppingItGivesTheFocusBack) {
  RecordingWidget* a = Add("A", Rect(0, 0, 50, 50));
  a->wantsFocus = true;
  Settle();
  // The left button stays down on purpose, so that the push below has a hover, a capture and a
  // focus to take away from A.
  Feed(manager, {Mouse(WM_MOUSEMOVE, 5, 5), Mouse(WM_LBUTTONDOWN, 5, 5)});
  ASSERT_EQ(manager.focusWidget, a);
  RecordingWidget* dialog = Add("D", Rect(100, 100, 50, 50));
  log.clear();

  manager.PushModalLayerDefault(dialog);
  // The manager makes up the release itself, at the last mouse position, so A is not left
  // believing that its button is down. The order is hover, then buttons, then focus.
  EXPECT_EQ(log, (Log{"A:leave", "A:up 5,5 b0 x1", "A:lostfocus"}));
  EXPECT_EQ(manager.focusWidget, nullptr);
  EXPECT_EQ(manager.lastDownWidget, nullptr);

  log.clear();
  // The first release belongs to the press that the push has already ended, so it must not reach A
  // a second time. The press at 6,6 and the key then show that A stays shut off.
  Feed(manager, {Mouse(WM_LBUTTONUP, 5, 5), Mouse(WM_LBUTTONDOWN, 6, 6), Mouse(WM_LBUTTONUP, 6, 6),
                 Key(WM_KEYDOWN, 'X'), Mouse(WM_MOUSEMOVE, 110, 110)});
  EXPECT_EQ(log, Log{"D:enter"}) << "below the layer a widget takes neither mouse nor keys";
  log.clear();
  Feed(manager, {Mouse(WM_LBUTTONDOWN, 110, 110), Mouse(WM_LBUTTONUP, 110, 110)});
  EXPECT_EQ(log, (Log{"D:down 10,10 b0 x1", "D:up 10,10 b0 x1"}));

  log.clear();
  // A call with a widget that does not own the top layer must change nothing; otherwise a widget
  // below could end a dialog that is still open.
  manager.PopModalLayer(a);
  EXPECT_TRUE(log.empty()) << "only the layer's own widget pops it";
  manager.PopModalLayer(dialog);
  EXPECT_EQ(log, Log{"A:gotfocus"});
  EXPECT_EQ(manager.focusWidget, a);
  EXPECT_TRUE(manager.modalLayers.empty());
  EXPECT_EQ(manager.GetEnabledWidgetAt(5, 5), a);
}

TEST_F(WidgetManagerTest, WidgetsBelowALayerAreStillUpdatedAndDrawn) {
  RecordingWidget* below = Add("below", Rect(0, 0, 50, 50));
  RecordingWidget* dialog = Add("dialog", Rect(10, 10, 20, 20));
  below->logUpdates = true;
  dialog->logUpdates = true;
  // The layer cuts off input but not updating or drawing, so the picture behind a dialog keeps
  // living. Both walks go from the bottom widget to the top one.
  manager.PushModalLayerDefault(dialog);
  log.clear();
  manager.UpdateFrame();
  manager.DrawScreen();
  EXPECT_EQ(log, (Log{"below:update", "dialog:update", "below:draw", "dialog:draw"}));
  // The point 40,40 lies inside the lower widget and outside the dialog, which spans 10 to 30. The
  // hit test still finds nothing there, because the layer hides what lies below it.
  EXPECT_EQ(manager.GetWidgetAt(40, 40), nullptr);
  EXPECT_EQ(manager.GetWidgetAt(15, 15), dialog);
}

TEST_F(WidgetManagerTest, PoppingALayerWhosePreviousBaseWasRemovedAlsoPopsTheLayerBelow) {
  RecordingWidget* field = Add("F", Rect(0, 0, 50, 50));
  RecordingWidget* first = Add("D1", Rect(60, 0, 50, 50));
  RecordingWidget* second = Add("D2", Rect(120, 0, 50, 50));
  manager.SetFocus(field);
  manager.PushModalLayerDefault(first);
  manager.PushModalLayerDefault(second);
  // The first dialog is the base that the second layer would return to. Once it is gone, popping
  // the second layer must not make a removed widget the base again.
  manager.RemoveWidget(first);
  log.clear();

  manager.PopModalLayer(second);
  EXPECT_TRUE(manager.modalLayers.empty());
  EXPECT_EQ(manager.baseModalWidget, nullptr);
  EXPECT_EQ(manager.focusWidget, field);
  // One entry only: the focus goes straight back to the field and does not stop at the layer in
  // between.
  EXPECT_EQ(log, Log{"F:gotfocus"});
  EXPECT_EQ(manager.GetEnabledWidgetAt(5, 5), field);
}

TEST_F(WidgetManagerTest, CtrlTabGivesTheFocusWidgetOnlyItsKeyDown) {
  RecordingWidget* field = Add("F", Rect(0, 0, 50, 50));
  manager.SetFocus(field);
  log.clear();
  // With Control down, Tab's character and its key-up are held back, while its key-down and
  // Control's own key-up get through. The second Tab comes after Control is released and is
  // delivered in full, which shows that the holding back does not outlast the combination.
  Feed(manager, {Key(WM_KEYDOWN, VK_CONTROL), Key(WM_KEYDOWN, VK_TAB), Char(u'\t'), Key(WM_KEYUP, VK_TAB),
                 Key(WM_KEYUP, VK_CONTROL), Key(WM_KEYDOWN, VK_TAB), Char(u'\t'), Key(WM_KEYUP, VK_TAB)});
  EXPECT_EQ(log, (Log{"F:keydown 17", "F:keydown 9", "F:keyup 17", "F:keydown 9", "F:char 9", "F:keyup 9"}));
}

TEST_F(WidgetManagerTest, KeysAndCharactersGoToTheFocusWidgetAndTheKeyTableFollowsThem) {
  RecordingWidget* field = Add("F", Rect(0, 0, 50, 50));
  // This press comes before there is a focus widget, so no widget hears of it. Its release below
  // still reaches the field, which by then has the focus.
  Feed(manager, {Key(WM_KEYDOWN, 'A')});
  EXPECT_TRUE(manager.keyDown['A']) << "the table is kept without a focus widget";
  manager.SetFocus(field);
  log.clear();
  // System keys take the same way as ordinary ones, and characters outside Latin arrive as whole
  // 16-bit units: 0x0436 is 1078. The wheel amounts are divided by 120, so -240 becomes -2 and 120
  // becomes 1.
  Feed(manager, {Key(WM_SYSKEYDOWN, VK_MENU), Char(0x0436), Key(WM_SYSKEYUP, VK_MENU), Key(WM_KEYUP, 'A'),
                 Wheel(-240), Wheel(120)});
  EXPECT_EQ(log, (Log{"F:keydown 18", "F:char 1078", "F:keyup 18", "F:keyup 65", "F:wheel -2", "F:wheel 1"}));
  EXPECT_FALSE(manager.keyDown['A']);
  EXPECT_FALSE(manager.keyDown[VK_MENU]);
  // 300 and -1 are no valid indexes for the key table, so the manager has to check the range
  // before it touches the table. The calls add one entry each to the six already in the log.
  manager.OnKeyDown(300);
  manager.OnKeyUp(-1);
  EXPECT_EQ(log.size(), 8u) << "codes outside the table still reach the widget";
}

TEST_F(WidgetManagerTest, LosingTheApplicationFocusReleasesHeldKeysInOrderThenTheFocus) {
  RecordingWidget* field = Add("F", Rect(0, 0, 50, 50));
  manager.SetFocus(field);
  Feed(manager, {Key(WM_KEYDOWN, 'B'), Key(WM_KEYDOWN, 'A'), Key(WM_KEYDOWN, VK_SHIFT)});
  log.clear();
  manager.OnAppLostFocus();
  manager.OnAppLostFocus();
  // The releases follow the key codes upwards, 16, 65, 66, and not the order of pressing, which
  // was B, A, Shift. They come before the loss of focus so that the field can still receive them.
  // The second call adds nothing.
  EXPECT_EQ(log, (Log{"F:keyup 16", "F:keyup 65", "F:keyup 66", "F:lostfocus"}));
  for (bool down : manager.keyDown) EXPECT_FALSE(down);
  log.clear();
  manager.OnAppGotFocus();
  manager.OnAppGotFocus();
  EXPECT_EQ(log, Log{"F:gotfocus"});
  // The manager remembers its focus widget while the application is in the background; only the
  // widget is told of the loss, and later of the return.
  EXPECT_EQ(manager.focusWidget, field);
}

TEST_F(WidgetManagerTest, FocusGoesOnlyToWidgetsOfThisManagerAndWaitsForTheApplicationFocus) {
  RecordingWidget* field = Add("F", Rect(0, 0, 50, 50));
  RecordingWidget loose(&log, "loose");
  // A widget that was never added is turned down, and the focus stays empty.
  manager.SetFocus(&loose);
  EXPECT_EQ(manager.focusWidget, nullptr);
  manager.OnAppLostFocus();
  manager.SetFocus(field);
  EXPECT_EQ(manager.focusWidget, field);
  EXPECT_FALSE(field->hasFocus) << "told only once the application has the focus";
  manager.OnAppGotFocus();
  EXPECT_TRUE(field->hasFocus);
  manager.SetFocus(nullptr);
  // One pair only: setting the focus in the background sent no hook, and the return of the
  // application focus sent the one that was held over.
  EXPECT_EQ(log, (Log{"F:gotfocus", "F:lostfocus"}));
}

TEST_F(WidgetManagerTest, APressOnAWidgetThatWantsTheFocusGivesItTheFocusBeforeThePress) {
  RecordingWidget* first = Add("A", Rect(0, 0, 50, 50));
  RecordingWidget* second = Add("B", Rect(60, 0, 50, 50));
  first->wantsFocus = true;
  second->wantsFocus = true;
  Settle();
  // No move comes first, so each press has to find the widget under it, and the enter and leave
  // hooks come from the press itself. The old focus widget loses the focus before the new one
  // gains it.
  Feed(manager, {Mouse(WM_LBUTTONDOWN, 5, 5), Mouse(WM_LBUTTONUP, 5, 5), Mouse(WM_LBUTTONDOWN, 65, 5)});
  EXPECT_EQ(log, (Log{"A:enter", "A:gotfocus", "A:down 5,5 b0 x1", "A:up 5,5 b0 x1", "A:leave", "B:enter",
                      "A:lostfocus", "B:gotfocus", "B:down 5,5 b0 x1"}));
}

TEST_F(WidgetManagerTest, ADisabledWidgetOnTopHidesTheEnabledOneUnderIt) {
  RecordingWidget* under = Add("under", Rect(0, 0, 50, 50));
  RecordingWidget* over = Add("over", Rect(10, 10, 20, 20));
  over->SetDisabled(true);
  Settle();
  EXPECT_EQ(manager.GetWidgetAt(15, 15), over);
  // The search stops at the topmost widget under the point and tests only that one for being
  // enabled. It does not go on to the widget beneath, so a click on a disabled widget cannot fall
  // through.
  EXPECT_EQ(manager.GetEnabledWidgetAt(15, 15), nullptr);
  EXPECT_EQ(manager.GetEnabledWidgetAt(5, 5), under);
  Feed(manager, {Mouse(WM_MOUSEMOVE, 15, 15), Mouse(WM_LBUTTONDOWN, 15, 15), Mouse(WM_LBUTTONUP, 15, 15)});
  EXPECT_TRUE(log.empty());
}

TEST_F(WidgetManagerTest, RemovingOrDisablingAWidgetEndsItsHoverCaptureAndFocus) {
  // Both ways of taking a widget out of use must clean up alike, so the same expectations run
  // twice, each time with a new widget.
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "removed" : "disabled");
    RecordingWidget* a = Add("A", Rect(0, 0, 50, 50));
    manager.SetFocus(a);
    Feed(manager, {Mouse(WM_MOUSEMOVE, 5, 5), Mouse(WM_LBUTTONDOWN, 5, 5), Mouse(WM_RBUTTONDOWN, 7, 8)});
    log.clear();
    if (remove)
      manager.RemoveWidget(a);
    else
      a->SetDisabled(true);
    // One release is made up for each button held, in button order, at the last known position 7,8
    // and not where each button went down.
    EXPECT_EQ(log, (Log{"A:leave", "A:up 7,8 b0 x1", "A:up 7,8 b1 x1", "A:lostfocus"}));
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(manager.lastDownWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.heldOnCapture, 0);
    // The real releases arrive late, after the made-up ones. They are sent so that the next round
    // starts with no button down.
    Feed(manager, {Mouse(WM_LBUTTONUP, 7, 8), Mouse(WM_RBUTTONUP, 7, 8)});
    manager.RemoveWidget(a);
  }
}

TEST_F(WidgetManagerTest, ReleasingCapturedButtonsAlsoDropsButtonsHeldOutsideEveryWidget) {
  RecordingWidget* a = Add("A", Rect(0, 0, 50, 50));
  Feed(manager, {Mouse(WM_LBUTTONDOWN, 100, 100)});
  ASSERT_EQ(manager.heldOnCapture, 1);
  // No widget captured this press, so there is no one to send a release to, but the held state
  // must go all the same. If it stayed, later moves would count as drags and enter nothing.
  manager.ReleaseCapturedButtons();
  EXPECT_EQ(manager.heldOnCapture, 0);
  Settle();
  Feed(manager, {Mouse(WM_MOUSEMOVE, 5, 5)});
  EXPECT_EQ(manager.overWidget, a) << "moves are hover again, not drags";

  Feed(manager, {Mouse(WM_MBUTTONDOWN, 5, 5)});
  log.clear();
  manager.ReleaseCapturedButtons();
  EXPECT_EQ(log, Log{"A:up 5,5 b2 x1"});
}

TEST_F(WidgetManagerTest, AClickOutsideTheTransientPopupRemovesItAndGoesOn) {
  RecordingWidget* under = Add("under", Rect(0, 0, 200, 200));
  // The popup lives on the stack, so it must be out of the manager before the test ends; the
  // outside click below sees to that.
  RecordingWidget popup(&log, "P", Rect(10, 10, 20, 20));
  manager.SetTransientPopup(&popup);
  EXPECT_TRUE(manager.HasWidget(&popup));
  Settle();
  Feed(manager, {Mouse(WM_LBUTTONDOWN, 15, 15), Mouse(WM_LBUTTONUP, 15, 15)});
  EXPECT_EQ(manager.transientPopup, &popup);
  log.clear();
  Feed(manager, {Mouse(WM_LBUTTONDOWN, 100, 100)});
  EXPECT_EQ(manager.transientPopup, nullptr);
  EXPECT_FALSE(manager.HasWidget(&popup));
  // The popup is removed before the press is delivered, so the same click also works on the widget
  // below and is not used up by closing the popup.
  EXPECT_EQ(log, (Log{"P:leave", "under:enter", "under:down 100,100 b0 x1"}));
  EXPECT_TRUE(under->dirty) << "the area the popup covered is redrawn";
}

TEST_F(WidgetManagerTest, AddingMovingAndHidingWidgetsRetestsTheStillMouse) {
  // The one real mouse move of this test. The later enters and leaves come from testing this
  // remembered position, 15,15, again whenever the widgets change.
  Feed(manager, {Mouse(WM_MOUSEMOVE, 15, 15)});
  RecordingWidget* a = Add("A", Rect(0, 0, 50, 50));
  EXPECT_EQ(log, Log{"A:enter"});
  a->Move(100, 100);
  a->Move(0, 0);
  a->SetVisible(false);
  // After the mouse has left the window the remembered position no longer counts, so showing A
  // over the same point enters nothing.
  manager.OnMouseExit();
  a->SetVisible(true);
  EXPECT_EQ(log, (Log{"A:enter", "A:leave", "A:enter", "A:leave"})) << "outside the window nothing is entered";
}

TEST_F(WidgetManagerTest, UpdatesRunOncePerFrameInDrawingOrderUnderTheFlagsInForce) {
  RecordingWidget* a = Add("A", Rect(0, 0, 10, 10));
  RecordingWidget* quiet = Add("Q", Rect(0, 0, 10, 10));
  RecordingWidget child(&log, "Qchild", Rect(0, 0, 5, 5));
  RecordingWidget* restless = Add("R", Rect(50, 50, 10, 10));
  quiet->AddWidget(&child);
  // Flags are changed on the way down the tree: taking the update flag from Q also stops its
  // child, while R, a later sibling, is not affected.
  quiet->flagModifier.removeFlags = Gleam::WidgetFlagUpdate;
  // With this flag the widget is marked dirty in each update, so it is drawn again every frame
  // without asking for it.
  restless->flagModifier.addFlags = Gleam::WidgetFlagMarkDirty;
  for (RecordingWidget* w : {a, quiet, &child, restless}) w->logUpdates = true;
  Settle();

  EXPECT_TRUE(manager.UpdateFrame()) << "the manager's own flag stays set";
  EXPECT_EQ(log, (Log{"A:update", "R:update"}));
  EXPECT_EQ(a->updateCount, 1);
  EXPECT_TRUE(restless->dirty);
  EXPECT_FALSE(a->dirty);
  EXPECT_EQ(manager.updateCount, 1);
  EXPECT_EQ(manager.lastUpdateCount, 1);

  log.clear();
  manager.UpdateFrameFraction(0.5f);
  EXPECT_EQ(log, (Log{"A:fraction", "R:fraction"}));
  // The child is a local that dies before its parent, so it has to be unlinked here. The same
  // holds for the other tests with a child on the stack.
  quiet->RemoveWidget(&child);
}

TEST_F(WidgetManagerTest, ANestedUpdateFromInsideAWidgetDoesNotBreakTheOuterWalk) {
  // A widget's update that runs a modal loop, as a dialog waiting for its answer does.
  static Gleam::WidgetManager* running = nullptr;
  running = &manager;
  RecordingWidget* first = Add("A", Rect(0, 0, 10, 10));
  RecordingWidget* second = Add("B", Rect(0, 0, 10, 10));
  RecordingWidget* third = Add("C", Rect(0, 0, 10, 10));
  for (RecordingWidget* w : {first, second, third}) w->logUpdates = true;
  // The hook clears itself first so that it runs once. It then removes its own widget in the
  // middle of the outer walk, which must find its way on although its current place is gone.
  second->onUpdate = [](RecordingWidget* self) {
    self->onUpdate = nullptr;
    running->RemoveWidget(self);
    running->UpdateFrame();
  };
  log.clear();
  manager.UpdateFrame();
  // The nested frame updates A and C under a newer count. When the outer walk goes on it comes to
  // C, sees that count and skips it, so C is noted once and not twice.
  EXPECT_EQ(log, (Log{"A:update", "B:update", "A:update", "C:update"})) << "C has had its update of this count";
}

TEST_F(WidgetManagerTest, OnlyDirtyTopLevelWidgetsAreDrawnEachWithItsWholeSubtree) {
  Gleam::MemoryImage screen;
  screen.CreateBlank(100, 40);
  manager.screenImage = &screen;
  RecordingWidget* a = Add("A", Rect(0, 0, 20, 20));
  RecordingWidget* b = Add("B", Rect(30, 0, 40, 20));
  RecordingWidget child(&log, "Bchild", Rect(5, 5, 10, 10));
  RecordingWidget* hidden = Add("H", Rect(80, 0, 10, 10));
  hidden->SetVisible(false);
  b->AddWidget(&child);
  child.fill = Gleam::Color(255, 0, 0);
  log.clear();

  EXPECT_TRUE(manager.DrawScreen());
  EXPECT_EQ(log, (Log{"A:draw", "B:draw", "Bchild:draw"}));
  // Pixels lie row by row, 100 to a row, all read in row 10. B starts at x = 30 and its child at
  // 30 + 5 = 35, so x = 40 is the child's red, x = 34 is B's white, and x = 25 lies between A and
  // B and stays untouched.
  const uint32_t* pixels = screen.GetBits();
  EXPECT_EQ(pixels[10 * 100 + 40], 0xFFFF0000u) << "the child is drawn at its parent's offset";
  EXPECT_EQ(pixels[10 * 100 + 34], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[10 * 100 + 25], 0u);

  log.clear();
  EXPECT_FALSE(manager.DrawScreen()) << "nothing dirty, nothing drawn";
  EXPECT_TRUE(log.empty());

  // A mark on a nested widget travels up to its top-level widget, which is then drawn with all it
  // contains, while A is left alone.
  child.MarkDirty();
  EXPECT_TRUE(manager.DrawScreen());
  EXPECT_EQ(log, (Log{"B:draw", "Bchild:draw"}));
  EXPECT_FALSE(a->dirty || b->dirty || child.dirty || hidden->dirty);

  log.clear();
  Gleam::MemoryImage shot;
  shot.CreateBlank(100, 40);
  Gleam::Graphics g(&shot);
  manager.RenderWidgetsToImage(&g);
  EXPECT_EQ(log, (Log{"A:draw", "B:draw", "Bchild:draw"})) << "a capture draws every visible widget";
  b->RemoveWidget(&child);
  // The image is a local and is gone before the fixture's manager, which must not keep pointing to
  // it.
  manager.screenImage = nullptr;
}

TEST_F(WidgetManagerTest, ASeeThroughWidgetRedrawsTheOpaqueCoverUnderItAndStopsThere) {
  RecordingWidget* ground = Add("ground", Rect(0, 0, 100, 100));
  RecordingWidget* cover = Add("cover", Rect(10, 10, 50, 50));
  RecordingWidget* glass = Add("glass", Rect(20, 20, 10, 10));
  RecordingWidget* aside = Add("aside", Rect(70, 70, 10, 10));
  glass->seeThrough = true;
  Settle();
  // What lies under see-through glass must be drawn first, or the glass would be blended onto its
  // own old picture. The cover spans 10 to 60 and contains the glass at 20 to 30, so nothing below
  // the cover is needed.
  glass->MarkDirty();
  EXPECT_TRUE(cover->dirty);
  EXPECT_FALSE(ground->dirty);
  EXPECT_FALSE(aside->dirty);
  manager.DrawScreen();
  EXPECT_EQ(log, (Log{"cover:draw", "glass:draw"}));

  log.clear();
  cover->notOccluder = true;
  glass->MarkDirty();
  manager.DrawScreen();
  EXPECT_EQ(log, (Log{"ground:draw", "cover:draw", "glass:draw", "aside:draw"}))
      << "a widget that is no occluder lets the marking through to the ground and what lies on it";
}

TEST_F(WidgetManagerTest, AnOpaqueWidgetMarkedDirtyTakesTheOverlappingWidgetsAboveItAlong) {
  RecordingWidget* bottom = Add("bottom", Rect(0, 0, 50, 50));
  Add("over", Rect(40, 40, 20, 20));
  Add("touching", Rect(50, 0, 20, 20));
  Add("overOver", Rect(55, 55, 20, 20));
  Settle();
  // Drawing the bottom widget paints over whatever overlaps it from above, so those widgets must
  // follow. The marking spreads from one to the next: overOver, starting at 55, misses the bottom
  // widget, which ends at 50, but overlaps over, which ends at 60.
  bottom->MarkDirty();
  manager.DrawScreen();
  EXPECT_EQ(log, (Log{"bottom:draw", "over:draw", "overOver:draw"})) << "touching edges do not overlap";
}

}  // namespace

namespace {

// Random changes to a tree of overlapping widgets, opaque and see-through, nested and not; after
// each DrawScreen the screen must show what drawing the whole tree afresh shows. A ground widget
// below everything keeps every pixel defined, so that the two pictures can be compared whole.
class RedrawComparison {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  explicit RedrawComparison(uint32_t seed) : random(seed) {
    screen.CreateBlank(kWidth, kHeight);
    manager.screenImage = &screen;
    manager.SetMouseMapping(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight));
    ground = Make(Rect(0, 0, kWidth, kHeight), false);
    // The lower priority keeps the ground beneath the others even when one of them is sent to the
    // back.
    ground->zPriority = -1;
    manager.AddWidget(ground);
    for (int i = 0; i < 9; ++i) {
      RecordingWidget* widget = Make(RandomRect(kWidth, kHeight), i % 3 == 0);
      widget->zPriority = i == 8 ? 1 : 0;  // one that stays above the others
      manager.AddWidget(widget);
      top.push_back(widget);
    }
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        RecordingWidget* child = Make(RandomRect(20, 20), j == 1);
        top[static_cast<size_t>(i)]->AddWidget(child);
        nested.push_back(child);
      }
    }
  }
  ~RedrawComparison() {
    // Both top-level and nested widgets are unlinked through their parent before the vector
    // destroys them, so no parent is left with a pointer to a dead child.
    for (auto& widget : widgets)
      if (widget->parent != nullptr) widget->parent->RemoveWidget(widget.get());
    manager.screenImage = nullptr;
  }

  // A random change; its text for the failure message.
  std::string Change() {
    // Both picks come from all top-level widgets, so w and ref can be the same one, and either may
    // be hidden or removed at the time. The manager's ordering calls have to cope with that.
    RecordingWidget* w = top[Pick(top.size())];
    RecordingWidget* ref = top[Pick(top.size())];
    switch (Pick(11)) {
      case 0:
        w->ResizeRect(RandomRect(kWidth, kHeight));
        return w->name + " resized";
      case 1:
        w->SetVisible(!w->visible);
        return w->name + (w->visible ? " shown" : " hidden");
      case 2:
        w->MarkDirty();
        return w->name + " marked";
      case 3:
        manager.BringToFront(w);
        return w->name + " to the front";
      case 4:
        manager.BringToBack(w);
        return w->name + " to the back";
      case 5:
        manager.PutBehind(w, ref);
        return w->name + " behind " + ref->name;
      case 6:
        manager.PutInFront(w, ref);
        return w->name + " in front of " + ref->name;
      case 7:
        w->fill = RandomColour(w->seeThrough);
        // The fill is a plain field, so changing it marks nothing; without this call the screen
        // would rightly keep the old colour and the comparison would fail.
        w->MarkDirty();
        return w->name + " recoloured";
      case 8:
        if (w->parent == &manager) {
          manager.RemoveWidget(w);
          return w->name + " removed";
        }
        manager.AddWidget(w);
        return w->name + " added";
      case 9: {
        RecordingWidget* child = nested[Pick(nested.size())];
        child->ResizeRect(RandomRect(20, 20));
        return child->name + " resized";
      }
      default: {
        RecordingWidget* child = nested[Pick(nested.size())];
        child->fill = RandomColour(child->seeThrough);
        child->MarkDirty();
        return child->name + " recoloured";
      }
    }
  }

  // Empty when the screen shows the tree, else where it does not.
  std::string Compare() {
    // The partial redraw runs first, onto the lasting screen. The whole tree is then drawn onto a
    // blank image whatever is dirty, and the first pixel that differs is reported: index 130 is
    // 130 % 64 = 2 across and 130 / 64 = 2 down.
    manager.DrawScreen();
    Gleam::MemoryImage fresh;
    fresh.CreateBlank(kWidth, kHeight);
    Gleam::Graphics g(&fresh);
    manager.RenderWidgetsToImage(&g);
    const uint32_t* shown = screen.GetBits();
    const uint32_t* wanted = fresh.GetBits();
    for (int i = 0; i < kWidth * kHeight; ++i) {
      if (shown[i] != wanted[i]) {
        std::ostringstream where;
        where << "pixel " << i % kWidth << "," << i / kWidth << " shows " << std::hex << shown[i] << " instead of "
              << wanted[i];
        return where.str();
      }
    }
    return {};
  }

  size_t Pick(size_t n) { return static_cast<size_t>(random() % n); }

 private:
  RecordingWidget* Make(Rect bounds, bool seeThrough) {
    widgets.push_back(std::make_unique<RecordingWidget>(nullptr, "w" + std::to_string(widgets.size()), bounds));
    RecordingWidget* widget = widgets.back().get();
    widget->seeThrough = seeThrough;
    widget->fill = RandomColour(seeThrough);
    return widget;
  }
  Rect RandomRect(int areaWidth, int areaHeight) {
    // For the 64-wide screen x runs from -8 to 65, so a widget can stick out over an edge or lie
    // wholly outside. Sizes start at 1, so no rectangle is empty.
    const int x = static_cast<int>(random() % static_cast<uint32_t>(areaWidth + 10)) - 8;
    const int y = static_cast<int>(random() % static_cast<uint32_t>(areaHeight + 10)) - 8;
    return Rect(x, y, 1 + static_cast<int>(random() % 30), 1 + static_cast<int>(random() % 24));
  }
  // An opaque widget must cover what it is drawn over; only a see-through one may let it show.
  Gleam::Color RandomColour(bool seeThrough) {
    const auto channel = [this] { return static_cast<int>(random() % 256); };
    // A see-through colour gets an alpha from 40 to 219, so it is neither invisible nor opaque,
    // and a wrong layer below it shows in the blended pixel.
    return Gleam::Color(channel(), channel(), channel(), seeThrough ? 40 + static_cast<int>(random() % 180) : 255);
  }

  std::mt19937 random;
  Gleam::MemoryImage screen;
  Gleam::WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<RecordingWidget>> widgets;
  RecordingWidget* ground = nullptr;
  std::vector<RecordingWidget*> top;
  std::vector<RecordingWidget*> nested;
};

TEST(WidgetRedraw, TheScreenAlwaysShowsTheTreeAfterRandomChanges) {
  // The fixed seed makes repeated runs of one build go through the same changes, so a reported
  // step can be reached again.
  RedrawComparison tree(20261213);
  ASSERT_EQ(tree.Compare(), "") << "the first frame";
  std::vector<std::string> frame;
  for (int step = 0; step < 3000; ++step) {
    frame.push_back(tree.Change());
    // Several changes between two frames more often than not: a widget already dirty must still
    // be handled right.
    if (tree.Pick(3) != 0) continue;
    const std::string fault = tree.Compare();
    std::string changes;
    for (const std::string& change : frame) changes += "\n  " + change;
    ASSERT_EQ(fault, "") << "after step " << step << ", the frame's changes:" << changes;
    frame.clear();
  }
}

}  // namespace
