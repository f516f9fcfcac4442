#pragma once
// The game's 32-bit random number, built from two draws of the C library's generator so that
// weighted draws over large pictures can reach every pixel.
#include <cstdint>

#include "platform/Random.h"

namespace varok::game::lib {

// 0 .. rand_32_max().
inline uint32_t rand_32() {
  const auto high = static_cast<uint32_t>(platform::rand());
  return high * 0x7FFFu + static_cast<uint32_t>(platform::rand());
}
inline constexpr uint32_t rand_32_max() { return 0x3FFF8000u; }

}  // namespace varok::game::lib

namespace varok::game::lib {

// rand() / 32767 as a float in [0, 1], 1 included: the mini-games' random fraction.
inline float random_unit() { return static_cast<float>(platform::rand()) / static_cast<float>(platform::kRandMax); }

}  // namespace varok::game::lib
