#include "src/varok/gleam/ConfigKeys.h"

namespace varok::gleam::config_keys {

// Each number has its two ends: a tick of no time never advances (and one of 1e30 s overflows the
// step in milliseconds), a window of no pixels shows nothing.
ConfigValueReadOnly<float> app_dt("app/@dt", 0.032f, Range<float>{0.001f, 1.0f});
ConfigValueReadOnly<bool> app_dt_fixed("app/@dt_fixed", true);
ConfigValueReadOnly<bool> app_use_visual_property_holders("app/@use_visual_property_holders", false);
ConfigValueReadOnly<int> app_mouse_hover_time("app/@mouse_hover_time", -1, Range<int>{-1, 60000});
ConfigValueReadOnly<std::string> data_path("data/@path", "Data/");
ConfigValueReadOnly<std::string> data_music_playlist("data/@music_playlist", "Data/Music/playlist.txt");
ConfigValueReadOnly<float> music_fadein_speed("music/@fadein_speed", 0.01f, Range<float>{0.0001f, 1.0f});
ConfigValueReadOnly<float> music_fadeout_speed("music/@fadeout_speed", 0.01f, Range<float>{0.0001f, 1.0f});
ConfigValueReadOnly<int> screen_lx("screen/@lx", 1024, Range<int>{64, 4096});
ConfigValueReadOnly<int> screen_ly("screen/@ly", 768, Range<int>{64, 4096});
// Pixels: half the side of a place's marker in the level and walk editors, and their pick radius.
ConfigValueReadOnly<float> editor_place_radius("editor/@place_radius", 3.0f, Range<float>{1.0f, 64.0f});
// A share in percent of the whole run's time.
ConfigValueReadOnly<float> debug_profile_log_min_prc("debug/@profile_log_min_prc", 1.0f, Range<float>{0.0f, 100.0f});

}  // namespace varok::gleam::config_keys
