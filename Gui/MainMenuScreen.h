#pragma once
// Stands in for the main menu until the menus are built: the program names the screen the start
// leads to.
#include <functional>
#include <memory>

namespace varok::game::gui {

class BasicScreen;
class ScreenSystem;

class MainMenuScreen {
 public:
  using Factory = std::function<std::shared_ptr<BasicScreen>(ScreenSystem&)>;
  // Null without a factory.
  static std::shared_ptr<BasicScreen> create(ScreenSystem& system);
  static void set_factory(Factory factory);
};

}  // namespace varok::game::gui
