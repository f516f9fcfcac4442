/*
 * Drives GleamVisualHoldersManager by calling the mouse and key methods of its widget, and checks
 * which holder is picked, how far it moves, what can be undone and redone, and what listeners and
 * the property window are told. The fixture installs the property stores and the manager as
 * globals, Add() makes holders, and Run() turns short scripts into input events. Moves are judged
 * by holder positions together with the undo and redo counts. The stores, the manager and the
 * holders depend on one another, so the fixture takes them down in a fixed order.
 */
#include "src/varok/gleam/GleamVisualHoldersManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "src/varok/Properties.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/RectanglePropertyHolder.h"
#include "support/FakePropertyWindow.h"
#include "support/ScreenTestApp.h"

namespace {

using namespace varok::gleam;
using varok::math::Dimensions2;
using varok::math::Point2;

// Claims to be editable and on the top screen, so its invisibility alone must keep it from being
// picked. It spans 60 to 160 on both axes and therefore covers the point 70, 70 used below.
struct HiddenControl : HeldControl {
  Point2<int> pos{60, 60};
  Point2<int> position() const override { return pos; }
  Dimensions2 dimensions() const override { return {100, 100}; }
  void set_position(const Point2<int>& p) override { pos = p; }
  void set_dimensions(const Dimensions2&) override {}
  Point2<int> absolute_position() const override { return pos; }
  bool is_visible() const override { return false; }
  bool is_on_top_screen() const override { return true; }
  bool is_visually_editable() const override { return true; }
};

// Notes what the holders' listeners hear, as "holder-path event".
struct NotingListener : GleamVisualHoldersEventListener {
  explicit NotingListener(std::vector<std::string>& out) : heard(&out) {}
  void on_key_down(RectanglePropertyHolderBase& h, int key) override {
    heard->push_back(h.object_name() + " key " + std::to_string(key));
  }
  void on_char(RectanglePropertyHolderBase& h, char16_t c) override {
    heard->push_back(h.object_name() + " char " + std::to_string(static_cast<int>(c)));
  }
  void on_selected(RectanglePropertyHolderBase& h) override { heard->push_back(h.object_name() + " selected"); }
  void on_deselected(RectanglePropertyHolderBase& h) override { heard->push_back(h.object_name() + " deselected"); }
  // Several listeners write to one list, which is what makes the order of events between holders
  // visible.
  std::vector<std::string>* heard;
};

class VisualHoldersTest : public ::testing::Test {
 protected:
  // Members are initialized before this body runs, so the registry and the manager exist when
  // their addresses are installed. The stores come after the registry because they are created in
  // the installed one.
  VisualHoldersTest() {
    set_property_managers(registry.get());
    create_property_manager(common_property_manager_id, "");
    create_property_manager(lang_property_manager_id, "");
    visual_holders_manager_set(&manager);
  }
  // The holders go while their stores still exist, and the registry pointer is cleared after both
  // removals, which go through it. Leaving this to the members' own destruction would keep the
  // global pointers set while the objects behind them disappear.
  ~VisualHoldersTest() override {
    visual_holders_manager_set(nullptr);
    holders.clear();
    release_property_window();
    remove_property_manager(common_property_manager_id);
    remove_property_manager(lang_property_manager_id);
    set_property_managers(nullptr);
  }

  // The reference is to the holder, not to the slot in the vector, so it stays valid when later
  // calls make the vector grow; clear() or pop_back() ends it.
  RectanglePropertyHolder& Add(const std::string& path, int x, int y, int w = 100, int h = 100) {
    holders.push_back(std::make_unique<RectanglePropertyHolder>(path, Point2<int>{x, y}, Dimensions2{w, h}, true));
    return *holders.back();
  }
  Gleam::Widget& W() { return *manager.widget(); }
  // Changes the held state without sending a key event, so Shift by itself never reaches the
  // widget as input.
  void Shift(bool down) { app.manager.keyDown[16] = down; }
  // Runs a script: "p x y" left press, "d x y" drag, "u x y" left release, "r x y" right press,
  // "w n" wheel, "S"/"s" Shift held/released, "L" "R" "U" "D" arrow down, "k" arrow up, "z" Ctrl+Z.
  void Run(const std::vector<std::string>& script) {
    for (const std::string& step : script) {
      int a = 0, b = 0;
      const char op = step[0];
      // "w -1" fills a and leaves b at 0; one-letter steps carry no numbers.
      if (step.size() > 2) sscanf(step.c_str() + 2, "%d %d", &a, &b);
      switch (op) {
        case 'p': W().MouseDown(a, b, 0, 1); break;
        case 'd': W().MouseDrag(a, b); break;
        case 'u': W().MouseUp(a, b, 0, 1); break;
        case 'r': W().MouseDown(a, b, 1, 1); break;
        // "m x y" moves the mouse with no button down.
        case 'm': W().MouseMove(a, b); break;
        case 'w': W().MouseWheel(a); break;
        case 'S': Shift(true); break;
        case 's': Shift(false); break;
        case 'L': W().KeyDown(37); break;
        case 'R': W().KeyDown(39); break;
        case 'U': W().KeyDown(38); break;
        case 'D': W().KeyDown(40); break;
        // Sends the same key code whichever arrow went down before. The case "all four arrows"
        // gets its three records from this, so the release of that one code closes a move made
        // with another arrow.
        case 'k': W().KeyUp(37); break;
        case 'z': W().KeyChar(26); break;
        default: FAIL() << step;
      }
    }
  }

