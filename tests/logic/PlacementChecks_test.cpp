#include "logic/PlacementChecks.h"

#include <gtest/gtest.h>

#include "logic/LogCapture.h"

namespace varok::game::logic {
namespace {

using test::LogCapture;

// Object data "pc_<name>" with one presentation carrying the keys; places asking for keys.
class PlacementChecksTest : public testing::Test {
 protected:
  ObjDataPtr obj(const std::string& name, std::initializer_list<const char*> keys) {
    auto p = std::make_shared<PresentationData>();
    p->id = StrDup("pc_p_" + name);
    p->title_key = StrDup("obj/" + name);
    for (const char* k : keys) p->keys.add(k);
    manager.data()->presentations[p->id] = p;
    auto record = std::make_shared<StaticObjData>();
    record->name = StrDup("pc_" + name);
    record->randomable = true;
    record->states.push_back(ObjState{p->id, {}});
    manager.data()->objs[record->name] = record;
    return record;
  }
  static Place place(std::initializer_list<const char*> keys) {
    Place p;
    for (const char* k : keys) p.keys().add(k);
    return p;
  }

  ObjsDataManager manager;
};

TEST_F(PlacementChecksTest, PlacementCheckCases) {
  const ObjDataPtr cup = obj("cup", {"kitchen"});
  const ObjDataPtr key = obj("key", {"metal"});
  const ObjDataPtr pan = obj("pan", {"kitchen", "metal"});
  const Places two_kitchen = {place({"kitchen"}), place({"kitchen"})};
  const Places one_metal = {place({"metal"})};
  PlacementCheck check;
  EXPECT_TRUE(check.run(manager, {}, {}, 0, {}));
  EXPECT_FALSE(check.run(manager, {{key}}, {}, 0, two_kitchen));         // fits no free place
  EXPECT_FALSE(check.run(manager, {{key}, {pan}}, {}, 0, one_metal));    // both need the one place
  EXPECT_TRUE(check.run(manager, {{cup, key}}, {}, 0, one_metal));       // any candidate may serve
  EXPECT_FALSE(check.run(manager, {}, {cup}, 2, two_kitchen));            // more extras than objects
  EXPECT_TRUE(check.run(manager, {{cup}}, {pan, key}, 1, {place({"kitchen"}), place({})}));
  // The title must keep a place of its own even when the random objects would use them all.
  EXPECT_FALSE(check.run(manager, {{cup}}, {pan}, 1, {place({"kitchen"})}));
  // A place that asks for nothing takes anything.
  EXPECT_TRUE(check.run(manager, {{key}}, {}, 0, {place({})}));
}

struct SpreadCase {
  std::vector<int> counts;
  int remaining;
  std::string mandatory, optional;
  int optional_count;
};

TEST_F(PlacementChecksTest, GroupsSpreadEvenlyOverTheirCandidates) {
  const std::vector<ObjDataPtr> all = {obj("x", {}), obj("y", {}), obj("z", {})};
  auto letters = [](const ObjDataList& list) {
    std::string s;
    for (const auto& d : list) s += d->name.str().substr(3);
    return s;
  };
  const SpreadCase cases[] = {
      {{0, 2}, 5, "xxxy", "xy", 1},
      {{1, 1}, 3, "xy", "xy", 1},
      {{1, 1}, 4, "xyxy", "", 0},
      {{2, 0}, 1, "y", "", 0},        // the least held first, whatever the input order
      {{2, 0}, 3, "yy", "yx", 1},
      {{0, 0, 0}, 2, "", "xyz", 2},
      {{3, 1, 1}, 1, "", "yz", 1},    // equal counts stay in input order
      {{0, 5}, 0, "", "", 0},
  };
  for (const SpreadCase& c : cases) {
    GroupNeed need;
    need.counts = c.counts;
    need.remaining = c.remaining;
    need.candidates.assign(all.begin(), all.begin() + static_cast<long>(c.counts.size()));
    const GroupsPlacementCheck::GroupInfo info = GroupsPlacementCheck::prepare(need);
    SCOPED_TRACE(c.remaining);
    EXPECT_EQ(letters(info.mandatory), c.mandatory);
    EXPECT_EQ(letters(info.optional), c.optional);
    EXPECT_EQ(info.optional_count, c.optional_count);
  }
}

TEST_F(PlacementChecksTest, GroupsCheckNeedsEveryMandatoryAndEnoughOptionals) {
  const ObjDataPtr cup = obj("g_cup", {"kitchen"});
  const ObjDataPtr pan = obj("g_pan", {"kitchen", "metal"});
  const ObjDataPtr key = obj("g_key", {"metal"});
  auto need = [](ObjDataList candidates, std::vector<int> counts, int remaining) {
    return GroupNeed{std::move(candidates), std::move(counts), remaining};
  };
  const Places places = {place({"kitchen"}), place({"metal"}), place({"metal"})};
  GroupsPlacementCheck check;
  // Nothing to place, or a group that needs nothing more, never fails.
  EXPECT_TRUE(check.run(manager, {}, places));
  EXPECT_TRUE(check.run(manager, {need({cup}, {0}, 0), need({}, {}, 3)}, {}));
  EXPECT_TRUE(check.run(manager, {need({key}, {0}, 2)}, places));
  EXPECT_FALSE(check.run(manager, {need({key}, {0}, 3)}, places));
  // One of cup and pan (the kitchen place) and then two keys: the pan must not take a metal place.
  EXPECT_TRUE(check.run(manager, {need({cup, pan}, {0, 0}, 1), need({key}, {0}, 2)}, places));
  // Two of cup and pan need the kitchen place and one metal place, leaving one for the keys.
  EXPECT_FALSE(check.run(manager, {need({cup, pan}, {0, 0}, 2), need({key}, {0}, 2)}, places));
  ASSERT_EQ(check.m_groups_info.size(), 2u);
  // Both groups place all their objects: cup, pan, then key twice.
  EXPECT_EQ(check.first_mandatory_node(1), 2);
  EXPECT_EQ(check.first_optional_node(1), 4);
  EXPECT_EQ(check.end_of_nodes(1), 4);
  LogCapture log;
  EXPECT_EQ(check.end_of_nodes(2), 0);
  EXPECT_EQ(check.first_mandatory_node(5), 0);
  EXPECT_TRUE(log.has("EXPECT: group_index < m_groups_info.size()"));
  EXPECT_TRUE(log.has("EXPECT: group_dst_index < m_groups_info.size()"));
}

}  // namespace
}  // namespace varok::game::logic
