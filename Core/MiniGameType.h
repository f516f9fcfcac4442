#pragma once
// The kinds of mini-game by index, and their names as level actions, dynamic objects and the
// tutor's lessons give them. The one table of the game: the campaign, the play field, the tutor
// and the mini-game screen all read it here.
#include <array>
#include <string>
#include <string_view>

namespace varok::game::gui {

enum MiniGameType : int {
  mini_game_gears = 0,
  mini_game_match_lines = 1,
  mini_game_puzzle = 2,
  mini_game_pipe = 3,
  mini_game_combination_lock = 4,
  mini_game_board_recovery = 5,
  mini_game_walk = 6,
  mini_game_painter = 7,
  mini_game_pipe_move = 8,
  mini_game_radio = 9,
  mini_game_associations = 10,
  mini_game_carving = 11,
  mini_game_pick_lock = 12,
  mini_game_puzzle_rotation = 13,
  mini_game_restore_places = 14,
  // Also the index an unknown name yields.
  mini_game_types_num = 15
};

inline constexpr std::array<std::string_view, mini_game_types_num> mini_game_type_names = {
    "gears",     "match_lines", "puzzle",       "pipe",    "combination_lock", "board_recovery",  "walk",          "painter",
    "pipe_move", "radio",       "associations", "carving", "pick_lock",        "puzzle_rotation", "restore_places"};

// Empty outside the table.
constexpr std::string_view mini_game_type_name(int type) {
  return type >= 0 && type < mini_game_types_num ? mini_game_type_names[static_cast<size_t>(type)] : std::string_view{};
}

// The index of a name, searched from the table's end; -1 for a name that is none.
constexpr int find_mini_game_type(std::string_view name) {
  for (int i = mini_game_types_num - 1; i >= 0; --i)
    if (mini_game_type_names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

// The same, but a name that is none writes "EXPECT: Not exists string = " and the name, and
// yields mini_game_types_num.
int mini_game_type_from_name(std::string_view name);

// The texts of the complete screen: a picture made whole (the jigsaw, the rotation puzzle) under
// "menu/ObjectComplete", anything else solved under "menu/LockOpen"; each kind has its own words
// below that, by its name. The shared words serve when the language names no words of the kind.
std::string mini_game_complete_key(int type);
std::string mini_game_complete_shared_key(int type);

}  // namespace varok::game::gui
