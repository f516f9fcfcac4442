// Generating a by-title level: 500 randomable objects in the object data, 100 places (a fifth of
// them fixed), 20 task elements drawn, every free place filled. The generator's own work beside a
// plain pass that only copies the places into creation records, for a ratio.
#include <benchmark/benchmark.h>

#include <string>

#include "logic/NecessaryObjectsTitles.h"
#include "logic/TaskList.h"
#include "platform/Random.h"
#include "GeneratorLevel.h"

namespace {

using namespace varok::game::logic;

struct TitlesLevel {
  TitlesLevel() {
    generator_bench::fill_level(game, places, 500, 0);
    generator.num = 20;
    generator.output_group = 8;
    std::vector<std::string> titles;
    for (int i = 0; i < 40; ++i) titles.push_back("title/" + std::to_string(i * 6));
    generator.task_elements = make_obj_by_title_elements(titles);
  }
  Game game;
  Places places;
  NecessaryObjectsTitles generator;
};

void BM_GenerateTitlesLevel(benchmark::State& state) {
  TitlesLevel level;
  platform::srand(1);
  size_t made = 0;
  for (auto _ : state) {
    NecessaryObjectsResult result;
    level.generator.generate_objs(result, level.game, level.places, 100, 100);
    made = result.objs.size();
    benchmark::DoNotOptimize(result.task_list);
  }
  state.counters["objs"] = static_cast<double>(made);
}
BENCHMARK(BM_GenerateTitlesLevel);

void BM_CopyPlacesOnly(benchmark::State& state) {
  TitlesLevel level;
  for (auto _ : state) {
    Places copy = level.places;
    std::vector<ObjCreationData> objs;
    for (const Place& place : copy) objs.push_back(place.obj_creation_data());
    benchmark::DoNotOptimize(objs.data());
  }
}
BENCHMARK(BM_CopyPlacesOnly);

}  // namespace
