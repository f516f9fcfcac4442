/*
 * Follows window messages through the screen system until they reach controls as events. A message
 * becomes one or more events; the controls that accept an event are gathered first, then process
 * it from the top-most down, and later ones can see who took it. The probes write what they
 * receive to a shared log, so most checks compare an order of entries. Screen changes are queued
 * until calculate(), and input that arrives in between is dropped. The last tests cover tooltips,
 * which are looked up by position and kept inside the application.
 */
#include "src/varok/gleam/gui/ScreenSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/WinMessages.h"
#include "src/varok/gleam/Tooltip.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "support/ScreenTestApp.h"

using namespace varok::gleam;
using ::testing::ElementsAre;

namespace {

// Packs a position as mouse messages carry it, x in the low word and y in the high one. The 16-bit
// cast stops a negative x from spreading its sign into y: (-5, 2) becomes 0x0002FFFB.
uint32_t point(int x, int y) { return static_cast<uint32_t>(static_cast<uint16_t>(x)) | static_cast<uint32_t>(y) << 16; }

// Records every event offered to it by kind, and what it saw of the input at that moment.
class Probe : public Control {
 public:
  // The log is held by reference and must outlive the probe. Probes share it, so its order is the
  // order in which they were called.
  Probe(Control& parent, std::string name, std::vector<std::string>& log, bool consume = false)
      : Control(parent, ""), m_name(std::move(name)), m_log(log), m_consume(consume) {
    set_dimensions({50, 50});
  }
  void accept_event(CaptureResult& result, const events::Event& event) override {
    result.set(accepts);
    // Asked while the event is still being offered, to show whether the input already counts the
    // key as down at that moment.
    if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) key_was_down = key->key_down(key->key());
  }
  void process_event(ProcessResult& result, const events::Event& event) override {
    // Set when a control processed earlier has consumed the event. The event still arrives here
    // and is logged with "(taken)".
    const Control* by = event.processed();
    m_log.push_back(m_name + ":" + short_name(event) + (by != nullptr ? "(taken)" : ""));
    result.set(m_consume);
    // Called last, when the probe has finished its own work, since a test may destroy other
    // controls from here.
    if (on_process) on_process();
  }
  // The first type that matches gives the name, so the order of the casts counts if an event fits
  // more than one. A repeated press of key 65 reads "key65r".
  static std::string short_name(const events::Event& e) {
    if (dynamic_cast<const PositionEvent*>(&e)) return "move";
    if (dynamic_cast<const OpenEvent_*>(&e)) return "open";
    if (dynamic_cast<const SelectPressEvent*>(&e)) return "press";
    if (dynamic_cast<const SelectReleaseEvent*>(&e)) return "release";
    if (dynamic_cast<const ContextOpenEvent*>(&e)) return "context-open";
    if (dynamic_cast<const ContextPressEvent*>(&e)) return "context-press";
    if (dynamic_cast<const MiddlePressEvent*>(&e)) return "middle-press";
    if (const auto* w = dynamic_cast<const WheelEvent*>(&e)) return "wheel" + std::to_string(w->delta());
    if (const auto* k = dynamic_cast<const KeyPressEvent*>(&e))
      return "key" + std::to_string(k->key()) + (k->repeat() ? "r" : "");
    if (const auto* k = dynamic_cast<const KeyReleaseEvent*>(&e)) return "up" + std::to_string(k->key());
    if (const auto* c = dynamic_cast<const CharEvent*>(&e)) return std::string("char") + static_cast<char>(c->character());
    return "other";
  }
  bool accepts = true;
  bool key_was_down = false;
  std::function<void()> on_process;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
  bool m_consume;
};

// Puts a bare root control into the application's widget manager, so that probes created under it
// are reached by messages. The root is taken out again in the destructor body, while both it and
// the manager still exist.
class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() { app.manager.AddWidget(&root.impl()); }
  ~DispatchTest() override { app.manager.RemoveWidget(&root.impl()); }

  testing_support::TestAppAccess app;
  ScreenSystem system{app.manager};
  Control root;
  std::vector<std::string> log;
};

