/*
 * Serves ticks from one process-wide source, chosen at first use and kept with its frequency in a
 * shared state. now() and frequency() read that state, and a timer's span is the difference of two
 * now() values. A switch of source does not convert starts already taken, so running timers have
 * to be started again after it.
 */
#include "src/varok/HiResTimer.h"

#include <atomic>

#include "platform/Clock.h"
#include "src/varok/CpuInfo.h"

namespace varok {
namespace {

struct TickState {
  std::atomic<TickSource> source;
  std::atomic<uint64_t> frequency;
};

TickSource default_source() {
  return choose_tick_source(cpu_info().has_cycle_counter(), platform::performance_frequency());
}

uint64_t frequency_of(TickSource source) {
  return tick_frequency(source, cpu_info().frequency(), platform::performance_frequency());
}

TickState& state() {
  // Initialised once even when several threads come first; later changes go through the atomics.
  static TickState s{default_source(), frequency_of(default_source())};
  return s;
}

}  // namespace

TickSource choose_tick_source(bool cycle_counter_usable, int64_t performance_frequency) {
  if (cycle_counter_usable) return TickSource::cycle_counter;
  if (performance_frequency > 0) return TickSource::performance_counter;
  return TickSource::milliseconds;
}

uint64_t tick_frequency(TickSource source, uint64_t cycle_frequency, int64_t performance_frequency) {
  switch (source) {
    case TickSource::cycle_counter:
      return cycle_frequency;
    case TickSource::performance_counter:
      return static_cast<uint64_t>(performance_frequency);
    // Milliseconds need no figure from the machine, so they share the return below.
    case TickSource::milliseconds:
      break;
  }
  return 1000;
}

uint64_t read_ticks(TickSource source) {
  switch (source) {
    case TickSource::cycle_counter:
      return platform::cycle_counter();
    case TickSource::performance_counter:
      return static_cast<uint64_t>(platform::performance_counter());
    case TickSource::milliseconds:
      break;
  }
  return platform::tick_count_ms();
}

uint64_t HiResTimer::now() { return read_ticks(state().source.load(std::memory_order_relaxed)); }

uint64_t HiResTimer::frequency() { return state().frequency.load(std::memory_order_relaxed); }

float HiResTimer::to_seconds(uint64_t ticks) {
  const uint64_t f = frequency();
  // A source without a known frequency would divide by zero.
  if (f == 0) return 0.0f;
  // The integer division cuts to whole milliseconds: 1234567 ticks at 1000000 a second give 1234,
  // then 1.234.
  return static_cast<float>(ticks * 1000 / f) / 1000.0f;
}

void HiResTimer::use_tick_source(TickSource source) {
  TickState& s = state();
  s.source.store(source);
  s.frequency.store(frequency_of(source));
}

void HiResTimer::use_default_tick_source() { use_tick_source(default_source()); }

TickSource HiResTimer::tick_source() { return state().source.load(); }

}  // namespace varok
