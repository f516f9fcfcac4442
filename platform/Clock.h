#pragma once
// Time: milliseconds, the high-resolution performance counter, the processor's cycle counter and
// sleeping. Tests replace the clock to drive timing code faster than real time.
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps around at 2^32 like the system tick count.
  virtual uint32_t tick_count_ms() = 0;
  // The performance counter and its rate in counts per second.
  virtual int64_t performance_counter() = 0;
  virtual int64_t performance_frequency() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;
};

// The clock in use: the system clock unless a test has set another.
Clock& clock();
// Replaces the clock; nullptr restores the system clock. The caller keeps ownership.
void set_clock(Clock* replacement);

inline uint32_t tick_count_ms() { return clock().tick_count_ms(); }
inline int64_t performance_counter() { return clock().performance_counter(); }
inline int64_t performance_frequency() { return clock().performance_frequency(); }
inline void sleep_ms(uint32_t ms) { clock().sleep_ms(ms); }

// The processor's time-stamp counter where there is one, else nanoseconds of the monotonic clock.
uint64_t cycle_counter();

}  // namespace platform
