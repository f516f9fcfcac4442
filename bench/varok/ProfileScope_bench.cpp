// The price of profiling a scope, beside the clock reading it is built on.
#include <benchmark/benchmark.h>

#include "platform/Clock.h"
#include "src/varok/Profiler.h"

namespace {

void BM_PerformanceCounter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::performance_counter());
}
BENCHMARK(BM_PerformanceCounter);

void BM_CycleCounter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::cycle_counter());
}
BENCHMARK(BM_CycleCounter);

// A block that is already open: what a nested start() of a running block costs (the scope is
// not measured again).
void BM_ProfileBlockInactive(benchmark::State& state) {
  varok::ProfileBlock outer("bench outer");
  varok::ProfileBlock open("bench open");
  for (auto _ : state) {
    open.start();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProfileBlockInactive);

// A scope measured in full: open and close under a running parent, its node already made.
void BM_ProfileBlockActive(benchmark::State& state) {
  varok::ProfileBlock outer("bench outer");
  for (auto _ : state) {
    varok::ProfileBlock scope("bench scope");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ProfileBlockActive);

}  // namespace
