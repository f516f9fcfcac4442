/*
 * Checks a dialog with header, body, footer and up to two buttons: its height, layout, dragging,
 * results, modal loop and painting. A click goes from the manager to a dialog button and on to the
 * dialog, which stores the button's id in result and informs its listener. The buttons are
 * separate widgets in the manager, so their rectangles use the manager's coordinates, not the
 * dialog's. The drawing tests need no manager and read the recorded image operations and font
 * logs.
 */
#include "framework/widgets/Dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetTestSupport.h"

using Gleam::Color;
using Gleam::Dialog;
using Gleam::DialogButton;
using Gleam::Graphics;
using Gleam::Rect;
using platform::WM_LBUTTONDBLCLK;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using standard_widgets_test::App;
using standard_widgets_test::Log;
using standard_widgets_test::Picture;
using standard_widgets_test::RecordingImage;
using standard_widgets_test::SystemFonts;
using standard_widgets_test::TextFont;
using standard_widgets_test::Utf8;
using widget_test::Feed;
using widget_test::Mouse;

namespace {

class DialogRecordingListener : public Gleam::DialogListener {
 public:
  void OnDialogButtonPress(int dialogId, int buttonId) override {
    log.push_back("press " + std::to_string(dialogId) + " " + std::to_string(buttonId));
  }
  void OnDialogButtonDepress(int dialogId, int buttonId) override {
    log.push_back("depress " + std::to_string(dialogId) + " " + std::to_string(buttonId));
  }
  Log log;
};

// Gives a fixed two-slot string such as "[1000 OK][1001 CANCEL]", with "[]" for a missing button,
// so one comparison covers presence, order, ids and labels.
std::string Labels(Dialog& dialog) {
  std::string out;
  for (DialogButton* b : {dialog.firstButton.get(), dialog.secondButton.get()})
    out += b != nullptr ? "[" + std::to_string(b->id) + " " + Utf8(b->label) + "]" : "[]";
  return out;
}

// Modes 1 and 2 have fixed labels; mode 3 makes a single button labelled with the footer text,
// here "Close".
TEST(Dialog, ButtonModesMakeTheirButtons) {
  struct Case {
    int mode;
    std::string buttons;
  } cases[] = {{0, "[][]"}, {1, "[1000 YES][1001 NO]"}, {2, "[1000 OK][1001 CANCEL]"}, {3, "[1000 Close][]"}};
  for (const Case& c : cases) {
    Dialog dialog(nullptr, nullptr, 5, true, u"Title", u"Text", u"Close", c.mode);
    EXPECT_EQ(Labels(dialog), c.buttons) << c.mode;
  }
}

TEST(Dialog, PreferredHeightAddsThePartsThatAreThere) {
  // Insets 24 on each side; fonts 10 high with no ascent padding; buttons 24 high.
  struct Case {
    std::u16string header, lines, footer;
    int mode;
    // A title alone gives 48 + 10 = 58, without a gap, as nothing follows it. Title, footer and
    // two buttons give 48 + 10 + 8 + 10 + 8 + 24 + 8 = 116.
    int height;
  } cases[] = {
      {u"", u"", u"", 0, 48},
      {u"Title", u"", u"", 0, 58},
      {u"", u"", u"Close", 3, 48 + 24 + 8},  // the footer is the button's label, not a line
      {u"Title", u"", u"Footer", 1, 48 + 10 + 8 + 10 + 8 + 24 + 8},
      {u"", u"", u"", 2, 48 + 24 + 8},
  };
  for (const Case& c : cases) {
    TextFont font;
    Dialog dialog(nullptr, nullptr, 1, false, c.header, c.lines, c.footer, c.mode);
    dialog.SetHeaderFont(&font);
    dialog.SetLinesFont(&font);
    EXPECT_EQ(dialog.GetPreferredHeight(300), c.height) << Utf8(c.header) << "/" << Utf8(c.footer) << "/" << c.mode;
  }
}

// The two dialogs differ just in their body text, so the insets cancel out and the height
// difference is the body alone.
TEST(Dialog, BodyHeightIsTheWrappedText) {
  TextFont font;
  Dialog without(nullptr, nullptr, 1, false, u"", u"", u"", 0);
  Dialog with(nullptr, nullptr, 1, false, u"", u"one two three four five", u"", 0);
  for (Dialog* d : {&without, &with}) {
    d->SetLinesFont(&font);
    d->SetHeaderFont(&font);
  }
  // Measuring needs no image, hence the null target. The text is 23 * 6 = 138 pixels long and has
  // to wrap at 48.
  Graphics measure(nullptr);
  measure.SetFont(&font);
  // 100 wide leaves 100 - 48 - 4 = 48 for the text.
  const int wrapped = measure.MeasureWrappedText(48, u"one two three four five", 10);
  EXPECT_GT(wrapped, 10);
  EXPECT_EQ(with.GetPreferredHeight(100) - without.GetPreferredHeight(100), wrapped);
}

TEST(Dialog, ButtonsAreLaidOutAlongTheBottomEdge) {
  struct Case {
    int mode;
    // The dialog is 300 x 200 at (100, 100), so x is 100 + 24 and y is 300 - 24 - 24 = 252. Two
    // buttons share the inner width of 252 with a gap of 8: (252 - 8) / 2 = 122 each, the second
    // starting at 124 + 122 + 8 = 254.
    Rect first, second;
  } cases[] = {
      {2, Rect(124, 252, 122, 24), Rect(254, 252, 122, 24)},
      {3, Rect(124, 252, 252, 24), Rect()},
  };
  for (const Case& c : cases) {
    Dialog dialog(nullptr, nullptr, 1, false, u"", u"", u"Close", c.mode);
    dialog.Resize(100, 100, 300, 200);
    EXPECT_EQ(dialog.firstButton->GetRect(), c.first) << c.mode;
    // Mode 3 has no second button; its empty Rect in the table is a placeholder and is not
    // compared.
    if (dialog.secondButton) {
      EXPECT_EQ(dialog.secondButton->GetRect(), c.second) << c.mode;
    }
  }
}

// The listener set here replaces the one the dialog takes from the host. The dialog is declared
// last and so destroyed first, before the listener it points to.
struct DialogRig {
  explicit DialogRig(int mode = 2) : dialog(nullptr, nullptr, 5, true, u"Title", u"Text", u"", mode) {
    dialog.listener = &listener;
    dialog.Resize(100, 100, 300, 200);
    app.manager.AddWidget(&dialog);
  }
  App app;
  DialogRecordingListener listener;
  Dialog dialog;
};

TEST(Dialog, ButtonsJoinTheManagerAboveTheDialogAndLeaveWithIt) {
  DialogRig rig;
  // The list runs from bottom to top, so the buttons must follow the dialog to lie above it. This
  // is a copy and has to be taken again after a change to the manager.
  std::vector<Gleam::Widget*> order(rig.app.manager.children.begin(), rig.app.manager.children.end());
  EXPECT_EQ(order,
            (std::vector<Gleam::Widget*>{&rig.dialog, rig.dialog.firstButton.get(), rig.dialog.secondButton.get()}));
  Gleam::Widget other;
  other.zPriority = 1;
  rig.app.manager.AddWidget(&other);
  rig.app.manager.BringToFront(&rig.dialog);
  order.assign(rig.app.manager.children.begin(), rig.app.manager.children.end());
  EXPECT_EQ(order.front(), &other);
  EXPECT_EQ(order[1], &rig.dialog);
  rig.app.manager.RemoveWidget(&rig.dialog);
  order.assign(rig.app.manager.children.begin(), rig.app.manager.children.end());
  EXPECT_EQ(order, (std::vector<Gleam::Widget*>{&other}));
}

// x 300 lies in the second button (254 to 376), id 1001, and x 150 in the first (124 to 246), id
// 1000. A later click overwrites the result.
TEST(Dialog, ButtonClicksReachTheListenerAndSetTheResult) {
  DialogRig rig;
  EXPECT_EQ(rig.dialog.result, Dialog::kNoResult);
  Feed(rig.app.manager,
       {Mouse(WM_MOUSEMOVE, 300, 260), Mouse(WM_LBUTTONDOWN, 300, 260), Mouse(WM_LBUTTONUP, 300, 260)});
  EXPECT_EQ(rig.listener.log, (Log{"press 5 1001", "depress 5 1001"}));
  EXPECT_EQ(rig.dialog.result, 1001);
  Feed(rig.app.manager,
       {Mouse(WM_MOUSEMOVE, 150, 260), Mouse(WM_LBUTTONDOWN, 150, 260), Mouse(WM_LBUTTONUP, 150, 260)});
  EXPECT_EQ(rig.dialog.result, 1000);
  rig.dialog.OnButtonPress(7);
  rig.dialog.OnButtonDepress(7);
  EXPECT_EQ(rig.dialog.result, 1000) << "other ids are not the dialog's";
}

// The application has to exist before the dialog, which takes its listener from the host during
// construction.
TEST(Dialog, TheHostsListenerListensUnlessToldOtherwise) {
  App app;
  Dialog dialog(nullptr, nullptr, 1, false, u"", u"", u"", 0);
  EXPECT_EQ(dialog.listener, app.app.GetDefaultDialogListener());
}

TEST(Dialog, DraggingStaysNearTheManagersArea) {
  struct Case {
    int toX, toY;
    int x, y;
    // The grab point is 10,10 inside the dialog, and an ordinary move keeps it: 130 - 10 = 120.
    // Far right and down, the dialog ends at 732 + 300 = 1032 and 576 + 200 = 776, 8 past an area
    // of 1024 x 768. The grab point then becomes 300 - 8 - 1 = 291 and 200 - 8 - 1 = 191, the
    // area's last pixel.
    int dragX, dragY;
  } cases[] = {
      {130, 130, 120, 120, 10, 10},      // an ordinary move
      {-500, 110, -8, 100, 8, 10},       // far left: 8 pixels out, the grab point 8 inside
      {2000, 2000, 732, 576, 291, 191},  // far right and down
  };
  for (const Case& c : cases) {
    DialogRig rig;
    Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 110, 110), Mouse(WM_LBUTTONDOWN, 110, 110)});
    EXPECT_EQ(rig.app.app.GetCursorType(), 2);
    Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, c.toX, c.toY)});
    EXPECT_EQ(rig.dialog.x, c.x) << c.toX;
    EXPECT_EQ(rig.dialog.y, c.y) << c.toY;
    EXPECT_EQ(rig.dialog.dragX, c.dragX) << c.toX;
    EXPECT_EQ(rig.dialog.dragY, c.dragY) << c.toY;
    Feed(rig.app.manager, {Mouse(WM_LBUTTONUP, c.toX, c.toY)});
    EXPECT_FALSE(rig.dialog.dragging);
    EXPECT_EQ(rig.app.app.GetCursorType(), 0);
  }
}

