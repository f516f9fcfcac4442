/*
 * Translates between cursor words and CursorType values through one table indexed by the enum,
 * whose fallback value 9 lies just past the table's end.
 */
#include "logic/CursorType.h"

#include "logic/XmlValues.h"

namespace varok::game::logic {

namespace {
// Must keep the enum's order, since the index is cast to the value: "match" at index 2 gives 2.
constexpr const char* names[cursor_types_count] = {"usual",       "candle",  "match",  "open",    "open_locked",
                                                   "magnify",     "attach",  "turn_on", "turn_off"};
}

CursorType cursor_type_from_str(std::string_view name, bool report) {
  for (int i = cursor_types_count - 1; i >= 0; --i)
    if (name == names[i]) return static_cast<CursorType>(i);
  if (report) report_expect("Wrong cursor_type: " + std::string(name));
  return cursor_type_none;
}

std::string cursor_type_to_str(int type) {
  if (type < 0 || type >= cursor_types_count) {
    report_expect("Not exists string for CursorType = " + std::to_string(type));
    return {};
  }
  return names[type];
}

}  // namespace varok::game::logic
