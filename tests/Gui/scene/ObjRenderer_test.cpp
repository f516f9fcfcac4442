/*
 * A level built in code is stepped and drawn into a small bitmap, and the tests judge the outcome
 * by pixels, captured log lines, posted actions and the renderers' own answers. The fixture ties a
 * level, an images cache over a test skin and a play field together. A test first registers
 * pictures and object data, then places objects, which gives them renderers, and then runs frames
 * of 0.01 s. Each frame updates the game before the scene is stepped and drawn. The debug settings
 * are application-wide, so a test that switches one on has to switch it off again.
 */
#include "Gui/scene/ObjRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Core/ObjsDataReader.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjLightSourceDrawer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "logic/DynamicObj.h"
#include "logic/GameAction.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsMap.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "support/DataFolder.h"
#include "support/SpotTestFont.h"
#include "support/ScopedAnimationLoader.h"

namespace varok::game::gui {
namespace {

// Opaque ARGB. The two colours differ by far more than the tolerance of shows(), so a shadow pixel
// cannot be counted as an object pixel.
constexpr uint32_t kRendererRed = 0xffff0000u;
constexpr uint32_t kRendererShadow = 0xff000080u;

// A level of objects made in code, drawn by a play field over pictures of the test's skin.
class ObjRendererTest : public test::PictureSkinTest {
 protected:
  // The folder name has to agree in three places: here, in the services given to the host, and in
  // the "objects/" prefix of the skin's keys. The shape hook captures this fixture and passes the
  // level's shape requests on to the host.
  ObjRendererTest() {
    reader.set_objects_images_folder("objects");
    images.set_reader(&reader);
    level.game.host().obj_shape = [this](logic::MaterialObj& obj) { return host.obj_shape(obj); };
    target.CreateBlank(200, 200);
  }
  // A picture of the name under the objects folder, its presentation and static object data.
  void add_object_data(const std::string& name, int frames = 1, bool looped = true) {
    skin.add("objects/" + name, 20, 10, frames, kRendererRed);
    level.add_static_data(name);
    // add_static_data must come first, because the entry is written through at once and so must
    // already hold presentation data.
    auto& presentation = level.data->presentations[StrDup(name)];
    presentation->file_name = name;
    presentation->play_time = 0.4f;
    presentation->animation_looped = looped;
    // The frame count is filed under the picture's address, so the picture has to be in the skin
    // before this line.
    if (frames > 1) skin.frames[skin.pictures["objects/" + name].get()] = frames;
  }
  // The box is 20 by 10, the size add_object_data gives its pictures. Renderers are made right
  // away, so host.renderer_of() works before the first frame. With placed false the object exists
  // and has a renderer, but is not present in the scene.
  std::shared_ptr<logic::MaterialObj> place(const std::string& name, float x, float y, bool placed = true) {
    auto obj = level.place(name, name, {x, y, x + 20, y + 10}, 1, 0, {}, placed);
    host.create_obj_renderers();
    return obj;
  }
  // Rows are 200 pixels wide, as the constructor made the target. There is no range check, so x
  // and y must lie in 0 to 199.
  uint32_t pixel(int x, int y) { return target.GetBits()[y * 200 + x]; }
  // Within the rounding of an opaque blend, channel by channel.
  bool shows(int x, int y, uint32_t argb) {
    const uint32_t p = pixel(x, y);
    // Shifts 0, 8 and 16 compare blue, green and red; alpha is left out. A red of 0xfd passes for
    // 0xff, as the difference is 2, while 0xfc does not.
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>((p >> shift) & 0xff);
      const int b = static_cast<int>((argb >> shift) & 0xff);
      if (std::abs(a - b) > 2) return false;
    }
    return true;
  }
  // The game moves first, so the scene is stepped and drawn from the new state. The graphics
  // object ends with the call, before a test reads the pixels. The target is not cleared here.
  void frame(float dt) {
    level.game.update(dt);
    host.step_scene();
    Gleam::Graphics g(&target);
    host.draw_scene(g);
  }

