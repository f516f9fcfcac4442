/*
 * Exercises a store of named property groups through its public calls and compares what it leaves
 * on disk, byte for byte where the layout matters. The file tests fill a store, save it, load the
 * result into a second store and compare what that one holds. Saving also happens in the store's
 * destructor, hence the inner blocks: a store must be gone before the file it leaves is checked.
 * The later tests need no disk and follow ownership between stores, groups, holders and listeners,
 * including the order in which they go away.
 */
#include "src/varok/PropertyManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/Stream.h"
#include "varok/LogTestSupport.h"
#include "varok/StreamTestSupport.h"

namespace varok::properties {
namespace {

using test::Bytes;
using test::failure_text;
using test::operator+;
using test::u32le;
using Strings = std::vector<std::string>;

// A string in a property file has the same record as a class name in an object stream, so the
// stream helper builds both.
Bytes string_record(const std::string& s) { return test::name_record(s); }

Bytes file_bytes(const std::string& path) {
  std::string text = test::read_text(path);
  return Bytes(text.begin(), text.end());
}

void put_bytes(const std::string& path, const Bytes& bytes) {
  test::write_text(path, std::string(bytes.begin(), bytes.end()));
}

// Creates the group on first use, so a test can fill a store in any order. The store counts as
// modified afterwards, which the tests of saving rely on.
void set(PropertyManager& store, const std::string& group, const std::string& name,
         const std::string& value) {
  auto g = store.find_properties(group);
  if (!g) g = store.add_properties(group);
  g->add(std::make_shared<Property>(name, value));
}

// Everything a store holds, for comparisons.
Strings contents(const PropertyManager& store) {
  // A group gives its heading even when it has no properties, so empty groups take part in
  // comparisons. A group g with x=1 gives "[g]", "x=1".
  Strings all;
  for (const auto& [name, group] : store.groups()) {
    all.push_back("[" + name + "]");
    for (const auto& property : group->properties())
      all.push_back(property->name() + "=" + property->value());
  }
  return all;
}

// GoogleTest builds a new fixture for each test, so no test sees files left by another. An empty
// name passed to path() stands for the folder itself.
class PropertyManagerTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return m_folder.file(name); }

 private:
  test::ScratchFolder m_folder;
};

// ---------------------------------------------------------------------------------------------
// The file

TEST_F(PropertyManagerTest, GroupsRoundTripThroughAFile) {
  {
    PropertyManager store;
    set(store, "widgets", "width", "640");
    set(store, "widgets", "title", "\xCF\xF0\xE8\xE2\xE5\xF2");  // windows-1251, as it is
    set(store, "widgets", "empty", "");
    set(store, "colors", "back", "#102030");
    // A group without properties must survive the round trip too.
    store.add_properties("nothing");
    store.save(path("p.dat"));
  }
  PropertyManager loaded;
  EXPECT_TRUE(loaded.load_file(path("p.dat")));
  EXPECT_FALSE(loaded.modified());
  // Groups come back sorted by name although widgets was added first, while properties keep the
  // order in which they were added. The title's bytes must return unconverted.
  EXPECT_EQ(contents(loaded), (Strings{"[colors]", "back=#102030", "[nothing]", "[widgets]",
                                       "width=640", "title=\xCF\xF0\xE8\xE2\xE5\xF2", "empty="}));
  EXPECT_EQ(loaded.find_properties("widgets")->store(), &loaded);
}

TEST_F(PropertyManagerTest, ReadOnlyPropertiesAreNeitherWrittenNorCounted) {
  PropertyManager store;
  set(store, "g", "a", "1");
  set(store, "g", "b", "2");
  set(store, "g", "c", "3");
  // One locked property drops out of its group's record, and the stored count drops with it from 3
  // to 2.
  store.find_properties("g")->find_own("b")->set_read_only(true);
  set(store, "locked", "d", "4");
  // A locked group is treated differently from a locked property: its name is still written and
  // counted among the groups, but with a property count of 0.
  store.find_properties("locked")->set_read_only(true);
  store.save(path("p.dat"));

  // After the header and a zero word comes the number of groups, then for each group its name, its
  // property count and the name and value pairs.
  const Bytes expected = test::header_bytes() + u32le(0) + u32le(2) + string_record("g") +
                         u32le(2) + string_record("a") + string_record("1") + string_record("c") +
                         string_record("3") + string_record("locked") + u32le(0);
  EXPECT_EQ(file_bytes(path("p.dat")), expected);
}

