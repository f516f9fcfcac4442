#include "framework/common/SectionProfiler.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace Gleam {
namespace {

int64_t gCyclesPerSecond = 0;

struct Run {
  bool running = false;
  uint64_t startCount = 0;
  double totalTime = 0.0;
};
Run gRun;

}  // namespace

int64_t MeasureCyclesPerSecond() {
  // The thread keeps its priority for the 10 ms: a preempted wait only makes the figure a little
  // high, and nothing else depends on it being exact.
  const int64_t frequency = platform::performance_frequency();
  if (frequency <= 0) return 0;
  const int64_t target = platform::performance_counter() + frequency / 100;
  const uint64_t first = platform::cycle_counter();
  uint64_t second = first;
  // Busy, not asleep, so that the two readings bracket exactly the span. A counter that stops
  // moving (a test's clock) must not hang the program: give up after far longer than 10 ms
  // would take on any processor.
  constexpr uint64_t give_up = 10000000000ull;
  while (platform::performance_counter() < target) {
    second = platform::cycle_counter();
    if (second - first > give_up) break;
  }
  second = platform::cycle_counter();
  return static_cast<int64_t>((second - first) * 100);
}

int64_t GetCyclesPerSecond() {
  if (gCyclesPerSecond <= 0) {
    const int64_t measured = MeasureCyclesPerSecond();
    gCyclesPerSecond = measured > 0 ? measured : 1;
  }
  return gCyclesPerSecond;
}

bool SectionProfiler::IsRunning() { return gRun.running; }

void SectionProfiler::Start() {
  gRun.running = true;
  gRun.startCount = platform::cycle_counter();
}

void SectionProfiler::Stop() {
  if (!gRun.running) return;
  const uint64_t end = platform::cycle_counter();
  gRun.running = false;
  gRun.totalTime = static_cast<double>(end - gRun.startCount) * 1000.0 / static_cast<double>(GetCyclesPerSecond());
}

std::string SectionProfiler::BuildReport() {
  char text[64];
  std::snprintf(text, sizeof text, "Total Time: %.2f\n", gRun.totalTime);
  return text;
}

bool SectionProfiler::Toggle() {
  if (!IsRunning()) {
    Start();
    return true;
  }
  Stop();
  platform::message_box(BuildReport(), "Perf Results", platform::kMbOk);
  return false;
}

}  // namespace Gleam