TEST_F(DispatchTest, MessagesBecomeEventsAsTheTableSays) {
  Probe probe(root, "p", log);
  system.translate_message(platform::WM_MOUSEMOVE, 0, point(30, 40));
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  system.translate_message(platform::WM_LBUTTONUP, 0, 0);
  // A double-click message gives two events, a press and then an open; the right button does the
  // same with its context pair.
  system.translate_message(platform::WM_LBUTTONDBLCLK, 1, 0);
  system.translate_message(platform::WM_RBUTTONDBLCLK, 2, 0);
  system.translate_message(platform::WM_MBUTTONDOWN, 0, 0);
  system.translate_message(platform::WM_MBUTTONDBLCLK, 0, 0);  // ignored
  // The wheel's delta is the signed high word: -120 shifted up gives 0xFF880000, which reads back
  // as -120.
  system.translate_message(platform::WM_MOUSEWHEEL, static_cast<uint32_t>(-120) << 16, 0);
  system.translate_message(platform::WM_CHAR, 'a', 0);
  system.translate_message(platform::WM_USER, 0, 0);  // ignored
  EXPECT_THAT(log, ElementsAre("p:move", "p:press", "p:release", "p:press", "p:open", "p:context-press",
                               "p:context-open", "p:middle-press", "p:wheel-120", "p:chara"));
}

TEST_F(DispatchTest, TheFirstMoveCarriesTheWholePositionAsItsMovement) {
  struct Mover : Control {
    using Control::Control;
    std::vector<varok::math::Point2<int>> moves;
    void accept_event(CaptureResult& r, const events::Event&) override { r.set(true); }
    void process_event(ProcessResult&, const events::Event& e) override {
      if (const auto* m = dynamic_cast<const PositionEvent*>(&e)) moves.push_back(m->movement());
    }
  } mover(root, "");
  system.translate_message(platform::WM_MOUSEMOVE, 0, point(30, 40));
  system.translate_message(platform::WM_MOUSEMOVE, 0, point(25, 45));
  system.translate_message(platform::WM_MOUSEMOVE, 0, point(-5, 2));  // signed words
  // Each movement is the new position less the last one, and the first starts from (0, 0): 25 - 30
  // and 45 - 40 give (-5, 5), then -5 - 25 and 2 - 45 give (-30, -43).
  EXPECT_EQ(mover.moves, (std::vector<varok::math::Point2<int>>{{30, 40}, {-5, 5}, {-30, -43}}));
  EXPECT_EQ(system.input().position(), (varok::math::Point2<int>{-5, 2}));
}

TEST_F(DispatchTest, KeysAreMarkedDownOnlyAfterTheirEventAndRepeatComesFromBit30) {
  Probe probe(root, "p", log);
  system.translate_message(platform::WM_KEYDOWN, 65, 0);
  // During the first press the key is not yet down, so a control can tell a fresh press from a
  // held key. In the repeat below it was already down.
  EXPECT_FALSE(probe.key_was_down);
  EXPECT_TRUE(system.input().key_down(65));
  system.translate_message(platform::WM_KEYDOWN, 65, 1u << 30);
  EXPECT_TRUE(probe.key_was_down);
  // The system-key release must clear the same state as a plain one, or a key pressed normally and
  // let go with Alt would stay held.
  system.translate_message(platform::WM_SYSKEYUP, 65, 0);
  EXPECT_FALSE(system.input().key_down(65));
  EXPECT_THAT(log, ElementsAre("p:key65", "p:key65r", "p:up65"));
}

TEST_F(DispatchTest, DeeperControlsComeFirstAndLaterOnesSeeTheEventTaken) {
  // "outer" and "inner" both consume. The child comes before its parent, so "inner" takes the
  // press and "outer" gets it marked; "below" consumes nothing, so "inner" still sees it untaken.
  Probe outer(root, "outer", log, true);
  Probe inner(outer, "inner", log, true);
  Probe sibling_below(root, "below", log);
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  // Root's children: "outer" first added, "below" on top of it; walked top-most first.
  EXPECT_THAT(log, ElementsAre("below:press", "inner:press", "outer:press(taken)"));
}

