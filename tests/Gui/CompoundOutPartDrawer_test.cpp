/*
 * Checks how one part of a compound object is placed, hit-tested, reported when missing and faded
 * in, and how many outline frames a presentation drawer prepares. Pictures come from the fixture's
 * skin, under a folder set in the configuration. A part's drawer looks its file up while it is
 * being built, so the pictures are registered first. Effects that a part starts land in the host's
 * scene, where the tests look for them.
 */
#include "Gui/CompoundOutPartDrawer.h"

#include <gtest/gtest.h>

#include "Gui/EffectRenderers.h"
#include "Gui/StarPlacement.h"
#include "Gui/PresentationDrawer.h"
#include "Gui/SceneLevelFixture.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::gui {
namespace {

class CompoundOutPartTest : public test::SceneLevelTest {
 protected:
  CompoundOutPartTest() { gleam::app_config().set<std::string>("data/@objects_images_folder", "parts"); }
  // The configuration is shared by the whole program, so the folder is set back for the tests that
  // run later.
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
  // The vertical axis works alike: with offset 5 and height 20 the top edge is at 200 + 5 = 205,
  // and mirrored at 200 - 5 - 20 = 175.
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
    // One pixel in from the top-left corner hits the picture, and one pixel out misses it.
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
  // Drawing a missing part must leave the target alone: its first pixel stays 0.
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
  // At 510 per second, 0.25 s brings alpha to 127.5 of 255, so the part is still appearing; the
  // second equal step reaches 255 and makes it normal.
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

  // A copy, so that the first drawer's data stays as it is while the output kind is switched here.
  auto cyclic = std::make_shared<logic::PresentationData>(*data);
  cyclic->out_type = logic::presentation_data::out_cyclic;
  cyclic->cyclic_out_data.output_size = {20, 10};
  PresentationDrawer scrolling;
  scrolling.presentation_data = cyclic;
  scrolling.build_caches({}, strip, skin.animation_data(*strip));
  logic::test::LogCapture log;
  // The strip is the same one that gave 8 outlines above, so the empty list comes from the cyclic
  // output and not from the picture.
  scrolling.create_contours();
  EXPECT_TRUE(scrolling.contours_frames.empty());
}

}  // namespace
}  // namespace varok::game::gui
