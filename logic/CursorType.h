#pragma once
// The cursor a level object asks for while the pointer is over it, named in the level data by
// lower-case words.
#include <string>
#include <string_view>

namespace varok::game::logic {

enum CursorType : int {
  usual = 0,
  candle = 1,
  match = 2,
  open = 3,
  open_locked = 4,
  magnify = 5,
  attach = 6,
  turn_on = 7,
  turn_off = 8,
  cursor_type_none = 9,  // an unknown name: no cursor of its own
};
inline constexpr int cursor_types_count = 9;

// The value of the exact name; 9 without a match, reported first as "Wrong cursor_type: " and the
// name when `report` is set.
CursorType cursor_type_from_str(std::string_view name, bool report);
// The name of 0..8; any other value is reported ("Not exists string for CursorType = ") and
// gives the empty text.
std::string cursor_type_to_str(int type);

}  // namespace varok::game::logic