// A double-click message does not start a drag; a drag would have moved x to 150 - 10 = 140.
TEST(Dialog, DoubleClickDoesNotDrag) {
  DialogRig rig;
  Feed(rig.app.manager,
       {Mouse(WM_MOUSEMOVE, 110, 110), Mouse(WM_LBUTTONDBLCLK, 110, 110), Mouse(WM_MOUSEMOVE, 150, 150)});
  EXPECT_EQ(rig.dialog.x, 100);
  EXPECT_FALSE(rig.dialog.dragging);
}

using ScriptedApp = widget_test::WidgetTestHost;

TEST(Dialog, RunUntilResultRunsTheApplicationUntilAnswered) {
  ScriptedApp app;
  Gleam::WidgetManager& manager = *app.GetWidgetManager();
  Dialog dialog(nullptr, nullptr, 8, true, u"Sure?", u"", u"", 1);
  dialog.Resize(100, 100, 300, 200);
  manager.AddWidget(&dialog);
  // The user thinks for three steps, then clicks YES.
  app.step = [&](int step) {
    // The callback plays the user inside the modal loop. Its return value of true lets the loop go
    // on, so it is the click on the first button that ends it.
    if (step == 4)
      Feed(manager, {Mouse(WM_MOUSEMOVE, 150, 260), Mouse(WM_LBUTTONDOWN, 150, 260), Mouse(WM_LBUTTONUP, 150, 260)});
    return true;
  };
  EXPECT_EQ(dialog.RunUntilResult(true), 1000);
  EXPECT_EQ(app.steps, 4);
  // Called with true, the loop reports dialog 8 as removed; the next test passes false and this
  // list stays empty.
  EXPECT_EQ(app.removed, (std::vector<int>{8}));
}