TEST_F(PropertyManagerTest, ModifiedFlagFollowsChangesAndSaves) {
  PropertyManager store;
  set(store, "g", "x", "1");
  store.save(path("p.dat"));

  PropertyManager loaded;
  // Loading also makes this the store's file: the later save_if_modified() writes there without
  // set_file_name().
  loaded.load_file(path("p.dat"));
  EXPECT_FALSE(loaded.modified());
  // Nothing changed: nothing is written, the old file stays as it was.
  std::filesystem::remove(path("p.dat"));
  loaded.save_if_modified();
  EXPECT_FALSE(test::exists(path("p.dat")));

  // The change is made on the property itself, so it has to travel through the group up to the
  // store to set the flag there.
  loaded.find_properties("g")->find_own("x")->set_value("2");
  EXPECT_TRUE(loaded.modified());
  loaded.save_if_modified();
  EXPECT_FALSE(loaded.modified());
  PropertyManager again;
  again.load_file(path("p.dat"));
  EXPECT_EQ(contents(again), (Strings{"[g]", "x=2"}));
}

TEST_F(PropertyManagerTest, ReadOnlyStoreIsNeverSaved) {
  {
    PropertyManager store;
    store.set_file_name(path("p.dat"));
    set(store, "g", "x", "1");
    // The store is already modified here, so both the explicit save and the one in the destructor
    // have a reason to write and must still hold back. The flag stays set because nothing was
    // saved.
    store.set_read_only();
    store.save_if_modified();
    EXPECT_TRUE(store.modified());
  }
  EXPECT_FALSE(test::exists(path("p.dat")));
}

TEST_F(PropertyManagerTest, DestructorSavesAModifiedStore) {
  {
    PropertyManager store;
    // The test does not create the folder sub, so the save has to make it before writing.
    store.set_file_name(path("sub/p.dat"));
    set(store, "g", "x", "1");
  }
  PropertyManager loaded;
  EXPECT_TRUE(loaded.load_file(path("sub/p.dat")));
  EXPECT_EQ(contents(loaded), (Strings{"[g]", "x=1"}));
}

TEST_F(PropertyManagerTest, MissingFileRaisesTheFailureAndLeavesNoTrace) {
  PropertyManager store;
  set(store, "old", "x", "1");
  // A missing file throws, while a damaged one makes load_file() return false. The old groups are
  // dropped either way, and with no file to keep there must be no .bad file.
  std::string message = failure_text([&] { store.load_file(path("missing.dat")); });
  EXPECT_NE(message.find(path("missing.dat")), std::string::npos) << message;
  EXPECT_TRUE(store.groups().empty());
  EXPECT_FALSE(store.modified());
  EXPECT_FALSE(test::exists(PropertyManager::bad_file_name(path("missing.dat"))));
}

TEST(PropertyFileNames, BadFileKeepsTheExtension) {
  // The mark goes before the last extension only, so x.y.ini becomes x.y.bad.ini. A dot in a
  // folder's name is no extension, and neither is the leading dot of .props; in both cases .bad
  // goes at the end.
  EXPECT_EQ(PropertyManager::bad_file_name("a/props.dat"), "a/props.bad.dat");
  EXPECT_EQ(PropertyManager::bad_file_name("a.dir/props"), "a.dir/props.bad");
  EXPECT_EQ(PropertyManager::bad_file_name("a\\x.y.ini"), "a\\x.y.bad.ini");
  EXPECT_EQ(PropertyManager::bad_file_name(".props"), ".props.bad");
}

// ---------------------------------------------------------------------------------------------
// Failed saves keep the old file and the modified flag

TEST_F(PropertyManagerTest, FailedSaveKeepsTheModifiedFlagAndRaisesTheFailure) {
  // A plain file where the path needs a folder makes the target impossible to create.
  test::write_text(path("plain"), "not a folder");
  const std::string target = path("plain") + "/p.dat";
  PropertyManager store;
  store.set_file_name(target);
  set(store, "g", "x", "1");

  std::string message = failure_text([&] { store.save_if_modified(); });
  EXPECT_NE(message.find(target), std::string::npos) << message;
  EXPECT_NE(message.find("Saving properties failed"), std::string::npos) << message;
  // If the flag were cleared by the failed attempt, the second save_if_modified() below would skip
  // writing and the change would be lost.
  EXPECT_TRUE(store.modified());
  EXPECT_EQ(test::read_text(path("plain")), "not a folder");

  // The next attempt, once the target can be written, saves what the failed one could not.
  store.set_file_name(path("p.dat"));
  store.save_if_modified();
  EXPECT_FALSE(store.modified());
  PropertyManager loaded;
  loaded.load_file(path("p.dat"));
  EXPECT_EQ(contents(loaded), (Strings{"[g]", "x=1"}));
}

