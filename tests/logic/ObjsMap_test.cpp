/*
 * Checks how a point on the screen is turned into objects. A test places shapes in a level,
 * updates the game so that the map files them, and then asks two searches: find, which returns an
 * ordered list, and find_obj, which returns a single object. An exact hit is a point on visible
 * pixels; an ordinary hit comes from a taking box or from the box search around the point. Changes
 * to shapes, objects or presentations reach the map at the next game update, so the order of
 * change, update and question matters in every test.
 */
#include "logic/ObjsMap.h"

#include <gtest/gtest.h>

#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"

namespace varok::game::logic {
namespace {

using Tags = std::vector<std::string>;

class ObjsMapTest : public ::testing::Test, protected test::LevelFixture {
 protected:
  // The three kinds differ in how they are taken: by picture, by picture and box, or by box alone.
  void SetUp() override {
    add_static_data("image");
    add_static_data("image_box", take_by_image_box);
    add_static_data("box", take_by_box, {0, 0, 40, 40});  // no centre shift, 40 x 40
  }
  ObjsMap& map() { return game.objs_map(); }
  Tags find(float x, float y) { return tags(map().find(game, {x, y})); }
  std::string find_obj(float x, float y) { return tag(map().find_obj(game, {x, y})); }
};

// One table for the answers of both searches; each row builds its own level.
struct HitCase {
  const char* what;
  std::function<void(test::LevelFixture&)> build;
  Vector2F at;
  // The expected tags in order, front one first. In find_obj below, an empty text means that no
  // object is found.
  Tags find;
  std::string find_obj;
};

TEST_F(ObjsMapTest, AnswersAsTheRulesGiveThem) {
  // The "box" rows use bounds 100..200, whose centre is 150, so the 40 x 40 taking box covers
  // 130..170. Point 135 is in the box but off the visible 140..160, so only find sees it; 150 is
  // in both; 105 is in the bounds but outside the box.
  const HitCase cases[] = {
      {"an object off every plane is never found",
       [](test::LevelFixture& f) { f.place("image", "a", {10, 10, 50, 50}, 1, -1); }, {20, 20}, {}, ""},
      {"an object not placed from level data is skipped",
       [](test::LevelFixture& f) { f.place("image", "a", {10, 10, 50, 50}, 1, 0, {}, false); }, {20, 20}, {}, ""},
      {"a taking box is found on transparent pixels, find_obj only on visible ones",
       [](test::LevelFixture& f) { f.place("box", "b", {100, 100, 200, 200}, 1, 0, {140, 140, 160, 160}); },
       {135, 135}, {"b"}, ""},
      {"a taking box that the point hits exactly",
       [](test::LevelFixture& f) { f.place("box", "b", {100, 100, 200, 200}, 1, 0, {140, 140, 160, 160}); },
       {150, 150}, {"b"}, "b"},
      {"outside the taking box nothing is found although the bounds hold the point",
       [](test::LevelFixture& f) { f.place("box", "b", {100, 100, 200, 200}, 1); }, {105, 105}, {}, ""},
      {"two exact hits: the higher level wins",
       [](test::LevelFixture& f) {
         // The lower one is placed first, so the answer comes from the level and not from the
         // order of entry.
         f.place("image", "low", {10, 10, 50, 50}, 1);
         f.place("image", "high", {10, 10, 50, 50}, 4);
       },
       {20, 20}, {"high"}, "high"},
      {"two exact hits of one level: the one visited first",
       [](test::LevelFixture& f) {
         f.place("image", "first", {10, 10, 50, 50}, 2);
         f.place("image", "second", {10, 10, 50, 50}, 2);
       },
       {20, 20}, {"first"}, "first"},
      {"an exact hit on plane 0 ends both searches",
       [](test::LevelFixture& f) {
         f.place("image", "p0", {10, 10, 50, 50}, 1, 0);
         // Level 9 does not help here: planes are searched in order, and level only decides within
         // one plane.
         f.place("image", "p1", {10, 10, 50, 50}, 9, 1);
       },
       {20, 20}, {"p0"}, "p0"},
      {"ordinary hits of an earlier plane come first, then the exact plane",
       [](test::LevelFixture& f) {
         // The visible part starts at 22, so the point (20, 20) misses it and this is an ordinary
         // hit. find lists it, find_obj passes over it to plane 1.
         f.place("image_box", "near", {10, 10, 50, 50}, 1, 0, {22, 22, 30, 30});
         f.place("image", "p1", {10, 10, 50, 50}, 9, 1);
       },
       {20, 20}, {"near", "p1"}, "p1"},
      {"an exact hit drops the lower ordinary hits and follows the higher ones",
       [](test::LevelFixture& f) {
         // Of the two ordinary hits, level 2 lies below the exact hit at level 3 and is dropped,
         // while level 5 lies above it and comes first.
         f.place("image", "exact3", {10, 10, 50, 50}, 3);
         f.place("image_box", "box2", {0, 0, 60, 60}, 2, 0, {21, 21, 40, 40});
         f.place("image_box", "box5", {0, 0, 60, 60}, 5, 0, {21, 21, 40, 40});
       },
       {20, 20}, {"box5", "exact3"}, "exact3"},
      {"ordinary hits of one level come out in reverse order of entry",
       [](test::LevelFixture& f) {
         // z leads by its level 7. x and y share level 2, and y, entered later, comes out before
         // x.
         f.place("image_box", "x", {0, 0, 60, 60}, 2, 0, {21, 21, 40, 40});
         f.place("image_box", "y", {0, 0, 60, 60}, 2, 0, {21, 21, 40, 40});
         f.place("image_box", "z", {0, 0, 60, 60}, 7, 0, {21, 21, 40, 40});
       },
       {20, 20}, {"z", "y", "x"}, ""},
      {"a box corner on the picture is an ordinary hit of the box search only",
       [](test::LevelFixture& f) { f.place("image", "c", {22, 22, 60, 60}, 1); }, {20, 20}, {"c"}, ""},
      {"a point on the left edge of the stored rectangle is no exact candidate",
       [](test::LevelFixture& f) { f.place("image", "e", {10, 10, 50, 50}, 1); }, {10, 20}, {"e"}, ""},
      {"a point outside every window finds nothing",
       [](test::LevelFixture& f) { f.place("image", "a", {10, 10, 50, 50}, 1); }, {2000, 20}, {}, ""},
  };
  for (const HitCase& c : cases) {
    // A new level for each row keeps the objects of one row out of the answers of the next. The
    // fixture's own game is not used here.
    test::LevelFixture level;
    level.add_static_data("image");
    level.add_static_data("image_box", take_by_image_box);
    level.add_static_data("box", take_by_box, {0, 0, 40, 40});
    c.build(level);
    // The objects are filed by the update; without it the searches would have nothing to look
    // through.
    level.game.update(0.01f);
    EXPECT_EQ(level.tags(level.game.objs_map().find(level.game, c.at)), c.find) << c.what;
    EXPECT_EQ(level.tag(level.game.objs_map().find_obj(level.game, c.at)), c.find_obj) << c.what;
  }
}

TEST_F(ObjsMapTest, PlaneOffsetsAndWindowsMoveTheSearch) {
  game.windows().push_back({{0, 1000}, {1024, 768}});
  game.planes()[0]->set_offset({-100, 0});  // plane 0 scrolled: plane x 150 is drawn at 50
  shapes["s"] = std::make_shared<test::RectShape>(RectF{40, 40, 80, 80}, RectF{40, 40, 80, 80});
  auto obj = place("image", "s", {40, 40, 80, 80}, 1);
  game.update(0.01f);
  // The stored rectangle is in plane coordinates: the drawn x of 40..80 less the offset of -100
  // gives 140..180. A search at screen x 60 therefore looks at plane x 160.
  EXPECT_EQ(map().obj_rect(*obj), (RectF{140, 40, 180, 80}));
  EXPECT_EQ(find_obj(60, 60), "s");
  // The same spot in the second window has no objects of its own.
  EXPECT_EQ(find_obj(60, 1060), "");
}

TEST_F(ObjsMapTest, UpdateTouchesOnlyWhatChanged) {
  auto a = place("image", "a", {10, 10, 50, 50}, 1);
  auto b = place("image", "b", {100, 10, 150, 50}, 1);
  game.update(0.01f);
  ASSERT_EQ(map().size(), 2u);
  EXPECT_EQ(map().obj_rect(*a), (RectF{10, 10, 50, 50}));
  shapes["a"]->m_bounds = {12.5f, 10, 52.5f, 50};
  // The visible part moves with the bounds. The right edge goes from 50 to 52.5, so x = 51 below
  // is a hit only if the map took over the new place.
  shapes["a"]->m_opaque = shapes["a"]->m_bounds;
  game.update(0.01f);
  EXPECT_EQ(map().obj_rect(*a), (RectF{12.5f, 10, 52.5f, 50}));
  EXPECT_EQ(find_obj(51, 20), "a");
  // A removed object drops out at the next update.
  game.remove_obj(b.get());
  const Obj* gone = b.get();
  // The test gives up its own share before the update, so the map has to drop its entry without
  // help from a living object held here.
  b.reset();
  game.update(0.01f);
  EXPECT_EQ(map().size(), 1u);
  EXPECT_EQ(find_obj(120, 20), "");
  (void)gone;
}

TEST_F(ObjsMapTest, FindObjAnswersFromItsCacheUntilTheNextUpdate) {
  auto a = place("image", "a", {10, 10, 50, 50}, 1);
  game.update(0.01f);
  EXPECT_EQ(find_obj(20, 20), "a");
  shapes["a"]->m_opaque = {0, 0, 0, 0};  // no longer under the point, but the frame's answer stands
  EXPECT_EQ(find_obj(20, 20), "a");
  EXPECT_EQ(find_obj(21, 20), "");  // another position is searched afresh
  game.update(0.01f);
  EXPECT_EQ(find_obj(20, 20), "");
}

TEST_F(ObjsMapTest, MissingPresentationIsReportedAndNotFiled) {
  test::LogCapture log;
  auto a = place("image", "a", {10, 10, 50, 50}, 1);
  game.update(0.01f);
  ASSERT_EQ(map().size(), 1u);
  // The object was filed while its presentation existed. With the record gone, the next update
  // logs the failure and takes the object out, and its rectangle reads as an empty one.
  data->presentations.erase(StrDup("image"));
  game.update(0.01f);
  EXPECT_TRUE(log.has("EXPECT: presentation_data"));
  EXPECT_EQ(map().size(), 0u);
  EXPECT_EQ(map().obj_rect(*a), RectF());
}

TEST_F(ObjsMapTest, ReadingEmptiesTheMapForTheNextUpdate) {
  place("image", "a", {10, 10, 50, 50}, 1);
  game.update(0.01f);
  const test::Bytes bytes = test::written([&](io::OStream& out) { map().write(out); });
  // The saved form is a single zero byte and holds no objects. Reading it clears the map, and as
  // the object is still in the game, the next update files it again.
  EXPECT_EQ(bytes, test::Bytes(1, '\0'));
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { map().read(in); }));
  EXPECT_EQ(map().size(), 0u);
  EXPECT_EQ(find_obj(20, 20), "");
  game.update(0.01f);
  EXPECT_EQ(find_obj(20, 20), "a");
}

}  // namespace
}  // namespace varok::game::logic
