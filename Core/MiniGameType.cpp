/*
 * Turns mini-game names into indices and indices into the text keys of the complete screen.
 */
#include "Core/MiniGameType.h"

#include <string>

#include "src/varok/Error.h"

namespace varok::game::gui {

int mini_game_type_from_name(std::string_view name) {
  const int type = find_mini_game_type(name);
  if (type >= 0) return type;
  expect_failed(("Not exists string = " + std::string(name)).c_str());
  // Reached if expect_failed returns; 15 lies one past the table, so mini_game_complete_key()
  // gives just "menu/LockOpen" for it.
  return mini_game_types_num;
}

std::string mini_game_complete_shared_key(int type) {
  return type == mini_game_puzzle || type == mini_game_puzzle_rotation ? "menu/ObjectComplete" : "menu/LockOpen";
}

std::string mini_game_complete_key(int type) {
  const std::string_view name = mini_game_type_name(type);
  if (name.empty()) return mini_game_complete_shared_key(type);
  return mini_game_complete_shared_key(type) + "/" + std::string(name);
}

}  // namespace varok::game::gui
