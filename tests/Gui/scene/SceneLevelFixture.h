#pragma once
// A level of objects made in code, drawn by a play field over pictures of the test's skin into a
// 200 x 200 target.
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelFixture.h"
#include "logic/MaterialObj.h"

namespace varok::game::gui::test {

class SceneLevelTest : public PictureSkinTest {
 protected:
  SceneLevelTest() {
    reader.set_objects_images_folder("objects");
    images.set_reader(&reader);
    level.game.host().obj_shape = [this](logic::MaterialObj& obj) { return host.obj_shape(obj); };
    target.CreateBlank(200, 200);
  }
  // A w x h picture of the name under the objects folder, its presentation and static data.
  void add_object_data(const std::string& name, uint32_t argb, int w = 20, int h = 10) {
    skin.add("objects/" + name, w, h, 1, argb);
    level.add_static_data(name);
    level.data->presentations[StrDup(name)]->file_name = name;
  }
  std::shared_ptr<logic::MaterialObj> place(const std::string& name, float x, float y) {
    auto obj = level.place(name, name, {x, y, x + 20, y + 10}, 1, 0);
    host.create_obj_renderers();
    return obj;
  }
  void frame(float dt) {
    level.game.update(dt);
    host.step_scene();
    Gleam::Graphics g(&target);
    host.draw_scene(g);
  }
  uint32_t pixel(int x, int y) { return target.GetBits()[y * 200 + x]; }

  logic::test::LevelFixture level;
  core::ObjsDataReader reader;
  lib::ImagesCache images;
  GameDesktop host{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  Gleam::MemoryImage target;
};

}  // namespace varok::game::gui::test
