#pragma once
// What a tip shows, from the common skin's tip data: its kind is the index of the skin's "type"
// name among tip_type_names (0 tip lights, 1 the loupe).
#include <cstdint>
#include <memory>

namespace varok::game::core {

struct TipData {
  int32_t type = 0;
};

// The first tip's data ("menu/game/tip/tip_data_0") and every later one's ("tip_data_1"), new
// each time: the kind named by "type" (an unknown name is reported and gives tip_types_count),
// 0 without one.
std::shared_ptr<TipData> tip_data_0();
std::shared_ptr<TipData> tip_data_1();

}  // namespace varok::game::core
