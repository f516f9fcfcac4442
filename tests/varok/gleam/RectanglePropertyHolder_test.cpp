/*
 * Tests how rectangle holders tie an object on screen to text properties such as "30; 40" in a
 * property store. A holder reads or registers its group in the store, and a later setter goes
 * through the property, which updates the control or spot and informs the store's listeners. The
 * fixture publishes a fresh registry with a common and a language store before each test, because
 * holders find their store through global functions. Fakes stand in for the controls, so both
 * ends, the stored text and the object's rectangle, can be checked after each step.
 */
#include "src/varok/gleam/RectanglePropertyHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/varok/Properties.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/GleamVisualHoldersManager.h"
#include "src/varok/gleam/PropertyWindow.h"

using namespace varok::gleam;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

// Keeps its rectangle relative to a parent at `origin`, so the absolute position is the sum: 1000
// + 10, 2000 + 20 gives 1010, 2020 at the start. `moves` counts calls of set_position, which tells
// an updater that did not run from one that wrote the same position again.
struct FakeControl : HeldControl {
  Point2<int> pos{10, 20};
  Dimensions2 size{100, 30};
  Point2<int> origin{1000, 2000};  // of the parent in window coordinates
  bool visible = true;
  bool on_top = true;
  bool editable = true;
  int moves = 0;

  Point2<int> position() const override { return pos; }
  Dimensions2 dimensions() const override { return size; }
  void set_position(const Point2<int>& p) override {
    pos = p;
    ++moves;
  }
  void set_dimensions(const Dimensions2& d) override { size = d; }
  Point2<int> absolute_position() const override { return origin + pos; }
  bool is_visible() const override { return visible; }
  bool is_on_top_screen() const override { return on_top; }
  bool is_visually_editable() const override { return editable; }
};

// Has neither an absolute position nor visibility of its own; the holder must get those from the
// control that owns the spot.
struct FakeSpot : HeldSpot {
  Point2<int> pos{7, 8};
  Dimensions2 size{11, 12};
  Point2<int> position() const override { return pos; }
  Dimensions2 dimensions() const override { return size; }
  void set_position(const Point2<int>& p) override { pos = p; }
  void set_dimensions(const Dimensions2& d) override { size = d; }
};

// Counts notifications only. The store is given its bare address, so a test removes it before the
// local goes out of scope, as the store lives on until TearDown.
struct CountingListener : varok::properties::PropertyManagerEvents {
  int changes = 0;
  void on_property_changed(varok::properties::Property&) override { ++changes; }
};

std::string rectangle_text_of(GleamPropertyManager* store, const std::string& group, const std::string& name) {
  auto g = store->find_properties(group);
  auto p = g ? g->find_own(name) : nullptr;
  return p ? p->value() : "<none>";
}

class RectangleHolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // The registry has to be published first: the calls that create the two stores take only an id
    // and a text, not a registry.
    set_property_managers(&registry);
    create_property_manager(common_property_manager_id, "");
    create_property_manager(lang_property_manager_id, "");
  }
  void TearDown() override {
    // A test publishes the address of a manager local to its body, and the global pointer would
    // otherwise carry over into the next test.
    visual_holders_manager_set(nullptr);
    release_property_window();
    registry.clear();
    set_property_managers(nullptr);
  }
  void store_text(GleamPropertyManager* store, const std::string& group, const std::string& name,
                  const std::string& text) {
    // Reuses a group that is already there, so several properties can be stored under one name by
    // repeated calls.
    auto g = store->find_properties(group);
    if (!g) g = store->add_properties(group);
    g->add(std::make_shared<varok::properties::Property>(name, text));
  }

  PropertyManagerRegistry registry;
};

}  // namespace

