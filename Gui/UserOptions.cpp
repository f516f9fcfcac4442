/*
 * Fills the options record from the user configuration, with a default for a missing key and both
 * volumes held to 0..100, so that a stored volume of 250 becomes 100.
 */
#include "Gui/UserOptions.h"

#include <algorithm>

#include "src/varok/gleam/Config.h"

namespace varok::game::gui {

UserOptions::UserOptions(ScreenSystem& /*system*/) {
  gleam::Config& user = gleam::user_config();
  full_screen = user.get<bool>("screen/@full_screen", false);
  acceleration_3d = user.get<bool>("screen/@acceleration_3d", true);
  custom_cursors = user.get<bool>("screen/@custom_cursors", true);
  sound_volume = std::clamp(user.get<int>("sound/@volume", 100), 0, 100);
  music_volume = std::clamp(user.get<int>("music/@volume", 100), 0, 100);
}

}  // namespace varok::game::gui
