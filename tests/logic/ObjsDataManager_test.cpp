/*
 * Checks the store of object, presentation and shadow records and the free functions that search
 * it. Tests put records straight into the manager's shared data under interned names, then ask the
 * manager for lists or single records. An object record refers to its presentations by name alone,
 * so the two kinds can be added in either order and a name may lead to no record. Lists follow the
 * order in which names were first interned, which is why the tests use names of their own.
 */
#include "logic/ObjsDataManager.h"

#include <gtest/gtest.h>

#include "logic/LogCapture.h"

namespace varok::game::logic {
namespace {

using test::LogCapture;

// GoogleTest builds a new fixture for every test, so the manager starts empty each time. Interned
// names can outlast a test, so a name reused from another test could already have its place in the
// order.
class ObjsDataManagerTest : public testing::Test {
 protected:
  // Records whose names are interned here for the first time in a known order.
  std::shared_ptr<StaticObjData> add_obj(const std::string& name, std::vector<std::string> presentations,
                                         bool randomable = true, bool item = false) {
    auto record = std::make_shared<StaticObjData>();
    record->name = StrDup(name);
    record->randomable = randomable;
    record->item = item;
    // Each name becomes one state, in the given order. That order decides what counts as the first
    // presentation of the object.
    for (const auto& p : presentations) record->states.push_back(ObjState{StrDup(p), {}});
    // The map and the returned pointer share one record, so a test can change it after it has been
    // added.
    manager.data()->objs[record->name] = record;
    return record;
  }
  std::shared_ptr<PresentationData> add_presentation(const std::string& id, const std::string& title,
                                                     std::vector<std::string> keys = {}, bool takeable = true) {
    auto p = std::make_shared<PresentationData>();
    p->id = StrDup(id);
    p->title_key = StrDup(title);
    p->takeable = takeable;
    for (const auto& k : keys) p->keys.add(k);
    manager.data()->presentations[p->id] = p;
    return p;
  }
  static std::vector<std::string> names(const ObjDataList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r->name.str());
    return out;
  }
  static ObjKeys keys(std::initializer_list<const char*> texts) {
    ObjKeys k;
    for (const char* t : texts) k.add(t);
    return k;
  }

