// The keys, images, pairs and differences generators: which places receive which objects, and
// the task lists they build.
#include "logic/NecessaryObjectsPairs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/NecessaryObjectsDifferences.h"
#include "logic/NecessaryObjectsImages.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/Report.h"
#include "logic/TasksListDifferences.h"
#include "logic/TasksListGroups.h"
#include "logic/TasksListImages.h"
#include "logic/TasksListPairs.h"
#include "platform/Random.h"
#include "src/varok/gleam/XmlNode.h"
#include "support/TempFolder.h"

namespace varok::game::logic::test {
namespace {

// Each test lays out places, runs one generator over them and reads the outcome back from result,
// either as counts per name or by the x of a place. SetUp builds a catalogue of seven objects
// whose titles, keys and flags decide who is a candidate for what, so changing one entry shifts
// the expected numbers in several tests.
class GeneratorsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Fixed seed, so tests that do not reseed get the same draws on every run, whatever ran before
    // them.
    platform::srand(11);
    // spoon and spoon2 pair by title and keys; fork shares their title only.
    add("spoon", "obj/spoon", {"metal"});
    add("spoon2", "obj/spoon", {"metal"});
    add("fork", "obj/spoon", {"metal", "sharp"});
    add("cup", "obj/cup", {"round"});
    add("apple", "obj/apple", {"round", "fruit"});
    add("lamp", "obj/lamp", {"metal"});
    // The flag is set on the presentation that add() has just created, so the order matters. An
    // object that cannot be taken stays on the level even when extras are dropped.
    fixture.data->presentations[StrDup("lamp")]->takeable = false;
    add("key", "obj/key", {"metal"});
    fixture.data->objs[StrDup("key")]->item = true;
  }
  void add(const std::string& name, const std::string& title, std::initializer_list<const char*> keys) {
    fixture.add_static_data(name);
    auto& p = fixture.data->presentations[StrDup(name)];
    p->title_key = StrDup(title);
    for (const char* k : keys) p->keys.add(k);
    // lamp and key carry the metal key but are kept out of random choice, so they appear in a
    // result only where a test places them.
    fixture.data->objs[StrDup(name)]->randomable = name != "lamp" && name != "key";
  }
  // A place at x (each place its own spot), holding the object when a name is given.
  Place& place(const std::string& name = "") {
    // Both arguments read the size before the new place is added, so the first place gets index 0
    // and x 0, the second index 1 and x 50. Tests rely on this when they look at x 50, 150 or 500.
    places.emplace_back(static_cast<int32_t>(places.size()),
                        Position(0, 0, {50.0f * static_cast<float>(places.size()), 0}, 1, true));
    places.back().obj_creation_data().obj_data_name = StrDup(name);
    // Callers finish with this reference before adding another place, so nothing depends on
    // elements staying put while the container grows.
    return places.back();
  }
  std::map<std::string, int> names(const NecessaryObjectsResult& r) {
    std::map<std::string, int> count;
    for (const ObjCreationData& c : r.objs) ++count[c.obj_data_name.str()];
    return count;
  }
  std::string at(const NecessaryObjectsResult& r, float x) {
    for (const ObjCreationData& c : r.objs) {
      // Exact float comparison is fine here, as multiples of 50 are represented exactly. Only the
      // first object at x is returned, so a place filled in both windows needs another check.
      if (c.position().pos.x == x) return c.obj_data_name.str();
    }
    return "";
  }

  LevelFixture fixture;
  Places places;
  // Reused by repeated calls within a test; the expected sizes hold only because each
  // generate_objs replaces what the previous one left.
  NecessaryObjectsResult result;
};

ObjKeys keys_of(std::initializer_list<const char*> list) {
  ObjKeys keys;
  for (const char* k : list) keys.add(k);
  return keys;
}