  // Declared first, so it is built before the manager and, as members go in reverse order,
  // destroyed after it.
  testing_support::TestAppAccess app;
  std::unique_ptr<PropertyManagerRegistry> registry = init_property_manager_registry();
  testing_support::ScopedPropertyWindow window;
  GleamVisualHoldersManager manager;
  std::vector<std::unique_ptr<RectanglePropertyHolder>> holders;
};

// Overlapping holders: the first made is picked; the wheel changes the order; a hidden
// control's holder (made first, over both) is never picked nor moved by the wheel.
TEST_F(VisualHoldersTest, TheFirstEditableHolderUnderThePointIsPickedAndTheWheelReordersThem) {
  HiddenControl hidden_control;
  ControlPropertyHolder hidden(hidden_control, "hidden");
  hidden.register_rectangle();
  RectanglePropertyHolder& a = Add("a", 0, 0);
  RectanglePropertyHolder& b = Add("b", 50, 50);
  struct Case {
    std::vector<std::string> wheel;
    const char* moved;
  };
  // a covers 0 to 100 and b covers 50 to 150 on both axes, so 70, 70 lies in both as well as in
  // the hidden control. The order of the holders therefore decides which one moves.
  const Case cases[] = {{{}, "a"}, {{"w -1"}, "b"}, {{"w 1"}, "a"}, {{"w -1", "w -1"}, "a"}, {{"w 1", "w 1"}, "a"}};
  for (const Case& c : cases) {
    const Point2<int> a_at = a.position(), b_at = b.position(), hidden_at = hidden_control.pos;
    // A wheel event carries no position, so the mouse has to be moved over the holders first.
    Run({"m 70 70"});
    Run(c.wheel);
    // The first drag moves the picked holder by 1, 2 and the second brings it back, which makes
    // two records. One undo therefore shows the holder at its start plus 1, 2, and the next one
    // puts it back at its start.
    Run({"p 70 70", "d 71 72", "u 71 72", "p 71 72", "d 70 70", "u 70 70"});
    RectanglePropertyHolder& moved = std::string(c.moved) == "a" ? a : b;
    EXPECT_EQ(manager.undo_count(), 2u) << c.moved;
    Run({"z"});
    const Point2<int> expected = (std::string(c.moved) == "a" ? a_at : b_at) + Point2<int>{1, 2};
    EXPECT_EQ(moved.position(), expected) << c.moved;
    Run({"z"});
    EXPECT_EQ(a.position(), a_at);
    EXPECT_EQ(b.position(), b_at);
    EXPECT_EQ(hidden_control.pos, hidden_at) << "never picked";
    manager.hide();  // empties the undo lists
    EXPECT_EQ(manager.holders().size(), 3u) << "the hidden holder stays listed";
  }
}

TEST_F(VisualHoldersTest, MovesGiveUndoRecordsAsTheMouseAndTheKeysMakeThem) {
  struct Case {
    const char* what;
    bool select;
    std::vector<std::string> script;
    Point2<int> moved;
    size_t undo, redo;
  };
  // Some traces: "p 10 10", "d 15 17" moves by 5, 7, and a release at 40, 40 adds nothing. Four
  // "R" before one "k" move by 4 but make one record. After three undone steps, holding Shift
  // turns "z" into redo, and two of them leave -2, 0 with two records to undo and one to redo.
  const Case cases[] = {
      {"a press on empty space", false, {"p 500 500", "d 520 530", "u 520 530"}, {0, 0}, 0, 0},
      {"a drag back to its start", false, {"p 10 10", "d 40 30", "d 10 10", "u 10 10"}, {0, 0}, 0, 0},
      {"a drag", false, {"p 10 10", "d 15 17", "u 15 17"}, {5, 7}, 1, 0},
      {"a release away from the last drag point", false, {"p 10 10", "d 15 17", "u 40 40"}, {5, 7}, 1, 0},
      {"three Shift+Left", true, {"S", "L", "k", "L", "k", "L", "k"}, {-3, 0}, 3, 0},
      {"three Shift+Left undone", true, {"S", "L", "k", "L", "k", "L", "k", "s", "z", "z", "z"}, {0, 0}, 0, 3},
      {"and redone", true, {"S", "L", "k", "L", "k", "L", "k", "s", "z", "z", "z", "S", "z", "z"}, {-2, 0}, 2, 1},
      {"auto-repeat", true, {"S", "R", "R", "R", "R", "k"}, {4, 0}, 1, 0},
      {"auto-repeat undone at once", true, {"S", "R", "R", "R", "R", "k", "s", "z"}, {0, 0}, 0, 1},
      {"all four arrows", true, {"S", "U", "k", "D", "D", "k", "L", "k"}, {-1, 1}, 3, 0},
      {"no selected group", false, {"S", "L", "k", "R", "k"}, {0, 0}, 0, 0},
      {"arrows without Shift", true, {"L", "k", "R", "k"}, {0, 0}, 0, 0},
      {"a new move forgets what was undone", true, {"S", "L", "k", "s", "z", "p 10 10", "d 11 10", "u 11 10"}, {1, 0}, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    holders.clear();
    manager.hide();
    // The store keeps the text of a path after its holder is gone, so each case uses a new path to
    // start from 0, 0.
    RectanglePropertyHolder& a = Add("case" + std::to_string(n++), 0, 0);
    // The arrows act on the selected holder, while a press picks the holder under the pointer
    // without a selection.
    manager.select(c.select ? &a : nullptr);
    Run(c.script);
    // Some scripts end with Shift held, which would turn the next case's undo into redo.
    Shift(false);
    EXPECT_EQ(a.position(), c.moved) << c.what;
    EXPECT_EQ(manager.undo_count(), c.undo) << c.what;
    EXPECT_EQ(manager.redo_count(), c.redo) << c.what;
  }
}

TEST_F(VisualHoldersTest, ADestroyedHolderIsSkippedAndARecordLeftEmptyGoes) {
  RectanglePropertyHolder& a = Add("a", 0, 0);
  Add("b", 200, 0);
  Run({"p 10 10", "d 12 10", "u 12 10", "p 210 10", "d 215 10", "u 215 10"});
  ASSERT_EQ(manager.undo_count(), 2u);
  // Destroys b. The second record held nothing but b's move, so it goes too and the count drops to
  // one.
  holders.pop_back();
  EXPECT_EQ(manager.undo_count(), 1u);
  Run({"z"});
  EXPECT_EQ(a.position(), (Point2<int>{0, 0}));
  // Nothing is left to undo, so this step changes neither count.
  Run({"z"});
  EXPECT_EQ(manager.undo_count(), 0u);
  EXPECT_EQ(manager.redo_count(), 1u);
}

TEST_F(VisualHoldersTest, ARightClickShowsTheGroupAndTellsTheListenersInOrder) {
  std::vector<std::string> heard;
  RectanglePropertyHolder& a = Add("a", 0, 0);
  RectanglePropertyHolder& b = Add("b", 200, 0);
  manager.add_listener(&a, std::make_shared<NotingListener>(heard));
  manager.add_listener(&b, std::make_shared<NotingListener>(heard));
  manager.show();
  EXPECT_TRUE(manager.is_shown());
  EXPECT_EQ(app.manager.focusWidget, manager.widget());
  EXPECT_EQ(app.cursor, 0);
  Run({"r 10 10", "r 210 5", "r 600 600"});
  Shift(true);
  W().KeyDown(17);
  W().KeyChar(u'q');
  Shift(false);
  W().KeyUp(17);
  manager.hide();
  // The click at 600, 600 hits no holder and renews the selection of b: b hears deselected and
  // then selected, while the window gets no new call.
  EXPECT_EQ(heard, (std::vector<std::string>{"a selected", "a deselected", "b selected", "b deselected", "b selected",
                                             "b key 17", "b char 113", "a deselected", "b deselected"}))
      << "a right click on nothing leaves the selection; hiding tells every holder";
  EXPECT_EQ(window.window().calls,
            (std::vector<std::string>{"set_callback", "show_groups a at 10,10", "show", "show_groups b at 210,5"}))
      << "showing a group opens the window";
  EXPECT_FALSE(manager.is_shown());
  EXPECT_EQ(app.manager.children.size(), 0u);

  heard.clear();
  // b is still selected after hide(), although hide() already told it deselected. Clearing the
  // selection tells b once more, and a hears nothing.
  manager.select(nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"b deselected"}));
  EXPECT_EQ(window.window().calls.back(), "show_groups at 0,0");
}

