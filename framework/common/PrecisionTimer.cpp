/*
 * Turns the span between two counter readings into milliseconds, refreshed on Stop and on queries
 * while running.
 */
#include "framework/common/PrecisionTimer.h"

#include "platform/Clock.h"

namespace Gleam {

void PrecisionTimer::Start() {
  mRunning = true;
  mStart = platform::performance_counter();
}

void PrecisionTimer::Stop() {
  if (!mRunning) return;
  Measure();
  mRunning = false;
}

double PrecisionTimer::ElapsedMilliseconds() {
  if (mRunning) Measure();
  return mDuration;
}

void PrecisionTimer::Measure() {
  const int64_t now = platform::performance_counter();
  const int64_t frequency = platform::performance_frequency();
  // Without a usable frequency the previous duration stands.
  if (frequency <= 0) return;
  // 5 ticks at 2000 per second: 5000 / 2000 = 2.5 ms.
  mDuration = static_cast<double>((now - mStart) * 1000) / static_cast<double>(frequency);
}

}  // namespace Gleam