TEST_F(GeneratorsTest, AGroupSpreadsEvenlyOverItsCandidatesAndIsNeverDropped) {
  NecessaryObjectsKeys keys;
  // A group that asks for 0 objects leaves no entry in the task list, so group(0) below is
  // g/round.
  keys.groups.push_back({"g/metal", keys_of({"sharp"}), 0});
  keys.groups.push_back({"g/round", keys_of({"round"}), 3});
  for (int i = 0; i < 4; ++i) place();
  // The spread has to hold for whatever the draw gives, so it is checked over twenty seeds, not
  // one lucky one.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    platform::srand(seed);
    keys.generate_objs(result, fixture.game, places, 0, 0);
    auto counts = names(result);
    // Two candidates (cup, apple), three objects: one of them twice, never one three times.
    ASSERT_EQ(result.objs.size(), 3u) << seed;
    EXPECT_EQ(counts["cup"] + counts["apple"], 3);
    EXPECT_GE(counts["cup"], 1);
    EXPECT_GE(counts["apple"], 1);
    // A cast to a reference throws when the generator built another kind of list, so the test
    // fails there and does not go on with a null pointer.
    const auto& list = dynamic_cast<TasksListGroups&>(*result.task_list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.group(0)->count, 3u);
  }
}

TEST_F(GeneratorsTest, FixedPlacesOfAGroupAreUsedBeforeFreeOnes) {
  NecessaryObjectsKeys keys;
  keys.groups.push_back({"g/metal", keys_of({"metal"}), 2});
  keys.output_group = 2;
  place("spoon");
  place("fork");
  place("spoon2");
  place();
  place();
  // The group needs two of the three fixed metal objects. The third stays as an extra because the
  // last argument keeps 100 percent, while the 0 before it leaves the two free places empty.
  keys.generate_objs(result, fixture.game, places, 0, 100);
  EXPECT_EQ(names(result), (std::map<std::string, int>{{"fork", 1}, {"spoon", 1}, {"spoon2", 1}}));
  const auto& list = dynamic_cast<TasksListGroups&>(*result.task_list);
  EXPECT_EQ(list.group(0)->count, 2u);
  EXPECT_EQ(list.output_group_size(), 2u);
  // Full random filling puts non-group objects into the free places.
  keys.generate_objs(result, fixture.game, places, 100, 100);
  EXPECT_EQ(result.objs.size(), 5u);
  // spoon, spoon2 and fork belong to the metal group, and lamp and key are not randomable, so only
  // cup and apple are left for the two free places.
  EXPECT_EQ(names(result)["cup"] + names(result)["apple"], 2);
}

TEST_F(GeneratorsTest, AnImageTaskPrefersTheFixedObjectAndCopiesItsDrawing) {
  NecessaryObjectsImages images(image_type_icon);
  images.num = 1;
  images.presentation_names = {StrDup("cup")};
  place();
  Place& fixed = place("cup");
  fixed.obj_creation_data().positions[0].image.angle = 0.75f;
  fixed.obj_creation_data().positions[0].image.mirror_x = true;
  place();
  images.generate_objs(result, fixture.game, places, 0, 100);
  const auto& list = dynamic_cast<TasksListImages&>(*result.task_list);
  ASSERT_EQ(list.images().size(), 1u);
  EXPECT_EQ(list.images()[0], (TaskImage{StrDup("cup"), 0.75f, true, false}));
  EXPECT_EQ(at(result, 50), "cup");
  // The fixed cup already serves the task, so no second cup is put into a free place.
  EXPECT_EQ(result.objs.size(), 1u);
}

TEST_F(GeneratorsTest, RandomPicturesFillTheImageTaskUpToItsCount) {
  NecessaryObjectsImages images(image_type_icon);
  images.num = 3;
  images.presentation_names = {StrDup("cup")};
  for (int i = 0; i < 5; ++i) place();
  images.generate_objs(result, fixture.game, places, 0, 100);
  const auto& list = dynamic_cast<TasksListImages&>(*result.task_list);
  // One picture is named and two are drawn to reach num. The named one comes first in the list and
  // the drawn ones must differ from each other.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.images()[0].presentation_name, StrDup("cup"));
  EXPECT_NE(list.images()[1].presentation_name, list.images()[2].presentation_name);
  EXPECT_EQ(result.objs.size(), 3u);
}

