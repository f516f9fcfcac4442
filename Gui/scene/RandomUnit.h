#pragma once
// The effects' random numbers, drawn from the system's one generator so that a seed replays them.
#include "platform/Random.h"

namespace varok::game::gui {

// Uniform over [0, 1], both ends included.
inline float rand_unit() { return static_cast<float>(platform::rand()) / static_cast<float>(platform::kRandMax); }

}  // namespace varok::game::gui
