// Every kind of demo object drawn through its drawer into one 1024 x 768 frame on the software
// path, and clicks probed at chosen points of what was drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "Gui/scene/DataSkin.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjPictures.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/ObjData.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "logic/Shape.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/Pictures.h"

namespace varok::game::gui {
namespace {

// The program installs the software rasteriser as it starts; placed animations draw through it.
[[maybe_unused]] const bool rasteriser_installed = (Gleam::InstallTriangleRasteriser(), true);

struct Placed {
  const char* name;  // in the hit table
  const char* presentation;
  logic::Vector2F pos;
  logic::ObjDrawingParams params;
  const char* shadow = "";
  float seconds = 0.f;  // of play before the frame
};

class DemoObjectsFrameTest : public test::DataSkinTest {
 protected:
  DemoObjectsFrameTest() : objs(reader.data()) {
    reader.set_objects_folder(testing_support::RepositoryData() + "/logic/objects");
    reader.set_objects_images_folder("gui/objects");
    reader.reread(false);
  }

  ObjDrawer::Host host() {
    ObjDrawer::Host h = cached_host(cache, "gui/objects", objs, [] { return 0.f; });
    // The demo's placed animation stands in for an object's: any a3d presentation plays it.
    h.animation = [](const logic::PresentationData&) {
      return gleam::a3d::load_animation(testing_support::RepositoryData() + "/anim/card.a3d", 1);
    };
    return h;
  }

  // The quad fitted to the presentation's picture, as a drawer fits an unfitted one.
  logic::ObjDrawingParams fitted(const char* id) {
    const PresentationPicture picture = presentation_picture(cache, "gui/objects", *objs.presentation(StrDup(id)));
    logic::ObjDrawingParams p;
    const gleam::AnimationFrameSize& size = picture.frames->frame_size();
    EXPECT_TRUE(p.set_image_params({{static_cast<float>(size.width), static_cast<float>(size.height)}, {0.f, 0.f}}));
    return p;
  }