TEST_F(DispatchTest, HiddenOrDisabledParentsHideTheirSubtree) {
  Probe parent(root, "parent", log);
  Probe child(parent, "child", log);
  parent.hide();
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  parent.set_visible(true);
  parent.disable();
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  EXPECT_TRUE(log.empty());
  parent.set_enabled(true);
  // Refusing is weaker than hiding: the child drops out alone and its parent still gets the press.
  child.accepts = false;
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  EXPECT_THAT(log, ElementsAre("parent:press"));
}

TEST_F(DispatchTest, ACandidateDestroyedByAnEarlierOneIsSkipped) {
  auto victim = std::make_unique<Probe>(root, "victim", log);
  Probe killer(root, "killer", log);  // on top: processed first
  // Both probes have accepted the press by the time this runs, so the victim is already waiting
  // its turn when it is destroyed; calling it then would use freed memory.
  killer.on_process = [&] { victim.reset(); };
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  EXPECT_THAT(log, ElementsAre("killer:press"));
}

TEST_F(DispatchTest, InputDuringAQueuedScreenChangeIsLost) {
  Probe probe(root, "p", log);
  BasicScreen modal(system, "");
  system.push_modal(modal);
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  system.translate_message(platform::WM_MOUSEMOVE, 0, point(9, 9));
  EXPECT_TRUE(log.empty());
  // A lost move does not update the stored position either, so it still reads (0, 0) and not (9,
  // 9).
  EXPECT_EQ(system.input().position(), (varok::math::Point2<int>{0, 0}));
  system.calculate();
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  // The modal screen's control lies on top and swallows what reaches it.
  EXPECT_THAT(log, ElementsAre("p:press(taken)"));
  system.pop();
  // Applies the queued pop while the local screen is still alive, so the system lets go of it
  // before it is destroyed.
  system.calculate();
}

// A screen whose input is switched off (a map that waits for its level) still stands over the
// screens beneath: a click on it reached the menu under it and pressed the button there.
TEST_F(DispatchTest, AClickOnATopScreenWithItsInputOffReachesNoScreenBeneath) {
  BasicScreen menu(system, "");
  menu.control().set_dimensions({1024, 768});
  Probe button(menu.control(), "menu-button", log);
  system.push(menu);
  system.calculate();
  BasicScreen map(system, "");
  map.control().set_dimensions({1024, 768});
  Probe place(map.control(), "map-place", log);
  system.push(map);
  system.calculate();
  // Off, on and off again, so that switching the input back off is shown to block the menu as
  // well. With it on, the menu's button still hears the click, but marked as taken.
  for (const bool map_input_on : {false, true, false}) {
    log.clear();
    map.control().set_enabled(map_input_on);
    system.translate_message(platform::WM_LBUTTONDOWN, 1, point(10, 10));
    system.translate_message(platform::WM_LBUTTONUP, 0, point(10, 10));
    if (map_input_on)
      EXPECT_THAT(log, ElementsAre("map-place:press", "menu-button:press(taken)", "map-place:release",
                                   "menu-button:release(taken)"));
    else
      EXPECT_THAT(log, ::testing::IsEmpty());
  }
  system.pop();
  system.pop();
  // One call applies both queued pops.
  system.calculate();
}

