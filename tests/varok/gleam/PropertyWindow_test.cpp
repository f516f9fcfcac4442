/*
 * Checks the bridge between the property stores and a property window loaded from a library, with
 * a fake library that notes each call. The fixture sets up a common and a language store. Tests
 * then change groups and holders and compare what the window is told, or act as the window and use
 * the callback to list, copy, remove and set properties. The bridge, the stores and the selecter
 * registry are reached through free functions, so each test must leave them released for the next.
 */
#include "src/varok/gleam/PropertyWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/Properties.h"
#include "src/varok/PropertyValueSelecter.h"
#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyValueSelecters.h"
#include "src/varok/gleam/PropertyWndCallback.h"
#include "support/FakePropertyWindow.h"

namespace {

using namespace varok::gleam;
using testing_support::FakePropertyWindowLibrary;
using testing_support::ScopedPropertyWindow;
using Kind = FakePropertyWindowLibrary::Kind;

class PropertyWindowTest : public ::testing::Test {
 protected:
  PropertyWindowTest() {
    // The registry is put in place first, because the stores are then created and found by
    // identifier.
    set_property_managers(registry.get());
    common = create_property_manager(common_property_manager_id, "").get();
    lang = create_property_manager(lang_property_manager_id, "").get();
  }
  ~PropertyWindowTest() override {
    // Taken down in reverse: the window goes before the stores it looks at, and the registry
    // pointer is cleared before the registry member is destroyed after this body.
    release_property_window();
    release_property_value_selecters();
    remove_property_manager(common_property_manager_id);
    remove_property_manager(lang_property_manager_id);
    set_property_managers(nullptr);
  }
  static void Put(varok::properties::PropertyManager* store, const std::string& group, const std::string& name,
                  const std::string& text) {
    auto g = store->find_properties(group);
    // The group is made on demand, so a test can name a path without preparing it.
    if (!g) g = store->add_properties(group);
    g->add(std::make_shared<varok::properties::Property>(name, text));
  }
  static std::string Text(varok::properties::PropertyManager* store, const std::string& group, const std::string& name) {
    auto g = store->find_properties(group);
    auto p = g ? g->find_own(name) : nullptr;
    // A missing group and a missing property give the same mark, which no test uses as a value.
    return p ? p->value() : "<none>";
  }
  // Reads the list as the window would, by count and index through the callback, so it shows the
  // order too.
  std::vector<std::string> Known() {
    std::vector<std::string> names;
    PropertyWndCallback& cb = property_window().callback();
    for (int i = 0; i < cb.holders_count(); ++i) names.push_back(cb.holder_at(i)->name());
    return names;
  }