TEST_F(RectangleHolderTest, AControlTakesItsStoredRectangleAndFollowsChanges) {
  // Only the position is stored, and before the holder registers. Registration must therefore take
  // 30, 40 from the store but fill in the missing dimensions from the control's own 100 x 30.
  store_text(lang_property_manager(), "menu/ok", "position", "30; 40");
  FakeControl control;
  ControlPropertyHolder holder(control, "menu/ok");
  holder.register_rectangle();
  EXPECT_EQ(control.pos, (Point2<int>{30, 40})) << "the stored position differs from the skin's";
  EXPECT_EQ(rectangle_text_of(lang_property_manager(), "menu/ok", "dimensions"), "100; 30");
  EXPECT_EQ(holder.position(), (Point2<int>{30, 40}));
  EXPECT_EQ(holder.absolute_position(), (Point2<int>{1030, 2040}));

  CountingListener listener;
  lang_property_manager()->add_listener(&listener);
  // Registration may itself have touched the flag and the move count, so both get a known starting
  // value here; what follows then measures the setter alone.
  lang_property_manager()->set_modified(false);
  const int moves = control.moves;
  holder.set_position({30, 40});
  EXPECT_EQ(control.moves, moves) << "the same position runs no updater";
  EXPECT_EQ(listener.changes, 0);
  EXPECT_FALSE(lang_property_manager()->modified());

  // Two setters, two properties, hence exactly two notifications below.
  holder.set_position({1, 2});
  holder.set_dimensions({5, 6});
  EXPECT_EQ(control.pos, (Point2<int>{1, 2}));
  EXPECT_EQ(control.size, (Dimensions2{5, 6}));
  EXPECT_EQ(listener.changes, 2);
  EXPECT_TRUE(lang_property_manager()->modified());
  lang_property_manager()->remove_listener(&listener);
}

// Where the program's own layout puts an object, the holder shows (the editor and the updaters
// follow) without leaving a change for the store to save; a store a developer changed stays
// changed.
TEST_F(RectangleHolderTest, TheProgramsOwnLayoutIsShownButIsNoChangeToSave) {
  for (const bool edited_before : {false, true}) {
    SCOPED_TRACE(edited_before ? "edited before" : "not edited");
    // The stores last for both rounds of the loop, so each round needs its own group; with a
    // shared one the second holder would start from the rectangle the first left behind.
    const std::string path = edited_before ? "menu/edited" : "menu/plain";
    FakeControl control;
    ControlPropertyHolder holder(control, path);
    holder.register_rectangle();
    CountingListener listener;
    lang_property_manager()->add_listener(&listener);
    // Set after registration and just before the follow calls, so the final check compares against
    // a known state: follow must neither raise the flag when it was down nor lower it when it was
    // up.
    lang_property_manager()->set_modified(edited_before);
    holder.follow_position({3, 4});
    holder.follow_dimensions({60, 70});
    EXPECT_EQ(control.pos, (Point2<int>{3, 4}));
    EXPECT_EQ(control.size, (Dimensions2{60, 70}));
    EXPECT_EQ(rectangle_text_of(lang_property_manager(), path, "position"), "3; 4");
    EXPECT_EQ(rectangle_text_of(lang_property_manager(), path, "dimensions"), "60; 70");
    EXPECT_EQ(listener.changes, 2) << "the property window follows";
    EXPECT_EQ(lang_property_manager()->modified(), edited_before);
    lang_property_manager()->remove_listener(&listener);
  }
}