  // The order of these members matters: the host is built with the addresses of the level and the
  // images cache, so both must be declared before it. Destruction runs backwards, so the host goes
  // before what it points to.
  logic::test::LevelFixture level;
  core::ObjsDataReader reader;
  lib::ImagesCache images;
  GameDesktop host{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  Gleam::MemoryImage target;
};

TEST_F(ObjRendererTest, DrawsTheObjectAndItsShadowUnlessItsPresentFlagIsClear) {
  add_object_data("box");
  // The shadow is 30 wide and the object 20, so the object cannot cover all of it and some shadow
  // pixels must remain to be counted.
  skin.add("objects/shadows/box_shadow", 30, 4, 1, kRendererShadow);
  auto shadow = std::make_shared<logic::ShadowData>();
  shadow->name = "box_shadow";
  level.data->shadows[StrDup("box_shadow")] = shadow;
  auto shown = place("box", 40, 40);
  shown->set_shadow(StrDup("box_shadow"), {0.f, 0.f});
  auto hidden = place("box", 120, 120, false);
  hidden->set_shadow(StrDup("box_shadow"), {0.f, 0.f});
  ASSERT_EQ(host.scene().renderers().size(), 2u);
  frame(0.01f);
  frame(0.01f);
  EXPECT_TRUE(shows(45, 45, kRendererRed));
  EXPECT_FALSE(shows(125, 125, kRendererRed));
  // The shadow lies under the object; where the object does not cover it, it shows.
  int shadow_pixels = 0;
  // Row 100 parts the two objects, which stand at y 40 and y 120, so a shadow pixel is charged to
  // the right one by its row alone.
  int hidden_shadow_pixels = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (!shows(x, y, kRendererShadow)) continue;
      (y < 100 ? shadow_pixels : hidden_shadow_pixels) += 1;
    }
  }
  EXPECT_GT(shadow_pixels, 0);
  EXPECT_EQ(hidden_shadow_pixels, 0);
  // The hidden object's drawer is still kept up to date.
  EXPECT_TRUE(host.renderer_of(*hidden)->drawer().m_presentation_last);
}

// The debug keys of the scene's objects: every object's contour, its title key written at its
// drawing position, its box in the object map outlined in blue. Without a key the pairs mode's
// first pick alone shows its contour.
TEST_F(ObjRendererTest, DebugKeysDrawTheirOverlays) {
  struct Case {
    const char* key;
    bool contours, title, bounds;
  };
  add_object_data("box");
  level.data->presentations[StrDup("box")]->title_key = StrDup("obj/box");
  testing_support::SpotTestFont font;
  skin.fonts["DebugFont"] = &font;
  auto obj = place("box", 40, 40);
  auto other = place("box", 120, 120);
  frame(0.01f);
  const std::shared_ptr<ObjRenderer> renderer = host.renderer_of(*obj);
  ASSERT_TRUE(renderer);
  // The empty key is the base case: no setting is switched on and no overlay may appear.
  for (const Case& c : {Case{"", false, false, false}, Case{"debug/@draw_contours", true, false, false},
                        Case{"debug/@draw_titles_keys", false, true, false},
                        Case{"debug/@draw_objs_map_bounds", false, false, true}}) {
    if (*c.key != 0) gleam::app_config().set<bool>(c.key, true);
    gleam::app_config().sync_values();
    // Cleared so that the count below belongs to one frame. Both objects share the presentation
    // that carries the title key, hence two texts when titles are on and none otherwise.
    font.drawn.clear();
    frame(0.01f);
    EXPECT_EQ(renderer->contour_shown(), c.contours) << c.key;
    EXPECT_EQ(host.renderer_of(*other)->contour_shown(), c.contours) << c.key;
    EXPECT_EQ(font.drawn.size(), c.title ? 2u : 0u) << c.key;
    if (c.title && !font.drawn.empty()) {
      EXPECT_EQ(font.drawn[0].text, u"obj/box");
      EXPECT_EQ(font.drawn[0].x, static_cast<int>(renderer->drawer().draw_position().x));
    }
    // The outline is looked for at the top-left corner of the box and must be exactly opaque blue
    // there, without the tolerance of shows().
    const logic::RectF box = level.game.objs_map().obj_rect(*obj);
    EXPECT_EQ(pixel(static_cast<int>(box.left), static_cast<int>(box.top)) == 0xff0000ffu, c.bounds)
        << c.key << std::hex << " " << pixel(static_cast<int>(box.left), static_cast<int>(box.top));
    // This takes effect at the sync of the next round, or at the one after the loop for the last
    // key. The loop uses no ASSERT, so a failed check cannot skip the reset.
    if (*c.key != 0) gleam::app_config().set<bool>(c.key, false);
  }
  gleam::app_config().sync_values();
  // No frame runs between the pick and the questions, so contour_shown() has to answer from the
  // game's current state.
  level.game.set_play_mode(logic::search_pairs);
  level.game.set_pairs_first(obj);
  EXPECT_TRUE(renderer->contour_shown());
  EXPECT_FALSE(host.renderer_of(*other)->contour_shown());
}