  // Initialised before the constructor's body runs, which hands its raw pointer on; it must
  // outlive that use.
  std::unique_ptr<PropertyManagerRegistry> registry = init_property_manager_registry();
  GleamPropertyManager* common = nullptr;
  GleamPropertyManager* lang = nullptr;
};

// No library, no entry, or an entry that hands out no window: nothing changes and nothing shows.
TEST_F(PropertyWindowTest, WithoutAWindowEveryOperationDoesNothing) {
  for (Kind kind : {Kind::kMissing, Kind::kNoEntry, Kind::kNoWindow}) {
    Put(common, "menu/a", "position", "1; 2");
    {
      // A fresh fake for each kind, so the counts of loads, entries and unloads start anew.
      ScopedPropertyWindow scoped(kind);
      PropertyWindow& bridge = property_window();
      bridge.show();
      EXPECT_FALSE(bridge.is_shown());
      bridge.hide();
      varok::prop_wnd::GroupList groups;
      EXPECT_FALSE(bridge.selected_groups(groups));
      bridge.show_group(common->find_properties("menu/a"), 1, 2);
      // Showing, asking for the selection and showing a group all need the window, but a failed
      // load is not tried again for each of them.
      EXPECT_EQ(scoped.library->loads, std::vector<std::string>{"property_wnd"}) << "one attempt";
      // The entry is looked up only in a library that did load, and for the same reason only such
      // a library is unloaded.
      EXPECT_EQ(scoped.library->entries.size(), kind == Kind::kMissing ? 0u : 1u);
      release_property_window();
      EXPECT_EQ(scoped.library->unloads, kind == Kind::kMissing ? 0 : 1);
      EXPECT_TRUE(scoped.library->window.calls.empty());
    }
    EXPECT_EQ(Text(common, "menu/a", "position"), "1; 2");
  }
}

TEST_F(PropertyWindowTest, TheWindowSeesTheCallsInTheirOrder) {
  Put(common, "menu/a", "position", "1; 2");
  Put(lang, "menu/a", "text", "hi");
  Put(lang, "menu/b", "color", "1; 2; 3");
  ScopedPropertyWindow scoped;
  auto& calls = scoped.window().calls;
  PropertyWindow& bridge = property_window();
  EXPECT_EQ(Known(), (std::vector<std::string>{"menu/a", "menu/a", "menu/b"})) << "common first, by identifier";
  bridge.show();
  EXPECT_TRUE(bridge.is_shown());
  {
    // Creating the holder adds its group and then the holder. Setting the property's text tells
    // the window of a change, and the end of the block removes the holder but not the group.
    GleamPropertyHolder holder("menu/c", true);
    holder.value("position", "5; 6");
    common->find_properties("menu/c")->find_own("position")->set_value("7; 8");
  }
  // One group is handed over, from the language store, but the window gets the groups of that path
  // from both stores.
  bridge.show_group(lang->find_properties("menu/a"), 30, 40);
  varok::prop_wnd::GroupList selected;
  EXPECT_TRUE(bridge.selected_groups(selected));
  bridge.hide();
  EXPECT_FALSE(bridge.is_shown());
  // Takes the callback away from the window before the library is unloaded, as the last noted call
  // shows.
  release_property_window();
  EXPECT_EQ(calls, (std::vector<std::string>{"set_callback", "show", "group_added menu/c", "holder_added menu/c",
                                             "property_changed position", "holder_removed menu/c",
                                             "show_groups menu/a menu/a at 30,40", "hide", "set_callback(none)"}))
      << "a path with a group in each store shows both";
  EXPECT_EQ(selected.size(), 2u);
  EXPECT_EQ(scoped.library->unloads, 1);
}

// A group that leaves its store (removed, moved between the stores, the store gone) is never
// handed out, and the window hears of every removal a store tells; an index outside the list
// answers none.
TEST_F(PropertyWindowTest, TheKnownGroupsAreOnlyThoseAStoreHolds) {
  Put(common, "menu/a", "position", "1; 2");
  Put(common, "menu/b", "position", "1; 2");
  Put(lang, "menu/c", "x", "1");
  ScopedPropertyWindow scoped;
  PropertyWndCallback& cb = property_window().callback();
  // Loading without showing is enough for the window to be told of changes.
  property_window().load();
  // Three groups are known, at indexes 0 to 2, so 3 is the first index outside.
  EXPECT_EQ(cb.holder_at(3), nullptr);
  EXPECT_EQ(cb.holder_at(-1), nullptr);
  // Makes the fake window go on reporting a group that the next line removes, as a window that did
  // not update would.
  scoped.window().shown = {common->find_properties("menu/a")};
  common->remove_properties("menu/a");
  GleamPropertyHolder::move_property("menu/b", "position", false);  // empties the common group
  EXPECT_EQ(Known(), (std::vector<std::string>{"menu/c", "menu/b"}));
  const std::vector<std::string>& calls = scoped.window().calls;
  for (const char* told : {"group_removed menu/a", "group_removed menu/b"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), told), calls.end()) << "the window is told: " << told;
  varok::prop_wnd::GroupList selected;
  EXPECT_FALSE(property_window().selected_groups(selected)) << "the window still shows the removed group";
  remove_property_manager(lang_property_manager_id);
  EXPECT_EQ(Known(), std::vector<std::string>{}) << "the language store is gone";
  // The old pointer belonged to the removed store, so the member is set again before the fixture
  // is torn down.
  lang = create_property_manager(lang_property_manager_id, "").get();
}

TEST_F(PropertyWindowTest, CopyingTakesTheTargetStoreFromAKnownGroupUnderTheNewPrefix) {
  struct Case {
    const char* what;
    bool common_target;
    const char* common_copy;
    const char* lang_copy;
  };
  // In the first case new/x in the language store is the one group under the new prefix, and
  // neither checked copy appears. In the second, the common store has the prefix and each group is
  // copied within its own store.
  for (const Case& c : {Case{"only the language store has the prefix", false, "<none>", "<none>"},
                        Case{"the common store has it", true, "1; 2", "hi"}}) {
    Put(common, "old/a", "position", "1; 2");
    Put(lang, "old/b", "text", "hi");
    Put(c.common_target ? static_cast<varok::properties::PropertyManager*>(common) : lang, "new/x", "k", "v");
    Put(common, "new/a", "dimensions", "3; 4");
    // A different value, so the second case shows that copying overwrites a property of the same
    // name while dimensions, which the source lacks, is kept.
    Put(common, "new/a", "position", "0; 0");
    ScopedPropertyWindow scoped;
    // Takes away the common group under the new prefix, which the lines above added for both
    // cases.
    if (!c.common_target) common->remove_properties("new/a");
    property_window().callback().copy_holders("old/", "new/");
    EXPECT_EQ(Text(common, "new/a", "position"), c.common_copy) << c.what;
    EXPECT_EQ(Text(lang, "new/b", "text"), c.lang_copy) << c.what << ": a language group stays in its store";
    if (c.common_target) EXPECT_EQ(Text(common, "new/a", "dimensions"), "3; 4") << "other values stay";
    EXPECT_EQ(Text(common, "old/a", "position"), "1; 2") << "the source stays";
    // The window is released before the stores are emptied, so each case starts with empty stores
    // and a new window.
    release_property_window();
    common->remove_all();
    lang->remove_all();
  }
}

