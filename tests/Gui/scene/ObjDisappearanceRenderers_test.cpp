#include "Gui/scene/ObjDisappearanceRenderers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "Gui/scene/BrushEffect.h"
#include "Gui/scene/BrushRenderer.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::gui {
namespace {

constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kShadow = 0xff000080u;
const std::string kBrushPath = "menu/game/take_obj_effects/TakeObjEffectBrush";
const std::string kStrokeFolder = std::string(VAROK_REPOSITORY) + "/data/gui/effects/take_obj_brush";

class ObjDisappearanceTest : public test::SceneLevelTest {
 protected:
  // A box at (40, 40) with a shadow, drawn once so that its drawer has pictures.
  std::shared_ptr<logic::MaterialObj> shown_box() {
    add_object_data("box", kRed);
    skin.add("objects/shadows/box_shadow", 30, 4, 1, kShadow);
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->name = "box_shadow";
    level.data->shadows[StrDup("box_shadow")] = shadow;
    auto box = place("box", 40, 40);
    box->set_shadow(StrDup("box_shadow"), {0.f, 0.f});
    frame(0.01f);
    return box;
  }
  ObjRenderer& renderer_of(const logic::MaterialObj& obj) { return *host.renderer_of(obj); }
  void set_brush_skin(const std::string& data_path) {
    skin.values[kBrushPath + "/@data_path"] = data_path;
    skin.values[kBrushPath + "/@playing_time"] = "1";
    skin.values[kBrushPath + "/@brush_shift_from_center"] = "0;0";
    skin.values[kBrushPath + "/contour_appearance_params/@alpha_dst"] = "255";
    skin.values[kBrushPath + "/contour_appearance_params/@alpha_speed"] = "255";
    skin.values[kBrushPath + "/contour_params/@width"] = "4";
    skin.add(data_path + "/brush.png", 6, 6, 1, 0xff00ff00u);
  }
};

// The shadow fades over the skin's time in whole 255ths of what is left of it; a time of 0 or less
// takes it at once, also in an update of no time. A long time fades it too, a frame's share far
// below a 255th (once rounded back each frame: the shadow stayed and the level never ended).
TEST_F(ObjDisappearanceTest, ShadowFadesOverTheSkinsTime) {
  auto box = shown_box();
  struct Case {
    const char* time;
    float dt;
    std::vector<int> alphas;
  };
  const Case cases[] = {
      {"0.5", 0.1f, {204, 153, 102, 51, 0}},
      {"1", 0.25f, {191, 128, 64, 0}},
      {"0", 0.f, {0}},
      {"-1", 0.1f, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    skin.values["menu/game/ObjDisappearanceBasicRenderer/@shadow_disappearance_time"] = c.time;
    ObjRenderer& r = renderer_of(*box);
    ASSERT_TRUE(r.drawer().shadow_image());
    ObjDisappearanceBasicRenderer basic(&host, 0, 10, r.drawer(), r.shadow_draw_position());
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      EXPECT_FALSE(basic.is_finished());
      basic.update(c.dt);
      EXPECT_EQ(static_cast<int>(std::lround(basic.shadow_alpha() * 255)), c.alphas[i]);
    }
    EXPECT_TRUE(basic.is_finished());
  }
  for (const char* time : {"20", "60"}) {
    SCOPED_TRACE(time);
    skin.values["menu/game/ObjDisappearanceBasicRenderer/@shadow_disappearance_time"] = time;
    ObjRenderer& r = renderer_of(*box);
    ObjDisappearanceBasicRenderer basic(&host, 0, 10, r.drawer(), r.shadow_draw_position());
    const float seconds = std::stof(time);
    float shown = basic.shadow_alpha(), elapsed = 0;
    for (; !basic.is_finished() && elapsed < seconds + 1; elapsed += 0.032f) {
      basic.update(0.032f);
      EXPECT_LE(basic.shadow_alpha(), shown);
      shown = basic.shadow_alpha();
      if (elapsed > seconds / 2 && elapsed < seconds / 2 + 0.032f) EXPECT_NEAR(shown, 0.5f, 0.01f);
    }
    EXPECT_TRUE(basic.is_finished());
    EXPECT_NEAR(elapsed, seconds, 0.1f);
  }
}

// The fading shadow lies where the object's own lay: turned, scaled and at the fraction of a
// pixel as the object drew it, only fainter as it fades.
TEST_F(ObjDisappearanceTest, FadingShadowStaysWhereTheObjectsLay) {
  auto box = shown_box();
  box->drawing_params().shadow.angle = 0.6f;
  box->drawing_params().shadow.scale = 1.5f;
  box->set_shadow(StrDup("box_shadow"), {0.25f, 0.5f});
  frame(0.01f);
  ObjRenderer& r = renderer_of(*box);
  const auto shadow_of = [](auto draw) {
    Gleam::MemoryImage picture;
    picture.CreateBlank(100, 100);
    Gleam::Graphics g(&picture);
    draw(g);
    return std::vector<uint32_t>(picture.GetBits(), picture.GetBits() + 100 * 100);
  };
  const std::vector<uint32_t> own = shadow_of([&](Gleam::Graphics& g) { r.draw_shadow(g); });
  ObjDisappearanceBasicRenderer basic(&host, 0, 10, r.drawer(), r.shadow_draw_position());
  EXPECT_EQ(shadow_of([&](Gleam::Graphics& g) { basic.draw_shadow(g); }), own);

  basic.update(0.5f);
  const std::vector<uint32_t> faded = shadow_of([&](Gleam::Graphics& g) { basic.draw_shadow(g); });
  int compared = 0;
  for (size_t i = 0; i < own.size(); ++i) {
    if ((own[i] >> 24) != 0xffu) {
      EXPECT_LE(faded[i] >> 24, own[i] >> 24) << i;
      continue;
    }
    EXPECT_NEAR(static_cast<int>(faded[i] >> 24), 128, 2) << i;
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

// The image fades at effect_take_obj/@alpha_speed and follows its plane; so do the stars, and
// the level waits for it with its end.
TEST_F(ObjDisappearanceTest, TakeImageFadesAndFollowsItsScrolledPlane) {
  auto box = shown_box();
  ObjRenderer& r = renderer_of(*box);
  std::vector<StarPlacement> stars(2);
  stars[0].position = {40.f, 40.f};
  stars[1].position = {50.f, 45.f};
  stars[1].start_time = 5.f;
  auto effect = std::make_shared<TakeObjEffectContourAndAlpha>(&host, r.drawer(), r.shadow_draw_position(), stars,
                                                               box->drawing_params(), 520'000'000);
  const logic::Vector2F start = effect->image_position();
  for (int i = 0; i < 5; ++i) effect->update(0.1f);
  EXPECT_EQ(static_cast<int>(effect->alpha()), 127);
  level.game.planes()[0]->set_offset(level.game.planes()[0]->offset() + logic::Vector2F{10.f, 0.f});
  effect->update(0.f);
  EXPECT_FLOAT_EQ(effect->image_position().x, start.x + 10.f);
  EXPECT_FLOAT_EQ(effect->image_position().y, start.y);
  ASSERT_EQ(stars_count(effect->stars()), 2u);
  EXPECT_FLOAT_EQ(effect->stars().begin()->second->position().x, 50.f);
  EXPECT_FLOAT_EQ(std::next(effect->stars().begin())->second->position().x, 60.f);

  auto answer = std::make_shared<logic::GameActionData_Bool>(true);
  logic::GameAction ask(logic::game_action_effects_finished, answer);
  level.sender.send(ask);
  EXPECT_FALSE(answer->value);
  effect.reset();
  answer->value = true;
  level.sender.send(ask);
  EXPECT_TRUE(answer->value);
}

// The contour of width 4 lies 4 px up and left of the object; the brush phase starts in the
// update that shows it fully, hands a picture of the contour's size to the wipe, and the contour
// renderer goes at its next update.
TEST_F(ObjDisappearanceTest, BrushPhaseStartsWhenTheContourIsShown) {
  auto box = shown_box();
  set_brush_skin(kStrokeFolder);
  auto effect = std::make_shared<DisappearanceByBrushWithContourRenderer>(&host, renderer_of(*box), kBrushPath);
  ASSERT_TRUE(effect->contour_appearance());
  EXPECT_FLOAT_EQ(effect->contour_position().x, effect->obj_position().x - 4.f);
  EXPECT_FLOAT_EQ(effect->contour_position().y, effect->obj_position().y - 4.f);
  const size_t before = host.scene().renderers().size();
  for (int i = 0; i < 3; ++i) {
    effect->update(0.25f);
    EXPECT_FALSE(effect->brush_started());
  }
  effect->update(0.25f);
  EXPECT_TRUE(effect->brush_started());
  EXPECT_FALSE(effect->is_finished());
  EXPECT_EQ(host.scene().renderers().size(), before + 2);
  auto wipe = effect->disappearance().lock();
  ASSERT_TRUE(wipe);
  ASSERT_TRUE(wipe->brush_effect().parts_image());
  EXPECT_EQ(wipe->brush_effect().parts_image()->Width(), effect->contour_appearance()->image()->Width());
  EXPECT_EQ(wipe->brush_effect().parts_image()->Width(), 28u);
  EXPECT_EQ(wipe->brush_effect().parts_image()->Height(), 18u);
  EXPECT_FLOAT_EQ(wipe->position().x, effect->contour_position().x);
  effect->update(0.25f);
  EXPECT_TRUE(effect->is_finished());
}

// With shift "0;0" the brush picture's top-left lies on the stroke's point; without its wipe the
// brush reports, draws nothing and is finished.
TEST_F(ObjDisappearanceTest, BrushPictureSitsOnTheStrokePoint) {
  set_brush_skin(kStrokeFolder);
  auto picture = skin.add("picture", 40, 40, 1, kRed);
  auto wipe = std::make_shared<DisappearanceByBrushRenderer>(&host, 0, 10, picture, logic::Vector2F{30.f, 20.f},
                                                            kStrokeFolder + "/brush_data.dat", 1.f);
  auto brush_picture = skin.add("brush", 4, 4, 1, 0xff00ff00u);
  BrushRenderer brush(&host, 0, wipe, brush_picture, {0, 0});
  wipe->update(0.3f);
  const logic::Vector2F at = wipe->brush_position();
  EXPECT_FLOAT_EQ(at.x, wipe->brush_effect().brush_position().x + 30.f);
  target.CreateBlank(200, 200);
  {
    Gleam::Graphics g(&target);
    brush.draw(g);
  }
  const int x = static_cast<int>(std::ceil(at.x));
  const int y = static_cast<int>(std::ceil(at.y));
  // Green inside the picture (between pixels, blended with its neighbours), nothing left of it.
  EXPECT_GE((pixel(x + 1, y + 1) >> 8) & 0xffu, 0xf0u);
  EXPECT_EQ((pixel(x - 2, y + 1) >> 8) & 0xffu, 0u);
  EXPECT_FALSE(brush.is_finished());

  wipe.reset();
  logic::test::LogCapture log;
  {
    Gleam::Graphics g(&target);
    brush.draw(g);
  }
  EXPECT_TRUE(brush.is_finished());
  EXPECT_TRUE(log.has("!m_disappearance_renderer.expired()"));
}

// A stroke file that is missing or damaged is reported; the object goes without the brush.
TEST_F(ObjDisappearanceTest, MissingStrokeFileLetsTheObjectGo) {
  auto box = shown_box();
  set_brush_skin("no/such/folder");
  logic::test::LogCapture log;
  auto effect = std::make_shared<DisappearanceByBrushWithContourRenderer>(&host, renderer_of(*box), kBrushPath);
  for (int i = 0; i < 4; ++i) effect->update(0.25f);
  auto wipe = effect->disappearance().lock();
  ASSERT_TRUE(wipe);
  EXPECT_TRUE(wipe->is_finished());
  EXPECT_TRUE(log.has("no/such/folder/brush_data.dat"));
  for (int i = 0; i < 3; ++i) frame(0.01f);
  EXPECT_FALSE(effect->disappearance().lock() && !effect->disappearance().lock()->is_finished());
}

// Taking an object makes the take effects that the common skin switches on, one of each.
TEST_F(ObjDisappearanceTest, HostMakesTheTakeEffectsTheSkinSwitchesOn) {
  auto box = shown_box();
  set_brush_skin(kStrokeFolder);
  skin.values["menu/game/take_obj_effects/TakeObjEffectContourAndAlpha/@enable"] = "true";
  skin.values[kBrushPath + "/@enable"] = "true";
  level.game.take_obj(box.get());
  int fading = 0;
  int brushed = 0;
  for (const auto& r : host.scene().renderers()) {
    fading += dynamic_cast<TakeObjEffectContourAndAlpha*>(r.get()) != nullptr;
    brushed += dynamic_cast<DisappearanceByBrushWithContourRenderer*>(r.get()) != nullptr;
  }
  EXPECT_EQ(fading, 1);
  EXPECT_EQ(brushed, 1);
  box.reset();
  for (int i = 0; i < 300 && host.scene().renderers().size() > 0; ++i) frame(0.01f);
  EXPECT_TRUE(host.scene().renderers().empty());
}

}  // namespace
}  // namespace varok::game::gui
