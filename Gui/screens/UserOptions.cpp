#include "Gui/screens/UserOptions.h"

#include <stdexcept>

#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

// What new players start with. The custom-cursor key is spelled "curstom" in every configuration
// that was ever shipped, so it stays that way.
gleam::ConfigValueReadOnly<bool> default_full_screen("user_config_defaults/@full_screen", true);
gleam::ConfigValueReadOnly<bool> default_acceleration_3d("user_config_defaults/@acceleration_3d", true);
gleam::ConfigValueReadOnly<bool> default_custom_cursors("user_config_defaults/@curstom_cursors", true);
// Volumes in percent.
gleam::ConfigValueReadOnly<int> default_sound_volume("user_config_defaults/@sound_volume", 50, Range<int>{0, 100});
gleam::ConfigValueReadOnly<int> default_music_volume("user_config_defaults/@music_volume", 50, Range<int>{0, 100});

constexpr const char* kFullScreenKey = "screen/@full_screen";
constexpr const char* kAcceleration3dKey = "screen/@acceleration_3d";
constexpr const char* kCustomCursorsKey = "screen/@custom_cursors";
constexpr const char* kSoundVolumeKey = "sound/@volume";
constexpr const char* kMusicVolumeKey = "music/@volume";

template <class T>
void create_missing(const std::string& key, const gleam::ConfigValueReadOnly<T>& default_value) {
  gleam::Config& user = gleam::user_config();
  if (user.exists(key)) return;
  // A new attribute takes the text form "true"/"false" for a bool.
  gleam::ConfigAttribute text;
  text = default_value.value();
  user.set(key, text.str());
}

// A hand-edited text that does not convert would otherwise stop the start: the default serves
// and replaces it, so the next start reads a good value.
template <class T>
T read_or_mend(const std::string& key, const gleam::ConfigValueReadOnly<T>& default_value) {
  gleam::Config& user = gleam::user_config();
  create_missing_user_key(key, default_value);
  const gleam::ConfigAttribute* attribute = user.lookup(key);
  if (!attribute) return default_value.value();
  try {
    const T value = gleam::config_value_as<T>(*attribute);
    // The player's own settings keep a number past its ends at the nearer end, as the default's.
    if constexpr (gleam::ConfigNumberType<T>) {
      if (default_value.bounded())
        return bounded_value<T>(value, default_value.range(), Outside::clamp, ValueSource{"the user configuration", key});
    }
    return value;
  } catch (const std::domain_error&) {
    gleam::Config::report_bad_value(key, attribute->str());
  }
  // Written back in the form a new key gets.
  bool found = false;
  auto it = user.find(key, found);
  if (found) it->second = default_value.value();
  return default_value.value();
}

}  // namespace

void create_missing_user_key(const std::string& key, const gleam::ConfigValueReadOnly<bool>& default_value) {
  create_missing(key, default_value);
}

void create_missing_user_key(const std::string& key, const gleam::ConfigValueReadOnly<int>& default_value) {
  create_missing(key, default_value);
}

struct UserOptions::Impl_ {
  UserOptions* owner;
  gleam::ScreenSystem* screen_system;
  bool full_screen = true;
  bool acceleration_3d = true;
  bool custom_cursors = true;
  int sound_volume = 50;
  int music_volume = 50;
};

UserOptions::UserOptions(gleam::ScreenSystem& system) : m(std::make_unique<Impl_>(Impl_{this, &system})) {
  m->full_screen = read_or_mend(kFullScreenKey, default_full_screen);
  m->acceleration_3d = read_or_mend(kAcceleration3dKey, default_acceleration_3d);
  m->custom_cursors = read_or_mend(kCustomCursorsKey, default_custom_cursors);
  m->sound_volume = read_or_mend(kSoundVolumeKey, default_sound_volume);
  m->music_volume = read_or_mend(kMusicVolumeKey, default_music_volume);
  gleam::set_sfx_volume_percent(m->sound_volume);
  gleam::set_music_volume_percent(m->music_volume);
}

UserOptions::~UserOptions() = default;

bool UserOptions::full_screen_flag() const { return m->full_screen; }
void UserOptions::set_full_screen_flag(bool full_screen) { m->full_screen = full_screen; }
bool UserOptions::acceleration_3d_flag() const { return m->acceleration_3d; }
void UserOptions::set_acceleration_3d_flag(bool acceleration_3d) { m->acceleration_3d = acceleration_3d; }
bool UserOptions::custom_cursors_flag() const { return m->custom_cursors; }
void UserOptions::set_custom_cursors(bool custom_cursors) { m->custom_cursors = custom_cursors; }
int UserOptions::sound_volume() const { return m->sound_volume; }
int UserOptions::music_volume() const { return m->music_volume; }

void UserOptions::set_sound_volume(int percent) {
  m->sound_volume = percent;
  gleam::set_sfx_volume_percent(percent);
}

void UserOptions::set_music_volume(int percent) {
  m->music_volume = percent;
  gleam::set_music_volume_percent(percent);
}

void UserOptions::apply() {
  gleam::Config& user = gleam::user_config();
  // Compared before the write below: a switch rebuilds the display, so it happens only when the
  // player changed one of the two.
  if (user.get<bool>(kFullScreenKey, false) != m->full_screen ||
      user.get<bool>(kAcceleration3dKey, false) != m->acceleration_3d)
    m->screen_system->switch_screen_mode(!m->full_screen, m->acceleration_3d);
  m->screen_system->set_custom_cursors(m->custom_cursors);
  user.set<bool>(kFullScreenKey, m->full_screen);
  user.set<bool>(kAcceleration3dKey, m->acceleration_3d);
  user.set<bool>(kCustomCursorsKey, m->custom_cursors);
  user.set<int>(kSoundVolumeKey, m->sound_volume);
  user.set<int>(kMusicVolumeKey, m->music_volume);
}

}  // namespace varok::game::gui
