#pragma once
// The speed of the processor's time-stamp counter, and the process-wide profiling run that a
// developer key starts and stops.
#include <cstdint>
#include <string>

namespace Gleam {

// Time-stamp cycles during 10 ms of the performance counter, times 100; 0 without a counter.
// Busy-waits for the whole span.
int64_t MeasureCyclesPerSecond();
// Measured once per process; never 0 (a failed measurement is stored as 1).
int64_t GetCyclesPerSecond();

class SectionProfiler {
 public:
  static bool IsRunning();
  // Starts a new run, whatever came before.
  static void Start();
  // Ends the run and computes its total time; without a run going on, nothing changes.
  static void Stop();
  // "Total Time: <ms>\n" of the last stopped run.
  static std::string BuildReport();
  // The developer key: starts a run when none is going on, otherwise stops it and shows the
  // report in a box captioned "Perf Results". True when a run was started.
  static bool Toggle();
};

}  // namespace Gleam
