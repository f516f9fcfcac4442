// Measuring a new five-point path, as a ghost or the fairy does at the end of each path, beside
// its floor: evaluating the same curve 100,000 times, which is what the measuring samples.
// Goal: within 1.5x of the floor and under 3 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "Gui/scene/FlightPath.h"

namespace {

using varok::game::gui::PathPoint;

const std::vector<PathPoint> kPoints{{512, 384}, {100, 600}, {900, 120}, {300, 250}, {800, 700}};

void BM_MeasurePath(benchmark::State& state) {
  varok::g::CubicVector2Interpolator path;
  for (auto _ : state) {
    varok::game::gui::measure_path(kPoints, 0.0f, path);
    benchmark::DoNotOptimize(path.keys().data());
  }
}
BENCHMARK(BM_MeasurePath)->Unit(benchmark::kMillisecond);

void BM_EvaluateCurve(benchmark::State& state) {
  varok::g::CubicVector2Interpolator curve;
  float t = 0;
  curve.add_key(kPoints[0], 0);
  for (size_t i = 1; i < kPoints.size(); ++i) {
    t += (kPoints[i] - kPoints[i - 1]).length();
    curve.add_key(kPoints[i], t);
  }
  const float step = t / 100000;
  for (auto _ : state) {
    PathPoint sum{};
    for (int i = 0; i < 100000; ++i) sum += curve.value(static_cast<float>(i) * step);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_EvaluateCurve)->Unit(benchmark::kMillisecond);

}  // namespace
