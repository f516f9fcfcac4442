#pragma once
// The program's hook through which the Gui layer's menu opens screens that live in main/: the
// program fills it in at start-up, and the menu calls it when the player asks for such a screen.
#include <functional>
#include <memory>

namespace varok::game::gui {

class BasicScreen;
class ScreenSystem;

struct MenuScreens {
  // The campaign map, resumed or not; null: nothing opens.
  std::function<std::shared_ptr<BasicScreen>(ScreenSystem&, bool resume)> campaign;
  // The trophy room to look at, and the trophy room as the campaign's hub when the map is off;
  // null: nothing opens.
  std::function<std::shared_ptr<BasicScreen>(ScreenSystem&, bool resume)> trophy_view;
  std::function<std::shared_ptr<BasicScreen>(ScreenSystem&, bool resume)> trophy_campaign;
};

MenuScreens& menu_screens();

}  // namespace varok::game::gui
