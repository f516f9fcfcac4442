// The images, groups, pairs and differences task lists: their element order and counters, the
// pairs click with its parity, the objects that satisfy their elements, and their stream bodies.
#include "logic/TasksListPairs.h"

#include <gtest/gtest.h>

#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/TaskElementResolution.h"
#include "logic/TasksListDifferences.h"
#include "logic/TasksListGroups.h"
#include "logic/TasksListImages.h"
#include "platform/Random.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::logic::test {
namespace {

ObjKeys keys_of(std::initializer_list<const char*> list) {
  ObjKeys keys;
  for (const char* k : list) keys.add(k);
  return keys;
}

class TasksListsTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::srand(3);
    // Two spoons and a fork pair by title; the fork's keys differ from the spoons', so only the
    // spoons pair by title and keys. The key is an item.
    add("spoon", "obj/spoon", {"kitchen", "metal"});
    add("spoon2", "obj/spoon", {"kitchen", "metal"});
    add("fork", "obj/spoon", {"kitchen"});
    add("cup", "obj/cup", {"kitchen", "round"});
    add("key", "obj/key", {"metal"});
    fixture.data->objs[StrDup("key")]->item = true;
  }
  void add(const std::string& name, const std::string& title, std::initializer_list<const char*> keys) {
    fixture.add_static_data(name);
    auto& p = fixture.data->presentations[StrDup(name)];
    p->title_key = StrDup(title);
    p->keys = keys_of(keys);
  }
  std::shared_ptr<MaterialObj> put(const std::string& name, float x) {
    auto obj = fixture.place(name, name + std::to_string(static_cast<int>(x)), {x, 0, x + 40, 40}, 1);
    fixture.game.update(0);
    return obj;
  }
  void attach(const std::shared_ptr<TaskList>& list, uint32_t shown) {
    list->set_output_group_size(shown);
    fixture.game.set_task_list(list);
    list->fill_output_group();
  }
  void take(const std::shared_ptr<MaterialObj>& obj) { fixture.game.take_obj(obj.get()); }
  void click(float x) {
    fixture.game.set_cursor_pos({x + 20, 20});
    fixture.game.on_click();
    fixture.game.update(0.01f);
  }

  LevelFixture fixture;
};

TEST_F(TasksListsTest, GroupsFollowKeyOrderAndCompleteOnTheLastObject) {
  auto list = std::make_shared<TasksListGroups>();
  list->add_group("b", keys_of({"metal"}), 2);
  list->add_group("a", keys_of({"round"}), 1);
  auto spoon = put("spoon", 0);
  auto fork_like = put("spoon2", 100);
  put("cup", 200);
  attach(list, 2);
  ASSERT_EQ(list->group(0)->title_key, "a");
  ASSERT_EQ(list->group(1)->title_key, "b");
  // The spoon carries more keys than the group asks for and still belongs to it.
  EXPECT_TRUE(list->is_obj_in_task(*spoon));
  take(spoon);
  EXPECT_FALSE(list->is_element_done(1));
  EXPECT_EQ(list->objs_needed(1), 1u);
  EXPECT_EQ(list->objs_left_num(), 2u);
  take(fork_like);
  EXPECT_TRUE(list->is_element_done(1));
  EXPECT_EQ(list->elements_left(), 1u);
}

TEST_F(TasksListsTest, AGroupAddedTwiceSumsItsCountsAndKeepsItsFirstKeys) {
  LogCapture log;
  TasksListGroups list;
  list.add_group("g", keys_of({"metal"}), 2);
  list.add_group("g", keys_of({"metal"}), 3);
  EXPECT_EQ(list.group(0)->count, 5u);
  EXPECT_FALSE(log.has("m_groups[group_title_key].keys == keys"));
  list.add_group_obj("g", keys_of({"round"}));
  EXPECT_EQ(list.group(0)->count, 6u);
  EXPECT_TRUE(list.group(0)->keys == keys_of({"metal"}));
  EXPECT_TRUE(log.has("m_groups[group_title_key].keys == keys"));
}

