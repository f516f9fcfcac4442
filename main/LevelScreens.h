#pragma once
// The screens a level opens over itself (its mini-games and its persons' dialogs), made from the
// screen-data cache and pushed modally through the screen system's session controller. What the
// level prepared and never took is let go when the play field goes, so that its pictures and
// skin groups do not stay held for the rest of the run.
#include "Gui/play/GameDesktop.h"

namespace varok::game::gui {

class ScreenSystem;

GameDesktop::LevelScreens level_screens(ScreenSystem& system);

}  // namespace varok::game::gui
