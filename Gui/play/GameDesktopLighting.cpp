// The play field's side of the level lighting.
#include "Gui/play/GameDesktop.h"
#include "logic/LevelDarkening.h"

namespace varok::game::gui {

bool GameDesktop::is_named_level() const { return !level_info().level_name.empty(); }

void GameDesktop::init_level_lighting() {
  logic::LevelDarkening darkening;
  // A scene without a level document is not darkened.
  if (!level_info().level_dir.empty()) darkening.load(level_info().level_dir + ".xml");
  lighting().init_level(darkening);
}

}  // namespace varok::game::gui
