#pragma once
// What the flow of screens needs of the game application beyond the floors below: its screen
// system and the cache of coming screens. The application implements it and installs itself as
// its GameAppAccess; an installed access of another kind has neither.
#include "Gui/scene/GameAppAccess.h"

namespace varok::game::gui {

class ScreenSystem;
class ScreensDataCache;

class GameScreensAccess : public GameAppAccess {
 public:
  // Null where there are none.
  virtual ScreenSystem* screen_system() = 0;
  virtual ScreensDataCache* screens_data_cache() = 0;
};

}  // namespace varok::game::gui
