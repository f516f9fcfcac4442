/*
 * Pops itself and reports its closing on the first activation that finds it on top of the stack.
 */
#include "Gui/LoadingScreen.h"

#include "Gui/ScreenSystem.h"

namespace varok::game::gui {

LoadingScreen::LoadingScreen(ScreenSystem& system, const std::string& skin_path) : BasicScreen(system, skin_path) {}

std::shared_ptr<BasicScreen> LoadingScreen::create(ScreenSystem& system, const std::string& skin_path) {
  return std::make_shared<LoadingScreen>(system, skin_path);
}

void LoadingScreen::on_activated() {
  BasicScreen::on_activated();
  if (m_finished || screen_system().top_screen() != this) return;
  // Set before the pop and the callback, so an activation they cause returns early.
  m_finished = true;
  screen_system().pop();
  if (m_on_close) m_on_close();
}

}  // namespace varok::game::gui
