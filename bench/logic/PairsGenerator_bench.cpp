// Generating a pairs level in task mode num: N objects in the object data (each title carried by
// two of them), 100 places (a fifth of them fixed), 10 pairs asked for, random filling to half.
// The pair options come from every two objects of the table, and the generator reserves room for
// the square of the object count: the reserve alone is measured beside it, with its size.
#include <benchmark/benchmark.h>

#include <string>

#include "logic/Game.h"
#include "logic/NecessaryObjectsPairs.h"
#include "logic/ObjData.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "logic/TasksListPairs.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"

namespace {

using namespace varok::game::logic;

struct Level {
  explicit Level(int n) : generator(pairs_task_mode_num) {
    varok::gleam::app_config().sync_values();
    auto data = std::make_shared<ObjsDataManager::Data>();
    for (int i = 0; i < n; ++i) {
      const std::string name = "obj" + std::to_string(i);
      auto presentation = std::make_shared<PresentationData>();
      presentation->id = varok::StrDup(name);
      presentation->title_key = varok::StrDup("title/" + std::to_string(i % (n / 2)));
      presentation->keys.add(i % 2 ? "odd" : "even");
      data->presentations[presentation->id] = presentation;
      auto obj = std::make_shared<StaticObjData>();
      obj->name = presentation->id;
      obj->randomable = true;
      obj->states.push_back(ObjState{presentation->id, {}});
      data->objs[obj->name] = obj;
    }
    game.objs_data_manager() = ObjsDataManager(data);
    for (int i = 0; i < 100; ++i) {
      Place place(i, ObjDrawingParams(0, 0, {static_cast<float>(i * 10), 0}, i, true));
      if (i % 5 == 0) place.obj_creation_data().obj_data_name = varok::StrDup("obj" + std::to_string(i * 3 + 1));
      if (i % 3 == 0) place.keys().add("odd");
      places.push_back(place);
    }
    generator.num = 10;
    generator.output_group = 1;
  }
  Game game;
  Places places;
  NecessaryObjectsPairs generator;
};

void BM_GeneratePairsLevel(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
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
