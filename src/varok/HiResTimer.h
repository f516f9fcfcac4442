#pragma once
// Interval timing on the fastest tick the machine offers: the processor's cycle counter when the
// processor identification vouches for it, else the performance counter, else milliseconds.
#include <cstdint>

namespace varok {

enum class TickSource { cycle_counter, performance_counter, milliseconds };

// The source a process settles on, given what the processor and the system report.
TickSource choose_tick_source(bool cycle_counter_usable, int64_t performance_frequency);
// Ticks per second of a source.
uint64_t tick_frequency(TickSource source, uint64_t cycle_frequency, int64_t performance_frequency);
// The current tick of a source; the millisecond count has a high half of 0.
uint64_t read_ticks(TickSource source);

class HiResTimer {
 public:
  // The start becomes the current tick plus the offset.
  void start(uint64_t offset = 0) { m_start = now() + offset; }
  // The start becomes the current tick less the elapsed count, or 0 when the count is larger.
  void restart(uint64_t elapsed = 0) {
    const uint64_t t = now();
    m_start = elapsed > t ? 0 : t - elapsed;
  }
  uint64_t elapsed() const { return now() - m_start; }
  float elapsed_seconds() const { return to_seconds(elapsed()); }

  // Ticks per second of the process-wide source, settled at the first use.
  static uint64_t frequency();
  static uint64_t now();
  // Whole milliseconds of ticks, as seconds.
  static float to_seconds(uint64_t ticks);

  // Pins the process-wide source (and its frequency, read now); tests drive the timer through a
  // replaced platform clock this way. use_default_tick_source goes back to the settled choice.
  static void use_tick_source(TickSource source);
  static void use_default_tick_source();
  static TickSource tick_source();

 private:
  uint64_t m_start = 0;
};

}  // namespace varok
