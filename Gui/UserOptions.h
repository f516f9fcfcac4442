#pragma once
// The user's options of the user configuration: the screen mode, the custom cursors and the two
// volumes, read when the record is made.
namespace varok::game::gui {

class ScreenSystem;

struct UserOptions {
  explicit UserOptions(ScreenSystem& system);
  bool full_screen = false;
  bool acceleration_3d = true;
  bool custom_cursors = true;
  int sound_volume = 100;
  int music_volume = 100;
};

}  // namespace varok::game::gui