TEST_F(PropertyManagerTest, FailedSaveLeavesWhatWasAtTheTargetAndNoTemporaryFile) {
  // A folder in the target's place: the replacing step fails after everything was written.
  std::filesystem::create_directories(path("p.dat"));
  test::write_text(path("p.dat") + "/inside", "kept");
  PropertyManager store;
  set(store, "g", "x", "1");

  EXPECT_NE(failure_text([&] { store.save(path("p.dat")); }), "<no failure>");
  EXPECT_EQ(test::read_text(path("p.dat") + "/inside"), "kept");
  // A leftover temporary file would show up as a second entry beside the folder p.dat.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path(""))) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "p.dat");
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(PropertyManagerTest, DestructorSurvivesAFailedSave) {
  test::write_text(path("plain"), "x");
  // The store leaves scope modified and its target cannot be written. A destructor is noexcept by
  // default, so a failure escaping from it would end the whole test program; it has to be
  // swallowed inside.
  EXPECT_NO_THROW({
    PropertyManager store;
    store.set_file_name(path("plain") + "/p.dat");
    set(store, "g", "x", "1");
  });
  EXPECT_EQ(test::read_text(path("plain")), "x");
}

TEST_F(PropertyManagerTest, SavingOverAnOldFileReplacesItWhole) {
  PropertyManager big;
  // The values alone take 5000 bytes, far more than the second file needs, so anything left of the
  // old contents would follow the new ones.
  for (int i = 0; i < 50; ++i) set(big, "g", "name" + std::to_string(i), std::string(100, 'v'));
  big.save(path("p.dat"));
  PropertyManager small;
  set(small, "g", "x", "1");
  small.save(path("p.dat"));
  PropertyManager loaded;
  EXPECT_TRUE(loaded.load_file(path("p.dat")));
  EXPECT_EQ(contents(loaded), (Strings{"[g]", "x=1"}));
}

// ---------------------------------------------------------------------------------------------
// Damaged files are kept aside

struct DamageCase {
  // Names the case in failed expectations, since the cases share one loop.
  const char* what;
  Bytes bytes;
};

TEST_F(PropertyManagerTest, DamagedFileIsKeptAsideAndTheStoreGoesOnEmpty) {
  // A valid beginning up to the name of the single group g; cases built on it go on with the
  // property count.
  const Bytes good_start = test::header_bytes() + u32le(0) + u32le(1) + string_record("g");
  // Lengths and counts here promise more than the file holds: the cut value claims 10 bytes and
  // has 3, and the huge counts have almost nothing behind them. Reading must end as damage, not in
  // an attempt to make room for that many entries. An empty file counts as damaged as well.
  const DamageCase cases[] = {
      {"empty", {}},
      {"header only", test::header_bytes()},
      {"cut inside a value", good_start + u32le(1) + string_record("x") + u32le(10) +
                                 test::text("abc")},
      {"huge group count", test::header_bytes() + u32le(0) + u32le(0xFFFFFFF0u)},
      {"huge property count", good_start + u32le(0x7FFFFFFFu) + string_record("x")},
      {"huge string", good_start + u32le(1) + u32le(0xFFFFFF00u) + test::text("xxxxxxxx")},
      {"count escape with a huge count",
       test::header_bytes() + u32le(0) + u32le(0xFFFFFFFEu) + u32le(0x40000000u)},
  };
  for (const DamageCase& c : cases) {
    const std::string file = path("p.dat");
    const std::string bad = PropertyManager::bad_file_name(file);
    // Written anew in each round, because the load moves the file away to its .bad name.
    put_bytes(file, c.bytes);
    test::OpenFilters open;
    // Stays in force until the round ends, so the report made by load_file() lands in log.txt,
    // where it is read below.
    test::DefaultSinkRedirect redirect(path("log.txt"));

    PropertyManager store;
    set(store, "old", "x", "1");
    EXPECT_FALSE(store.load_file(file)) << c.what;
    EXPECT_TRUE(store.groups().empty()) << c.what;
    EXPECT_FALSE(test::exists(file)) << c.what;
    // The file set aside must hold the damaged bytes exactly as they were, so that nothing is lost
    // for a later look.
    EXPECT_EQ(file_bytes(bad), c.bytes) << c.what;
    std::string log = test::read_text(path("log.txt"));
    EXPECT_NE(log.find("Property file '" + file + "' is damaged"), std::string::npos)
        << c.what << "\n" << log;
    EXPECT_NE(log.find("kept as '" + bad + "'"), std::string::npos) << c.what << "\n" << log;
  }
}

TEST_F(PropertyManagerTest, NewerDamagedFileReplacesAnOlderOne) {
  const std::string file = path("p.dat");
  const std::string bad = PropertyManager::bad_file_name(file);
  // The .bad name is already taken, and setting the new file aside must replace it instead of
  // failing.
  test::write_text(bad, "older");
  test::write_text(file, "newer");
  PropertyManager store;
  EXPECT_FALSE(store.load_file(file));
  EXPECT_EQ(test::read_text(bad), "newer");
}

TEST_F(PropertyManagerTest, StoreThatReadADamagedFileSavesAFreshOne) {
  const std::string file = path("p.dat");
  test::write_text(file, "garbage!");
  {
    PropertyManager store;
    store.load_file(file);
    PropertyHolder holder(store, "g");
    // Asking for a missing property stores the default, which modifies the store. Its destructor
    // then saves under the name given to load_file(), so the name is remembered even though that
    // load failed.
    holder.get("x", "default");
  }
  PropertyManager loaded;
  EXPECT_TRUE(loaded.load_file(file));
  EXPECT_EQ(contents(loaded), (Strings{"[g]", "x=default"}));
  EXPECT_EQ(test::read_text(PropertyManager::bad_file_name(file)), "garbage!");
}

// ---------------------------------------------------------------------------------------------
// Groups, holders and listeners

struct Events : PropertyManagerEvents {
  // Entries stand in the order of the calls, so one comparison checks both which events came and
  // their order. Names are copied as text and outlive the objects they came from.
  Strings seen;
  void on_group_added(Properties& group) override { seen.push_back("group " + group.name()); }
  void on_property_changed(Property& property) override {
    seen.push_back("changed " + property.name() + "=" + property.value());
  }
  void on_holder_added(PropertyHolder& holder) override {
    seen.push_back("holder+ " + holder.object_name());
  }
  void on_holder_removed(PropertyHolder& holder) override {
    seen.push_back("holder- " + holder.object_name());
  }
  void on_group_removed(Properties& group) override { seen.push_back("group- " + group.name()); }
};

// Every way a group leaves a store is told, after it left: removed, taken by another store,
// replaced by a group of its name, and every group on loading a file.
TEST(PropertyManagerEvents, ListenersHearEveryGroupThatLeaves) {
  PropertyManager store;
  PropertyManager other;
  Events events;
  store.add_properties("a");
  auto b = store.add_properties("b");
  store.add_properties("c");
  // Added after the three groups, so their creation is not heard.
  store.add_listener(&events);
  store.remove_properties("a");
  other.add_group(b);
  // Replacing gives two events, the old group leaving and then the new one arriving. Removing an
  // unknown name afterwards gives none.
  store.add_group(std::make_shared<Properties>(nullptr, "c"));
  store.remove_properties("missing");
  EXPECT_EQ(events.seen, (Strings{"group- a", "group- b", "group- c", "group c"}));
  EXPECT_EQ(store.find_properties("b"), nullptr);
  // The listener is declared after the stores and so destroyed before them; the store must not be
  // left with a pointer to it.
  store.remove_listener(&events);
}

TEST(PropertyManagerEvents, ListenersHearGroupsChangesAndHolders) {
  PropertyManager store;
  Events events;
  store.add_listener(&events);
  store.add_listener(&events);  // registered once
  {
    PropertyHolder holder(store, "g");
    // Storing a default is not reported as a change: no "changed x=1" is expected, only the later
    // set_value().
    holder.get("x", "1");
    holder.group()->find_own("x")->set_value("2");
  }
  store.remove_listener(&events);
  store.add_properties("unheard");
  EXPECT_EQ(events.seen, (Strings{"group g", "holder+ g", "changed x=2", "holder- g"}));
}

TEST(PropertyManagerGroups, RemovedGroupLeavesItsHoldersWithDefaults) {
  PropertyManager store;
  PropertyHolder holder(store, "g");
  holder.get("x", "1");
  // Keeps the group alive past its removal, so that its emptied state can be checked.
  auto group = holder.group();
  // Cleared so that the flag seen below can only come from the removal.
  store.set_modified(false);

  store.remove_properties("g");
  EXPECT_TRUE(store.modified());
  EXPECT_EQ(holder.group(), nullptr);
  EXPECT_EQ(holder.object_name(), "");
  // Without a group the holder hands back the default it is given. It neither remembers the
  // earlier value 1 nor creates the group again, as the lookup below shows.
  EXPECT_EQ(holder.get("x", "default"), "default");
  EXPECT_EQ(holder.get_float("y", 2.5f), 2.5f);
  EXPECT_EQ(store.find_properties("g"), nullptr);
  EXPECT_TRUE(group->properties().empty());
  EXPECT_EQ(group->store(), nullptr);
}

TEST(PropertyManagerGroups, GroupMovedFromAnotherStoreKeepsItsProperties) {
  PropertyManager first;
  PropertyManager second;
  Events events;
  second.add_listener(&events);
  set(first, "g", "x", "1");
  auto group = first.find_properties("g");
  auto holder = std::make_unique<PropertyHolder>(first, "g");
  // Registers an updater on the group, so the move has something to disconnect. The property
  // exists already, so the default 0 is not used.
  holder->get("x", "0", make_updater([](const std::string&) {}));

  second.add_group(group);
  // The holder of the first store no longer shows the group, nor listens to it.
  EXPECT_EQ(holder->group(), nullptr);
  EXPECT_EQ(group->updater_count("x"), 0u);
  // The holder goes after its group has moved on, and its destructor must not disturb the group in
  // the second store.
  holder.reset();
  EXPECT_EQ(first.find_properties("g"), nullptr);
  EXPECT_EQ(second.find_properties("g"), group);
  EXPECT_EQ(group->store(), &second);
  EXPECT_EQ(contents(second), (Strings{"[g]", "x=1"}));
  EXPECT_EQ(events.seen, (Strings{"group g"}));
  second.remove_listener(&events);
}

TEST(PropertyManagerGroups, LinkOrCreateMakesTheMissingGroup) {
  PropertyManager store;
  PropertyHolder holder(store, "g");
  // Plain linking gives null when the target group is missing; the call after it creates the group
  // and records the link as a property named base.
  EXPECT_EQ(holder.link_group("base", "shared"), nullptr);
  auto created = holder.link_or_create_group("base", "shared");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(store.find_properties("shared"), created);
  EXPECT_TRUE(holder.group()->find_own("base")->is_link());
  // A link naming the group itself neither links nor replaces it.
  PropertyHolder self(store, "self");
  EXPECT_EQ(self.link_or_create_group("base", "self"), nullptr);
  EXPECT_EQ(store.find_properties("self"), self.group());
}

struct FloatCase {
  float given;
  // The text kept in the property. The value read back is parsed from it, so it can differ from
  // the one given.
  const char* stored;
  float read;
};

TEST(PropertyHolderFloats, DefaultsAreStoredWithSixSignificantDigits) {
  // With six digits 1234567 is stored as 1.23457e+06 and reads as 1234570. The very first call
  // already returns that rounded value, so a first run and a later one see the same number.
  const FloatCase cases[] = {
      {0.1f, "0.1", 0.1f},
      {2.0f, "2", 2.0f},
      {1234567.0f, "1.23457e+06", 1234570.0f},
      {-0.000125f, "-0.000125", -0.000125f},
  };
  PropertyManager store;
  PropertyHolder holder(store, "g");
  int i = 0;
  for (const FloatCase& c : cases) {
    const std::string name = "f" + std::to_string(i++);
    EXPECT_EQ(holder.get_float(name, c.given), c.read) << c.stored;
    EXPECT_EQ(holder.group()->find_own(name)->value(), c.stored);
  }
  set(store, "g", "text", "abc");
  // The default stands in for a missing property, not for text that is no number: that reads as 0,
  // not 3.
  EXPECT_EQ(holder.get_float("text", 3.0f), 0.0f);
}

TEST(PropertyManagerLifetime, HolderOutlivingTheStoreForgetsIt) {
  auto store = std::make_unique<PropertyManager>();
  PropertyHolder holder(*store, "g");
  holder.get("x", "1");
  store.reset();
  EXPECT_EQ(holder.store(), nullptr);
  // Unlike removal from a store, the store's end leaves the group's properties in place for the
  // holder, so the stored 1 wins over the default 2.
  EXPECT_EQ(holder.get("x", "2"), "1");
}

}  // namespace
}  // namespace varok::properties
