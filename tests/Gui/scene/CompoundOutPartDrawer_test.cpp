#include "Gui/scene/CompoundOutPartDrawer.h"

#include <gtest/gtest.h>

#include "Gui/scene/EffectRenderers.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/StarPlacement.h"
#include "Gui/scene/PresentationDrawer.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/Shape.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::gui {
namespace {

class CompoundOutPartTest : public test::SceneLevelTest {
 protected:
  CompoundOutPartTest() { gleam::app_config().set<std::string>("data/@objects_images_folder", "parts"); }
  ~CompoundOutPartTest() override { gleam::app_config().set<std::string>("data/@objects_images_folder", "data\\Gui\\Objects"); }
  static logic::presentation_data::CompoundPart part(const std::string& file, logic::Vector2F shift) {
    return {file, shift};
  }
};

// The offset mirrors with the picture: mirrored left-right, offset (10, 0) and width 50 put the
// picture's left edge at p.x - 60.
TEST_F(CompoundOutPartTest, MirroredPartsMirrorTheirOffset) {
  skin.add("parts/lid", 50, 20);
  struct Case {
    bool mirror_x;
    bool mirror_y;
    logic::Vector2F expected;
  };
  const Case cases[] = {
      {false, false, {110.f, 205.f}},
      {true, false, {40.f, 205.f}},
      {false, true, {110.f, 175.f}},
      {true, true, {40.f, 175.f}},
  };
  for (const Case& c : cases) {
    logic::ObjDrawingParams params;
    params.mirror_x = c.mirror_x;
    params.mirror_y = c.mirror_y;
    CompoundOutPartDrawer drawer(part("lid", {10.f, 5.f}), params);
    const logic::Vector2F at = drawer.image_position({100.f, 200.f});
    EXPECT_FLOAT_EQ(at.x, c.expected.x);
    EXPECT_FLOAT_EQ(at.y, c.expected.y);
    EXPECT_TRUE(drawer.is_point_visible({100.f, 200.f}, at + logic::Vector2F{1.f, 1.f}));
    EXPECT_FALSE(drawer.is_point_visible({100.f, 200.f}, at - logic::Vector2F{1.f, 1.f}));
  }
}

// A part missing as picture and as animation names its path and stays invisible.
TEST_F(CompoundOutPartTest, MissingPartIsReportedAndInvisible) {
  logic::test::LogCapture log;
  CompoundOutPartDrawer drawer(part("gone", {0.f, 0.f}), {});
  EXPECT_TRUE(log.has("Не найдена ни картинка, ни a3d с file_path = parts/gone"));
  EXPECT_FALSE(drawer.is_point_visible({0.f, 0.f}, {1.f, 1.f}));
  EXPECT_EQ(drawer.box({0.f, 0.f}).width(), 0.f);
  drawer.draw(*std::make_unique<Gleam::Graphics>(&target), {0.f, 0.f}, true);
  EXPECT_EQ(target.GetBits()[0], 0u);
}

// A hidden part appears by fading in over its skin's speed, with stars along its outline one
// level above the object.
TEST_F(CompoundOutPartTest, HiddenPartAppearsWithStars) {
  skin.add("parts/lid", 10, 10);
  skin.add("star", 4, 4);
  const std::string base = CompoundOutPartDrawer::skin_base;
  skin.values[base + "/appearance_by_alpha_params/@alpha_dst"] = "255";
  skin.values[base + "/appearance_by_alpha_params/@alpha_speed"] = "510";
  skin.values[base + "/effect_contour_stars_params/@star_image_path"] = "star";
  CompoundOutPartDrawer drawer(part("lid", {0.f, 0.f}), {});
  drawer.hide();
  EXPECT_EQ(drawer.state(), CompoundOutPartDrawer::state_hidden);
  drawer.appear(host, logic::Position(0, 0, {20.f, 20.f}, 7, true));
  EXPECT_EQ(drawer.state(), CompoundOutPartDrawer::state_appearing);
  ASSERT_EQ(host.scene().renderers().size(), 1u);
  auto stars = std::dynamic_pointer_cast<EffectRendererSimple>(host.scene().renderers()[0]);
  ASSERT_TRUE(stars);
  EXPECT_EQ(stars->level(), 8);
  EXPECT_EQ(stars_count(stars->spots()), 35u);
  drawer.update(0.25f);
  EXPECT_EQ(drawer.state(), CompoundOutPartDrawer::state_appearing);
  drawer.update(0.25f);
  EXPECT_TRUE(drawer.is_normal());
}

// A strip of 8 frames gets 8 outlines; a cyclic picture none.
TEST_F(CompoundOutPartTest, ContourFramesFollowThePresentation) {
  auto strip = skin.add("strip", 20, 10, 8);
  auto data = std::make_shared<logic::PresentationData>();
  data->play_time = 0.8f;
  PresentationDrawer drawer;
  drawer.presentation_data = data;
  drawer.build_caches({}, strip, skin.animation_data(*strip));
  drawer.create_contours();
  EXPECT_EQ(drawer.contours_frames.size(), 8u);

  auto cyclic = std::make_shared<logic::PresentationData>(*data);
  cyclic->out_type = logic::presentation_data::out_cyclic;
  cyclic->cyclic_out_data.output_size = {20, 10};
  PresentationDrawer scrolling;
  scrolling.presentation_data = cyclic;
  scrolling.build_caches({}, strip, skin.animation_data(*strip));
  logic::test::LogCapture log;
  scrolling.create_contours();
  EXPECT_TRUE(scrolling.contours_frames.empty());
}

// A compound object takes clicks on the parts its state shows, counting their alphas as they
// are even when the presentation's filter made the base stronger, and its box holds them; it is
// not ready, and takes no click, while its parts do not fit the presentation's part records.
TEST_F(CompoundOutPartTest, ShownPartsTakeClicksAndWidenTheBox) {
  auto base = skin.add("parts/base", 10, 10, 1, 0xffff0000u);
  skin.add("parts/lid", 6, 4, 1, 0x9000ff00u);  // alpha 144: above 128, below twice it
  auto data = std::make_shared<logic::PresentationData>();
  data->out_type = logic::presentation_data::out_compound;
  data->compound_out_data.parts.push_back(part("lid", {12.f, 2.f}));
  auto presentation = std::make_shared<PresentationDrawer>();
  presentation->presentation_data = data;
  logic::ObjDrawingParams params;
  params.values[4] = 1.f;
  presentation->build_caches(params, PartsState::all_shown(*data), base, skin.animation_data(*base));
  ObjDrawer drawer;
  drawer.m_presentation_last = presentation;
  drawer.position = {100.f, 100.f};
  drawer.position_inited = true;
  std::shared_ptr<logic::Shape> shape = drawer.make_shape();

  struct Case {
    const char* what;
    std::vector<bool> shown;
    bool ready, base_hit, part_hit;
    RectF box;
  };
  const Case cases[] = {
      {"shown", {true}, true, true, true, {100.f, 100.f, 118.f, 110.f}},
      {"hidden by the state", {false}, true, true, false, {100.f, 100.f, 110.f, 110.f}},
  };
  for (const Case& c : cases) {
    presentation->parts_state = {1, c.shown};
    EXPECT_EQ(shape->is_ready(), c.ready) << c.what;
    EXPECT_EQ(shape->is_point_visible({105.f, 105.f}), c.base_hit) << c.what;
    EXPECT_EQ(shape->is_point_visible({114.5f, 103.5f}), c.part_hit) << c.what;
    EXPECT_FALSE(shape->is_point_visible({111.f, 103.f})) << c.what;
    EXPECT_EQ(shape->box(), c.box) << c.what;
    EXPECT_EQ(shape->visible_box(), c.box) << c.what;
  }

  // A part drawer missing for a record: nothing of the object counts.
  presentation->parts_state = {1, {true}};
  presentation->parts.clear();
  EXPECT_FALSE(shape->is_ready());
  EXPECT_FALSE(shape->is_point_visible({105.f, 105.f}));
  EXPECT_EQ(shape->box(), RectF{});
}

}  // namespace
}  // namespace varok::game::gui
