/*
 * Checks property groups kept in one store and the updaters that hear of their values. A
 * PropertyHolder works on a group: get() finds a property there or through links, creates it with
 * the default if there is none, and tells a new updater the current text. A link is itself a
 * property whose value names another group. A change travels from the property's group to the
 * groups that include it. The tests record each update and empty the record before the step they
 * are about.
 */
#include "src/varok/Properties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/varok/PropertyManager.h"

namespace varok::properties {
namespace {

// Records every update as "tag=text".
struct Calls {
  std::vector<std::string> seen;
  std::shared_ptr<PropertyValueUpdaterBase> updater(const std::string& tag) {
    // The updater keeps a pointer to this object, so a Calls must stay in place as long as one of
    // its updaters can still be called.
    return make_updater([this, tag](const std::string& text) { seen.push_back(tag + "=" + text); });
  }
  // Returns the record and leaves it empty, so that the next check sees only what came after.
  std::vector<std::string> take() { return std::exchange(seen, {}); }
};

using Strings = std::vector<std::string>;

class PropertiesTest : public ::testing::Test {
 protected:
  PropertyManager store;
  Calls calls;
};

TEST_F(PropertiesTest, MissingPropertyIsCreatedWithTheFirstDefault) {
  PropertyHolder holder(store, "g");
  EXPECT_EQ(holder.get("x", "5"), "5");
  ASSERT_NE(holder.group()->find_own("x"), nullptr);
  EXPECT_EQ(holder.group()->find_own("x")->value(), "5");
  // The property exists by now, so another default has no effect.
  EXPECT_EQ(holder.get("x", "7"), "5");
}

TEST_F(PropertiesTest, ChangeReachesEveryUpdaterOfTheGroupAndItsIncluders) {
  PropertyHolder base(store, "base");
  PropertyHolder top(store, "top");
  base.get("x", "5", calls.updater("base"));
  top.link_group("include", "base");
  // x is found through the link, so top gets no property of its own, and its updater hears 5
  // rather than the default 0.
  top.get("x", "0", calls.updater("top"));
  EXPECT_EQ(calls.take(), (Strings{"base=5", "top=5"}));

  base.group()->find_own("x")->set_value("9");
  EXPECT_EQ(calls.take(), (Strings{"base=9", "top=9"}));
  // Setting the text a property already has tells nobody.
  base.group()->find_own("x")->set_value("9");
  EXPECT_TRUE(calls.take().empty());
}

// Refuses texts with an odd number of characters, as a typed updater refuses what it cannot read.
struct EvenOnly : PropertyValueUpdaterBase {
  void update(const std::string&) override {}
  bool accepts(const std::string& text) const override { return text.size() % 2 == 0; }
};

// Whether a text may be set is asked of every updater the change would reach: the group's own and
// its includers', but not those of an includer whose own property shadows the name.
TEST_F(PropertiesTest, ATextIsAcceptedOnlyWhenEveryUpdaterItWouldReachAcceptsIt) {
  PropertyHolder base(store, "base");
  PropertyHolder top(store, "top");
  PropertyHolder shadowing(store, "shadowing");
  base.get("x", "55");
  top.link_group("include", "base");
  // Its own x hides the one in base. If this updater were asked all the same, "abc" would be
  // refused in the first row already.
  shadowing.get("x", "own", std::make_shared<EvenOnly>());
  shadowing.link_group("include", "base");
  auto x = base.group()->find_own("x");
  struct Case {
    const char* text;
    bool with_even_includer;
    bool accepted;
  };
  for (const Case& c : {Case{"abc", false, true}, Case{"abc", true, false}, Case{"ab", true, true}}) {
    // The updater stays for the rows that follow, so the order of the rows matters: "abc" is
    // accepted before it is there and refused afterwards.
    if (c.with_even_includer) top.get("x", "0", std::make_shared<EvenOnly>());
    EXPECT_EQ(base.group()->accepts(*x, c.text), c.accepted) << c.text << " " << c.with_even_includer;
  }
}

TEST_F(PropertiesTest, GroupIncludedTwiceOverIsUpdatedOnce) {
  PropertyHolder shared(store, "shared");
  PropertyHolder left(store, "left");
  PropertyHolder right(store, "right");
  PropertyHolder top(store, "top");
  shared.get("x", "1");
  left.link_group("include", "shared");
  right.link_group("include", "shared");
  top.link_group("a", "left");
  top.link_group("b", "right");
  // top reaches shared by two ways, through left and through right, yet one change must call its
  // updater once.
  top.get("x", "0", calls.updater("top"));
  calls.take();

  shared.group()->find_own("x")->set_value("2");
  EXPECT_EQ(calls.take(), (Strings{"top=2"}));
}

TEST_F(PropertiesTest, OwnPropertyWinsOverALinkedOne) {
  PropertyHolder base(store, "base");
  PropertyHolder top(store, "top");
  base.get("x", "base value");
  base.get("y", "from base");
  top.get("x", "own value", calls.updater("top"));
  top.link_group("include", "base");
  EXPECT_EQ(top.group()->find("x")->value(), "own value");
  EXPECT_EQ(top.group()->find("y")->value(), "from base");
  calls.take();

  // The including group still sees its own value: its updaters have nothing new to hear.
  base.group()->find_own("x")->set_value("changed");
  EXPECT_TRUE(calls.take().empty());
}

TEST_F(PropertiesTest, LinksAreSearchedDepthFirstInLinkOrder) {
  PropertyHolder deep(store, "deep");
  PropertyHolder first(store, "first");
  PropertyHolder second(store, "second");
  PropertyHolder top(store, "top");
  deep.get("x", "deep");
  second.get("x", "second");
  // first has no x itself, but its link to deep is followed before the second link of top is
  // tried.
  first.link_group("include", "deep");
  top.link_group("a", "first");
  top.link_group("b", "second");
  EXPECT_EQ(top.group()->find("x")->value(), "deep");
}

TEST_F(PropertiesTest, ChangingALinkBringsTheNewGroupsValuesToTheUpdaters) {
  PropertyHolder a(store, "A");
  PropertyHolder b(store, "B");
  PropertyHolder top(store, "top");
  a.get("color", "red");
  b.get("color", "blue");
  top.link_group("skin", "A");
  EXPECT_EQ(top.get("color", "none", calls.updater("top")), "red");
  calls.take();

  // Giving the link property another group's name moves the link: the updater hears the new
  // group's value, and top leaves the parents of A and joins those of B. Parents are the groups
  // that include a group.
  top.group()->find_own("skin")->set_value("B");
  EXPECT_EQ(calls.take(), (Strings{"top=blue"}));
  EXPECT_EQ(top.group()->find("color")->value(), "blue");
  EXPECT_TRUE(a.group()->parents().empty());
  ASSERT_EQ(b.group()->parents().size(), 1u);
  EXPECT_EQ(b.group()->parents()[0], top.group().get());
}

TEST_F(PropertiesTest, LoopsOfLinksEndTheSearchAndTheUpdates) {
  PropertyHolder a(store, "A");
  PropertyHolder b(store, "B");
  a.link_group("include", "B");
  b.link_group("include", "A");
  a.get("x", "1", calls.updater("a"));
  // x is found in A through the link, so B does not create one. A change then reaches B as an
  // includer of A and comes round to A again, where it must stop: each updater is called once.
  b.get("x", "0", calls.updater("b"));
  calls.take();
  EXPECT_EQ(a.group()->find("missing"), nullptr);

  a.group()->find_own("x")->set_value("2");
  EXPECT_EQ(calls.take(), (Strings{"a=2", "b=2"}));
  // A group never includes itself.
  EXPECT_EQ(a.group()->link("A"), nullptr);
}

TEST_F(PropertiesTest, RemovingAPropertyDropsItsUpdatersAndOwner) {
  PropertyHolder holder(store, "g");
  holder.get("x", "1", calls.updater("x"));
  // Held here so that the property outlives its removal and can still be asked for its owner and
  // given a new value.
  std::shared_ptr<Property> x = holder.group()->find_own("x");
  EXPECT_EQ(holder.group()->updater_count("x"), 1u);
  // Creating the property may have set the flag already; cleared here, it can only be set again by
  // the removal.
  store.set_modified(false);

  holder.group()->remove("x");
  EXPECT_TRUE(store.modified());
  EXPECT_EQ(holder.group()->find("x"), nullptr);
  EXPECT_EQ(holder.group()->updater_count("x"), 0u);
  EXPECT_EQ(x->owner(), nullptr);
  calls.take();
  x->set_value("2");
  EXPECT_TRUE(calls.take().empty());
}

TEST_F(PropertiesTest, AddingUnderAnExistingNameReplacesTheProperty) {
  auto group = store.add_properties("g");
  auto first = std::make_shared<Property>("x", "1");
  auto second = std::make_shared<Property>("x", "2");
  group->add(first);
  group->add(std::make_shared<Property>("y", "3"));
  // The replacement does not take the old place: the first x leaves the list, and the second goes
  // to the end, behind y. The replaced property no longer has an owner.
  group->add(second);
  ASSERT_EQ(group->properties().size(), 2u);
  EXPECT_EQ(group->properties()[0]->name(), "y");
  EXPECT_EQ(group->properties()[1], second);
  EXPECT_EQ(group->find("x"), second);
  EXPECT_EQ(first->owner(), nullptr);
}

TEST_F(PropertiesTest, PropertiesOfAReadOnlyGroupCountAsReadOnly) {
  auto group = store.add_properties("g");
  auto x = std::make_shared<Property>("x", "1");
  group->add(x);
  EXPECT_FALSE(x->read_only());
  // Only the group is changed; the property answers for its owner as well.
  group->set_read_only(true);
  EXPECT_TRUE(x->read_only());
}

TEST_F(PropertiesTest, HolderOnABaseCopiesItsValuesAndUpdatersThere) {
  PropertyHolder base(store, "base");
  auto own = store.add_properties("own");
  {
    // With a base given, the property and the updater both go to the base's group and the holder's
    // own group gets no updater. The updater also stays there after this holder is gone.
    PropertyHolder derived(store, &base, own);
    EXPECT_EQ(derived.get("x", "5", calls.updater("derived")), "5");
    ASSERT_NE(base.group()->find_own("x"), nullptr);
    EXPECT_EQ(base.group()->find_own("x")->value(), "5");
    EXPECT_EQ(base.group()->updater_count("x"), 1u);
    EXPECT_EQ(own->updater_count("x"), 0u);
  }
  calls.take();
  base.group()->find_own("x")->set_value("6");
  EXPECT_EQ(calls.take(), (Strings{"derived=6"}));
}

TEST_F(PropertiesTest, HolderTakesItsUpdatersAlongWhenItGoes) {
  PropertyHolder keeper(store, "g");
  {
    PropertyHolder passing(store, "g");
    // Without a base the holder removes its updaters when it is destroyed, while the property
    // itself stays in the group.
    passing.get("x", "1", calls.updater("passing"));
  }
  keeper.get("x", "1", calls.updater("keeper"));
  calls.take();
  keeper.group()->find_own("x")->set_value("2");
  EXPECT_EQ(calls.take(), (Strings{"keeper=2"}));
}

}  // namespace
}  // namespace varok::properties
