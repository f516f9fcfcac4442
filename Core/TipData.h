#pragma once
// What a tip shows, from the common skin's tip data: its kind is the index of the skin's "type"
// name among tip_type_names (0 tip lights, 1 the loupe).
#include <cstdint>

namespace varok::game::core {

struct TipData {
  int32_t type = 0;
};

}  // namespace varok::game::core