TEST(Dialog, RunUntilResultEndsWhenTheApplicationStopsOrTheDialogLeaves) {
  ScriptedApp app;
  Gleam::WidgetManager& manager = *app.GetWidgetManager();
  Dialog dialog(nullptr, nullptr, 8, true, u"", u"", u"", 1);
  manager.AddWidget(&dialog);
  // Steps 1 and 2 return true; step 3 returns false and ends the loop without a result.
  app.step = [](int step) { return step < 3; };
  EXPECT_EQ(dialog.RunUntilResult(false), Dialog::kNoResult);
  EXPECT_EQ(app.steps, 3);
  EXPECT_TRUE(app.removed.empty());
  // The step count runs on, so this is step 4. It returns true: the dialog's absence from the
  // manager ends the loop.
  app.step = [&](int) {
    manager.RemoveWidget(&dialog);
    return true;
  };
  EXPECT_EQ(dialog.RunUntilResult(false), Dialog::kNoResult);
  EXPECT_EQ(app.steps, 4);
}

// Dialog colours 3 and 4 become colours 0 and 1 of both buttons. A button picture turns the
// default label colour from black to white and sets the button height to its own 20.
TEST(Dialog, LabelColoursGoToTheButtons) {
  Picture buttonImage("button", 30, 20);
  Dialog plain(nullptr, nullptr, 1, false, u"", u"", u"", 2);
  Dialog pictured(nullptr, &buttonImage, 1, false, u"", u"", u"", 2);
  EXPECT_EQ(plain.firstButton->GetColor(0), Color(0, 0, 0));
  EXPECT_EQ(pictured.firstButton->GetColor(0), Color(255, 255, 255));
  EXPECT_EQ(pictured.buttonHeight, 20);
  plain.SetColor(3, Color(1, 2, 3));
  plain.SetColor(4, Color(4, 5, 6));
  for (DialogButton* b : {plain.firstButton.get(), plain.secondButton.get()}) {
    EXPECT_EQ(b->GetColor(0), Color(1, 2, 3));
    EXPECT_EQ(b->GetColor(1), Color(4, 5, 6));
  }
}