TEST_F(TasksListsTest, AnImageElementAsksForTheCurrentPresentation) {
  auto list = std::make_shared<TasksListImages>();
  list->add_image({StrDup("cup"), 0.5f, true, false});
  auto spoon = put("spoon", 0);
  auto cup = put("cup", 100);
  attach(list, 1);
  EXPECT_FALSE(list->is_obj_in_task(*spoon));
  EXPECT_TRUE(list->is_obj_in_task(*cup));
  EXPECT_EQ(list->tip_objs(fixture.game), MaterialObjList{cup});
  take(cup);
  EXPECT_EQ(list->elements_left(), 0u);
}

TEST_F(TasksListsTest, ARuleOnePairCountsOnItsSecondObjectOnly) {
  auto list = std::make_shared<TasksListPairs>(1);
  for (int i = 0; i < 3; ++i) list->add_pair_title("obj/spoon");
  std::vector<std::shared_ptr<MaterialObj>> objs;
  for (int i = 0; i < 6; ++i) objs.push_back(put(i % 2 ? "spoon2" : "spoon", 50.0f * static_cast<float>(i)));
  attach(list, 1);
  std::vector<uint32_t> needed{list->objs_needed(0)};
  for (int i = 0; i < 6; i += 2) {
    EXPECT_FALSE(list->is_element_done(0));
    EXPECT_TRUE(fixture.game.take_pair(objs[static_cast<size_t>(i)].get(), objs[static_cast<size_t>(i) + 1].get()));
    needed.push_back(list->objs_needed(0));
  }
  EXPECT_EQ(needed, (std::vector<uint32_t>{6, 4, 2, 0}));
  EXPECT_TRUE(list->is_element_done(0));
  EXPECT_EQ(list->takes(), 6u);
}

TEST_F(TasksListsTest, ARuleZeroPairCompletesItsTitle) {
  auto list = std::make_shared<TasksListPairs>(0);
  list->add_pair_title("obj/spoon");
  list->add_pair_title("obj/cup");
  auto a = put("spoon", 0);
  auto b = put("spoon2", 100);
  put("cup", 200);
  put("cup", 300);
  attach(list, 2);
  take(a);  // an object taken alone is not half of a pair
  EXPECT_EQ(list->num_left(), 2u);
  EXPECT_TRUE(fixture.game.take_pair(b.get(), put("fork", 400).get()));
  EXPECT_TRUE(list->is_element_done(0));
  EXPECT_EQ(list->num_left(), 1u);
}

// A pair whose two takes a veto held back (the bonus task's question) and the player then
// confirmed was never counted: a pairs level with a bonus group could not be finished.
TEST_F(TasksListsTest, APairTakenAfterItsVetoCounts) {
  fixture.game.set_play_mode(search_pairs);
  auto list = std::make_shared<TasksListPairs>(0);
  list->add_pair_title("obj/spoon");
  list->add_pair_title("obj/cup");
  auto a = put("spoon", 0);
  auto b = put("spoon2", 100);
  attach(list, 2);
  bool veto = true;
  fixture.sender.subscribe(game_action_before_take_obj, [&veto](GameAction& action) {
    if (veto) action.data<GameActionBeforeTakeObj>()->allowed = false;
  });
  EXPECT_FALSE(fixture.game.take_pair(a.get(), b.get()));
  EXPECT_EQ(list->num_left(), 2u);
  veto = false;
  take(a);
  EXPECT_FALSE(list->is_element_done(0));
  take(b);
  EXPECT_TRUE(list->is_element_done(0));
  EXPECT_EQ(list->num_left(), 1u);
}

