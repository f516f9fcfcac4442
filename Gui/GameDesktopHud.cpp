// The play field's parts that the head-up display's buttons reach: the autosave of leaving and
// the restart after the player confirmed it.
#include "Gui/GameDesktop.h"
#include "Gui/HudInterface.h"

namespace varok::game::gui {

// Stands in for the level's autosave until the level's saving is built: leaving saves nothing.
void GameDesktop::save_if_running() {}

// Stands in for the level's restart until the level's start and restart are built: the game goes
// back to its start and the panels empty.
void GameDesktop::restart_level() {
  reset_game();
  if (Interface* hud = interface_()) hud->reset_panels();
  start_level();
}

}  // namespace varok::game::gui
