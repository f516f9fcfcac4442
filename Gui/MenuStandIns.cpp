/*
 * Both callbacks share one instance, built on the first call.
 */
#include "Gui/MenuStandIns.h"

namespace varok::game::gui {

MenuStandIns& menu_stand_ins() {
  static MenuStandIns installed;
  return installed;
}

}  // namespace varok::game::gui