TEST_F(GeneratorsTest, WithoutKeepingAnyExtraOnlyTheTaskAndUntakeableObjectsStay) {
  NecessaryObjectsImages images(image_type_contour);
  images.num = 1;
  images.presentation_names = {StrDup("cup")};
  place("cup");
  place("spoon");
  place("fork");
  place("lamp");
  images.generate_objs(result, fixture.game, places, 0, 0);
  // Both percentages are 0: cup stays for the task and lamp because it cannot be taken, while
  // spoon and fork go.
  EXPECT_EQ(names(result), (std::map<std::string, int>{{"cup", 1}, {"lamp", 1}}));
}

TEST_F(GeneratorsTest, TwoFixedObjectsOfAPairAreTakenBeforeFreePlaces) {
  NecessaryObjectsPairs pairs(pairs_task_mode_titles);
  pairs.num = 1;
  pairs.titles = {"obj/cup"};
  place();
  place("cup");
  place();
  place("cup");
  for (unsigned seed = 1; seed <= 10; ++seed) {
    platform::srand(seed);
    pairs.generate_objs(result, fixture.game, places, 0, 100);
    EXPECT_EQ(names(result), (std::map<std::string, int>{{"cup", 2}}));
    EXPECT_EQ(at(result, 50), "cup");
    EXPECT_EQ(at(result, 150), "cup");
    const auto& list = dynamic_cast<TasksListPairs&>(*result.task_list);
    EXPECT_EQ(list.titles(), std::vector<std::string>{"obj/cup"});
    EXPECT_EQ(list.num_left(), 1u);
  }
}

TEST_F(GeneratorsTest, AVariantWithAFixedMatchAlwaysUsesIt) {
  NecessaryObjectsPairs pairs(pairs_task_mode_titles);
  pairs.num = 1;
  pairs.titles = {"obj/apple"};
  place();
  place("apple");
  place();
  place();
  for (unsigned seed = 1; seed <= 10; ++seed) {
    platform::srand(seed);
    pairs.generate_objs(result, fixture.game, places, 0, 100);
    EXPECT_EQ(names(result), (std::map<std::string, int>{{"apple", 2}}));
    // The fixed apple is at x 50; its partner goes to one of the three free places depending on
    // the seed, so only the count and this spot are checked.
    EXPECT_EQ(at(result, 50), "apple");
  }
}

TEST_F(GeneratorsTest, CountedPairsAreObjectsThatPair) {
  NecessaryObjectsPairs pairs(pairs_task_mode_num);
  pairs.num = 2;
  for (int i = 0; i < 5; ++i) place();
  pairs.generate_objs(result, fixture.game, places, 0, 100);
  const auto& list = dynamic_cast<TasksListPairs&>(*result.task_list);
  EXPECT_EQ(list.num_left(), 2u);
  ASSERT_EQ(result.objs.size(), 4u);
  const ObjsDataManager& m = fixture.game.objs_data_manager();
  // The generator puts the two halves of a pair next to each other, so objects 0 and 1 are one
  // pair and 2 and 3 the other.
  for (size_t i = 0; i < 4; i += 2) {
    EXPECT_TRUE(list.is_pair(*m.presentation(result.objs[i].obj_data_name),
                             *m.presentation(result.objs[i + 1].obj_data_name)))
        << result.objs[i].obj_data_name.str() << " " << result.objs[i + 1].obj_data_name.str();
  }
  EXPECT_TRUE(pairs.check_marking(fixture.game, places));
  places.pop_back();
  places.pop_back();
  // Two pairs need four places and only three remain.
  EXPECT_FALSE(pairs.check_marking(fixture.game, places));
}

