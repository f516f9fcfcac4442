/*
 * Checks when the level editor draws a place, when it outlines it and how long a place's renderer
 * lives. The rules are tested as plain functions on flags and pointers. The renderer is then
 * driven by hand through update and draw, while the level's edit mode and the link to the place
 * are switched between the checks. An update also writes back to the place, giving its quad the
 * size and pivot of the loaded frame.
 */
#include "Gui/PlaceRenderer.h"

#include <gtest/gtest.h>

#include "Gui/CharacterTestSupport.h"
#include "Gui/EditorInterface.h"
#include "Gui/SceneLevelFixture.h"
#include "logic/Place.h"

namespace varok::game::gui {
namespace {

TEST(PlaceRendererRules, WhichPlacesAreDrawn) {
  struct Case {
    const char* what;
    PlaceDrawing place;
    bool drawn;
  };
  const Case cases[] = {
      {"a present place", {false, false, true, true}, true},
      {"used by a dynamic object's state", {true, true, true, true}, false},
      {"hidden, option clear", {false, false, false, true}, false},
      {"hidden, option set", {false, true, false, true}, true},
      {"no object data", {false, true, true, false}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(place_drawn(c.place), c.drawn) << c.what;
  logic::Place a, b;
  // An outline needs the first flag clear and both pointers naming the same place; a null pointer
  // does not match a real place.
  EXPECT_TRUE(place_contour(false, &a, &a));
  EXPECT_FALSE(place_contour(true, &a, &a));
  EXPECT_FALSE(place_contour(false, &b, &a));
  EXPECT_FALSE(place_contour(false, nullptr, &a));
}

class Editor : public EditorInterface {
 public:
  bool option_flag() const override { return option; }
  const logic::Place* selected_place() const override { return selected; }
  bool option = false;
  const logic::Place* selected = nullptr;
};

class PlaceRendererTest : public test::CharacterTest {};

// A place renderer lives while the level is edited and its place exists.
TEST_F(PlaceRendererTest, EndsOutsideTheEditorAndWithItsPlace) {
  // The editor and the place are declared before the renderer, which is given their addresses, so
  // both outlive it.
  Editor editor;
  logic::Place place(1, logic::Position(0, 0, {100, 100}, 7, false));
  level.game.set_edit_mode(1);
  PlaceRenderer renderer(&host, &place, &editor);
  EXPECT_EQ(renderer.level(), 7);
  EXPECT_FALSE(renderer.is_finished());
  renderer.update(0.01f);
  Gleam::Graphics g(&target);
  renderer.draw(g);
  renderer.draw_shadow(g);
  level.game.set_edit_mode(0);
  EXPECT_TRUE(renderer.is_finished());
  // Edit mode is on again, so only the lost place can end the renderer now.
  level.game.set_edit_mode(1);
  renderer.reset_place();
  EXPECT_TRUE(renderer.is_finished());
  // Updating and drawing must still be possible once the place is gone.
  renderer.update(0.01f);
  renderer.draw(g);
}

class PlaceRendererLevelTest : public test::SceneLevelTest {};

// The editor shows a new place's object at the size of its loaded frame, and none of a compound's
// parts set yet.
TEST_F(PlaceRendererLevelTest, FitsThePlacesQuadToTheFrameAndSetsNoParts) {
  add_object_data("box", 0xffff0000u, 30, 12);
  // The expected pivot is this point as a share of the frame: 15 / 30 = 0.5 and 3 / 12 = 0.25.
  level.data->presentations[StrDup("box")]->junction_point = {15.f, 3.f};
  logic::Place place(1, logic::Position(0, 0, {100, 100}, 7, true));
  place.obj_creation_data().obj_data_name = StrDup("box");
  level.game.set_edit_mode(1);
  Editor editor;
  PlaceRenderer renderer(&host, &place, &editor);
  renderer.update(0.01f);
  const logic::ObjDrawingParams& quad = place.position_with_parent_check(level.game).image;
  EXPECT_EQ(quad.size, (logic::Vector2F{30.f, 12.f}));
  EXPECT_EQ(quad.pivot, (logic::Vector2F{0.5f, 0.25f}));

  for (size_t parts : {0u, 3u}) {
    logic::PresentationData data;
    data.compound_out_data.parts.resize(parts);
    EXPECT_EQ(place_parts_state(data), (PartsState{static_cast<unsigned>(parts), std::vector<bool>(parts, false)}));
  }
}

}  // namespace
}  // namespace varok::game::gui
