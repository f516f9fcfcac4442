// Generating a pairs level in task mode num: N objects in the object data (each title carried by
// two of them), 100 places (a fifth of them fixed), 10 pairs asked for, random filling to half.
// The pair options come from every two objects of the table, and the generator reserves room for
// the square of the object count: the reserve alone is measured beside it, with its size.
#include <benchmark/benchmark.h>

#include <string>

#include "logic/NecessaryObjectsPairs.h"
#include "logic/TasksListPairs.h"
#include "platform/Random.h"
#include "GeneratorLevel.h"

namespace {

using namespace varok::game::logic;

struct PairsLevel {
  explicit PairsLevel(int n) : generator(pairs_task_mode_num) {
    generator_bench::fill_level(game, places, n, 1);
    generator.num = 10;
    generator.output_group = 1;
  }
  Game game;
  Places places;
  NecessaryObjectsPairs generator;
};

void BM_GeneratePairsLevel(benchmark::State& state) {
  PairsLevel level(static_cast<int>(state.range(0)));
  platform::srand(1);
  size_t made = 0;
  for (auto _ : state) {
    NecessaryObjectsResult result;
    level.generator.generate_objs(result, level.game, level.places, 50, 100);
    made = result.objs.size();
    benchmark::DoNotOptimize(result.task_list);
  }
  state.counters["objs"] = static_cast<double>(made);
}
BENCHMARK(BM_GeneratePairsLevel)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReserveSquareOfOptions(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    std::vector<NecessaryObjectsPairs::Option> options;
    options.reserve(n * n);
    benchmark::DoNotOptimize(options.data());
  }
  state.counters["reserved_MB"] = static_cast<double>(n * n * sizeof(NecessaryObjectsPairs::Option)) / 1e6;
}
BENCHMARK(BM_ReserveSquareOfOptions)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