  ObjsDataManager manager;
};

TEST_F(ObjsDataManagerTest, ListsComeInInterningOrderNotAlphabetical) {
  // Names made unique to this test so that their interning order is the order written here.
  add_obj("mgr_order_zebra", {"mgr_order_pz"});
  add_obj("mgr_order_apple", {"mgr_order_pa"});
  add_obj("mgr_order_mango", {"mgr_order_pm"});
  EXPECT_EQ(names(manager.all_objs(false, false)),
            (std::vector<std::string>{"mgr_order_zebra", "mgr_order_apple", "mgr_order_mango"}));
}

TEST_F(ObjsDataManagerTest, LookupsOfMissingNamesAreEmptyAndSilent) {
  LogCapture log;
  EXPECT_FALSE(manager.presentation(StrDup("mgr_nothing")));
  EXPECT_FALSE(manager.presentation_exists(StrDup("mgr_nothing")));
  EXPECT_FALSE(manager.obj_data(StrDup("mgr_nothing")));
  EXPECT_FALSE(manager.shadow(StrDup("mgr_nothing")));
  EXPECT_FALSE(manager.light_source(StrDup("mgr_nothing")));
  EXPECT_FALSE(has_title_key(manager, StrDup("mgr_nothing"), "x"));
  EXPECT_TRUE(first_title_key(manager, StrDup("mgr_nothing")).empty());
  // The lookups above must not log a failed expectation, since asking for a name that is not there
  // is a normal question here.
  EXPECT_EQ(log.count("EXPECT:"), 0);
}

// The finders that take no share see the same records as the lookups that do, each in its own
// map, and leave the records' share counts as they were.
TEST_F(ObjsDataManagerTest, FindersWithoutShareSeeTheSameRecords) {
  const auto obj = add_obj("mgr_find_obj", {"mgr_find_p"});
  const auto presentation = add_presentation("mgr_find_p", "mgr_find_title");
  // Counted after the record is in the map and before the finders run, so a finder that kept a
  // share would show up as a higher count below.
  const long obj_shares = obj.use_count();
  const long presentation_shares = presentation.use_count();
  EXPECT_EQ(manager.find_obj_data(StrDup("mgr_find_obj")), obj.get());
  EXPECT_EQ(manager.find_presentation(StrDup("mgr_find_p")), presentation.get());
  EXPECT_EQ(obj.use_count(), obj_shares);
  EXPECT_EQ(presentation.use_count(), presentation_shares);
  // A name of the other map is not found.
  EXPECT_EQ(manager.find_obj_data(StrDup("mgr_find_p")), nullptr);
  EXPECT_EQ(manager.find_presentation(StrDup("mgr_find_obj")), nullptr);
  EXPECT_EQ(manager.find_obj_data(StrDup("mgr_nothing")), nullptr);
}

// The object names two presentations that have no records. The name itself comes from the object's
// own states and is still given, while whatever needs the record gives false, an empty text or
// null.
TEST_F(ObjsDataManagerTest, RecordWithoutPresentationRecords) {
  auto r = add_obj("mgr_ghost", {"mgr_ghost_p0", "mgr_ghost_p1"});
  EXPECT_FALSE(has_takeable_presentation(manager, *r));
  EXPECT_TRUE(first_title_key(manager, *r).empty());
  EXPECT_EQ(first_presentation_name(*r), StrDup("mgr_ghost_p0"));
  EXPECT_FALSE(first_presentation(manager, *r));
}

TEST_F(ObjsDataManagerTest, FirstPresentationNameOfEmptyRecordIsReported) {
  LogCapture log;
  // A record without states has no first name to give. The answer is an empty name, and unlike a
  // lookup of a missing name it is logged.
  StaticObjData empty;
  EXPECT_TRUE(first_presentation_name(empty).empty());
  EXPECT_TRUE(log.has("EXPECT: !presentations_names.empty()"));
}

TEST_F(ObjsDataManagerTest, FiltersAndPredicates) {
  add_presentation("mgr_f_cup", "obj/cup", {"kitchen"});
  add_presentation("mgr_f_cup_broken", "obj/cup_broken", {"kitchen", "broken"}, false);
  add_presentation("mgr_f_key", "obj/key", {"metal"});
  // The one object with two presentations; the others have one each. Together the four cover a
  // plain object, an item, one that is not randomable and one with another title.
  auto cup = add_obj("mgr_f_cupobj", {"mgr_f_cup", "mgr_f_cup_broken"});
  add_obj("mgr_f_cupitem", {"mgr_f_cup"}, true, true);
  add_obj("mgr_f_cupfixed", {"mgr_f_cup"}, false);
  add_obj("mgr_f_keyobj", {"mgr_f_key"});

  // The first flag keeps randomable objects only, the second leaves items out. For "obj/cup",
  // (true, false) drops mgr_f_cupfixed, (true, true) drops mgr_f_cupitem as well, and (false,
  // false) keeps all three.
  EXPECT_EQ(names(manager.objs_with_title_key("obj/cup", true, false)),
            (std::vector<std::string>{"mgr_f_cupobj", "mgr_f_cupitem"}));
  EXPECT_EQ(names(manager.objs_with_title_key("obj/cup", true, true)), (std::vector<std::string>{"mgr_f_cupobj"}));
  EXPECT_EQ(names(manager.objs_with_title_key("obj/cup", false, false)),
            (std::vector<std::string>{"mgr_f_cupobj", "mgr_f_cupitem", "mgr_f_cupfixed"}));
  EXPECT_EQ(names(manager.objs_with_presentation(StrDup("mgr_f_key"), false, false)),
            (std::vector<std::string>{"mgr_f_keyobj"}));
  // Both keys have to be on one presentation. mgr_f_cupitem shows only mgr_f_cup, which lacks
  // "broken", so it is left out.
  EXPECT_EQ(names(manager.objs_with_keys(keys({"kitchen", "broken"}), false, false)),
            (std::vector<std::string>{"mgr_f_cupobj"}));
  EXPECT_EQ(manager.objs_of_kind(obj_kind_static).size(), 4u);
  EXPECT_TRUE(manager.objs_of_kind(obj_kind_compound).empty());

  // The second presentation alone carries both keys; one key carried by both gives the first.
  EXPECT_EQ(presentation_with_keys(manager, *cup, keys({"kitchen", "broken"})), StrDup("mgr_f_cup_broken"));
  EXPECT_EQ(presentation_with_keys(manager, *cup, keys({"kitchen"})), StrDup("mgr_f_cup"));
  // An empty set of keys is contained in every set, so the first presentation already fits.
  EXPECT_EQ(presentation_with_keys(manager, *cup, ObjKeys()), StrDup("mgr_f_cup"));
  EXPECT_EQ(presentation_with_title_key(manager, *cup, "obj/cup_broken"), StrDup("mgr_f_cup_broken"));
  EXPECT_EQ(first_takeable_presentation(manager, *cup)->id, StrDup("mgr_f_cup"));
  EXPECT_EQ(title_key_of_presentation(manager, StrDup("mgr_f_key")), "obj/key");
}

TEST_F(ObjsDataManagerTest, CopiesShareTheData) {
  ObjsDataManager other;
  // Assigned while the manager is still empty. The records added afterwards are seen through the
  // other manager too, so it holds the same data and not a snapshot.
  other.assign(manager);
  add_obj("mgr_shared", {"mgr_shared_p"});
  EXPECT_TRUE(other.exist(StrDup("mgr_shared")));
  auto shadow = std::make_shared<ShadowData>();
  shadow->name = "mgr_shadow_file";
  manager.data()->shadows[StrDup(shadow->name)] = shadow;
  EXPECT_EQ(other.shadow_names(), (std::vector<std::string>{"mgr_shadow_file"}));
}

}  // namespace
}  // namespace varok::game::logic