// Random presses, drags, releases, Shift and the arrows, undo and redo, the wheel and the
// selection over overlapping holders: once every move is closed, undoing everything brings each
// holder back where it was made, and redoing everything brings it where the moves left it.
TEST_F(VisualHoldersTest, RandomInputUndoneAndRedoneReturnsEveryHolder) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    holders.clear();
    manager.hide();
    // The C runtime's generator with a state of its own.
    unsigned state = seed;
    // The shift and mask give 0 to 32767 and the remainder 0 to n - 1. Unsigned arithmetic wraps
    // by definition, so a seed gives the same numbers on each run.
    auto roll = [&](int n) {
      state = state * 214013u + 2531011u;
      return static_cast<int>((state >> 16) & 0x7FFF) % n;
    };
    const int count = 2 + roll(4);
    std::vector<Point2<int>> made;
    for (int i = 0; i < count; ++i) {
      // With four or five holders the names h0 to h2 repeat, so some holders share a group. The
      // store also outlives the seed, so a holder may start from older text; its position is
      // therefore read back and not taken from the rolls.
      Add("h" + std::to_string(i % 3), roll(300), roll(300), 20 + roll(100), 20 + roll(100));
      made.push_back(holders.back()->position());
    }
    // Keeps left presses and releases paired and limits drags to a held button. Keys, the wheel
    // and right clicks may still fall in the middle of a drag.
    bool pressed = false;
    for (int step = 0; step < 120; ++step) {
      const int x = roll(400), y = roll(400);
      switch (roll(11)) {
        case 0: W().MouseMove(x, y); break;
        case 1: if (!pressed) { W().MouseDown(x, y, 0, 1); pressed = true; } break;
        case 2: if (pressed) W().MouseDrag(x, y); break;
        case 3: if (pressed) { W().MouseUp(x, y, 0, 1); pressed = false; } break;
        case 4: Shift(roll(2) == 0); break;
        case 5: W().KeyDown(37 + roll(4)); break;
        case 6: W().KeyUp(37 + roll(4)); break;
        case 7: W().KeyChar(26); break;
        case 8: W().MouseWheel(roll(2) == 0 ? 1 : -1); break;
        case 9: if (!pressed) manager.select(holders[static_cast<size_t>(roll(count))].get()); break;
        default: W().MouseDown(x, y, 1, 1); break;
      }
    }
    // A move still open from the mouse or an arrow has to be closed before the counts are taken.
    // Shift is released as well, because the loop below must undo and not redo.
    if (pressed) W().MouseUp(0, 0, 0, 1);
    W().KeyUp(37);
    Shift(false);
    std::vector<Point2<int>> left;
    for (const auto& h : holders) left.push_back(h->position());
    const size_t undo = manager.undo_count(), redo = manager.redo_count();
    for (size_t i = 0; i < undo; ++i) W().KeyChar(26);
    // Holders of one group share their text: the last one made shows where the group stands.
    std::map<std::string, Point2<int>> at_start;
    for (size_t i = 0; i < holders.size(); ++i) at_start[holders[i]->object_name()] = made[i];
    for (const auto& h : holders) EXPECT_EQ(h->position(), at_start[h->object_name()]) << "seed " << seed;
    Shift(true);
    // The undone records have joined those that were already waiting for redo, so undo + redo
    // steps bring everything back.
    for (size_t i = 0; i < undo + redo; ++i) W().KeyChar(26);
    Shift(false);
    EXPECT_EQ(manager.undo_count(), undo + redo) << seed;
    // left was taken before the waiting redo records were applied. Redoing those goes beyond it,
    // so the positions are compared when there were none.
    if (redo == 0)
      for (size_t i = 0; i < holders.size(); ++i) EXPECT_EQ(holders[i]->position(), left[i]) << "seed " << seed;
    // Stops at the first failing seed, so its messages are not buried under those of later ones.
    if (HasFailure()) break;
  }
}

}  // namespace
