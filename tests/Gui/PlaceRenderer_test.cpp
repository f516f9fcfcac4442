#include "Gui/PlaceRenderer.h"

#include <gtest/gtest.h>

#include "Gui/CharacterTestSupport.h"
#include "Gui/EditorInterface.h"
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
  level.game.set_edit_mode(1);
  renderer.reset_place();
  EXPECT_TRUE(renderer.is_finished());
  renderer.update(0.01f);
  renderer.draw(g);
}

}  // namespace
}  // namespace varok::game::gui
