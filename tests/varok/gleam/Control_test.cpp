/*
 * Checks how a control keeps its place, state and position in the tree, and how the widget beneath
 * it passes frames and mouse events on. Most tests use a subclass that counts hook calls, so they
 * can tell a real change from a call that changes nothing. Events enter either through the widget
 * directly or through the app's widget manager, which does the hit testing and capture. Widgets
 * added to the manager are removed before the test ends, because the controls are locals and the
 * manager outlives them.
 */
#include "src/varok/gleam/Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "support/ScreenTestApp.h"

using varok::gleam::Control;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

// Each hook just leaves a trace, a counter or an entry in a list, so a test can check both whether
// it ran and how often.
class HookedControl : public Control {
 public:
  using Control::Control;
  // The proposed position comes in by reference and may be rewritten before it is applied. Putting
  // the current position back turns the move into no change, so on_position_changed doesn't run.
  void correct_position(Point2<int>& p) override {
    if (snap_back) p = position();
  }
  void on_position_changed() override { ++moved; }
  void on_dimensions_changed() override { ++resized; }
  void on_visible_changed() override { ++visibility; }
  void on_enabled_changed() override { ++enabling; }
  void on_update(float seconds) override { updates.push_back(seconds); }
  void on_child_added() override { ++children; }
  void on_left_down(int, int) override { calls.push_back("left_down"); }
  void on_left_double_click(int, int) override { calls.push_back("left_double"); }
  void on_right_down(int, int) override { calls.push_back("right_down"); }
  void on_left_up(int, int) override { calls.push_back("left_up"); }

  bool snap_back = false;
  int moved = 0, resized = 0, visibility = 0, enabling = 0, children = 0;
  std::vector<float> updates;
  std::vector<std::string> calls;
};

class ControlTest : public ::testing::Test {
 protected:
  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
};

TEST_F(ControlTest, MovesAndResizesOnlyOnARealChange) {
  HookedControl c;
  // A new control is already at {0, 0}, so this is not a move.
  c.set_position({0, 0});
  EXPECT_EQ(c.moved, 0);
  c.set_position({5, 6});
  EXPECT_EQ(c.moved, 1);
  c.snap_back = true;
  c.set_position({7, 8});
  EXPECT_EQ(c.position(), (Point2<int>{5, 6}));
  EXPECT_EQ(c.moved, 1);

  c.set_dimensions({0, 10});
  EXPECT_EQ(c.resized, 1);
  c.set_dimensions({-5, 10});  // clamps to (0, 10): no change
  EXPECT_EQ(c.resized, 1);
  EXPECT_EQ(c.dimensions(), (Dimensions2{0, 10}));
}

TEST_F(ControlTest, VisibilityAndEnablingHooksRunOnlyOnChange) {
  HookedControl c;
  // A new control starts visible and enabled, so both calls change nothing and the hooks stay
  // silent.
  c.set_visible(true);
  c.set_enabled(true);
  EXPECT_EQ(c.visibility, 0);
  EXPECT_EQ(c.enabling, 0);
  c.hide();
  c.disable();
  c.disable();
  EXPECT_EQ(c.visibility, 1);
  EXPECT_EQ(c.enabling, 1);
  EXPECT_FALSE(c.is_visible());
  EXPECT_FALSE(c.is_enabled());
}

TEST_F(ControlTest, TakesItsPlaceFromTheSkin) {
  skin.positions["menu/ok"] = {30, 40};
  skin.sizes["menu/ok"] = {100, 20};
  Control c("menu/ok");
  EXPECT_EQ(c.position(), (Point2<int>{30, 40}));
  EXPECT_EQ(c.dimensions(), (Dimensions2{100, 20}));
  EXPECT_FALSE(c.is_multi_instance());
  skin.values[{"menu/many", "multi_instances"}] = "true";
  Control many("menu/many");
  EXPECT_TRUE(many.is_multi_instance());
  Control bare("");
  EXPECT_EQ(bare.dimensions(), (Dimensions2{0, 0}));
}

