#pragma once
// Stands in for the campaign map and the options screen until they are built: the program names
// the screens the main menu opens for them (the level list, the play field's options overlay).
#include <functional>
#include <memory>

namespace varok::game::gui {

class BasicScreen;
class ScreenSystem;

struct MenuStandIns {
  // The campaign map, resumed or not; null: nothing opens.
  std::function<std::shared_ptr<BasicScreen>(ScreenSystem&, bool resume)> campaign;
  // The options screen, which calls the function given when it closes; null: nothing opens.
  std::function<std::shared_ptr<BasicScreen>(ScreenSystem&, std::function<void()> on_close)> options;
};

MenuStandIns& menu_stand_ins();

}  // namespace varok::game::gui
