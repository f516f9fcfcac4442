#pragma once
// The C runtime's generator that the game's formulas assume: the only rand/srand of the system.

namespace platform {

inline constexpr int kRandMax = 32767;

void srand(unsigned seed);
// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF. Seed 1 gives 41, 18467, ...
int rand();

}  // namespace platform
