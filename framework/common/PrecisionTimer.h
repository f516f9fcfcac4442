#pragma once
// A stopwatch on the performance counter with results in milliseconds.
#include <cstdint>

namespace Gleam {

class PrecisionTimer {
 public:
  PrecisionTimer() = default;

  void Start();
  // The duration from the start stays readable after the stop; a second stop changes nothing.
  void Stop();
  // The running span, or the last measured one once stopped; 0 for a timer never started.
  double ElapsedMilliseconds();
  bool IsRunning() const { return mRunning; }

 private:
  void Measure();

  int64_t mStart = 0;
  double mDuration = 0.0;
  bool mRunning = false;
};

}  // namespace Gleam
