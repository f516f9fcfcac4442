#pragma once
// Stands where the play field and its head-up display will stand for the task-list panel: a
// running level with a bus, a picture store, a control, a head-up display that is there and
// shown, and a record of the tips asked for.
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/play/TaskListHost.h"
#include "logic/LevelFixture.h"
#include "logic/ObjKeys.h"
#include "logic/TasksListGroups.h"
#include "src/varok/gleam/Control.h"

namespace varok::game::gui::test {

class PanelHost : public TaskListHost {
 public:
  logic::Game& game() override { return level.game; }
  logic::GamePacketSender* game_packet_sender() override { return &level.sender; }
  lib::ImagesCache& resources() override { return cache; }
  core::ObjsDataReader* objs_data_reader() override { return reader; }
  gleam::Control& control() override { return owner; }
  bool has_interface() const override { return interface_exists; }
  bool interface_shown() const override { return shown; }
  void show_tip(const std::vector<std::shared_ptr<logic::MaterialObj>>& tip) override { tips.push_back(tip.size()); }
  math::Point2<int> cursor_position() override { return cursor; }

  // n groups "g0".. of one object each, keyed "k0"..; the objects stand 50 px apart.
  std::shared_ptr<logic::TasksListGroups> groups(int n, uint32_t shown_count, const std::string& prefix = "g") {
    auto list = std::make_shared<logic::TasksListGroups>();
    for (int i = 0; i < n; ++i) {
      const std::string name = prefix + std::to_string(i);
      level.add_static_data(name);
      logic::ObjKeys keys;
      keys.add("k" + name);
      level.data->presentations[StrDup(name)]->keys = keys;
      objs.push_back(level.place(name, name, {static_cast<float>(50 * i), 0, static_cast<float>(50 * i + 40), 40}, 1));
      list->add_group(name, keys, 1);
    }
    level.game.update(0);
    list->set_output_group_size(shown_count);
    return list;
  }
  void take(int i) { level.game.take_obj(objs[static_cast<size_t>(i)].get()); }

  logic::test::LevelFixture level;
  lib::ImagesCache cache;
  core::ObjsDataReader* reader = nullptr;
  gleam::Control owner;
  bool interface_exists = true;
  bool shown = true;
  std::vector<size_t> tips;
  math::Point2<int> cursor;
  std::vector<std::shared_ptr<logic::MaterialObj>> objs;
};

}  // namespace varok::game::gui::test
