#include "Gui/scene/PlaceRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "Gui/scene/PlaceEditorView.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "logic/Place.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::gui {
namespace {

constexpr uint32_t kPlaceRendererRed = 0xffff0000u;
constexpr uint32_t kGround = 0xff000000u;

// The box's red as it lands on the black ground, a step darker through the blend.
bool red(uint32_t pixel) { return ((pixel >> 16) & 0xffu) >= 0xf0u && (pixel & 0xffffu) == 0; }
const std::string kContour = "menu/game/ObjDrawer/contour_params/@";
const char* const kNoContourKey = "debug/@disable_draw_selected_obj_contour_in_editor";

class Editor : public PlaceEditorView {
 public:
  bool option_flag() const override { return option; }
  const logic::Place* selected_place() const override { return selected; }
  bool option = false;
  const logic::Place* selected = nullptr;
};

// The editor's view of a level: a 30 x 12 red box whose junction (15, 3) is placed at (100, 100),
// so that it covers (85, 97) to (115, 109) of the target, drawn over black.
class PlaceRendererTest : public test::SceneLevelTest {
 protected:
  PlaceRendererTest() {
    add_object_data("box", kPlaceRendererRed, 30, 12);
    level.data->presentations[StrDup("box")]->junction_point = {15.f, 3.f};
    skin.values[kContour + "color"] = "0;0;255";
    skin.values[kContour + "width"] = "3";
    level.game.set_edit_mode(1);
  }
  ~PlaceRendererTest() override { gleam::app_config().set<bool>(kNoContourKey, false); }

  std::unique_ptr<logic::Place> make_place(const char* obj, bool placed) {
    auto place = std::make_unique<logic::Place>(1, logic::Position(0, 0, {100, 100}, 7, placed));
    place->obj_creation_data().obj_data_name = StrDup(obj);
    return place;
  }
  // What the renderer draws after one update.
  void draw(PlaceRenderer& renderer) {
    renderer.update(0.01f);
    Gleam::Graphics g(&target);
    g.SetColor(Gleam::Color(0, 0, 0, 255));
    g.FillRect(0, 0, 200, 200);
    renderer.draw(g);
  }

  Editor editor;
};

// A place is drawn when it is placed or the editor's option shows every place, and only when the
// objects data know its object.
TEST_F(PlaceRendererTest, DrawsItsObjectAsTheEditorAsks) {
  struct Case {
    const char* what;
    const char* obj;
    bool placed, option, drawn;
  };
  const Case cases[] = {
      {"placed", "box", true, false, true},
      {"not placed, option clear", "box", false, false, false},
      {"not placed, option set", "box", false, true, true},
      {"no object data", "crate", true, true, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<logic::Place> place = make_place(c.obj, c.placed);
    editor.option = c.option;
    PlaceRenderer renderer(&host, place.get(), &editor);
    EXPECT_EQ(renderer.level(), 7) << c.what;
    draw(renderer);
    for (const auto& [x, y] : {std::pair{85, 97}, std::pair{114, 108}, std::pair{100, 100}}) {
      if (c.drawn)
        EXPECT_TRUE(red(pixel(x, y))) << c.what << " at " << x << "," << y;
      else
        EXPECT_EQ(pixel(x, y), kGround) << c.what << " at " << x << "," << y;
    }
    EXPECT_EQ(pixel(84, 100), kGround) << c.what;
    EXPECT_EQ(pixel(115, 100), kGround) << c.what;
  }
}

// The editor's selected place alone shows its contour around the object, unless the debug switch
// takes contours away.
TEST_F(PlaceRendererTest, TheSelectedPlaceShowsItsContour) {
  std::unique_ptr<logic::Place> place = make_place("box", true);
  std::unique_ptr<logic::Place> other = make_place("box", true);
  struct Case {
    const char* what;
    const logic::Place* selected;
    bool switched_off, contour;
  };
  const Case cases[] = {
      {"selected", place.get(), false, true},
      {"another selected", other.get(), false, false},
      {"none selected", nullptr, false, false},
      {"selected, contours off", place.get(), true, false},
  };
  for (const Case& c : cases) {
    gleam::app_config().set<bool>(kNoContourKey, c.switched_off);
    editor.selected = c.selected;
    PlaceRenderer renderer(&host, place.get(), &editor);
    draw(renderer);
    EXPECT_TRUE(red(pixel(100, 100))) << c.what;
    // Beside the object, left of it and below it.
    for (const auto& [x, y] : {std::pair{84, 100}, std::pair{100, 109}}) {
      const uint32_t blue = pixel(x, y) & 0xffu;
      if (c.contour)
        EXPECT_GT(blue, 0u) << c.what << " at " << x << "," << y;
      else
        EXPECT_EQ(pixel(x, y), kGround) << c.what << " at " << x << "," << y;
    }
  }
}

// A place renderer lives while the level is edited and its place exists; without its place it
// draws nothing.
TEST_F(PlaceRendererTest, EndsOutsideTheEditorAndWithItsPlace) {
  std::unique_ptr<logic::Place> place = make_place("box", true);
  PlaceRenderer renderer(&host, place.get(), &editor);
  EXPECT_FALSE(renderer.is_finished());
  level.game.set_edit_mode(0);
  EXPECT_TRUE(renderer.is_finished());
  level.game.set_edit_mode(1);
  EXPECT_FALSE(renderer.is_finished());
  renderer.reset_place();
  EXPECT_TRUE(renderer.is_finished());
  draw(renderer);
  EXPECT_EQ(pixel(100, 100), kGround);
}

// The editor shows a new place's object at the size of its loaded frame.
TEST_F(PlaceRendererTest, FitsThePlacesQuadToTheFrame) {
  std::unique_ptr<logic::Place> place = make_place("box", true);
  PlaceRenderer renderer(&host, place.get(), &editor);
  renderer.update(0.01f);
  const logic::ObjDrawingParams& quad = place->position_with_parent_check(level.game).image;
  EXPECT_EQ(quad.size, (logic::Vector2F{30.f, 12.f}));
  EXPECT_EQ(quad.pivot, (logic::Vector2F{0.5f, 0.25f}));
}

}  // namespace
}  // namespace varok::game::gui
