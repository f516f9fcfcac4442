#include "Gui/scene/Lighting.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Core/ImagesCache.h"
#include "Gui/scene/DeviceSwitchApp.h"
#include "Gui/scene/DrawingByMesh.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/LevelDarkening.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "src/varok/gleam/Config.h"
#include "support/ScopedConfigValue.h"

namespace varok::game::gui {
namespace {

constexpr int kW = 8;
constexpr int kH = 4;

using Device = test::DeviceSwitchApp;

uint32_t grey(int v) { return 0xFF000000u | static_cast<uint32_t>(v) * 0x010101u; }

bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

// A play field of kW x kH over pictures of the test's skin; the mesh is off unless a test turns
// it on before the lighting is made.
class LightingTest : public test::PictureSkinTest {
 protected:
  LightingTest() {
    skin.values["menu/game/Lighting/@draw_by_mesh"] = "false";
    host.set_dimensions({kW, kH});
    target.CreateBlank(kW, kH);
  }
  void frame() {
    Gleam::Graphics g(&target);
    host.lighting().draw(g);
  }
  void level_with_darkening() {
    skin.add("data/gui/Lightings/night", kW, kH, 1, grey(40));
    skin.add("data//Gui//Images//darkening_software", kW, kH, 1, 0xC0000000u);
    logic::LevelDarkening darkening;
    darkening.file_name = "night";
    host.lighting().init_level(darkening);
  }
  uint32_t pixel(const Gleam::MemoryImage* image, int x, int y) { return image->bits[y * image->Width() + x]; }