// A strip that played once stands at its end: action 57 goes out at every update from then on.
TEST_F(ObjRendererTest, StoppedAnimationPostsActionFiftySevenAtEveryUpdate) {
  add_object_data("clock", 4, false);
  add_object_data("wheel", 4, true);
  auto clock = place("clock", 10, 10);
  auto wheel = place("wheel", 60, 10);
  int clock_posts = 0;
  int wheel_posts = 0;
  // The payload holds the object weakly, so it is locked to be compared; a post for anything but
  // the clock counts for the wheel. A failed ASSERT leaves only the lambda, so a bad payload fails
  // the test but is not counted.
  level.sender.subscribe(logic::game_action_obj_animation_played, [&](logic::GameAction& a) {
    auto payload = a.data<logic::GameActionData_Value<std::weak_ptr<logic::MaterialObj>>>();
    ASSERT_TRUE(payload);
    (payload->value.lock() == clock ? clock_posts : wheel_posts) += 1;
  });
  // The strip lasts 0.4 s. These 30 updates reach 0.3 s, so nothing may be posted yet. The next 20
  // reach 0.5 s, about ten updates past the end; asking for at least 5 leaves room for the exact
  // frame at which it stops.
  for (int i = 0; i < 30; ++i) frame(0.01f);
  EXPECT_EQ(clock_posts, 0);
  for (int i = 0; i < 20; ++i) frame(0.01f);
  EXPECT_GE(clock_posts, 5);
  // Once stopped, ten updates must give exactly ten posts, while the looped wheel still gives
  // none.
  const int before = clock_posts;
  for (int i = 0; i < 10; ++i) frame(0.01f);
  EXPECT_EQ(clock_posts, before + 10);
  EXPECT_EQ(wheel_posts, 0);
}

