#pragma once
// The least skins a head-up display is built from (its task-list panel's values): this table is
// the language skin and `common` the common skin, installed while they live. Tests add the head-up
// display's own values to the skin that the game reads them from, so that a read from the other
// skin finds nothing.
#include <map>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"

#include "Gui/scene/TaskListTestSkin.h"

namespace varok::game::gui::test {

class HudSkin : public PanelSkin {
 public:
  HudSkin() {
    const std::string panel = "menu/game/interface/tasks_list";
    set(panel, "appear_alpha_speed", "510");
    for (const char* name : {"acceleration", "speed_max", "back_acceleration"}) set(panel + "/joining", name, "100");
    set(panel, "rows_num", "2");
    set(panel, "cols_num", "2");
    set(panel, "element_ly_type", "const");
    set(panel, "element_text_ly", "20");
    set(panel, "element_image_ly", "60");
    gleam::set_skin_access(this);
    gleam::set_common_skin_access(&common);
  }
  ~HudSkin() override {
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  // The buttons' pictures by resource id, as tests set them.
  Gleam::Image* find_image(const std::string& id) override {
    auto it = buttons.find(id);
    return it == buttons.end() ? nullptr : it->second.get();
  }
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> buttons;
  PanelSkin common;
};

}  // namespace varok::game::gui::test
