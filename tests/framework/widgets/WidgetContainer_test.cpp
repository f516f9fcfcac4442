/*
 * Checks how a container keeps its children: adding, moving and removing them, ordering them by
 * priority, and walking them for updates, drawing and hit tests. Children are listed from back to
 * front, and the same order decides what is drawn later and what the mouse meets first.
 * RecordingWidgets write what happens to them into a shared log, which the tests compare with the
 * expected calls. The fixture owns the widgets made with Make; a container only links to them
 * unless it is told to delete. WidgetManager is tested as a container too, being the root that
 * gives a subtree its manager.
 */
#include "framework/widgets/WidgetContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

using Gleam::Rect;
using Gleam::Widget;
using Gleam::WidgetContainer;
using widget_test::Log;
using widget_test::RecordingWidget;

namespace {

// Lists the names from back to front. The cast is unchecked, so the container may hold only
// RecordingWidgets.
std::string Order(const WidgetContainer& container) {
  std::string names;
  for (const Widget* child : container.children) {
    if (!names.empty()) names += ' ';
    names += static_cast<const RecordingWidget*>(child)->name;
  }
  return names;
}

class ContainerTest : public ::testing::Test {
 protected:
  // The fixture keeps ownership and hands out a plain pointer, valid until the end of the test.
  // The priority is set before the widget joins a container, so that adding can already sort by
  // it.
  RecordingWidget* Make(const std::string& name, int priority = 0, Rect bounds = Rect(0, 0, 10, 10)) {
    widgets.push_back(std::make_unique<RecordingWidget>(&log, name, bounds));
    widgets.back()->zPriority = priority;
    return widgets.back().get();
  }