  Device device;
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  Gleam::MemoryImage target;
};

TEST(LightingPasses, WholeUnitsWhiteThenTheRest) {
  struct Case {
    float intensity;
    std::vector<int> passes;
  } cases[] = {{0.f, {}}, {0.5f, {127}}, {1.f, {255}}, {2.5f, {255, 255, 127}}, {-1.f, {}}};
  for (const Case& c : cases) EXPECT_EQ(lighting::light_passes(c.intensity), c.passes) << c.intensity;
}

TEST(LightingTorch, OnlyWithTheLevelsDarkeningTheItemARunningGameAndANamedLevel) {
  struct Case {
    bool image, paused, named, torch, on;
  } cases[] = {{true, false, true, true, true},   {false, false, true, true, false}, {true, true, true, true, false},
               {true, false, false, true, false}, {true, false, true, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(lighting::torch_enabled(c.image, c.paused, c.named, c.torch), c.on)
        << c.image << c.paused << c.named << c.torch;
  }
}

// A light whose columns grow brighter, cut into a dark row: only pixels at or above the
// threshold lose their alpha; a mirrored light reads its columns from the right.
TEST(LightingCut, ThresholdMirrorsAndClipping) {
  Gleam::MemoryImage light;
  light.CreateBlank(4, 2);
  const uint32_t columns[4] = {grey(0), grey(29), grey(30), grey(255)};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) light.GetBits()[y * 4 + x] = columns[x];
  }
  light.GetBits()[0] = grey(255);  // the top-left pixel tells the rows apart
  light.MarkBitsChanged();
  struct Case {
    math::Point2<int> pos;
    bool mirror_x, mirror_y;
    const char* cleared;  // per destination pixel of the 4 x 2 field, row by row
  } cases[] = {
      {{0, 0}, false, false, "X.XX" "..XX"}, {{0, 0}, true, false, "XX.X" "XX.."},
      {{0, 0}, false, true, "..XX" "X.XX"},  {{-2, 0}, false, false, "XX.." "XX.."},
      {{3, 1}, false, false, "...." "...X"}, {{4, 0}, false, false, "...." "...."},
  };
  for (const Case& c : cases) {
    Gleam::MemoryImage dest;
    dest.CreateBlank(4, 2);
    for (int i = 0; i < 8; ++i) dest.GetBits()[i] = 0xFF102030u;
    const int changes = dest.changeCount;
    lighting::cut_light_software(dest, light, c.pos, c.mirror_x, c.mirror_y, 30);
    std::string cleared;
    for (int i = 0; i < 8; ++i) cleared += dest.bits[i] == 0x00102030u ? 'X' : '.';
    EXPECT_EQ(cleared, c.cleared) << c.pos.x << "," << c.pos.y << " " << c.mirror_x << c.mirror_y;
    EXPECT_EQ(dest.changeCount != changes, c.pos.x < 4);
  }
}

// On the 3D device a presentation darkening of strength a over white leaves 1 - a (1 - d) per
// channel below 1 (within the additive blit's weighting), and d times 255 / a (truncated) at and
// above it.
TEST_F(LightingTest, PresentationDarkeningStrengths) {
  device.with_3d = true;
  skin.add("dark", kW, kH, 1, grey(100));
  struct Case {
    float alpha;
    int expected;
  } cases[] = {{0.5f, 100 + 155 * 127 / 255}, {1.f, 100}, {2.f, 100 * 127 / 255}};
  for (const Case& c : cases) {
    auto darkening = std::make_shared<lighting::Darkening>("dark");
    darkening->set_alpha(c.alpha);
    GameDesktop field{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
    field.set_dimensions({kW, kH});
    field.lighting().add_darkening(darkening);
    Gleam::Graphics g(&target);
    field.lighting().draw(g);
    ASSERT_TRUE(field.lighting().composite());
    EXPECT_TRUE(near(pixel(field.lighting().composite(), 3, 2), grey(c.expected), 3))
        << c.alpha << " " << std::hex << pixel(field.lighting().composite(), 3, 2);
    EXPECT_FALSE(darkening->changed);
  }
}

TEST_F(LightingTest, NoDarkeningNoRebuild) {
  frame();
  host.lighting().add_darkening(std::make_shared<lighting::Darkening>("gone"));  // dies at once
  frame();
  EXPECT_FALSE(host.lighting().has_darkening());
  EXPECT_EQ(host.lighting().rebuild_count(), 0);
  EXPECT_EQ(host.lighting().composite(), nullptr);
}

// In software the common darkening is drawn in place of the level's own picture; a steady scene
// is not rebuilt; a light spot cuts its hole; removing a spot that is not there still rebuilds.
TEST_F(LightingTest, SoftwareCompositeAndLightSpots) {
  skin.add(prefix_with_data_dir("gui//images//LightSource"), 2, 2, 1, grey(200));
  level_with_darkening();
  host.lighting().add_darkening(std::make_shared<lighting::Darkening>("gone"));  // its owner let it go
  frame();
  EXPECT_TRUE(host.lighting().darkenings().empty());
  ASSERT_TRUE(host.lighting().software());
  EXPECT_EQ(pixel(host.lighting().composite(), 0, 0), 0xC0000000u);
  EXPECT_EQ(pixel(&target, 0, 0) >> 24, 0xC0u) << std::hex << pixel(&target, 0, 0);
  frame();
  EXPECT_EQ(host.lighting().rebuild_count(), 1);
  host.lighting().add_light_spot({4, 2});
  frame();
  EXPECT_EQ(host.lighting().rebuild_count(), 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool lit = x >= 3 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(pixel(host.lighting().composite(), x, y), lit ? 0u : 0xC0000000u) << x << "," << y;
    }
  }
  host.lighting().remove_light_spot({1, 1});
  EXPECT_TRUE(host.lighting().dirty());
  EXPECT_EQ(host.lighting().light_spots().size(), 1u);
  host.lighting().remove_light_spot({4, 2});
  frame();
  EXPECT_EQ(pixel(host.lighting().composite(), 4, 2), 0xC0000000u);
}

// A level whose presentations darken but that names no darkening picture never touches the
// missing common picture; the composite stays clear.
TEST_F(LightingTest, PresentationDarkeningWithoutALevelPicture) {
  logic::test::LogCapture log;
  skin.add("dark", kW, kH, 1, grey(100));
  auto darkening = std::make_shared<lighting::Darkening>("dark");
  host.lighting().add_darkening(darkening);
  host.lighting().init_level(logic::LevelDarkening());
  frame();
  ASSERT_TRUE(host.lighting().composite());
  EXPECT_EQ(pixel(host.lighting().composite(), 1, 1), 0u);
  EXPECT_TRUE(log.has("EXPECT: level_darkening_image[software]"));
  // Nothing changes after: the scene is not rebuilt again.
  const int rebuilt = host.lighting().rebuild_count();
  frame();
  frame();
  EXPECT_EQ(host.lighting().rebuild_count(), rebuilt);
  EXPECT_FALSE(darkening->changed);
}

// The mesh is laid over the common darkening at every level start, with the skin's step then.
TEST_F(LightingTest, ANewMeshStepAtTheNextLevelStart) {
  skin.values["menu/game/Lighting/@draw_by_mesh"] = "true";
  GameDesktop field{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  skin.add("data/gui/Lightings/night", 40, 20, 1, grey(40));
  skin.add("data//Gui//Images//darkening_software", 40, 20, 1, 0xC0000000u);
  logic::LevelDarkening darkening;
  darkening.file_name = "night";
  struct Step {
    const char* mesh_step;
    int points_x, points_y;
  } steps[] = {{nullptr, 5, 3}, {"20;5", 3, 5}, {"0;0", 5, 3}};
  for (const Step& s : steps) {
    logic::test::LogCapture log;
    if (s.mesh_step) skin.values["menu/game/Lighting/DrawingByMesh/@mesh_step"] = s.mesh_step;
    field.lighting().init_level(darkening);
    EXPECT_EQ(field.lighting().mesh().mesh(0).image_regular_triangles.points_by_x(), s.points_x) << s.mesh_step;
    EXPECT_EQ(field.lighting().mesh().mesh(0).image_regular_triangles.points_by_y(), s.points_y) << s.mesh_step;
  }
}

TEST_F(LightingTest, TheDebugKeyNeedsCheating) {
  struct Case {
    const char* cheating;
    int key;
    bool toggles;
  } cases[] = {{"1", 68, true}, {"0", 68, false}, {"1", 69, false}};
  for (const Case& c : cases) {
    testing_support::ScopedConfigValue cheating("debug/@cheating", c.cheating);
    const bool before = Lighting::darkening_shown();
    host.lighting().on_key_press(c.key);
    EXPECT_EQ(Lighting::darkening_shown() != before, c.toggles) << c.cheating << " " << c.key;
    if (Lighting::darkening_shown() != before) host.lighting().on_key_press(c.key);
  }
  EXPECT_TRUE(Lighting::darkening_shown());
}

// The torch follows the cursor: a move redraws the torch image only, a still cursor nothing.
TEST_F(LightingTest, ATorchMoveRebuildsOnlyTheTorchImage) {
  skin.add(prefix_with_data_dir("gui//images//LightSource"), 2, 2, 1, grey(200));
  gleam::Control root;
  GameDesktop::Setup setup;
  setup.level_info = std::make_shared<LevelInfo>(LevelInfo{{}, "cellar", ""});
  GameDesktop field(root, std::move(setup));
  field.set_dimensions({kW, kH});
  field.game().items().add("torch");
  skin.add("data/gui/Lightings/night", kW, kH, 1, grey(40));
  skin.add("data//Gui//Images//darkening_software", kW, kH, 1, 0xC0000000u);
  logic::LevelDarkening darkening;
  darkening.file_name = "night";
  field.lighting().init_level(darkening);
  Gleam::Graphics g(&target);
  struct Step {
    math::Point2<int> cursor;
    int torches;
  } steps[] = {{{2, 2}, 1}, {{2, 2}, 1}, {{6, 1}, 2}, {{6, 1}, 2}};
  for (const Step& s : steps) {
    field.set_cursor_pos(s.cursor);
    field.lighting().draw(g);
    EXPECT_EQ(field.lighting().rebuild_count(), 1);
    EXPECT_EQ(field.lighting().torch_count(), s.torches);
    EXPECT_EQ(pixel(field.lighting().composite_torch(), s.cursor.x, s.cursor.y), 0u);
    EXPECT_EQ(pixel(field.lighting().composite(), s.cursor.x, s.cursor.y), 0xC0000000u);
  }
  EXPECT_EQ(pixel(field.lighting().composite_torch(), 2, 2), 0xC0000000u);
}

// Where a light source's picture goes: an object's own light file covers the field from (0, 0);
// light data without a default centre puts the picture at (0, 0); a light animation index
// beyond the list (no renderer answers -1) centres the picture on the field's corner.
TEST_F(LightingTest, LightPositions) {
  device.with_3d = true;
  level_with_darkening();
  skin.add(prefix_with_data_dir("gui/lightings/glow"), 4, 2, 1, grey(255));
  skin.add(prefix_with_data_dir("gui/lightings/own"), 4, 2, 1, grey(255));
  struct Case {
    const char* own_file;
    bool centre_absent;
    math::Point2<int> position;
  } cases[] = {{"own", false, {0, 0}}, {"", true, {0, 0}}, {"", false, {-2, -1}}};
  logic::test::LogCapture log;
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "lamp" + std::to_string(n++);
    level.add_static_data(name);
    auto light = std::make_shared<logic::LightSourcePresentationData>();
    light->id = StrDup(name);
    light->lighting_image_default = "glow";
    light->lighting_default_center_absent = c.centre_absent;
    light->light_source_animations.resize(1);
    level.data->light_sources[StrDup(name)] = light;
    auto& presentation = level.data->presentations[StrDup(name)];
    presentation->light_source = std::make_shared<logic::presentation_data::LightSource>();
    presentation->light_source->presentation_id = StrDup(name);
    auto obj = level.place(name, c.own_file, {0, 0, 4, 4}, 1);
    obj->set_light_on(true);
  }
  logic::GameAction created(logic::game_action_objs_created);
  level.sender.send(created);
  frame();
  const auto& entries = host.lighting().light_objects();
  ASSERT_EQ(entries.size(), 3u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].position, cases[i].position) << i;
    EXPECT_EQ(entries[i].intensity, 0.f);
  }
  EXPECT_TRUE(log.has("EXPECT: obj_renderer"));
  // A switch of a known object adds no entry; an unknown one joins.
  std::weak_ptr<logic::MaterialObj> first = std::dynamic_pointer_cast<logic::MaterialObj>(entries[0].obj.lock());
  auto switched = std::make_shared<logic::GameActionLightSourceChange>();
  switched->obj = first;
  logic::GameAction change(logic::game_action_light_source_change, switched);
  level.sender.send(change);
  EXPECT_EQ(host.lighting().light_objects().size(), 3u);
  EXPECT_TRUE(host.lighting().dirty());
}

}  // namespace
}  // namespace varok::game::gui
