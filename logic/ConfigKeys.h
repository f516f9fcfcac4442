#pragma once
// The settings of the play rules that other files and floors read too, each declared once with
// its two ends.
#include "src/varok/gleam/Config.h"

namespace varok::game::logic::config_keys {

extern gleam::ConfigValueReadOnly<float> click_error;           // bad_clicks/@click_error: a bad click's share
extern gleam::ConfigValueReadOnly<float> error_for_foul;        // bad_clicks/@error_for_foul: the meter of a foul
extern gleam::ConfigValueReadOnly<float> objs_box_search_size;  // game/@objs_box_search_size: pixels around a click

}  // namespace varok::game::logic::config_keys