// Items taken alone used to count toward the parity of the takes: two of them made a pair, and
// the level completed with a pair still on the scene.
TEST_F(TasksListsTest, ItemsClickedAloneDoNotCountAsAPair) {
  fixture.game.set_play_mode(search_pairs);
  auto list = std::make_shared<TasksListPairs>(1);
  list->add_pair_title("obj/spoon");
  list->add_pair_title("obj/spoon");
  put("spoon", 0);
  put("spoon2", 100);
  put("key", 200);
  put("key", 250);
  put("spoon", 300);
  put("spoon2", 400);
  attach(list, 1);
  int takes = 0;
  fixture.sender.subscribe(game_action_take_obj, [&](GameAction&) { ++takes; });
  click(200);
  click(250);
  EXPECT_EQ(takes, 2);
  EXPECT_EQ(list->num_left(), 2u);
  click(0);
  click(100);
  EXPECT_EQ(takes, 4);
  EXPECT_EQ(list->num_left(), 1u);
  EXPECT_FALSE(list->is_element_done(0));
  click(300);
  click(400);
  EXPECT_EQ(takes, 6);
  EXPECT_TRUE(list->is_element_done(0));
  EXPECT_EQ(list->num_left(), 0u);
}

TEST_F(TasksListsTest, APairsClickPicksThenTakesOnlyRealPairs) {
  fixture.game.set_play_mode(search_pairs);
  auto list = std::make_shared<TasksListPairs>(1);
  list->add_pair_title("obj/spoon");
  auto spoon = put("spoon", 0);
  put("fork", 100);
  put("spoon2", 200);
  attach(list, 1);
  int bad = 0;
  fixture.sender.subscribe(game_action_bad_click, [&](GameAction&) { ++bad; });
  click(0);
  EXPECT_EQ(fixture.game.pairs_first().lock(), spoon);
  click(0);  // the picked object again: not re-picked, and it does not react
  EXPECT_EQ(bad, 1);
  click(100);  // same title, other keys: picked instead, no pair
  EXPECT_EQ(list->num_left(), 1u);
  click(0);
  click(200);
  EXPECT_TRUE(list->is_element_done(0));
}

TEST_F(TasksListsTest, DifferencesCompleteOnTheLastOne) {
  auto list = std::make_shared<TasksListDifferences>(5);
  auto cup = put("cup", 0);
  attach(list, 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list->objs_needed(0), 5u - static_cast<uint32_t>(i));
    EXPECT_FALSE(list->is_element_done(0));
    take(cup);
  }
  EXPECT_TRUE(list->is_element_done(0));
  LogCapture log;
  EXPECT_EQ(list->element_index(*cup), -1);
  EXPECT_EQ(list->num_left(), 0u);
  EXPECT_TRUE(log.has("m_num_left > 0"));
}

TEST_F(TasksListsTest, PairVariantsAreTheFirstTwoObjectsOfTheTitle) {
  auto list = std::make_shared<TasksListPairs>(0);
  list->add_pair_title("obj/spoon");
  auto a = put("spoon", 0);
  put("cup", 50);
  auto b = put("fork", 100);
  put("spoon2", 200);
  attach(list, 1);
  const auto variants = task_element_objs_variants(fixture.game, *list, 0);
  ASSERT_EQ(variants.size(), 1u);
  ASSERT_EQ(variants[0].size(), 2u);
  EXPECT_EQ(variants[0][0].obj, a);
  EXPECT_EQ(variants[0][1].obj, b);
  const auto tip = task_element_tip_objs(fixture.game, *list, 0);
  EXPECT_EQ(tip.size(), 2u);
  take_task_element(fixture.game, *list, 0);
  EXPECT_TRUE(list->is_element_done(0));
}

TEST_F(TasksListsTest, AnElementNothingCanSatisfyIsCompletedAtAttach) {
  LogCapture log;
  auto list = std::make_shared<TasksListGroups>();
  list->add_group("round", keys_of({"round"}), 1);
  list->add_group("metal", keys_of({"metal"}), 1);
  put("spoon", 0);
  attach(list, 2);
  EXPECT_TRUE(list->is_element_done(1));
  EXPECT_FALSE(list->is_element_done(0));
}

