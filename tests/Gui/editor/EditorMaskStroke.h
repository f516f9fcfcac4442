#pragma once
// The level editor painting a mask, the left button held unless told otherwise, without a screen:
// a level made in code whose window and plane map screen pixels to themselves until a test moves
// them, and one selected place standing for a mask over a blank w x h picture at (0, 0) (or where
// given), so that a mask cell is the screen pixel of the same numbers. Shared by the Shapely
// check's driver, the test that holds a frame's painting against stamping at every step, and the
// painting benchmark.
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Core/MaskData.h"
#include "Core/ObjsDataReader.h"
#include "Gui/editor/EditorInterface.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelFixture.h"
#include "logic/Place.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui::test {

class EditorMaskStroke {
 public:
  EditorMaskStroke(int w, int h, float brush_size, logic::Vector2F picture_pos = {}) {
    gleam::set_skin_access(&m_skin);
    m_services.reader = &m_reader;
    m_host = std::make_unique<GameDesktop>(m_services);
    m_editor = std::make_unique<EditorInterface>(*m_host);
    auto picture = std::make_shared<Gleam::MemoryImage>();
    picture->CreateBlank(w, h);
    mask = std::make_shared<core::MaskData>("painted", logic::Vector2F{}, picture, picture_pos);
    mask->register_obj(m_reader);
    mask->untrim();
    m_reader.add_mask(mask);
    // The level's object data is the session's in the program: the mask's own presentation is
    // where painting widens its box.
    const StrDup id("painted");
    m_level.data->objs[id] = m_reader.data()->objs[id];
    m_level.data->presentations[id] = m_reader.data()->presentations[id];
    logic::Place place(1, logic::Position(0, 0, {10, 10}, 0, true));
    place.obj_creation_data().obj_data_name = StrDup("painted");
    m_editor->places().assign_places({place});
    m_editor->set_selected_index(0);
    m_editor->callbacks().brush_size = brush_size;
    // Outside edit mode a left press grabs no handle: it only holds the button down.
    m_editor->on_select_press();
  }
  ~EditorMaskStroke() {
    m_editor.reset();
    m_host.reset();
    gleam::set_skin_access(nullptr);
  }
  EditorMaskStroke(const EditorMaskStroke&) = delete;
  EditorMaskStroke& operator=(const EditorMaskStroke&) = delete;

  // One frame's painting of the mouse's way.
  void stroke(const math::Point2<int>& from, const math::Point2<int>& to) { m_editor->paint_mask(from, to); }
  // The buttons held from now on: the left paints, the right rubs out, both do both.
  void hold(bool left, bool right) {
    if (left)
      m_editor->on_select_press();
    else
      m_editor->release_handle();
    if (right)
      m_editor->start_right_drag();
    else
      m_editor->cancel_drag();
  }
  EditorInterface& editor() { return *m_editor; }
  // Its window and planes place the screen over the mask's picture.
  logic::Game& game() { return m_level.game; }

 private:
  PictureSkin m_skin;
  logic::test::LevelFixture m_level;
  core::ObjsDataReader m_reader;
  lib::ImagesCache m_images;
  GameDesktop::Services m_services{&m_level.game, &m_level.sender, &m_images, "objects"};
  std::unique_ptr<GameDesktop> m_host;
  std::unique_ptr<EditorInterface> m_editor;

 public:
  std::shared_ptr<core::MaskData> mask;
};

}  // namespace varok::game::gui::test
