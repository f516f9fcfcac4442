/*
 * Drives a push button with simulated mouse messages, frame updates and direct draws, and compares
 * the outcome with expected logs. In the input tests, messages pass through the widget manager to
 * the button, and the recording listener turns its callbacks into one ordered list of strings. In
 * the drawing tests the button stands alone: its state is set by hand, and Draw runs against an
 * image and a font that record their operations as text.
 */
#include "framework/widgets/ButtonWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetTestSupport.h"

using Gleam::ButtonWidget;
using Gleam::Color;
using Gleam::Graphics;
using Gleam::Rect;
using platform::WM_LBUTTONDBLCLK;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MBUTTONDOWN;
using platform::WM_MBUTTONUP;
using platform::WM_MOUSEMOVE;
using platform::WM_RBUTTONDOWN;
using platform::WM_RBUTTONUP;
using standard_widgets_test::App;
using standard_widgets_test::Log;
using standard_widgets_test::Picture;
using standard_widgets_test::RecordingImage;
using standard_widgets_test::SystemFonts;
using standard_widgets_test::TextFont;
using widget_test::Feed;
using widget_test::Message;
using widget_test::Mouse;

namespace {

// Callbacks of different kinds share one log, so their order relative to each other is checked
// too. A press of button 7 with count 2 becomes "press 7 x2".
class RecordingListener : public Gleam::ButtonListener {
 public:
  void OnButtonPressCount(int id, int clickCount) override {
    log.push_back("press " + std::to_string(id) + " x" + std::to_string(clickCount));
  }
  void OnButtonDepress(int id) override { log.push_back("depress " + std::to_string(id)); }
  void OnButtonDownTick(int id) override { log.push_back("tick " + std::to_string(id)); }
  void OnButtonMouseEnter(int id) override { log.push_back("enter " + std::to_string(id)); }
  void OnButtonMouseLeave(int id) override { log.push_back("leave " + std::to_string(id)); }
  void OnButtonMouseMove(int id, int x, int y) override {
    log.push_back("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  Log log;
};

// The button covers (100, 100) to (180, 120). Callback coordinates are relative to it, so a mouse
// at 110,105 is logged as 10,5. Members are destroyed in reverse order: the button goes first,
// while the listener it points to and the manager still exist.
struct ButtonRig {
  ButtonRig() {
    button.Resize(100, 100, 80, 20);
    app.manager.AddWidget(&button);
  }
  App app;
  RecordingListener listener;
  ButtonWidget button{7, &listener};
};

// The drag cases hold the rule for releases: outside the button there is no "depress", but coming
// back before the release brings it. While the mouse button is held, re-entering logs "enter"
// without a "move".
TEST(ButtonWidget, ScriptedClicksReachTheListener) {
  struct Case {
    const char* name;
    std::vector<Message> script;
    Log expected;
  } cases[] = {
      {"left click",
       {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_LBUTTONDOWN, 110, 105), Mouse(WM_LBUTTONUP, 110, 105)},
       {"enter 7", "move 7 10,5", "press 7 x1", "depress 7"}},
      {"right click presses too",
       {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_RBUTTONDOWN, 110, 105), Mouse(WM_RBUTTONUP, 110, 105)},
       {"enter 7", "move 7 10,5", "press 7 x1", "depress 7"}},
      {"middle click presses too",
       {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_MBUTTONDOWN, 110, 105), Mouse(WM_MBUTTONUP, 110, 105)},
       {"enter 7", "move 7 10,5", "press 7 x1", "depress 7"}},
      {"double click counts two",
       {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_LBUTTONDOWN, 110, 105), Mouse(WM_LBUTTONUP, 110, 105),
        Mouse(WM_LBUTTONDBLCLK, 110, 105), Mouse(WM_LBUTTONUP, 110, 105)},
       {"enter 7", "move 7 10,5", "press 7 x1", "depress 7", "press 7 x2", "depress 7"}},
      {"dragged off and released outside",
       {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_LBUTTONDOWN, 110, 105), Mouse(WM_MOUSEMOVE, 300, 300),
        Mouse(WM_LBUTTONUP, 300, 300)},
       {"enter 7", "move 7 10,5", "press 7 x1", "leave 7"}},
      {"dragged off and back",
       {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_LBUTTONDOWN, 110, 105), Mouse(WM_MOUSEMOVE, 300, 300),
        Mouse(WM_MOUSEMOVE, 120, 110), Mouse(WM_LBUTTONUP, 120, 110)},
       {"enter 7", "move 7 10,5", "press 7 x1", "leave 7", "enter 7", "depress 7"}},
  };
  for (const Case& c : cases) {
    // A fresh rig per case, because hover state, pressed state and the log would carry over into
    // the next script.
    ButtonRig rig;
    for (const Message& m : c.script) Feed(rig.app.manager, {m});
    EXPECT_EQ(rig.listener.log, c.expected) << c.name;
  }
}