// Each kind's body read back by the kind's factory writes the same bytes again.
TEST(TasksListStreams, EachKindReadsBackWhatItWrote) {
  auto images = std::make_shared<TasksListImages>();
  images->add_image({StrDup("cup"), 1.5f, true, false});
  images->add_image({StrDup("vase"), 0, false, true});
  auto groups = std::make_shared<TasksListGroups>();
  groups->add_group("b", keys_of({"metal", "tool"}), 2);
  groups->add_group("a", keys_of({}), 1);
  auto pairs = std::make_shared<TasksListPairs>(1);
  pairs->add_pair_title("obj/a");
  pairs->add_pair_title("obj/b");
  auto differences = std::make_shared<TasksListDifferences>(4);
  const std::vector<std::pair<const char*, std::shared_ptr<TaskList>>> lists{
      {TasksListImages::type_name, images},
      {TasksListGroups::type_name, groups},
      {TasksListPairs::type_name, pairs},
      {TasksListDifferences::type_name, differences}};
  for (const auto& [name, list] : lists) {
    list->set_output_group_size(3);
    const Bytes bytes = written([&list = list](io::OStream& out) { list->write(out); });
    AbstractFactory* factory = find_factory(name);
    ASSERT_TRUE(factory) << name;
    std::unique_ptr<TaskList> back(static_cast<TaskList*>(factory->as_object(factory->create())));
    EXPECT_TRUE(read_back(bytes, [&](io::IStream& in) { back->read(in); })) << name;
    EXPECT_EQ(back->type(), list->type());
    EXPECT_EQ(written([&](io::OStream& out) { back->write(out); }), bytes) << name;
    // A cut body fails the stream instead of reading past its end.
    EXPECT_FALSE(read_back(bytes.substr(0, bytes.size() - 2), [&](io::IStream& in) { back->read(in); })) << name;
  }
}

// A saved count past what a level could hold comes only from a damaged save: its read fails,
// naming the field, rather than a list that waits for billions of objects.
TEST(TasksListStreams, ADamagedCountFailsTheRead) {
  auto groups = std::make_shared<TasksListGroups>();
  groups->add_group("a", keys_of({"metal"}), 1);
  const struct {
    const char* name;
    std::shared_ptr<TaskList> list;
    size_t from_end;  // where the count's four bytes start, counted back from the body's end
    const char* field;
  } fields[] = {
      {TasksListGroups::type_name, groups, 4, "task group count"},
      {TasksListDifferences::type_name, std::make_shared<TasksListDifferences>(2), 4, "differences left"},
      {TasksListPairs::type_name, std::make_shared<TasksListPairs>(1), 8, "pairs left"},
      {TasksListPairs::type_name, std::make_shared<TasksListPairs>(1), 4, "pair takes"},
  };
  const struct {
    uint32_t count;
    bool ok;
  } counts[] = {{0, true}, {1000, true}, {1001, false}, {0x80000000u, false}, {0xFFFFFFFFu, false}};
  for (const auto& f : fields) {
    Bytes bytes = written([&](io::OStream& out) { f.list->write(out); });
    for (const auto& c : counts) {
      SCOPED_TRACE(testing::Message() << f.field << " " << c.count);
      for (size_t i = 0; i < 4; ++i)
        bytes[bytes.size() - f.from_end + i] = static_cast<char>((c.count >> (8 * i)) & 0xFF);
      AbstractFactory* factory = find_factory(f.name);
      ASSERT_TRUE(factory);
      std::unique_ptr<TaskList> back(static_cast<TaskList*>(factory->as_object(factory->create())));
      EXPECT_EQ(read_back(bytes, [&](io::IStream& in) { back->read(in); }), c.ok);
      std::string reason;
      try {
        read_back(bytes, [&](io::IStream& in) { back->read(in); }, io::Stream::failbit);
      } catch (const std::exception& e) {
        reason = e.what();
      }
      EXPECT_EQ(reason.find(f.field) != std::string::npos, !c.ok) << reason;
      if (c.ok) EXPECT_EQ(written([&](io::OStream& out) { back->write(out); }), bytes);
    }
  }
}

}  // namespace
}  // namespace varok::game::logic::test
