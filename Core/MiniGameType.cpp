#include "Core/MiniGameType.h"

#include <string>

#include "src/varok/Error.h"

namespace varok::game::gui {

int mini_game_type_from_name(std::string_view name) {
  const int type = find_mini_game_type(name);
  if (type >= 0) return type;
  expect_failed(("Not exists string = " + std::string(name)).c_str());
  return mini_game_types_num;
}

}  // namespace varok::game::gui
