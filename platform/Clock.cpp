/*
 * Time comes from one monotonic nanosecond reading, scaled for each query and reached through an
 * atomic pointer that set_clock can swap. The release store pairs with the acquire load, so a
 * thread that sees a replacement also sees it fully built.
 */
#include "platform/Clock.h"

#include <atomic>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace platform {
namespace {

int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class SystemClock final : public Clock {
 public:
  uint32_t tick_count_ms() override { return static_cast<uint32_t>(monotonic_ns() / 1000000); }
  int64_t performance_counter() override { return monotonic_ns(); }
  int64_t performance_frequency() override { return 1000000000; }
  void sleep_ms(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    // nanosleep writes the unslept time back into ts when a signal interrupts it, so the loop
    // sleeps just the remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
};

SystemClock g_system_clock;
std::atomic<Clock*> g_clock{&g_system_clock};

}  // namespace

Clock& clock() { return *g_clock.load(std::memory_order_acquire); }

void set_clock(Clock* replacement) {
  g_clock.store(replacement ? replacement : &g_system_clock, std::memory_order_release);
}

uint64_t cycle_counter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<uint64_t>(monotonic_ns());
#endif
}

}  // namespace platform