  core::ObjsDataReader reader;
  logic::ObjsDataManager objs;
  lib::ImagesCache cache;
};

TEST_F(DemoObjectsFrameTest, EveryKindOfObjectDrawsAndIsHitWhereItIsDrawn) {
  auto with = [](logic::ObjDrawingParams p, auto change) {
    change(p);
    return p;
  };
  logic::ObjDrawingParams turned = fitted("book");
  ASSERT_TRUE(turned.set_angle(0.4f));
  logic::ObjDrawingParams trapezoid = fitted("feather");
  trapezoid.corners[0].x += 14.f;
  trapezoid.corners[1].x -= 14.f;
  logic::ObjDrawingParams larger = fitted("inkpot");
  ASSERT_TRUE(larger.set_scale(1.5f));
  logic::ObjDrawingParams tinted;
  tinted.set_colorize(true);
  tinted.set_colorize_color(200, 120, 40);

  const std::vector<Placed> scene = {
      {"apple", "apple", {40.f, 60.f}, {}},
      {"pear mirrored", "pear", {140.f, 60.f}, with(logic::ObjDrawingParams{}, [](auto& p) { p.mirror_x = true; })},
      {"cheese hue", "cheese", {240.f, 60.f}, with(logic::ObjDrawingParams{}, [](auto& p) { p.hue() = 0.5f; })},
      {"bread bright", "bread", {360.f, 60.f}, with(logic::ObjDrawingParams{}, [](auto& p) { p.brightness() = 0.3f; })},
      {"cup", "cup", {500.f, 60.f}, {}, "cup_shadow.png"},
      {"teapot tinted", "teapot", {620.f, 40.f}, tinted, "teapot_shadow.png"},
      {"spoon", "spoon", {760.f, 40.f}, {}},
      {"fork", "fork", {800.f, 40.f}, {}},
      {"book turned", "book", {60.f, 260.f}, turned, "book_shadow.png"},
      {"feather trapezoid", "feather", {220.f, 260.f}, trapezoid},
      {"inkpot larger", "inkpot", {340.f, 260.f}, larger},
      {"chest closed", "chest_closed", {480.f, 260.f}, {}, "chest_shadow.png"},
      {"chest open", "chest_open", {640.f, 260.f}, {}, "chest_shadow.png"},
      {"coin", "coin", {800.f, 280.f}, {}},
      {"butterfly", "butterfly", {60.f, 500.f}, {}, "", 0.2f},
      {"waterfall", "waterfall", {200.f, 480.f}, {}, "", 0.6f},
      {"card", "card_3d", {420.f, 560.f}, {}, "", 0.1f},
  };
  // The placed animation's presentation is the one kind the demo objects lack.
  auto card = std::make_shared<logic::PresentationData>();
  card->id = StrDup("card_3d");
  card->file_name = "card";
  card->out_type = logic::presentation_data::out_animation_3d;
  objs.data()->presentations[StrDup("card_3d")] = card;

  std::vector<std::unique_ptr<ObjDrawer>> drawers;
  for (const Placed& o : scene) {
    auto drawer = std::make_unique<ObjDrawer>(host());
    drawer->update(StrDup(o.presentation), o.pos, o.params, 0.f);
    if (o.seconds > 0.f) drawer->update(StrDup(o.presentation), o.pos, o.params, o.seconds);
    drawer->update_shadow(o.shadow, o.params);
    ASSERT_TRUE(drawer->make_shape()->is_ready()) << o.name;
    drawers.push_back(std::move(drawer));
  }

  Gleam::MemoryImage frame;
  frame.CreateBlank(1024, 768);
  Gleam::Graphics g(&frame);
  g.SetColor(Gleam::Color(70, 130, 60, 255));
  g.FillRect(0, 0, 1024, 768);
  for (size_t i = 0; i < scene.size(); ++i) {
    if (const auto& shadow = drawers[i]->shadow_image()) {
      const RectF box = drawers[i]->make_shape()->box();
      drawers[i]->draw_shadow(g, {box.left - 8.f, box.bottom - static_cast<float>(shadow->Height()) + 4.f});
    }
  }
  for (const auto& drawer : drawers) drawer->draw_with_light(g, false);
  testing_support::ExpectMatchesGoldenAt(frame, "Gui/demo_objects.png");

  struct Probe {
    size_t object;
    logic::Vector2F at;  // relative to the object's position
    bool hit;
    const char* what;
  };
  const Probe probes[] = {
      {0, {28.f, 34.f}, true, "the apple's opaque middle"},
      {0, {1.f, 1.f}, false, "the apple's transparent corner"},
      {1, {32.f, 40.f}, true, "the mirrored pear's middle"},
      {8, {40.f, 28.f}, true, "the turned book's middle"},
      {11, {40.f, 40.f}, true, "the closed chest's side"},
      // The waterfall has scrolled by 0.24 of its 64-pixel output: left of that offset lies the
      // second copy of its picture; right of the output nothing can be hit.
      {15, {5.f, 60.f}, true, "the scrolled second copy"},
      {15, {70.f, 60.f}, false, "right of the cyclic output"},
      // The butterfly's body runs down the middle of every frame of its strip.
      {14, {23.f, 20.f}, true, "the strip frame's body"},
      {14, {2.f, 46.f}, false, "the strip frame's empty corner"},
      // The placed animation stands on the object's position, a turning card about it.
      {16, {0.f, 0.f}, true, "the placed card's middle"},
      {16, {40.f, 0.f}, false, "beside the turned card"},
  };
  for (const Probe& p : probes) {
    const logic::Vector2F at{scene[p.object].pos.x + p.at.x, scene[p.object].pos.y + p.at.y};
    EXPECT_EQ(drawers[p.object]->make_shape()->is_point_visible(at), p.hit) << p.what;
  }
}

// A placed object's presentation without its picture is drawn as nothing and logs on every load
// of its level; a flame without its strip logs when the light goes on.
TEST_F(DemoObjectsFrameTest, EveryObjectTheLevelsPlaceHasItsPicturesAndFlames) {
  std::set<std::string> placed;
  for (const auto& level : std::filesystem::directory_iterator(testing_support::RepositoryData() + "/logic/levels")) {
    std::ifstream markup(level.path() / (level.path().filename().string() + ".markup.txt"));
    for (std::string word; markup >> word;) {
      if (word.rfind("obj=", 0) == 0 && word.size() > 4) placed.insert(word.substr(4));
    }
  }
  ASSERT_GT(placed.size(), 20u);
  std::vector<std::string> missing;
  auto need = [&](const std::string& what, const std::string& file) {
    if (!cache.image("gui/objects/" + file)) missing.push_back(what + ": " + file);
  };
  for (const std::string& name : placed) {
    const logic::ObjDataPtr record = objs.obj_data(StrDup(name));
    if (!record) {
      missing.push_back(name + ": no record");
      continue;
    }
    for (const StrDup& id : record->presentations_names()) {
      const logic::PresentationDataPtr data = objs.presentation(id);
      if (!data || data->out_type == logic::presentation_data::out_animation_3d) continue;
      need(id.str(), data->file_name);
      for (const logic::presentation_data::CompoundPart& part : data->compound_out_data.parts) need(id.str(), part.file_name);
      if (!data->light_source) continue;
      const auto light = objs.light_source(data->light_source->presentation_id);
      if (!light) continue;
      for (const logic::LightSourceAnimation& flame : light->light_source_animations) need(id.str(), flame.file_name);
    }
  }
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

}  // namespace
}  // namespace varok::game::gui
