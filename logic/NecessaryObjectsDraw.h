#pragma once
// The drawing of k distinct entries, with the C runtime generator the formulas assume.
#include <cstddef>
#include <vector>

#include "platform/Random.h"

namespace varok::game::logic {

template <class T>
std::vector<T> draw_distinct(std::vector<T> list, size_t k) {
  std::vector<T> drawn;
  while (drawn.size() < k && !list.empty()) {
    const size_t i = static_cast<size_t>(platform::rand()) % list.size();
    drawn.push_back(list[i]);
    list[i] = list.back();
    list.pop_back();
  }
  return drawn;
}

}  // namespace varok::game::logic