// Losing the application's focus ends the press silently: the log has neither "depress" nor
// "leave", and the release at the same spot adds nothing.
TEST(ButtonWidget, ReleaseWhileTheApplicationLostFocusIsNoClick) {
  ButtonRig rig;
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_LBUTTONDOWN, 110, 105)});
  rig.app.manager.OnAppLostFocus();
  Feed(rig.app.manager, {Mouse(WM_LBUTTONUP, 110, 105)});
  EXPECT_EQ(rig.listener.log, (Log{"enter 7", "move 7 10,5", "press 7 x1"}));
}

TEST(ButtonWidget, TicksOncePerUpdateWhileHeldAndHovered) {
  ButtonRig rig;
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 110, 105), Mouse(WM_LBUTTONDOWN, 110, 105)});
  rig.listener.log.clear();
  for (int i = 0; i < 3; ++i) rig.app.manager.UpdateFrame();
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 300, 300)});
  for (int i = 0; i < 3; ++i) rig.app.manager.UpdateFrame();
  // Three updates give three ticks. The three after the mouse left give none, although the mouse
  // button is still down.
  EXPECT_EQ(rig.listener.log, (Log{"tick 7", "tick 7", "tick 7", "leave 7"}));
}

TEST(ButtonWidget, HoverPictureFadesInAndOutByUpdates) {
  struct Case {
    double fadeIn, fadeOut;
    // The length of a list sets how many updates run. At speed 0.25 the fourth update reaches 1
    // and the fifth stays there; on the way out the value stops at 0. The comparison is exact,
    // which works because 0.25 and 0.5 have exact binary forms; a speed such as 0.1 would need a
    // tolerance.
    std::vector<double> whileOver, afterLeaving;
  } cases[] = {
      {0.25, 0.25, {0.25, 0.5, 0.75, 1, 1}, {0.75, 0.5, 0.25, 0, 0}},
      // Without a fade in, leaving starts the hover picture at full opacity.
      {0, 0.5, {0, 0}, {0.5, 0, 0}},
      {0, 0, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    ButtonRig rig;
    rig.button.overAlphaFadeInSpeed = c.fadeIn;
    rig.button.overAlphaFadeOutSpeed = c.fadeOut;
    Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 110, 105)});
    std::vector<double> over;
    for (size_t i = 0; i < c.whileOver.size(); ++i) {
      rig.app.manager.UpdateFrame();
      over.push_back(rig.button.overAlpha);
    }
    Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 300, 300)});
    std::vector<double> after;
    for (size_t i = 0; i < c.afterLeaving.size(); ++i) {
      rig.app.manager.UpdateFrame();
      after.push_back(rig.button.overAlpha);
    }
    EXPECT_EQ(over, c.whileOver) << c.fadeIn << " " << c.fadeOut;
    EXPECT_EQ(after, c.afterLeaving) << c.fadeIn << " " << c.fadeOut;
  }
}

