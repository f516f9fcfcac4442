#include "src/varok/gleam/ConfigKeys.h"

namespace varok::gleam::config_keys {

ConfigValueReadOnly<float> app_dt("app/@dt", 0.032f);
ConfigValueReadOnly<bool> app_dt_fixed("app/@dt_fixed", true);
ConfigValueReadOnly<bool> app_use_visual_property_holders("app/@use_visual_property_holders", false);
ConfigValueReadOnly<int> app_mouse_hover_time("app/@mouse_hover_time", -1);
ConfigValueReadOnly<std::string> data_path("data/@path", "Data/");
ConfigValueReadOnly<std::string> data_music_playlist("data/@music_playlist", "Data/Music/playlist.txt");
ConfigValueReadOnly<float> music_fadein_speed("music/@fadein_speed", 0.01f);
ConfigValueReadOnly<float> music_fadeout_speed("music/@fadeout_speed", 0.01f);
ConfigValueReadOnly<int> screen_lx("screen/@lx", 1024);
ConfigValueReadOnly<int> screen_ly("screen/@ly", 768);

}  // namespace varok::gleam::config_keys
