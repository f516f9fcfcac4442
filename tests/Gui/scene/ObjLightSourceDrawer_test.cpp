#include "Gui/scene/ObjLightSourceDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Core/ImagesCache.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster16/SpanWalkers16.h"
#include "logic/LogCapture.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/DataFolder.h"
#include "support/SpotTestFont.h"
#include "support/ScopedAnimationLoader.h"

namespace varok::game::gui {
namespace {

class ObjLightSourceDrawerTest : public test::PictureSkinTest {
 protected:
  ObjLightSourceDrawerTest() {
    skin.add("objects/flame_a", 64, 32, 4);
    skin.add("objects/flame_b", 64, 32, 4);
    platform::srand(7);
  }
  void add_state(const std::string& file, int min, int max, bool with_changing = true) {
    logic::LightSourceAnimation animation;
    animation.file_name = file;
    animation.play_time = 0.4f;
    obj.light->light_source_animations.push_back(animation);
    if (with_changing) obj.light->animations_changing.push_back({min, max});
  }
  lib::ImagesCache images;
  test::FakeObj obj;
  ObjLightSourceDrawer drawer{LightResources{&images, "objects"}};
};

TEST(CurveValueTest, Table) {
  const IntensityCurve curve{{0.f, 0.5f}, {1.f, 1.0f}};
  struct Case {
    float x, value;
  };
  for (const Case& c : {Case{0.5f, 0.75f}, Case{-1.f, 0.5f}, Case{2.f, 1.0f}, Case{0.f, 0.5f}, Case{1.f, 1.f}}) {
    EXPECT_FLOAT_EQ(curve_value(curve, c.x), c.value) << c.x;
  }
  EXPECT_EQ(curve_value({}, 3.f), 0.f);
}

// A flame made of a placed a3d animation (the demo's loupe, two seconds long): its junction point
// lies on the fire point, mirrored about the animation's own origin; a cycle ends each time its
// time passes a whole number of play times, and the intensity follows the time within the cycle.
TEST_F(ObjLightSourceDrawerTest, A3dFlameIsPlacedDrawnAndCountsItsCycles) {
  testing_support::ScopedAnimationLoader loader(+[](const std::string& path, int) -> std::shared_ptr<gleam::a3d::Animation> {
    if (path != "objects/flame_3d") return nullptr;
    auto glass = gleam::a3d::load_animation(testing_support::RepositoryData() + "/gui/game/tip/loupe/animation.a3d", 1);
    // The loupe's texture is the scene it shows; this one is plain white.
    auto white = std::make_shared<Gleam::MemoryImage>();
    white->CreateBlank(64, 64);
    std::fill_n(white->GetBits(), 64 * 64, 0xffffffffu);
    white->MarkBitsChanged();
    if (glass) glass->replace_texture("PRINTSCREEN.PNG", white);
    return glass;
  });
  add_state("flame_3d", 0, 0, false);
  obj.light->light_source_animations[0].junction_point = {10.f, 20.f};
  obj.light->light_source_animations[0].lighting_animation = {{0.f, 0.5f}, {2.f, 1.0f}};
  obj.presentation->light_source->fire_point = {5.f, 7.f};
  obj.pos.light.mirror_x = true;
  struct Step {
    float dt;
    int cycles;
    float time;
  };
  // 0.5 s to 1.5 s ends no cycle; 1.9 s to 2.1 s and 2.1 s to 4.1 s end one each.
  for (const Step& step : {Step{0.5f, 0, 0.5f}, Step{1.0f, 0, 1.5f}, Step{0.4f, 0, 1.9f}, Step{0.2f, 1, 0.1f},
                           Step{2.0f, 2, 0.1f}}) {
    drawer.update(obj, step.dt);
    EXPECT_EQ(drawer.fire_drawer().completed_cycles, step.cycles) << step.time;
    EXPECT_NEAR(drawer.animation_time(), step.time, 1e-3f);
    EXPECT_NEAR(drawer.intensity(), 0.5f + 0.25f * step.time, 1e-3f);
    if (step.time != 1.5f) continue;
    // The glass at its full size: the fire point lands at (105, 207), the mirrored junction
    // point is (-10, 20), and the glass covers its centre.
    ASSERT_TRUE(drawer.fire_drawer().m_animation_a3d_drawer);
    EXPECT_FALSE(drawer.fire_drawer().spot);
    const gleam::a3d::AnimationRender& flame = *drawer.fire_drawer().m_animation_a3d_drawer;
    EXPECT_TRUE(flame.mirror());
    EXPECT_EQ(flame.position(), (math::Vector2<float>{115.f, 187.f}));
    const Gleam::TriangleRasteriserEntry installed = Gleam::GetTriangleRasteriser();
    Gleam::InstallSoftwareTriangles();
    Gleam::MemoryImage target;
    target.CreateBlank(300, 300);
    {
      Gleam::Graphics g(&target);
      drawer.draw_above(g, obj);
    }
    Gleam::SetTriangleRasteriser(installed);
    EXPECT_NE(target.GetBits()[187 * 300 + 115], 0u) << "the flame was not drawn";
    EXPECT_EQ(target.GetBits()[10 * 300 + 10], 0u);
  }
}

// Times 2..2 on both states: every state lasts exactly two completed cycles, and they alternate.
TEST_F(ObjLightSourceDrawerTest, TwoCyclesPerState) {
  add_state("flame_a", 2, 2);
  add_state("flame_b", 2, 2);
  int state = -2;
  int changed_at = 0;
  int changes = 0;
  for (int i = 0; i < 200; ++i) {
    drawer.update(obj, 0.03f);
    const int cycles = drawer.fire_drawer().completed_cycles;
    if (drawer.state_index() != state) {
      if (state >= 0) {
        EXPECT_EQ(drawer.state_index(), 1 - state);
        EXPECT_EQ(cycles - changed_at, 2);
        ++changes;
      }
      state = drawer.state_index();
      changed_at = cycles;
      EXPECT_EQ(drawer.fire_drawer().file_name, state == 0 ? "flame_a" : "flame_b");
    }
  }
  EXPECT_GE(changes, 5);
}

TEST_F(ObjLightSourceDrawerTest, OneStateWithoutChangingDataStaysAndLoops) {
  add_state("flame_a", 0, 0, false);
  for (int i = 0; i < 100; ++i) {
    drawer.update(obj, 0.03f);
    ASSERT_EQ(drawer.state_index(), 0);
  }
  EXPECT_GE(drawer.fire_drawer().completed_cycles, 6);
  ASSERT_TRUE(drawer.fire_drawer().spot);
  EXPECT_TRUE(drawer.fire_drawer().spot->is_playing());
}

TEST_F(ObjLightSourceDrawerTest, IntensityFollowsTheCurveAndIsZeroWhenOff) {
  add_state("flame_a", 0, 0, false);
  obj.light->light_source_animations[0].lighting_animation = {{0.f, 0.5f}, {0.4f, 1.0f}};
  drawer.update(obj, 0.2f);
  EXPECT_NEAR(drawer.animation_time(), 0.2f, 1e-3f);
  EXPECT_NEAR(drawer.intensity(), 0.75f, 1e-3f);
  obj.on = false;
  drawer.update(obj, 0.1f);
  EXPECT_EQ(drawer.intensity(), 0.f);
  EXPECT_EQ(drawer.state_index(), -1);
  EXPECT_FALSE(drawer.fire_drawer().spot);
  obj.on = true;
  obj.light->light_source_animations[0].lighting_animation.clear();
  drawer.update(obj, 0.1f);
  EXPECT_EQ(drawer.state_index(), 0);
}

TEST_F(ObjLightSourceDrawerTest, MirroredSpotPutsItsMirroredJunctionOnTheFirePoint) {
  add_state("flame_a", 0, 0, false);
  obj.light->light_source_animations[0].junction_point = {10.f, 20.f};
  obj.presentation->light_source->fire_point = {5.f, 7.f};
  obj.pos.light.mirror_x = true;
  drawer.update(obj, 0.f);
  ASSERT_TRUE(drawer.fire_drawer().spot);
  const gleam::AnimationSpot& spot = *drawer.fire_drawer().spot;
  EXPECT_TRUE(spot.mirror());
  EXPECT_EQ(spot.frame_size().x, 64);
  // The fire point lands at (105, 207): the spot's pixel (54, 20) must lie there.
  EXPECT_FLOAT_EQ(spot.float_position().x + 54.f, 105.f);
  EXPECT_FLOAT_EQ(spot.float_position().y + 20.f, 207.f);
}

// The light's debug keys: the state, intensity and time written at the object's point, and the
// flame's box outlined in black with its covered pixels in white.
TEST_F(ObjLightSourceDrawerTest, DebugKeysDrawTheirOverlays) {
  struct Case {
    const char* key;
    size_t lines;
    bool outlined;
  };
  skin.add("objects/flame_c", 8, 8, 1, 0x80ff0000u);
  testing_support::SpotTestFont font;
  skin.fonts["DebugFont"] = &font;
  add_state("flame_c", 0, 0, false);
  obj.on = true;
  obj.pos.pos = {30.f, 40.f};
  drawer.update(obj, 0.f);
  ASSERT_TRUE(drawer.fire_drawer().spot);
  const math::Rect2<float> box = drawer.fire_drawer().spot->frame_bounds();
  for (const Case& c : {Case{"", 0, false}, Case{"debug/@debug_out", 3, false},
                        Case{"debug/@obj_fire_drawer_debug_out", 0, true}}) {
    if (*c.key != 0) gleam::app_config().set<bool>(c.key, true);
    gleam::app_config().sync_values();
    font.drawn.clear();
    Gleam::MemoryImage target;
    target.CreateBlank(200, 300);
    {
      Gleam::Graphics g(&target);
      drawer.draw_above(g, obj);
    }
    ASSERT_EQ(font.drawn.size(), c.lines) << c.key;
    if (c.lines == 3) {
      EXPECT_EQ(font.drawn[0].text, u"state_index = 0");
      EXPECT_EQ(font.drawn[0].x, 30);
      EXPECT_EQ(font.drawn[1].y, 70);
      EXPECT_EQ(font.drawn[2].text.substr(0, 7), u"time = ");
    }
    const auto at = [&](float x, float y) {
      return target.GetBits()[static_cast<int>(y) * 200 + static_cast<int>(x)] & 0xFFFFFFu;
    };
    // Inside the box the flame is pure red; the outline's white points bring green and blue.
    EXPECT_EQ((at(box.left + 3, box.top + 3) & 0xFFFFu) != 0, c.outlined)
        << c.key << std::hex << " " << at(box.left + 3, box.top + 3);
    if (*c.key != 0) gleam::app_config().set<bool>(c.key, false);
  }
  gleam::app_config().sync_values();
}

// A range whose minimum lies above its maximum is reported, and the minimum serves: no division
// by zero, no negative count.
TEST_F(ObjLightSourceDrawerTest, ReversedRangeTakesItsMinimum) {
  logic::test::LogCapture log;
  add_state("flame_a", 3, 2);
  add_state("flame_b", 3, 2);
  int state = -2;
  int changed_at = 0;
  for (int i = 0; i < 120; ++i) {
    drawer.update(obj, 0.03f);
    const int cycles = drawer.fire_drawer().completed_cycles;
    if (drawer.state_index() != state) {
      if (state >= 0) EXPECT_EQ(cycles - changed_at, 3);
      state = drawer.state_index();
      changed_at = cycles;
    }
  }
  EXPECT_TRUE(log.has("min <= max"));
}

TEST_F(ObjLightSourceDrawerTest, MissingPictureIsReported) {
  logic::test::LogCapture log;
  add_state("no_such_flame", 0, 0, false);
  drawer.update(obj, 0.1f);
  EXPECT_FALSE(drawer.fire_drawer().spot);
  EXPECT_TRUE(log.has("no_such_flame"));
  EXPECT_EQ(drawer.intensity(), 1.0f);
}

}  // namespace
}  // namespace varok::game::gui
