#pragma once
// The kinds of mini-game by index; a kind's name is its place in the table.
#include <array>
#include <string_view>

namespace varok::game::gui {

inline constexpr int mini_game_types_num = 15;

inline constexpr std::array<std::string_view, mini_game_types_num> mini_game_type_names = {
    "gears",  "match_lines",  "puzzle", "pipe",   "combination_lock", "board_recovery",  "walk",           "painter",
    "pipe_move", "radio", "associations", "carving", "pick_lock",        "puzzle_rotation", "restore_places"};

// Empty outside the table.
inline std::string_view mini_game_type_name(int type) {
  return type >= 0 && type < mini_game_types_num ? mini_game_type_names[static_cast<size_t>(type)] : std::string_view{};
}

}  // namespace varok::game::gui