// Pressed and inverted cancel out: equal flags give the raised look, different flags the sunken
// one. The label is 2 * 6 = 12 wide, so it starts at (80 - 12) / 2 = 34, or at 35 when sunken.
TEST(ButtonWidget, FrameLookFollowsPressedAndInvertedStates) {
  // The top edge is light (colour 3) in the raised look and dark (colour 2) in the pressed one,
  // whose label sits one pixel lower and further right.
  struct Case {
    bool down, inverted;
    std::string topEdge, label;
  } cases[] = {
      {false, false, "fill 0,0,79,1 255,255,255", "\"OK\" at 34,13 in 0,0,0 clip 0,0,200,100"},
      {true, false, "fill 0,0,79,1 0,0,0", "\"OK\" at 35,14 in 0,0,0 clip 0,0,200,100"},
      {false, true, "fill 0,0,79,1 0,0,0", "\"OK\" at 35,14 in 0,0,0 clip 0,0,200,100"},
      {true, true, "fill 0,0,79,1 255,255,255", "\"OK\" at 34,13 in 0,0,0 clip 0,0,200,100"},
  };
  for (const Case& c : cases) {
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 80, 20);
    TextFont font;
    button.SetFont(&font);
    button.label = u"OK";
    button.inverted = c.inverted;
    // Pressed is held with the mouse over it; the hovered label keeps colour 1, black here too.
    button.isDown = c.down;
    button.isOver = c.down;
    RecordingImage image(200, 100);
    Graphics g(&image);
    button.Draw(&g);
    ASSERT_GE(image.ops.size(), 2u);
    EXPECT_EQ(image.ops[0], "fill 0,0,80,20 212,212,212");
    EXPECT_EQ(image.ops[1], c.topEdge) << c.down << c.inverted;
    // Text does not show up in image.ops; the font keeps its own log. The cast is unchecked and
    // holds because SetFont gave the button a TextFont.
    auto* drawn = static_cast<TextFont*>(button.font.get())->drawn.get();
    EXPECT_EQ(*drawn, (Log{c.label})) << c.down << c.inverted;
  }
}

TEST(ButtonWidget, SheetPictureGivesEachStateItsRectangle) {
  Picture sheet("sheet", 400, 30);
  struct Case {
    const char* name;
    bool over, down, disabled;
    double overAlpha;
    // The source x tells which rectangle was picked. In the fading case the normal picture comes
    // first and the hover picture is laid over it with alpha 0.5 * 255 = 127.5, cut to 127.
    Log expected;
  } cases[] = {
      {"normal", false, false, false, 0, {"image sheet at 0,0 src 0,0,100,30"}},
      {"hovered", true, false, false, 0, {"image sheet at 0,0 src 100,0,100,30"}},
      {"pressed", true, true, false, 0, {"image sheet at 0,0 src 200,0,100,30"}},
      {"disabled", false, false, true, 0, {"image sheet at 0,0 src 300,0,100,30"}},
      {"fading",
       false,
       false,
       false,
       0.5,
       {"image sheet at 0,0 src 0,0,100,30", "image sheet at 0,0 src 100,0,100,30 tint 255,255,255,127"}},
  };
  for (const Case& c : cases) {
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 100, 30);
    button.normalImage = &sheet;
    button.normalRect = Rect(0, 0, 100, 30);
    button.overRect = Rect(100, 0, 100, 30);
    button.downRect = Rect(200, 0, 100, 30);
    button.disabledRect = Rect(300, 0, 100, 30);
    button.isOver = c.over;
    button.isDown = c.down;
    button.disabled = c.disabled;
    button.overAlpha = c.overAlpha;
    RecordingImage image(200, 100);
    Graphics g(&image);
    button.Draw(&g);
    EXPECT_EQ(image.ops, c.expected) << c.name;
  }
}

// The font is asked for when a label first has to be drawn, then kept: the draw without a label
// requests nothing, and the two with one share a single request.
TEST(ButtonWidget, LabelWithoutFontGetsTheSystemFontOnFirstDraw) {
  SystemFonts fonts;
  ButtonWidget button(1, nullptr);
  button.Resize(0, 0, 80, 20);
  RecordingImage image(200, 100);
  Graphics g(&image);
  button.Draw(&g);
  EXPECT_TRUE(fonts.requests.empty()) << "no label, no font";
  button.label = u"Go";
  button.Draw(&g);
  button.Draw(&g);
  EXPECT_EQ(fonts.requests, (Log{"Arial Unicode MS 10 charset 0"}));
  EXPECT_EQ(fonts.drawn->size(), 2u);
}

// With a null listener the press, the tick from UpdateFrame and the release must all get by
// without a callback target, while the button still tracks its own pressed state.
TEST(ButtonWidget, ButtonWithoutListenerTakesClicks) {
  App app;
  ButtonWidget button(3, nullptr);
  button.Resize(0, 0, 50, 50);
  app.manager.AddWidget(&button);
  Feed(app.manager, {Mouse(WM_MOUSEMOVE, 10, 10), Mouse(WM_LBUTTONDOWN, 10, 10)});
  app.manager.UpdateFrame();
  Feed(app.manager, {Mouse(WM_LBUTTONUP, 10, 10)});
  EXPECT_FALSE(button.isDown);
}

}  // namespace