TEST_F(RectangleHolderTest, EditableNowFollowsTheOwner) {
  struct Case {
    // The first three are the owner's state, the last three the expected answer of each kind of
    // holder.
    bool visible, on_top, editable;
    bool control_holder, property_control_holder, spot_holder;
  };
  // After the all-true row, each row switches off one input, which shows what each holder depends
  // on. The control holder needs all three, the property control holder ignores `editable`, and
  // the spot holder asks only whether its owner is on top.
  const Case cases[] = {
      {true, true, true, true, true, true},
      {false, true, true, false, false, true},
      {true, false, true, false, false, false},
      {true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    FakeControl control;
    control.visible = c.visible;
    control.on_top = c.on_top;
    control.editable = c.editable;
    FakeSpot spot;
    ControlPropertyHolder a(control, "a");
    PropertyControlHolder b(control, "b", true);
    PropertySpotHolder s(spot, control, false, "s", lang_property_manager_id);
    EXPECT_EQ(a.is_editable_now(), c.control_holder);
    EXPECT_EQ(b.is_editable_now(), c.property_control_holder);
    EXPECT_EQ(s.is_editable_now(), c.spot_holder);
  }
  // There is no control behind this holder whose state could forbid editing.
  RectanglePropertyHolder free_holder("free", common_property_manager_id);
  EXPECT_TRUE(free_holder.is_editable_now());
}

TEST_F(RectangleHolderTest, ARectangleHolderRegistersUsableDefaults) {
  // A zero side is replaced by 50 on its own: {0, 30} becomes 50 x 30, with the usable height
  // kept.
  RectanglePropertyHolder zero("menu/zero", {3, 4}, {0, 30}, true);
  EXPECT_EQ(rectangle_text_of(common_property_manager(), "menu/zero", "position"), "3; 4");
  EXPECT_EQ(rectangle_text_of(common_property_manager(), "menu/zero", "dimensions"), "50; 30");
  EXPECT_EQ(zero.dimensions(), (Dimensions2{50, 30}));
  // Without a given rectangle the defaults are 0, 0 and 50 x 50, and with no parent the absolute
  // position equals the plain one.
  RectanglePropertyHolder plain("menu/plain", lang_property_manager_id);
  EXPECT_EQ(plain.position(), (Point2<int>{0, 0}));
  EXPECT_EQ(plain.dimensions(), (Dimensions2{50, 50}));
  EXPECT_EQ(plain.absolute_position(), plain.position());
  // Registering defaults must not count as an edit, or merely creating holders would leave
  // something to save.
  EXPECT_FALSE(common_property_manager()->modified());
  EXPECT_FALSE(lang_property_manager()->modified());
}

TEST_F(RectangleHolderTest, ASpotMovesToItsStoredRectangleOrTheDefaults) {
  FakeControl owner;
  FakeSpot spot;
  // The constructor alone moves the spot; no register_rectangle call is needed here. Nothing is
  // stored, so the defaults replace the spot's own 7, 8 and 11 x 12.
  PropertySpotHolder holder(spot, owner, false, "menu/spot", lang_property_manager_id);
  EXPECT_EQ(spot.pos, (Point2<int>{0, 0}));
  EXPECT_EQ(spot.size, (Dimensions2{50, 50}));
  // The owner's absolute position plus the spot's: 1000 + 10 + 0 and 2000 + 20 + 0.
  EXPECT_EQ(holder.absolute_position(), (Point2<int>{1010, 2020}));

  FakeSpot sized;
  store_text(lang_property_manager(), "menu/sized", "position", "4; 5");
  // With true as the third argument the size stays the spot's own: the store still receives the
  // default "50; 50", but neither that nor a later set_dimensions reaches the spot.
  PropertySpotHolder keeps(sized, owner, true, "menu/sized", lang_property_manager_id);
  EXPECT_EQ(sized.pos, (Point2<int>{4, 5}));
  EXPECT_EQ(sized.size, (Dimensions2{11, 12})) << "without dimensions the spot keeps its size";
  EXPECT_EQ(rectangle_text_of(lang_property_manager(), "menu/sized", "dimensions"), "50; 50");
  keeps.set_dimensions({9, 9});
  EXPECT_EQ(sized.size, (Dimensions2{11, 12}));
}

TEST_F(RectangleHolderTest, HoldersLeftWithoutTheirGroupDoNotFail) {
  FakeControl control;
  ControlPropertyHolder a(control, "menu/a");
  a.register_rectangle();
  RectanglePropertyHolder b("menu/b", {3, 3}, {7, 7}, true);
  // The groups vanish while their holders live on. The setters then have no effect, and the
  // getters fall back: the control holder to its control, the plain holder to the rectangle it was
  // constructed with.
  lang_property_manager()->remove_properties("menu/a");
  common_property_manager()->remove_properties("menu/b");
  a.set_position({1, 1});
  b.set_dimensions({2, 2});
  EXPECT_EQ(a.position(), control.pos);
  EXPECT_EQ(a.dimensions(), control.size);
  EXPECT_EQ(b.position(), (Point2<int>{3, 3}));
  EXPECT_EQ(b.dimensions(), (Dimensions2{7, 7}));
  EXPECT_EQ(control.pos, (Point2<int>{10, 20}));
}

TEST_F(RectangleHolderTest, ThePublishedManagerListsLiveHoldersInOrderOfCreation) {
  GleamVisualHoldersManager manager;
  // Must come before the holders are created, since they enter themselves in whichever manager is
  // published.
  visual_holders_manager_set(&manager);
  FakeControl control;
  auto first = std::make_unique<RectanglePropertyHolder>("one", common_property_manager_id);
  auto second = std::make_unique<ControlPropertyHolder>(control, "two");
  auto third = std::make_unique<PropertyControlHolder>(control, "three", false);
  EXPECT_EQ(manager.holders(), (std::vector<RectanglePropertyHolderBase*>{first.get(), second.get(), third.get()}));
  // The list holds bare pointers, so a holder has to leave it when destroyed; taking out the
  // middle one shows that the order of the others survives.
  second.reset();
  EXPECT_EQ(manager.holders(), (std::vector<RectanglePropertyHolderBase*>{first.get(), third.get()}));
  manager.show();
  EXPECT_TRUE(visual_holders_shown());
  first.reset();
  third.reset();
  EXPECT_TRUE(manager.holders().empty());
}