// The parent's {100, 50} plus the child's {10, 10} puts the corner at {110, 60}. With a width of 8
// the control covers x from 110 to 117, so 118 is the first column outside.
TEST_F(ControlTest, HitTestUsesTheRectangleAndTheMaskAlpha) {
  Control parent;
  parent.set_position({100, 50});
  Control c(parent, "");
  c.set_position({10, 10});
  c.set_dimensions({8, 8});
  // Window coordinates: the parent's offset counts.
  EXPECT_TRUE(c.contains_point({110, 60}));
  EXPECT_TRUE(c.contains_point({117, 67}));
  EXPECT_FALSE(c.contains_point({118, 60}));
  EXPECT_FALSE(c.contains_point({109, 60}));

  Gleam::MemoryImage mask;
  // White with alpha 0 everywhere: colour alone must not make a hit. The point {111, 60} falls on
  // mask pixel (1, 0), and {115, 65} would be (5, 5), beyond the 4 x 4 mask.
  std::vector<uint32_t> pixels(4 * 4, 0x00FFFFFFu);
  pixels[0] = 0x01000000u;  // alpha 1 hits
  mask.SetBits(pixels.data(), 4, 4, false);
  c.set_hit_mask(&mask);
  EXPECT_TRUE(c.contains_point({110, 60}));
  EXPECT_FALSE(c.contains_point({111, 60}));  // alpha 0
  EXPECT_FALSE(c.contains_point({115, 65}));  // inside the control, outside the smaller mask
  // Without a mask the whole rectangle counts again. It also lets go of the mask, which is
  // destroyed before the control.
  c.set_hit_mask(nullptr);
  EXPECT_TRUE(c.contains_point({115, 65}));
}

// Building a child with a parent already runs the parent's on_child_added. Moving it runs the hook
// of the new parent only, and the widgets underneath must agree with the controls about who holds
// the child.
TEST_F(ControlTest, AddChildMovesAChildBetweenParents) {
  HookedControl first, second;
  Control child(first, "");
  EXPECT_EQ(child.parent(), &first);
  EXPECT_EQ(first.children, 1);
  second.add_child(child);
  EXPECT_EQ(child.parent(), &second);
  EXPECT_EQ(first.children, 1);
  EXPECT_EQ(second.children, 1);
  EXPECT_FALSE(first.impl().HasWidget(&child.impl()));
  EXPECT_TRUE(second.impl().HasWidget(&child.impl()));
}

// The child is a separate object that its parent doesn't own. Both its own parent pointer and that
// of its widget must be cleared when the parent goes, after which its absolute position is simply
// its own.
TEST_F(ControlTest, AChildThatOutlivesItsParentIsLeftDetached) {
  auto parent = std::make_unique<Control>();
  Control child(*parent, "");
  parent.reset();
  EXPECT_EQ(child.parent(), nullptr);
  EXPECT_EQ(child.impl().parent, nullptr);
  child.set_position({3, 3});  // touches nothing freed
  EXPECT_EQ(child.absolute_position(), (Point2<int>{3, 3}));
}

// Three frames run, and the middle one finds the control disabled, which leaves two updates. The
// time arrives in seconds: 32 ms gives 0.032.
TEST_F(ControlTest, UpdatesRunWithTheFrameTimeOnlyWhileEnabled) {
  HookedControl c;
  app.manager.AddWidget(&c.impl());
  app.frame_ms = 32;
  app.manager.UpdateFrame();
  c.disable();
  app.manager.UpdateFrame();
  c.set_enabled(true);
  app.manager.UpdateFrame();
  ASSERT_EQ(c.updates.size(), 2u);
  EXPECT_FLOAT_EQ(c.updates[0], 0.032f);
  app.manager.RemoveWidget(&c.impl());
}

// The last two arguments are the button (0 left, 1 right, 2 middle) and the click count; a count
// of 2 selects the double-click hook instead of the plain one.
TEST_F(ControlTest, MouseCallbacksReachTheHooksByButtonAndClickCount) {
  HookedControl c;
  c.impl().MouseDown(1, 1, 0, 1);
  c.impl().MouseDown(1, 1, 0, 2);
  c.impl().MouseDown(1, 1, 1, 1);
  c.impl().MouseDown(1, 1, 2, 1);  // middle: no hook
  c.impl().MouseUp(1, 1, 0, 1);
  EXPECT_EQ(c.calls, (std::vector<std::string>{"left_down", "left_double", "right_down", "left_up"}));
}