  // Declared first and so destroyed last: the widgets hold a pointer to this log.
  Log log;
  Gleam::WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<RecordingWidget>> widgets;
};

// The second add must not create a second entry, or the single removal would leave one behind.
TEST_F(ContainerTest, AWidgetIsAddedOnceAndRemovingAStrangerChangesNothing) {
  RecordingWidget* a = Make("a");
  RecordingWidget* stranger = Make("s");
  manager.AddWidget(a);
  manager.AddWidget(a);
  manager.RemoveWidget(stranger);
  EXPECT_EQ(Order(manager), "a");
  EXPECT_EQ(a->parent, &manager);
  EXPECT_EQ(a->manager, &manager);
  manager.RemoveWidget(a);
  EXPECT_EQ(Order(manager), "");
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_EQ(a->manager, nullptr);
}

TEST_F(ContainerTest, AddingAWidgetHeldElsewhereMovesIt) {
  RecordingWidget* first = Make("first");
  RecordingWidget* second = Make("second");
  RecordingWidget* item = Make("item");
  manager.AddWidget(first);
  manager.AddWidget(second);
  first->AddWidget(item);
  // No removal comes first: adding to the second parent has to take the item out of the first,
  // since a widget has one parent.
  second->AddWidget(item);
  EXPECT_EQ(Order(*first), "");
  EXPECT_EQ(Order(*second), "item");
  EXPECT_EQ(item->parent, second);
}

// Priority outranks every request: a widget moves only among those of equal priority. Here the
// widget H has 5 and the others 0, so it stays last, that is in front.
TEST_F(ContainerTest, ChildrenStayOrderedByPriorityThroughEveryReordering) {
  WidgetContainer root;
  RecordingWidget* low1 = Make("a");
  RecordingWidget* high = Make("H", 5);
  RecordingWidget* low2 = Make("b");
  for (Widget* w : {static_cast<Widget*>(low1), static_cast<Widget*>(high), static_cast<Widget*>(low2)})
    root.AddWidget(w);
  EXPECT_EQ(Order(root), "a b H");

  RecordingWidget* c = Make("c");
  root.AddWidget(c);
  RecordingWidget* stranger = Make("s");
  struct Step {
    const char* what;
    // A plain function pointer, which the lambdas convert to because they capture nothing. The
    // arguments after the container are the widgets named a, H, b, c and the stranger.
    void (*apply)(WidgetContainer&, Widget*, Widget*, Widget*, Widget*, Widget*);
    const char* order;
  } steps[] = {
      {"bring the top priority to the back", [](auto& r, auto, auto h, auto, auto, auto) { r.BringToBack(h); },
       "a b c H"},
      {"bring the first to the front", [](auto& r, auto a, auto, auto, auto, auto) { r.BringToFront(a); },
       "b c a H"},
      {"bring the last low one to the back", [](auto& r, auto a, auto, auto, auto, auto) { r.BringToBack(a); },
       "a b c H"},
      {"put c behind a", [](auto& r, auto a, auto, auto, auto c1, auto) { r.PutBehind(c1, a); }, "c a b H"},
      {"put c in front of a", [](auto& r, auto a, auto, auto, auto c1, auto) { r.PutInFront(c1, a); }, "a c b H"},
      {"put a in front of b", [](auto& r, auto a, auto, auto b, auto, auto) { r.PutInFront(a, b); }, "c b a H"},
      {"put a behind a stranger", [](auto& r, auto a, auto, auto, auto, auto s) { r.PutBehind(a, s); }, "c b a H"},
      {"put c in front of a stranger", [](auto& r, auto, auto, auto, auto c1, auto s) { r.PutInFront(c1, s); },
       "b a c H"},
      {"put the top priority behind a low one", [](auto& r, auto a, auto h, auto, auto, auto) { r.PutBehind(h, a); },
       "b a c H"},
      {"put a low one in front of the top priority", [](auto& r, auto, auto h, auto b, auto, auto) {
         r.PutInFront(b, h);
       }, "a c b H"},
  };
  // The steps build on each other, each starting from the order the last one left, so they cannot
  // be rearranged alone. When the reference widget is a stranger, the moved one goes to the front
  // of its own priority: from c b a H, putting c in front of the stranger gives b a c H.
  for (const Step& step : steps) {
    log.clear();
    step.apply(root, low1, high, low2, c, stranger);
    EXPECT_EQ(Order(root), step.order) << step.what;
    // One entry is expected even when the order stays the same, as when H is sent to the back.
    EXPECT_EQ(log.size(), 1u) << step.what << ": the moved widget hears of it";
  }
  log.clear();
  root.BringToFront(stranger);
  EXPECT_TRUE(log.empty()) << "a stranger is not moved";
  // The root ends before the fixture's widgets do, so they are detached while it still exists.
  root.RemoveAllWidgets();
}

TEST_F(ContainerTest, RemovingAllWidgetsEmptiesDeeplyAndDeletesOnlyOnRequest) {
  WidgetContainer root;
  // Made with new and held by no smart pointer, because the deleting call below takes care of
  // them.
  auto* top = new RecordingWidget(&log, "top");
  auto* inner = new RecordingWidget(&log, "inner");
  RecordingWidget* kept = Make("kept");
  root.AddWidget(top);
  top->AddWidget(inner);
  root.RemoveAllWidgets(true, true);
  EXPECT_TRUE(root.children.empty());

  root.AddWidget(kept);
  // Without arguments the widgets are only detached. The fixture still owns this one, so deleting
  // it here would free it twice.
  root.RemoveAllWidgets();
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ(kept->parent, nullptr);
}

// The child list changes while UpdateFrame walks it. A widget that is removed or sent back before
// its turn gets no update in that frame; one that has had its update and moves to the front gets
// no second one, and its neighbours keep their turn.
TEST_F(ContainerTest, ChildrenThatLeaveDuringTheUpdateWalkAreNeitherSkippedNorRepeated) {
  // Static so that the captureless lambdas below can reach it; it is set anew for each case.
  static Widget* victim = nullptr;
  struct Case {
    const char* what;
    int leaving;   // index of the widget whose update removes
    int removed;   // index of the widget removed
    bool reorder;  // moves it to the front instead
    const char* updates;
  } cases[] = {
      {"a widget removes itself", 1, 1, false, "0 1 2 3"},
      {"a widget removes the next one", 1, 2, false, "0 1 3"},
      {"a widget removes the one before it", 2, 1, false, "0 1 2 3"},
      {"a widget brings itself to the front", 1, 1, true, "0 1 2 3"},
      {"a widget brings the next to the back", 1, 2, true, "0 1 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gleam::WidgetManager root(nullptr);
    std::vector<std::unique_ptr<RecordingWidget>> items;
    for (int i = 0; i < 4; ++i) {
      items.push_back(std::make_unique<RecordingWidget>(&log, std::to_string(i)));
      items.back()->logUpdates = true;
      root.AddWidget(items.back().get());
    }
    victim = items[static_cast<size_t>(c.removed)].get();
    if (c.reorder)
      items[static_cast<size_t>(c.leaving)]->onUpdate = [](RecordingWidget* self) {
        // Clears the hook first, so the change to the list happens once.
        self->onUpdate = nullptr;
        if (self == victim)
          victim->parent->BringToFront(victim);
        else
          victim->parent->BringToBack(victim);
      };
    else
      items[static_cast<size_t>(c.leaving)]->onUpdate = [](RecordingWidget* self) {
        self->onUpdate = nullptr;
        victim->parent->RemoveWidget(victim);
      };
    // Drops what building the tree has logged, so that the entries left come from the frame.
    log.clear();
    root.UpdateFrame();
    std::string updates;
    for (const std::string& entry : log) {
      // Moves and removals may log as well; only updates count here, and 1:update is shortened to
      // 1.
      if (entry.find(":update") == std::string::npos) continue;
      if (!updates.empty()) updates += ' ';
      updates += entry.substr(0, entry.find(':'));
    }
    EXPECT_EQ(updates, c.updates);
  }
}

// A widget is below another when the drawing walk reaches it first, here in the order a, a1, b. A
// parent is therefore below its own child. A widget outside the tree is never reached: b counts as
// below it, but it is below nothing.
TEST_F(ContainerTest, IsBelowFollowsTheDrawingOrderThroughTheTree) {
  RecordingWidget* a = Make("a");
  RecordingWidget* aChild = Make("a1");
  RecordingWidget* b = Make("b");
  RecordingWidget* outside = Make("x");
  manager.AddWidget(a);
  a->AddWidget(aChild);
  manager.AddWidget(b);
  struct Row {
    Widget* first;
    Widget* second;
    bool below;
  } rows[] = {{a, b, true}, {b, a, false}, {aChild, b, true}, {a, aChild, true}, {aChild, a, false},
              {b, outside, true}, {outside, b, false}, {outside, outside, false}};
  for (const Row& row : rows)
    EXPECT_EQ(manager.IsBelow(row.first, row.second), row.below)
        << static_cast<RecordingWidget*>(row.first)->name << " " << static_cast<RecordingWidget*>(row.second)->name;
  a->RemoveWidget(aChild);
}

TEST_F(ContainerTest, TheHitTestFindsTheTopmostWidgetThatTakesTheMouse) {
  manager.SetMouseMapping(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
  RecordingWidget* panel = Make("panel", 0, Rect(10, 10, 100, 100));
  RecordingWidget* button = Make("button", 0, Rect(20, 20, 30, 30));
  RecordingWidget* frame = Make("frame", 0, Rect(120, 10, 50, 50));
  RecordingWidget* framed = Make("framed", 0, Rect(5, 5, 10, 10));
  struct Holey : RecordingWidget {
    using RecordingWidget::RecordingWidget;
    // Leaves a hole in the top left corner, 0..5 across and 0..15 down, where the mouse passes
    // through.
    bool IsPointVisible(int px, int py) override { return px > 5 || py > 15; }
  } holey(&log, "holey", Rect(0, 150, 40, 40));
  manager.AddWidget(panel);
  panel->AddWidget(button);
  manager.AddWidget(frame);
  frame->AddWidget(framed);
  // Takes only the frame itself out of the hit test: 150,40 finds nothing, while its child is
  // still found at 130,20.
  frame->hitTestable = false;
  frame->insetLeft = 2;
  manager.AddWidget(&holey);
  // The insets shrink the area that takes the mouse to 4..39 across and 150..179 down, but do not
  // shift local coordinates: 6,160 is reported as 6,10. The point 4,160 passes the inset and then
  // falls into the hole.
  holey.insetLeft = 4;
  holey.insetBottom = 10;

  struct Row {
    int x, y;
    const char* found;
    int localX, localY;
  } rows[] = {
      {30, 30, "button", 0, 0}, {59, 59, "button", 29, 29}, {60, 40, "panel", 50, 30}, {110, 40, nullptr, 0, 0},
      {9, 9, nullptr, 0, 0},      {130, 20, "framed", 5, 5},  {150, 40, nullptr, 0, 0}, {3, 160, nullptr, 0, 0},
      {4, 160, nullptr, 0, 0},    {6, 160, "holey", 6, 10},   {10, 181, nullptr, 0, 0}, {10, 179, "holey", 10, 29},
  };
  // Right and bottom edges are exclusive: the panel starts at 10 and is 100 wide, so 109 is its
  // last column and 110 misses. The button lies at 20 inside the panel, hence at 30..59 on the
  // screen.
  for (const Row& row : rows) {
    // Starts at -1, a value no row expects, to show whether the call wrote to it.
    int localX = -1, localY = -1;
    Widget* found = manager.GetWidgetAt(row.x, row.y, &localX, &localY);
    std::string name = found != nullptr ? static_cast<RecordingWidget*>(found)->name : "none";
    EXPECT_EQ(name, row.found != nullptr ? row.found : "none") << row.x << "," << row.y;
    if (found != nullptr) {
      EXPECT_EQ(localX, row.localX) << row.x << "," << row.y;
      EXPECT_EQ(localY, row.localY) << row.x << "," << row.y;
    } else {
      EXPECT_EQ(localX, -1) << "written only when a widget is found";
    }
  }

  button->visible = false;
  EXPECT_EQ(manager.GetWidgetAt(30, 30), panel);
  // The button is visible again but below a panel that has lost the mouse flag, so neither is
  // found. The framed widget is in another subtree and keeps working.
  panel->flagModifier.removeFlags = Gleam::WidgetFlagMouse;
  button->visible = true;
  EXPECT_EQ(manager.GetWidgetAt(30, 30), nullptr) << "the modifier covers the whole subtree";
  EXPECT_EQ(manager.GetWidgetAt(130, 20), framed);
  panel->RemoveWidget(button);
  frame->RemoveWidget(framed);
  // This widget lives on the stack and ends before the manager, so it must leave the tree first.
  manager.RemoveWidget(&holey);
}

TEST_F(ContainerTest, DrawingClipsEachContainerToItsBoundsAndHonoursItsFlags) {
  Gleam::MemoryImage screen;
  screen.CreateBlank(40, 10);
  RecordingWidget* outer = Make("outer", 0, Rect(0, 0, 20, 10));
  RecordingWidget* inner = Make("inner", 0, Rect(15, 2, 20, 5));
  RecordingWidget* hidden = Make("hidden", 0, Rect(0, 0, 5, 5));
  outer->fill = Gleam::Color(0, 0, 255);
  inner->fill = Gleam::Color(255, 0, 0);
  outer->AddWidget(inner);
  outer->AddWidget(hidden);
  hidden->visible = false;
  // Set to show that the walk clears the mark even on a widget it does not draw.
  hidden->dirty = true;

  Gleam::Graphics g(&screen);
  Gleam::WidgetFlagMasks masks;
  outer->DrawAll(masks, &g);
  EXPECT_EQ(log, (Log{"outer:draw", "inner:draw"}));
  const uint32_t* pixels = screen.GetBits();
  // The inner widget spans 15..34 across, the outer one ends at 19. Column 19 is therefore red and
  // column 20 untouched.
  EXPECT_EQ(pixels[4 * 40 + 19], 0xFFFF0000u);
  EXPECT_EQ(pixels[4 * 40 + 20], 0u) << "the child is clipped to its parent";
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  EXPECT_FALSE(hidden->dirty);

  log.clear();
  // A fresh image, since the pixels of the first pass would hide what the second one draws.
  Gleam::MemoryImage unclipped;
  unclipped.CreateBlank(40, 10);
  Gleam::Graphics g2(&unclipped);
  outer->clippingEnabled = false;
  outer->flagModifier.removeFlags = Gleam::WidgetFlagDraw;
  // The child gets back the flag its parent took away, so it is drawn although the parent is not.
  // With the parent's clipping off it also reaches column 20.
  inner->flagModifier.addFlags = Gleam::WidgetFlagDraw;
  outer->DrawAll(masks, &g2);
  EXPECT_EQ(log, Log{"inner:draw"});
  EXPECT_EQ(unclipped.GetBits()[4 * 40 + 20], 0xFFFF0000u);
  EXPECT_EQ(masks.normalFlags, Gleam::WidgetFlagsDefault) << "the flags are restored after the walk";
  outer->RemoveAllWidgets();
}

// The subtree is built before it meets the manager, so attaching and detaching the top alone has
// to inform the widgets further down.
TEST_F(ContainerTest, AttachingAndDetachingReachTheWholeSubtree) {
  RecordingWidget* top = Make("top");
  RecordingWidget* middle = Make("middle");
  RecordingWidget* leaf = Make("leaf");
  top->AddWidget(middle);
  middle->AddWidget(leaf);
  EXPECT_EQ(leaf->manager, nullptr);
  manager.AddWidget(top);
  EXPECT_EQ(leaf->manager, &manager);
  EXPECT_EQ(leaf->GetManagerPosition(), Gleam::Point(0, 0));
  top->Move(5, 6);
  middle->Move(1, 1);
  // Positions add up along the parents: 5 + 1 + 0 = 6 and 6 + 1 + 0 = 7.
  EXPECT_EQ(leaf->GetManagerPosition(), Gleam::Point(6, 7));
  // Focus goes to the deepest widget, but an ancestor is removed; the manager must still drop its
  // pointer to it.
  manager.SetFocus(leaf);
  manager.RemoveWidget(top);
  EXPECT_EQ(leaf->manager, nullptr);
  EXPECT_EQ(middle->manager, nullptr);
  EXPECT_EQ(manager.focusWidget, nullptr);
  EXPECT_EQ(leaf->parent, middle) << "the subtree stays together";
}

TEST_F(ContainerTest, MarkAllDirtyReachesEveryWidget) {
  RecordingWidget* top = Make("top");
  RecordingWidget* leaf = Make("leaf");
  manager.AddWidget(top);
  top->AddWidget(leaf);
  manager.DrawScreen();
  // Drawing has cleared the marks of the two widgets; the manager's own is cleared by hand, so all
  // three checked below must come from MarkAllDirty.
  manager.dirty = false;
  ASSERT_FALSE(top->dirty || leaf->dirty);
  manager.MarkAllDirty();
  EXPECT_TRUE(manager.dirty && top->dirty && leaf->dirty);
  top->RemoveWidget(leaf);
}

}  // namespace
