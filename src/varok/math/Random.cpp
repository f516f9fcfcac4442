#include "src/varok/math/Random.h"

#include <atomic>
#include <utility>

#include "platform/Clock.h"

namespace varok::math {
namespace {

// Shared without a lock, as a draw must stay cheap: a relaxed atomic only keeps concurrent draws
// from being undefined behaviour; two threads drawing at once may still see the same number.
std::atomic<uint32_t> g_state{0};

uint32_t advance() {
  const uint32_t next = g_state.load(std::memory_order_relaxed) * 214013u + 2531011u;
  g_state.store(next, std::memory_order_relaxed);
  return next;
}

}  // namespace

void seed_random(uint32_t seed) {
  g_state.store(seed != 0 ? seed : platform::tick_count_ms(), std::memory_order_relaxed);
}

float random_float(float a, float b) {
  constexpr double k = 65537.0 / 4294967296.0;  // just under 1 / 65535
  const uint32_t r = advance() >> 16;
  return static_cast<float>(static_cast<double>(a) +
                            static_cast<double>(r) * k *
                                (static_cast<double>(b) - static_cast<double>(a)));
}

int random_int(int a, int b) {
  const uint32_t state = advance();
  const uint32_t r = (state >> 15) ^ state;
  if (b < a) std::swap(a, b);  // a reversed range is the same range, never a division by zero
  const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
  const uint32_t offset = span == 0 ? r : r % span;
  return static_cast<int>(static_cast<uint32_t>(a) + offset);
}

uint32_t random_state() { return g_state.load(std::memory_order_relaxed); }

}  // namespace varok::math
