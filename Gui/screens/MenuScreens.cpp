/*
 * Holds the program's one hook table, empty until it is filled.
 */
#include "Gui/screens/MenuScreens.h"

namespace varok::game::gui {

MenuScreens& menu_screens() {
  static MenuScreens installed;
  return installed;
}

}  // namespace varok::game::gui
