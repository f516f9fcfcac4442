/*
 * Checks that a view over a live object and a view over a place in a level answer the same
 * questions in the same terms. The fixture fills the static data with a lamp that has a glow and a
 * shadow and a cup that has neither, and builds objects and places from those names. One table
 * then asks all views the same things, including views whose object or place is gone. A second
 * test takes an object outside any game, where the data lookups must report and return null.
 */
#include "Core/ObjInterface.h"

#include <gtest/gtest.h>

#include "logic/LevelFixture.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/LogCapture.h"
#include "logic/ObjKinds.h"
#include "logic/Place.h"
#include "logic/PresentationData.h"

namespace varok::game::gui {
namespace {

using namespace logic;

// A lamp whose presentation names its glow, with a shadow; and a plain cup.
class ObjInterfaceTest : public testing::Test {
 protected:
  // The tables are filled first and the manager is built from them last. The glow is found in two
  // steps: the lamp's presentation names "lamp_glow", and that name has its own record among the
  // light sources.
  void SetUp() override {
    fixture.add_static_data("lamp");
    fixture.add_static_data("cup");
    auto glow = std::make_shared<presentation_data::LightSource>();
    glow->presentation_id = StrDup("lamp_glow");
    fixture.data->presentations[StrDup("lamp")]->light_source = glow;
    fixture.data->light_sources[StrDup("lamp_glow")] = std::make_shared<LightSourcePresentationData>();
    fixture.data->shadows[StrDup("lamp_sh")] = std::make_shared<ShadowData>();
    fixture.game.objs_data_manager() = ObjsDataManager(fixture.data);
  }

  // Creates an object on plane 1 at level 2. The shape goes into the fixture under the same name
  // as the position's tag before create_obj runs, so that it is there when the object is made.
  std::shared_ptr<MaterialObj> make(const std::string& name, StrDup shadow) {
    ObjCreationData c;
    c.obj_data_name = StrDup(name);
    c.shadow_id = shadow;
    Position p(0, 1, {40, 50}, 2, true);
    p.set_light_file_name(name);  // the fixture's shape tag
    c.positions = {p};
    fixture.shapes[name] = std::make_shared<logic::test::RectShape>(RectF{40, 50, 60, 70}, RectF{40, 50, 60, 70});
    return create_obj(fixture.game, c);
  }

  // Uses level 3 where make uses 2, so an answer taken from the wrong kind shows in the table.
  Place place_of(const std::string& name, StrDup shadow) {
    Place place(7, Position(0, 1, {40, 50}, 3, true));
    place.obj_creation_data().obj_data_name = StrDup(name);
    place.obj_creation_data().shadow_id = shadow;
    return place;
  }

  logic::test::LevelFixture fixture;
};

TEST_F(ObjInterfaceTest, AnswersForObjectsAndPlacesAlike) {
  std::shared_ptr<MaterialObj> lamp = make("lamp", StrDup("lamp_sh"));
  std::shared_ptr<MaterialObj> cup = make("cup", StrDup());
  // The cup has no light source, yet its flag is on; the lamp is the reverse. Together they show
  // that an object's flag does not depend on its data.
  cup->set_light_on(true);
  // Gone before it is asked.
  auto gone = std::make_shared<StaticObj>();
  // The view is made while the object lives and the last other owner is dropped after. It must
  // then call itself empty, which it could not if it kept the object alive.
  ObjInterfaceByObj destroyed(gone);
  gone.reset();
  Place lamp_place = place_of("lamp", StrDup("lamp_sh"));
  Place empty_place = place_of("", StrDup());
  ObjInterfaceByPlace by_lamp_place(&lamp_place, fixture.game);
  // A place answers with the shape it was handed; the empty place is handed none and answers null.
  by_lamp_place.set_shape(fixture.shapes["cup"]);
  ObjInterfaceByPlace by_empty_place(&empty_place, fixture.game);
  ObjInterfaceByPlace by_no_place(nullptr, fixture.game);
  ObjInterfaceByObj by_lamp(lamp);
  ObjInterfaceByObj by_cup(cup);

  struct Case {
    const char* what;
    const ObjInterface& view;
    bool empty;
    int32_t plane;
    int32_t level;
    bool shape;
    bool light_on;
    const char* obj_data;  // the name, or null for none
    const char* presentation;
    bool shadow;
    bool light_source;
  };
  const Case cases[] = {
      // The object answers its own light flag, whatever its presentation names.
      {"lamp", by_lamp, false, 1, 2, true, false, "lamp", "lamp", true, true},
      {"cup", by_cup, false, 1, 2, true, true, "cup", "cup", false, false},
      {"destroyed object", destroyed, true, -1, 0, false, false, nullptr, nullptr, false, false},
      // The place's light is on because its presentation names a light source.
      {"lamp place", by_lamp_place, false, 1, 3, true, true, "lamp", "lamp", true, true},
      {"place of no object", by_empty_place, false, 1, 3, false, false, nullptr, nullptr, false, false},
      {"no place", by_no_place, true, -1, 0, false, false, nullptr, nullptr, false, false},
  };
  logic::test::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.view.empty(), c.empty);
    EXPECT_EQ(c.view.position().plane_index, c.plane);
    EXPECT_EQ(c.view.position().level, c.level);
    EXPECT_EQ(c.view.shape() != nullptr, c.shape);
    EXPECT_EQ(c.view.light_on(), c.light_on);
    const ObjDataPtr data = c.view.obj_data();
    // Null and a missing name both become "-", so the comparison never dereferences null and a
    // mismatch prints readable text.
    EXPECT_EQ(data ? data->name.str() : "-", c.obj_data ? c.obj_data : "-");
    const PresentationDataPtr presentation = c.view.presentation_data();
    EXPECT_EQ(presentation ? presentation->id.str() : "-", c.presentation ? c.presentation : "-");
    EXPECT_EQ(c.view.shadow_data() != nullptr, c.shadow);
    EXPECT_EQ(c.view.light_source_data() != nullptr, c.light_source);
  }
  EXPECT_FALSE(log.has("EXPECT"));
  // What is gone answers the same static record every time, for either kind.
  EXPECT_EQ(&destroyed.position(), &ObjInterfaceByObj(std::shared_ptr<MaterialObj>()).position());
  // Compares addresses, not values: the returned reference must stay valid after the temporary
  // view is destroyed, which a shared static record ensures.
  EXPECT_EQ(&by_no_place.position(), &ObjInterfaceByPlace(nullptr, fixture.game).position());
  EXPECT_EQ(destroyed.position(), Position());
}

// A live object outside any level cannot look up its data: it says so and answers nothing.
TEST_F(ObjInterfaceTest, AnObjectWithoutItsLevelReports) {
  // Made directly and not through create_obj, so it has a data name but no game to look it up in.
  auto loose = std::make_shared<StaticObj>();
  loose->set_obj_data_name(StrDup("lamp"));
  ObjInterfaceByObj view(loose);
  logic::test::LogCapture log;
  EXPECT_FALSE(view.empty());
  EXPECT_EQ(view.presentation_data(), nullptr);
  EXPECT_EQ(view.shadow_data(), nullptr);
  EXPECT_EQ(view.light_source_data(), nullptr);
  // The trailing newline ends the match, so the light source's longer message, which starts the
  // same way, is not counted here. The two hits come from the presentation and the shadow.
  EXPECT_EQ(log.count("EXPECT: obj->game()\n"), 2);
  EXPECT_EQ(log.count("EXPECT: obj->game() && presentation_data_"), 1);
}

}  // namespace
}  // namespace varok::game::gui
