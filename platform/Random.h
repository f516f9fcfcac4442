#pragma once
// The C runtime's generator that the game's formulas assume: the only rand/srand of the system.
// Identifiers that must differ between machines come from the system's own source instead.
#include <cstddef>

namespace platform {

inline constexpr int kRandMax = 32767;

void srand(unsigned seed);
// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF. Seed 1 gives 41, 18467, ...
int rand();

// Fills the buffer from the kernel's random source (getrandom); false when it could not.
bool random_bytes(void* buffer, size_t n);

}  // namespace platform