// A placed a3d animation (the demo's loupe, two seconds long) posts action 57 once it has passed
// its end, at every update from then on.
TEST_F(ObjRendererTest, FinishedPlacedAnimationPostsActionFiftySevenAtEveryUpdate) {
  // The plus sign turns the lambda into a plain function pointer, so it cannot capture anything. A
  // path other than the glass object's gets no animation.
  testing_support::ScopedAnimationLoader loader(+[](const std::string& path, int) -> std::shared_ptr<gleam::a3d::Animation> {
    if (path != "objects/glass.a3d") return nullptr;
    return gleam::a3d::load_animation(testing_support::RepositoryData() + "/gui/game/tip/loupe/animation.a3d", 1);
  });
  add_object_data("glass");
  level.data->presentations[StrDup("glass")]->out_type = logic::presentation_data::out_animation_3d;
  auto glass = place("glass", 60, 60);
  int posts = 0;
  level.sender.subscribe(logic::game_action_obj_animation_played, [&](logic::GameAction& a) {
    auto payload = a.data<logic::GameActionData_Value<std::weak_ptr<logic::MaterialObj>>>();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->value.lock(), glass);
    ++posts;
  });
  // 190 updates make 1.9 s, just short of the two seconds; 20 more make 2.1 s, about ten updates
  // past the end.
  for (int i = 0; i < 190; ++i) frame(0.01f);
  // Checked before the zero count, since an animation that failed to load would post nothing
  // either.
  ASSERT_TRUE(host.renderer_of(*glass)->drawer().m_presentation_last->animation_3d);
  EXPECT_EQ(posts, 0);
  for (int i = 0; i < 20; ++i) frame(0.01f);
  EXPECT_GE(posts, 5);
  const int before = posts;
  for (int i = 0; i < 10; ++i) frame(0.01f);
  EXPECT_EQ(posts, before + 10);
}

// An object whose presentation the objects data lack is reported at every update and not drawn,
// while the object beside it is.
TEST_F(ObjRendererTest, MissingPresentationDrawsNothingAndIsLogged) {
  logic::test::LogCapture log;
  add_object_data("box");
  add_object_data("lid");
  auto box = place("box", 40, 40);
  auto lid = place("lid", 100, 40);
  // The data are removed after both objects were placed, so the renderer exists and its lookup
  // fails at each frame. Two frames give the two reports expected below.
  level.data->presentations.erase(StrDup("box"));
  frame(0.01f);
  frame(0.01f);
  EXPECT_TRUE(shows(105, 45, kRendererRed));
  EXPECT_FALSE(shows(45, 45, kRendererRed));
  EXPECT_EQ(log.count("objs_data_manager().presentation_exists(presentation_id)"), 2);
}

TEST_F(ObjRendererTest, LevelAboveTheObjectsMaximumIsReportedAndStillDrawn) {
  logic::test::LogCapture log;
  add_object_data("box");
  auto obj = place("box", 40, 40);
  // The parameters are copied, changed and set back whole, so that only the level differs from
  // what place() gave. Two frames must give two reports, and the object must still be drawn.
  logic::Position p = obj->drawing_params();
  p.level = 500'000'000;
  obj->set_drawing_params(p);
  frame(0.01f);
  frame(0.01f);
  EXPECT_TRUE(shows(45, 45, kRendererRed));
  EXPECT_EQ(log.count("level() <= levels_drawing::obj_max"), 2);
}

TEST_F(ObjRendererTest, ImagesCacheHasOneDrawerPerDynamicState) {
  for (const char* name : {"shut", "ajar", "open", "wide"}) add_object_data(name);
  // The state count given here matches the four states set below, each naming a different
  // presentation, so four separate drawers are expected.
  auto chest = std::make_shared<logic::DynamicObj>("chest", 4);
  std::vector<logic::DynObjState> states(4);
  const char* names[] = {"shut", "ajar", "open", "wide"};
  for (size_t i = 0; i < 4; ++i) {
    states[i].presentation = StrDup(names[i]);
    states[i].drawing_params = logic::Position(0, 0, {10.f, 10.f}, 1, true);
  }
  chest->set_states(states);
  // This renderer is made directly and no frame is run, so the drawers and their caches can come
  // only from create_images_cache().
  ObjRenderer renderer(&host, chest);
  renderer.create_images_cache();
  ASSERT_EQ(renderer.drawer().presentations.size(), 4u);
  for (const char* name : names) {
    auto drawer = renderer.drawer().presentation_drawer(StrDup(name));
    ASSERT_TRUE(drawer) << name;
    EXPECT_TRUE(drawer->image_cache) << name;
  }
}

