#pragma once
// The settings of the application layer itself, registered with the application configuration,
// and those that the game's layers share: each key is declared once, with its two ends.
#include <string>

#include "src/varok/gleam/Config.h"

namespace varok::gleam::config_keys {

extern ConfigValueReadOnly<float> app_dt;                           // app/@dt: one tick in seconds
extern ConfigValueReadOnly<bool> app_dt_fixed;                      // app/@dt_fixed
extern ConfigValueReadOnly<bool> app_use_visual_property_holders;   // app/@use_visual_property_holders
extern ConfigValueReadOnly<int> app_mouse_hover_time;               // app/@mouse_hover_time (-1: system)
extern ConfigValueReadOnly<std::string> data_path;                  // data/@path
extern ConfigValueReadOnly<std::string> data_music_playlist;        // data/@music_playlist
extern ConfigValueReadOnly<float> music_fadein_speed;               // music/@fadein_speed
extern ConfigValueReadOnly<float> music_fadeout_speed;              // music/@fadeout_speed
extern ConfigValueReadOnly<int> screen_lx;                          // screen/@lx
extern ConfigValueReadOnly<int> screen_ly;                          // screen/@ly
extern ConfigValueReadOnly<float> editor_place_radius;              // editor/@place_radius
// debug/@profile_log_min_prc: the smallest share of the run a line of the profile report shows
extern ConfigValueReadOnly<float> debug_profile_log_min_prc;

}  // namespace varok::gleam::config_keys