TEST_F(PropertyWindowTest, RemovingAPathTakesItFromBothStoresAndItsHolders) {
  Put(common, "menu/a", "position", "1; 2");
  Put(lang, "menu/a", "text", "hi");
  Put(lang, "menu/b", "text", "hi");
  ScopedPropertyWindow scoped;
  GleamPropertyHolder holder("menu/a", false);
  property_window().callback().remove_holders("menu/a");
  EXPECT_EQ(common->find_properties("menu/a"), nullptr);
  EXPECT_EQ(lang->find_properties("menu/a"), nullptr);
  // The holder outlives its group and must notice that: its group becomes null, and asking for a
  // value falls back to the given default.
  EXPECT_EQ(holder.group(), nullptr);
  EXPECT_EQ(Known(), std::vector<std::string>{"menu/b"});
  EXPECT_EQ(holder.value("text", "default"), "default") << "a holder without its group does not fail";
}

TEST_F(PropertyWindowTest, AValueAnObjectCannotReadIsRefusedAndTheOldOneKept) {
  ScopedPropertyWindow scoped;
  GleamPropertyHolder holder("menu/a", true);
  varok::math::Point2<int> moved{0, 0};
  // Registers the property as a point, which is what lets the callback judge new text, and passes
  // accepted points on to moved.
  holder.position_property("position", {1, 2},
                           varok::properties::make_value_updater<varok::math::Point2<int>>(
                               [&](const varok::math::Point2<int>& p) { moved = p; }));
  auto property = common->find_properties("menu/a")->find_own("position");
  PropertyWndCallback& cb = property_window().callback();
  struct Case {
    const char* text;
    bool taken;
    const char* kept;
  };
  // Three numbers are refused here, although parse_point_property would take the first two.
  // Accepted text is stored as written, blanks included, and refused text leaves the earlier value
  // in place.
  for (const Case& c : {Case{"7; 8", true, "7; 8"}, Case{"nine", false, "7; 8"}, Case{"1; 2; 3", false, "7; 8"},
                        Case{" -3 ; 4", true, " -3 ; 4"}}) {
    EXPECT_EQ(cb.set_value(*property, c.text), c.taken) << c.text;
    EXPECT_EQ(property->value(), c.kept) << c.text;
  }
  EXPECT_EQ(moved, (varok::math::Point2<int>{-3, 4}));
  EXPECT_TRUE(cb.has_live_holders(*common->find_properties("menu/a")));
}

// Adds nothing to its base; the test only follows how long its objects live.
struct Choice : varok::properties::PropertyValueSelecter {};

TEST_F(PropertyWindowTest, SelectersAreFoundByPathAndNameAndGoWithTheirRegistry) {
  ScopedPropertyWindow scoped;
  PropertyWndCallback& cb = property_window().callback();
  // Asked before a registry exists, the callback answers null and does not fail.
  EXPECT_EQ(cb.value_selecter("p", "align"), nullptr) << "no registry";
  PropertyValueSelecters& registry_of_choices = create_property_value_selecters();
  auto first = std::make_shared<Choice>();
  std::weak_ptr<Choice> first_seen = first;
  // Moving the pointer in leaves the registry as the sole owner, so the weak pointer expires
  // exactly when the registry lets go.
  registry_of_choices.set("p", "align", std::move(first));
  EXPECT_NE(cb.value_selecter("p", "align"), nullptr);
  EXPECT_EQ(cb.value_selecter("p", "font"), nullptr);
  EXPECT_EQ(cb.value_selecter("q", "align"), nullptr);
  // The same path and name again: the new selecter takes the place of the old one, which is
  // released at once.
  registry_of_choices.set("p", "align", std::make_shared<Choice>());
  EXPECT_TRUE(first_seen.expired()) << "replaced";
  auto third = std::make_shared<Choice>();
  std::weak_ptr<Choice> second_seen = third;
  registry_of_choices.set("q", "x", std::move(third));
  registry_of_choices.clear();
  EXPECT_TRUE(second_seen.expired());
  EXPECT_EQ(cb.value_selecter("p", "align"), nullptr);
  auto kept = std::make_shared<Choice>();
  std::weak_ptr<Choice> kept_seen = kept;
  registry_of_choices.set("p", "align", std::move(kept));
  // Creating a registry deletes the one before it, together with its selecters. The reference
  // registry_of_choices must not be used from here on.
  PropertyValueSelecters& replacement = create_property_value_selecters();
  EXPECT_TRUE(kept_seen.expired()) << "the earlier registry is deleted";
  EXPECT_EQ(property_value_selecters(), &replacement);
  // The lookup goes to the current registry, which is still empty.
  EXPECT_EQ(cb.value_selecter("p", "align"), nullptr);
}

}  // namespace