TEST_F(ObjRendererTest, ImagesCacheOfAGoneObjectIsLogged) {
  logic::test::LogCapture log;
  auto chest = std::make_shared<logic::DynamicObj>("chest", 1);
  ObjRenderer renderer(&host, chest);
  // The renderer does not keep its object alive, so dropping this one reference ends the object.
  // The call below must then report that and make no drawers.
  chest.reset();
  EXPECT_TRUE(renderer.is_finished());
  renderer.create_images_cache();
  EXPECT_TRUE(log.has("ObjRenderer::create_images_cache(): m_obj.expired()"));
  EXPECT_TRUE(renderer.drawer().presentations.empty());
}

TEST_F(ObjRendererTest, RendererFollowsItsObjectsPlaneAndLevelAndEndsWithIt) {
  add_object_data("box");
  auto obj = place("box", 40, 40);
  std::shared_ptr<ObjRenderer> renderer = host.renderer_of(*obj);
  ASSERT_TRUE(renderer);
  // Level 1 and plane 0 are the values place() hands to the level.
  EXPECT_EQ(renderer->level(), 1);
  EXPECT_EQ(renderer->plane_index(), 0);
  EXPECT_EQ(renderer->obj().lock(), obj);
  // Both the game's reference and the test's own have to go before the object is gone. The local
  // renderer pointer keeps the renderer alive after the scene has dropped it, so it can still be
  // asked.
  level.game.remove_obj(obj.get());
  obj.reset();
  frame(0.01f);
  frame(0.01f);
  EXPECT_TRUE(renderer->is_finished());
  EXPECT_TRUE(host.scene().renderers().empty());
}

// A lit candle shows its flame at its fire point and gives the lighting its intensity; a rain
// object rains and hands its darkening to the host's list.
TEST_F(ObjRendererTest, LightAndRainOfTheScene) {
  add_object_data("candle");
  skin.add("objects/flame", 8, 8, 1, 0xff00ff00u);
  auto light = std::make_shared<logic::LightSourcePresentationData>();
  light->id = StrDup("flame");
  logic::LightSourceAnimation flame;
  flame.file_name = "flame";
  flame.additive = false;
  // Pairs of time and intensity: 0.5 at time 0, rising to 1 at time 1. At time 0.2 the light
  // should give 0.5 + 0.5 * 0.2 = 0.6, the formula checked below.
  flame.lighting_animation = {{0.f, 0.5f}, {1.f, 1.f}};
  light->light_source_animations.push_back(flame);
  level.data->light_sources[StrDup("flame")] = light;
  auto& presentation = level.data->presentations[StrDup("candle")];
  presentation->light_source = std::make_shared<logic::presentation_data::LightSource>();
  presentation->light_source->presentation_id = StrDup("flame");
  // Relative to the object's position: from (40, 40) it leads to pixel (50, 32), above the
  // candle's own box, so the green found there must come from the flame.
  presentation->light_source->fire_point = {10.f, -8.f};
  auto candle = place("candle", 40, 40);
  candle->set_light_on(true);

  add_object_data("rain");
  auto& rain = level.data->presentations[StrDup("rain")];
  rain->out_type = logic::presentation_data::out_rain;
  rain->rain_data.num_per_sec = 50;
  rain->rain_data.angle_interval = {1.5f, 1.6f};
  rain->rain_data.speed_interval = {10.f, 10.f};
  rain->rain_data.darkening_image_path = "dark";
  place("rain", 100, 150);

  for (int i = 0; i < 20; ++i) frame(0.01f);
  ObjRenderer& lit = *host.renderer_of(*candle);
  EXPECT_EQ(obj_renderer_light_state(lit), 0);
  EXPECT_NEAR(obj_renderer_light_intensity(lit), 0.5f + 0.5f * lit.light_source().animation_time(), 1e-3f);
  EXPECT_GT(lit.light_source().animation_time(), 0.f);
  EXPECT_TRUE(shows(40 + 10, 40 - 8, 0xff00ff00u)) << std::hex << pixel(50, 32);
  // The list holds weak pointers, so the entry is locked before use. Only the rain object has
  // darkening data, hence a single entry.
  ASSERT_EQ(host.lighting().darkenings().size(), 1u);
  const std::shared_ptr<lighting::Darkening> darkening = host.lighting().darkenings()[0].lock();
  ASSERT_TRUE(darkening);
  EXPECT_EQ(darkening->image_name(), "dark");
  EXPECT_GT(darkening->alpha(), 0.f);
}