// A key let go while a screen change waits is lost as an event, but no longer held: it was held
// until pressed again, and a mini-game that asks for held keys took it for pressed.
TEST_F(DispatchTest, AKeyLetGoDuringAQueuedScreenChangeIsNotHeldAfterIt) {
  Probe probe(root, "p", log);
  system.translate_message(platform::WM_KEYDOWN, 13, 0);
  system.translate_message(platform::WM_KEYDOWN, 37, 0);
  BasicScreen modal(system, "");
  system.push_modal(modal);
  // The value has bits 30 and 31 set, as they are in a real key-up message.
  system.translate_message(platform::WM_KEYUP, 13, 0xC0000000u);
  // Dropped while the change waits, and unlike the release above it leaves no trace: releases
  // still clear the held state, presses do not set it.
  system.translate_message(platform::WM_KEYDOWN, 65, 0);
  EXPECT_FALSE(system.input().key_down(13));
  EXPECT_TRUE(system.input().key_down(37)) << "a key still held stays held";
  EXPECT_FALSE(system.input().key_down(65)) << "a press that was lost is not held";
  EXPECT_THAT(log, ElementsAre("p:key13", "p:key37"));
  system.calculate();
  system.pop();
  system.calculate();
}

class Tip : public Tooltip {
 public:
  explicit Tip(varok::math::Point2<int> offset = {}) : Tooltip("tip") {
    set_offset(offset);
    set_dimensions({200, 30});
  }
};

// The tip is centred on the cursor and 28 above it, clamped to the application, and only then
// moved back by its offset. For (500, 300) that is 500 - 100 = 400 and 300 - 28 = 272, less 3 and
// 4.
TEST_F(DispatchTest, TooltipsArePlacedAtTheCursorAndKeptInsideTheApplication) {
  root.set_dimensions({1024, 768});
  Probe holder(root, "h", log);
  holder.set_dimensions({1024, 768});
  auto tip = std::make_shared<Tip>(varok::math::Point2<int>{3, 4});
  holder.set_tooltip(tip);

  system.translate_message(platform::WM_MOUSEHOVER, 0, point(500, 300));
  ASSERT_EQ(system.shown_tooltip(), tip);
  EXPECT_EQ(app.manager.transientPopup, &tip->impl());
  EXPECT_EQ(tip->position(), (varok::math::Point2<int>{400 - 3, 272 - 4}));

  // Near the right edge: it ends at the application's edge. Near the top: y stays 0.
  system.translate_message(platform::WM_MOUSEMOVE, 0, point(1000, 10));  // leaves it: hidden
  EXPECT_EQ(system.shown_tooltip(), nullptr);
  EXPECT_EQ(app.manager.transientPopup, nullptr);
  system.translate_message(platform::WM_MOUSEHOVER, 0, point(1000, 10));
  // Here x is clamped to 1024 - 200 = 824, and 10 - 28 is raised to 0. The offset comes off after
  // the clamp, so y ends at -4.
  EXPECT_EQ(tip->position(), (varok::math::Point2<int>{824 - 3, 0 - 4}));
  system.translate_message(platform::WM_MOUSEMOVE, 0, point(50, 500));
  system.translate_message(platform::WM_MOUSEHOVER, 0, point(50, 500));  // near the left edge
  // Half the width reaches past the left edge, 50 - 100 = -50, so x is clamped to 0 before the
  // offset is taken off.
  EXPECT_EQ(tip->position(), (varok::math::Point2<int>{0 - 3, 472 - 4}));
  system.translate_message(platform::WM_MOUSEHOVER, 0, point(-50, 500));  // nothing there
  EXPECT_EQ(system.shown_tooltip(), nullptr);
  EXPECT_EQ(app.manager.transientPopup, nullptr);
}

TEST_F(DispatchTest, TheTooltipSearchStopsAtTheTopScreen) {
  auto tip = std::make_shared<Tip>();
  root.set_dimensions({1024, 768});
  // The root lies under the cursor too, but the screen above it has no tooltip, and the search
  // must end there without going on to what it covers.
  root.set_tooltip(tip);  // under the screen: not found
  BasicScreen screen(system, "");
  screen.control().set_dimensions({1024, 768});
  system.push(screen);
  system.calculate();
  system.translate_message(platform::WM_MOUSEHOVER, 0, point(10, 10));
  EXPECT_EQ(system.shown_tooltip(), nullptr);
  system.pop();
  system.calculate();
}

}  // namespace
