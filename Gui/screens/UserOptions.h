#pragma once
// A short-lived view of the player's five options in the user configuration: full screen, 3D
// drawing, custom cursors and the two volumes. Making one creates the options the user
// configuration lacks from the application configuration's "user_config_defaults", reads them and
// sets the volumes; `apply` switches the display and the cursors and writes the options back.
#include <memory>
#include <string>

#include "src/varok/gleam/Config.h"

namespace varok::gleam {
class ScreenSystem;
}  // namespace varok::gleam

namespace varok::game::gui {

class UserOptions {
 public:
  explicit UserOptions(gleam::ScreenSystem& system);
  ~UserOptions();
  UserOptions(const UserOptions&) = delete;
  UserOptions& operator=(const UserOptions&) = delete;

  bool full_screen_flag() const;
  void set_full_screen_flag(bool full_screen);
  bool acceleration_3d_flag() const;
  void set_acceleration_3d_flag(bool acceleration_3d);
  bool custom_cursors_flag() const;
  void set_custom_cursors(bool custom_cursors);
  int sound_volume() const;
  int music_volume() const;
  // The volume is set at once, so that the player hears a slider while it moves; the user
  // configuration learns it only through apply.
  void set_sound_volume(int percent);
  void set_music_volume(int percent);

  // Switches the display only when the full-screen or 3D option differs from what the user
  // configuration holds, then passes the cursor option and writes all five back.
  void apply();

 private:
  struct Impl_;
  std::unique_ptr<Impl_> m;
};

// Stores the default's value under the key when the user configuration has none there; an
// existing value stays.
void create_missing_user_key(const std::string& key, const gleam::ConfigValueReadOnly<bool>& default_value);
void create_missing_user_key(const std::string& key, const gleam::ConfigValueReadOnly<int>& default_value);

}  // namespace varok::game::gui