// A first tip of type 0 gives three tip lights one second apart, the first at the next update;
// while the stars cannot be made the light is retried at every update and not counted; without
// tip data nothing happens.
TEST_F(ObjRendererTest, TipLightsComeOneSecondApartAndAreRetried) {
  add_object_data("box");
  auto box = place("box", 40, 40);
  // Not present and kept in no compound object: nothing shows it, so no stars can be made.
  auto blank = place("box", 100, 100, false);
  frame(0.01f);
  {
    logic::test::LogCapture log;
    // Without tip data the call logs once and leaves the tip ungiven, so the same object can be
    // used again once the data are there.
    host.renderer_of(*box)->give_tip();
    EXPECT_EQ(log.count("tip_data"), 1) << log.text();
    EXPECT_FALSE(host.renderer_of(*box)->tip_given());
  }
  skin.values["menu/game/tip/tip_data_0/@type"] = "stars_by_contour";
  host.renderer_of(*box)->give_tip();
  EXPECT_EQ(host.renderer_of(*box)->tip_lights_left(), 3u);
  std::vector<int> light_frames;
  // 300 frames make three seconds. A frame is noted when the number of lights left falls during
  // it, so the expected frames are 1, about 101 and about 201. The tolerance of one frame allows
  // for the rounding of summed 0.01 steps.
  for (int i = 1; i <= 300; ++i) {
    const unsigned before = host.renderer_of(*box)->tip_lights_left();
    frame(0.01f);
    if (host.renderer_of(*box)->tip_lights_left() < before) light_frames.push_back(i);
  }
  ASSERT_EQ(light_frames.size(), 3u);
  EXPECT_EQ(light_frames[0], 1);
  EXPECT_NEAR(light_frames[1] - light_frames[0], 100, 1);
  EXPECT_NEAR(light_frames[2] - light_frames[1], 100, 1);

  host.renderer_of(*blank)->give_tip();
  // Capturing starts after give_tip(), so the count covers only the five retries, one or more
  // reports for each update.
  logic::test::LogCapture log;
  for (int i = 0; i < 5; ++i) frame(0.01f);
  EXPECT_EQ(host.renderer_of(*blank)->tip_lights_left(), 3u);
  EXPECT_GE(log.count("EXPECT: effect"), 5);
}

// With debug/@draw_contours every object glows: its outline is added around it.
TEST_F(ObjRendererTest, DebugContoursGlowAroundEveryObject) {
  add_object_data("box");
  skin.values["menu/game/ObjDrawer/contour_params/@color"] = "0;0;255";
  skin.values["menu/game/ObjDrawer/contour_params/@width"] = "3";
  place("box", 40, 40);
  frame(0.01f);
  // Column 38 is two pixels left of the box at x 40, within the contour width of 3. The low byte
  // is blue, the contour's colour, so it must go from zero to above zero when the setting is on.
  EXPECT_EQ(pixel(38, 45) & 0xffu, 0u);
  gleam::app_config().set<bool>("debug/@draw_contours", true);
  gleam::app_config().sync_values();
  frame(0.01f);
  gleam::app_config().set<bool>("debug/@draw_contours", false);
  gleam::app_config().sync_values();
  EXPECT_GT(pixel(38, 45) & 0xffu, 0u);
  EXPECT_TRUE(shows(45, 45, kRendererRed));
}

}  // namespace
}  // namespace varok::game::gui
