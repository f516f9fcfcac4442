#pragma once
// What the task-list panel asks of the play field and its head-up display: the level's game and
// bus, the picture store, the object data, the control its editable texts belong to, whether the
// head-up display is there and shown, and the tip it can show for an element.
#include <memory>
#include <vector>

#include "src/varok/math/Vector.h"

namespace varok::gleam {
class Control;
}

namespace varok::game::core {
class ObjsDataReader;
}

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::logic {
class Game;
class GamePacketSender;
class MaterialObj;
}  // namespace varok::game::logic

namespace varok::game::gui {

class TaskListHost {
 public:
  virtual ~TaskListHost() = default;
  virtual logic::Game& game() = 0;
  virtual logic::GamePacketSender* game_packet_sender() = 0;
  virtual lib::ImagesCache& resources() = 0;
  // Null when the level has no object data.
  virtual core::ObjsDataReader* objs_data_reader() = 0;
  virtual gleam::Control& control() = 0;
  virtual bool has_interface() const = 0;
  virtual bool interface_shown() const = 0;
  virtual void show_tip(const std::vector<std::shared_ptr<logic::MaterialObj>>& objs) = 0;
  // Where the play field's pointer is; the hint picture follows it.
  virtual math::Point2<int> cursor_position() { return {}; }
};

}  // namespace varok::game::gui
