#pragma once
// How the player searches a level, and its text form in the level documents.
#include <cstdint>
#include <string>

namespace varok::game::logic {

enum PlayMode : int32_t {
  play_mode_none = -1,
  by_title = 0,
  search_pairs = 1,
  search_differences = 2,
  by_image = 3,
  by_keys = 4,
};

// Exact, case-sensitive; an unknown text is a hard error "Wrong play_mode: " + text.
PlayMode play_mode_from_str(const std::string& text);
// The text of 0..4, else the empty text.
const char* play_mode_to_str(PlayMode mode);

}  // namespace varok::game::logic