// A held press on a control ends with the capture of the control or of a control above it in the
// tree: the pressed control gets its release at once, and the later release of the button is no
// second one. The capture of another tree is left alone.
TEST_F(ControlTest, EndCaptureReleasesAHeldPressWithinTheControl) {
  struct Case {
    const char* ends;  // "root", "pressed" or "other"
    bool released;
  };
  for (const Case& c : {Case{"root", true}, Case{"pressed", true}, Case{"other", false}}) {
    SCOPED_TRACE(c.ends);
    HookedControl root;
    root.set_dimensions({100, 100});
    HookedControl pressed(root, "");
    pressed.set_position({10, 10});
    pressed.set_dimensions({20, 20});
    HookedControl other;
    other.set_position({200, 0});
    other.set_dimensions({50, 50});
    app.manager.AddWidget(&root.impl());
    app.manager.AddWidget(&other.impl());
    // {15, 15} is inside the pressed control, which spans 10 to 29 both ways, so that control
    // takes the press and not the root around it.
    app.manager.OnMouseDown(15, 15, 1);
    ASSERT_EQ(pressed.calls, std::vector<std::string>{"left_down"});
    HookedControl& ending = std::string(c.ends) == "root" ? root : std::string(c.ends) == "pressed" ? pressed : other;
    ending.end_capture();
    EXPECT_EQ(pressed.calls.size(), c.released ? 2u : 1u);
    // {60, 60} is outside the pressed control but inside the root. In the "other" case the held
    // press still brings the release to the pressed control; in the other two it had its release
    // already and must not get another.
    app.manager.OnMouseUp(60, 60, 1);
    EXPECT_EQ(pressed.calls, (std::vector<std::string>{"left_down", "left_up"})) << "one release, either way";
    app.manager.RemoveWidget(&other.impl());
    app.manager.RemoveWidget(&root.impl());
  }
}

TEST_F(ControlTest, DrawToDrawsTheSubtreeAtTheGivenPlaceEvenWhenCovered) {
  struct Filler : Control {
    using Control::Control;
    uint32_t argb = 0;
    void on_draw(Gleam::Graphics& g) override {
      g.SetColor(Gleam::Color(argb));
      g.FillRect(0, 0, dimensions().width, dimensions().height);
    }
  };
  Filler root;
  root.argb = 0xFF102030u;
  root.set_dimensions({6, 6});
  Filler child(root, "");
  child.argb = 0xFFA0B0C0u;
  child.set_position({2, 2});
  child.set_dimensions({2, 2});
  // Taken out of drawing, as a covered screen is.
  root.impl().flagModifier = Gleam::WidgetFlagModifier{0, 0x3F};

  Gleam::MemoryImage target;
  target.CreateBlank(10, 10);
  target.ClearAll();
  Gleam::Graphics g(&target);
  // The root's corner lands at (3, 1), which is index 1 * 10 + 3 in the 10-wide target. The child
  // sits 2 further each way, at (5, 3), index 3 * 10 + 5.
  root.draw_to(g, 3, 1);
  EXPECT_EQ(target.GetBits()[1 * 10 + 3], 0xFF102030u);
  EXPECT_EQ(target.GetBits()[3 * 10 + 5], 0xFFA0B0C0u);
  EXPECT_EQ(target.GetBits()[0], 0u);
  // Drawing must leave the modifier as it was, or a covered screen would start to show in the
  // normal drawing.
  EXPECT_EQ(root.impl().flagModifier.removeFlags, 0x3F);
}

}  // namespace

namespace {

// Centring halves the spare room and drops the fraction: (101 - 20) / 2 gives 40 and (51 - 10) / 2
// gives 20. For aligning, the skin's x of 200 is the anchor for a child 20 wide: its middle gives
// 190, its right edge 180 and its left edge 200.
TEST_F(ControlTest, PlacementHelpersCentreAndAlign) {
  Control parent;
  parent.set_dimensions({101, 51});
  Control child(parent, "");
  child.set_dimensions({20, 10});
  varok::gleam::center_in_parent(child);
  EXPECT_EQ(child.position(), (Point2<int>{40, 20}));

  skin.positions["a"] = {200, 30};
  skin.values[{"a", "position"}] = "200;30";
  const std::vector<std::pair<std::string, int>> cases = {{"center", 190}, {"right", 180}, {"left", 200}};
  for (const auto& [align, x] : cases) {
    skin.values[{"a", "align"}] = align;
    child.set_position({0, 0});
    varok::gleam::apply_align(child, "a");
    EXPECT_EQ(child.position(), (Point2<int>{x, 30})) << align;
  }
  // Only the text value goes; the entry in skin.positions stays. apply_align then leaves the child
  // where it is, so the text is what decides whether there is a place to align to.
  skin.values.erase({"a", "position"});
  child.set_position({0, 0});
  varok::gleam::apply_align(child, "a");
  EXPECT_EQ(child.position(), (Point2<int>{0, 0}));
}

TEST(VitalityTest, ObserversSeeTheObjectGoAndTheLastShareFreesTheToken) {
  auto control = std::make_unique<Control>();
  varok::VitalityHandle first(*control);
  varok::VitalityHandle second = first;
  EXPECT_TRUE(first.alive());
  control.reset();
  EXPECT_FALSE(first.alive());
  EXPECT_FALSE(second.alive());
  // Both shares go with the handles; the sanitizer sees the token freed exactly once.
}

}  // namespace
