#pragma once
// The particle emitters' random generator: one process-wide linear congruential state,
// separate from platform::rand, 0 until seeded.
#include <cstdint>

namespace varok::math {

// Sets the state to the seed; seed 0 takes the system tick count (platform::tick_count_ms).
void seed_random(uint32_t seed);

// a + r * (65537 / 2^32) * (b - a) with r the state's top 16 bits: from a up to
// a + (b - a) * (1 - 2^-32) before rounding to float (so b itself can come out). (a, a) gives a.
float random_float(float a, float b);

// a + (r mod (b - a + 1)) with r = (state >> 15) ^ state, in unsigned arithmetic. b < a is taken
// as the range [b, a]; the full int range (where b - a + 1 wraps to 0) gives a + r.
int random_int(int a, int b);

// The current state, for tests and diagnostics.
uint32_t random_state();

}  // namespace varok::math