TEST(Dialog, DrawsItsFrameAndTexts) {
  TextFont font;
  Dialog dialog(nullptr, nullptr, 1, false, u"Title", u"Body", u"Footer", 0);
  dialog.SetHeaderFont(&font);
  dialog.SetLinesFont(&font);
  dialog.Resize(0, 0, 200, 120);
  RecordingImage image(300, 200);
  Graphics g(&image);
  dialog.Draw(&g);
  // The frame is inset by 12 and spans 12 to 188 across and 12 to 108 down. Two half-transparent
  // strips to its right and below form the shadow; the lower one takes the corner, so they do not
  // overlap and darken it.
  EXPECT_EQ(image.ops, (Log{"outline 12,12,175,95 255,255,255", "fill 13,13,174,94 80,80,80",
                            "fill 188,24,12,84 0,0,0,128", "fill 24,108,176,12 0,0,0,128"}));
  // The header centred at baseline 32, the body (centred too) below it, the footer a line and 8 further down.
  ASSERT_EQ(font.drawn->size(), 3u);
  EXPECT_EQ((*font.drawn)[0], "\"Title\" at 85,32 in 255,255,255 clip 0,0,300,200");
  // The first 20 characters cover the text, its position and one digit of the colour. Centring
  // gives x = (200 - 4 * 6) / 2 = 88.
  EXPECT_EQ((*font.drawn)[1].substr(0, 20), "\"Body\" at 88,52 in 2");
  EXPECT_EQ((*font.drawn)[2], "\"Footer\" at 82,72 in 255,255,255 clip 0,0,300,200");
}

TEST(Dialog, MissingFontsAreSystemFonts) {
  SystemFonts fonts;
  Dialog dialog(nullptr, nullptr, 1, false, u"", u"", u"", 0);
  dialog.EnsureFonts();
  // The second call finds both fonts in place and must add no request.
  dialog.EnsureFonts();
  EXPECT_EQ(fonts.requests, (Log{"Arial Unicode MS 14 charset 0", "Arial Unicode MS 12 charset 0"}));
}

// The first slice drawn starts at the top left of the state's rectangle, so its source coordinates
// tell which state was chosen. The label starts at (100 - 12) / 2 = 44; the down state shifts it
// by one pixel both ways.
TEST(DialogButton, ComponentImageStatesAreNineSliced) {
  SystemFonts fonts;
  Picture sheet("sheet", 90, 30);
  struct Case {
    const char* name;
    bool over, down, disabled;
    double overAlpha;
    std::string firstSource;
    std::string label;
  } cases[] = {
      {"normal", false, false, false, 0, "src 0,0,", "\"OK\" at 44,15 in 255,255,255"},
      {"over", true, false, false, 0, "src 30,0,", "\"OK\" at 44,15 in 255,255,255"},
      {"down", true, true, false, 0, "src 60,0,", "\"OK\" at 45,16 in 255,255,255"},
      {"disabled", false, false, true, 0, "src 0,10,", "\"OK\" at 44,15 in 255,255,255"},
  };
  for (const Case& c : cases) {
    DialogButton button(&sheet, 1000, nullptr);
    button.label = u"OK";
    button.Resize(0, 0, 100, 24);
    button.normalRect = Rect(0, 0, 30, 10);
    button.overRect = Rect(30, 0, 30, 10);
    button.downRect = Rect(60, 0, 30, 10);
    button.disabledRect = Rect(0, 10, 30, 10);
    button.isOver = c.over;
    button.isDown = c.down;
    button.disabled = c.disabled;
    RecordingImage image(200, 100);
    Graphics g(&image);
    button.Draw(&g);
    ASSERT_FALSE(image.ops.empty()) << c.name;
    EXPECT_NE(image.ops.front().find(c.firstSource), std::string::npos) << c.name << ": " << image.ops.front();
    ASSERT_FALSE(fonts.drawn->empty());
    // The font log grows from case to case, so the last entry is the one from this draw.
    EXPECT_EQ(fonts.drawn->back().substr(0, c.label.size()), c.label) << c.name;
    EXPECT_EQ(g.translateX, 0) << "the shift for the down state is undone";
  }
  EXPECT_EQ(fonts.requests.front(), "Arial Unicode MS 12 charset 1");
}

}  // namespace
