/*
 * Checks how the candle, the candlestick and the matches are picked out of a level's object data
 * by their properties, and how long the found names are kept. add_obj fills a data set, a manager
 * wraps it, and the lookup returns five names whose address must stay the same while the data set
 * lives.
 */
#include "logic/CandleSet.h"

#include <gtest/gtest.h>

#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/ObjData.h"
#include "logic/PresentationData.h"

namespace varok::game::logic {
namespace {

// An object of one state per presentation; `fire` gives each presentation the key, `lit` names
// the ones with a light source.
void add_obj(ObjsDataManager::Data& data, const std::string& name, const std::vector<std::string>& presentations,
             bool fire, const std::vector<std::string>& lit) {
  auto obj = std::make_shared<StaticObjData>();
  obj->name = StrDup(name);
  for (const std::string& id : presentations) {
    auto p = std::make_shared<PresentationData>();
    p->id = StrDup(id);
    if (fire) p->keys.add("fire");
    if (std::find(lit.begin(), lit.end(), id) != lit.end()) p->light_source = std::make_shared<presentation_data::LightSource>();
    data.presentations[StrDup(id)] = p;
    // States follow the order of the given ids, so a candlestick's first state here is the empty
    // one and its second the lit one.
    obj->states.push_back(ObjState{StrDup(id), {}});
  }
  data.objs[StrDup(name)] = obj;
}

TEST(CandleSetTest, CandleCandlestickAndMatchFromTheObjectData) {
  auto data = std::make_shared<ObjsDataManager::Data>();
  add_obj(*data, "cup", {"cup"}, false, {});
  add_obj(*data, "candle", {"candle"}, true, {"candle"});
  add_obj(*data, "matches", {"matches"}, true, {});
  add_obj(*data, "candlestick", {"stick_empty", "stick_lit"}, false, {"stick_lit"});
  const ObjsDataManager manager(data);
  // The candle has both the fire key and a light, the matches have the key alone, and the
  // candlestick has one dark and one lit state. The cup has none of these and must be passed over.
  EXPECT_EQ(candle_set_names(manager), (CandleSetNames{"candle", "candlestick", "matches", "stick_empty", "stick_lit"}));
  EXPECT_EQ(&candle_set_names(manager), &candle_set_names(manager)) << "found once and kept";
}

// Levels come and go over a long run: the names of data sets that are gone are not kept.
TEST(CandleSetTest, NamesOfDataSetsThatAreGoneAreLetGo) {
  auto live = std::make_shared<ObjsDataManager::Data>();
  add_obj(*live, "candle", {"candle"}, true, {"candle"});
  add_obj(*live, "matches", {"matches"}, true, {});
  add_obj(*live, "candlestick", {"stick_empty", "stick_lit"}, false, {"stick_lit"});
  const ObjsDataManager kept(live);
  const CandleSetNames& names = candle_set_names(kept);
  for (int level = 0; level < 50; ++level) {
    // Each round makes a separate data set with the same contents. It dies at the end of the
    // round, together with its temporary manager, so fifty sets come and go.
    auto data = std::make_shared<ObjsDataManager::Data>(*live);
    candle_set_names(ObjsDataManager(data));
  }
  // The lookup is used once more after the last of those sets is gone, and only then are the kept
  // names counted.
  candle_set_names(kept);
  EXPECT_EQ(candle_set_names_kept(), 1u);
  EXPECT_EQ(&candle_set_names(kept), &names) << "a live set's names stay where they are";
  EXPECT_EQ(names[0], "candle");
}

TEST(CandleSetTest, WithoutAMatchNothingIsNamedAndTheCheckSaysSo) {
  auto data = std::make_shared<ObjsDataManager::Data>();
  add_obj(*data, "candle", {"candle"}, true, {"candle"});
  test::LogCapture log;
  // The candle alone would be found, yet the result must be empty throughout: a partial set is not
  // handed out.
  EXPECT_EQ(find_candle_set_names(ObjsDataManager(data)), CandleSetNames{});
  EXPECT_TRUE(log.has("EXPECT: "));
}

}  // namespace
}  // namespace varok::game::logic