TEST_F(GeneratorsTest, DifferencesStandInOneWindowAndTheRestInBoth) {
  NecessaryObjectsDifferences differences;
  differences.num = 3;
  for (int i = 0; i < 10; ++i) place("cup");
  place("key");
  place("lamp");
  struct Case {
    float nep;
    size_t single, both;
  };
  // nep 50: k = 5 drawn, 3 differences and 2 in both windows; nep 0: only the differences;
  // nep 100: every candidate.
  for (const Case& c : {Case{50, 3, 2}, Case{0, 3, 0}, Case{100, 3, 7}}) {
    differences.generate_objs(result, fixture.game, places, 0, c.nep);
    // Each place has its own x, so grouping by x collects the windows one place was filled in: one
    // entry is a difference, two are an object shown in both.
    std::map<float, std::vector<int32_t>> windows;
    for (const ObjCreationData& o : result.objs) windows[o.position().pos.x].push_back(o.position().window_index);
    size_t single = 0, both = 0;
    for (const auto& [x, w] : windows) (w.size() == 1 ? single : both) += 1;
    EXPECT_EQ(single, c.single) << c.nep;
    EXPECT_EQ(both, c.both + 2) << c.nep;  // the item and the untakeable lamp always stand twice
    // The key is the eleventh place, index 10, hence x 500. Window 0 is expected before window 1.
    EXPECT_EQ(windows[500.0f], (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(dynamic_cast<TasksListDifferences&>(*result.task_list).num_left(), 3u);
  }
  differences.num = 20;
  differences.generate_objs(result, fixture.game, places, 0, 0);
  // With more differences asked for than there are candidates, the count drops to the ten cups;
  // the item and the lamp never serve as differences.
  EXPECT_EQ(dynamic_cast<TasksListDifferences&>(*result.task_list).num_left(), 10u);
}

// Whether the markup can always be filled, for each kind; `place` adds a free place with keys.
TEST_F(GeneratorsTest, MarkupChecksOfTheKeysImagesAndDifferencesKinds) {
  auto free_with = [&](const char* key) { place().keys().add(key); };
  NecessaryObjectsDifferences differences;
  differences.num = 3;
  place("cup");
  place("cup");
  place("cup");
  EXPECT_TRUE(differences.check_marking(fixture.game, places));  // fixed objects suffice
  // Two fixed cups remain for three differences, so the free place added next has to supply the
  // third.
  places.pop_back();
  free_with("wooden");
  EXPECT_FALSE(differences.check_marking(fixture.game, places));  // nothing fits the free place
  free_with("round");
  EXPECT_TRUE(differences.check_marking(fixture.game, places));  // the apple does (the cup is in use)
  differences.num = 4;
  // There are four places, but the wooden one cannot be filled, so at most three differences fit.
  EXPECT_FALSE(differences.check_marking(fixture.game, places));

  places.clear();
  NecessaryObjectsImages images(image_type_icon);
  images.num = 1;
  images.presentation_names = {StrDup("apple")};
  free_with("metal");
  EXPECT_FALSE(images.check_marking(fixture.game, places));
  place("apple");
  EXPECT_TRUE(images.check_marking(fixture.game, places));
  images.num = 3;  // two random pictures besides: only one free place
  EXPECT_FALSE(images.check_marking(fixture.game, places));
  free_with("round");
  // The apple is fixed, and the metal and round places can take the two random pictures.
  EXPECT_TRUE(images.check_marking(fixture.game, places));

  places.clear();
  NecessaryObjectsKeys keys;
  keys.groups.push_back({"g/none", keys_of({"wooden"}), 2});  // no candidate: no need to fill
  keys.groups.push_back({"g/round", keys_of({"round"}), 2});
  place("cup");
  free_with("metal");
  // The fixed cup counts as one of the two round objects, and no round object carries the metal
  // key.
  EXPECT_FALSE(keys.check_marking(fixture.game, places));
  free_with("fruit");
  // The apple is both fruit and round, so it fits the new place and completes the group.
  EXPECT_TRUE(keys.check_marking(fixture.game, places));
}

// The necessary_objects element of a level document, as a node tree.
struct NodeDoc {
  explicit NodeDoc(const std::string& body) {
    const std::string file = folder / "level.xml";
    // The stream is a temporary, closed at the end of this statement, so the file is fully written
    // before load() opens it.
    std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\"?>\n<level>" << body << "</level>\n";
    document.load(file);
  }
  const gleam::xml::NodeList& nodes() const { return document.nodes(); }
  // Declared before the document, so it exists before and outlives the reader that loads from it.
  testing_support::TempFolder folder;
  gleam::xml::XmlNodeReader document;
};

TEST_F(GeneratorsTest, EachKindReadsItsDescriptionAndScoreGroups) {
  const std::string path = "level/necessary_objects";
  // One element holds the descriptions of several kinds at once, to show that each reader takes
  // its own entries and passes over the others.
  NodeDoc doc(
      "<necessary_objects num=\"2\" output_group=\"1\" obj0=\"cup\" obj1=\"apple\">"
      "<obj presentation_name=\"spoon\" score_group=\"7x\"/><obj presentation_name=\"fork\"/>"
      "<obj title_key=\"obj/cup\" score_group=\"3\"/><Obj presentation_name=\"lamp\"/>"
      "<group title_key=\"g/a\" num=\"2\" key0=\"metal\" key2=\"x\"/><group num=\"1\"/>"
      "</necessary_objects>");
  NecessaryObjectsImages images(image_type_icon);
  images.read_xml(doc.nodes(), path);
  EXPECT_EQ(images.num, 2);
  // The numbered attributes come first, then the obj children. The child with only a title_key is
  // skipped, and so is Obj, since element names are case-sensitive.
  EXPECT_EQ(images.presentation_names,
            (std::vector<StrDup>{StrDup("cup"), StrDup("apple"), StrDup("spoon"), StrDup("fork")}));
  NecessaryObjectsPairs pairs(pairs_task_mode_titles);
  pairs.read_xml(doc.nodes(), path);
  EXPECT_EQ(pairs.titles, (std::vector<std::string>{"cup", "apple", "obj/cup"}));
  NecessaryObjectsKeys keys;
  keys.read_xml(doc.nodes(), path);
  // The second group has neither a title nor keys and is not taken.
  ASSERT_EQ(keys.groups.size(), 1u);
  EXPECT_EQ(keys.groups[0].num, 2);
  // Keys are read as key0, key1 and so on up to the first gap; key1 is absent, so key2 is never
  // reached.
  EXPECT_TRUE(keys.groups[0].keys == keys_of({"metal"}));

  place();
  place("spoon");
  place("cup");
  place("cup");
  LogCapture log;
  images.read_score_groups(fixture.game.objs_data_manager(), doc.nodes(), path, places);
  // The group was written as 7x: the leading digits are used and the rest is ignored.
  EXPECT_EQ(places[1].obj_creation_data().prize_index, 7);
  EXPECT_TRUE(log.has("objs_data_manager.exist()"));  // the free place walked over first
  pairs.read_score_groups(fixture.game.objs_data_manager(), doc.nodes(), path, places);
  EXPECT_EQ(places[2].obj_creation_data().prize_index, 3);
  // A title's score group goes to every place whose object has that title, here both cups.
  EXPECT_EQ(places[3].obj_creation_data().prize_index, 3);
  // Must be checked before the next read, because the capture keeps its messages and that read
  // logs this very warning.
  EXPECT_FALSE(log.has(ansi("На уровне меньше 2")));
  // Leaves a single cup, too few for a pair of that title.
  places.pop_back();
  pairs.read_score_groups(fixture.game.objs_data_manager(), doc.nodes(), path, places);
  EXPECT_TRUE(log.has(ansi("На уровне меньше 2 предметов с title_key = obj/cup")));
}

}  // namespace
}  // namespace varok::game::logic::test
