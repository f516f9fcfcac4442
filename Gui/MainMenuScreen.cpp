/*
 * Keeps one factory for the whole program and runs it anew for each create.
 */
#include "Gui/MainMenuScreen.h"

#include "Gui/BasicScreen.h"

namespace varok::game::gui {

namespace {
MainMenuScreen::Factory& factory() {
  // Built on first use, so a factory can be set during static initialisation.
  static MainMenuScreen::Factory made;
  return made;
}
}  // namespace

std::shared_ptr<BasicScreen> MainMenuScreen::create(ScreenSystem& system) {
  return factory() ? factory()(system) : nullptr;
}

void MainMenuScreen::set_factory(Factory made) { factory() = std::move(made); }

}  // namespace varok::game::gui
