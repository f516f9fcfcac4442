// The game-action bus: send to 0, 1 and 500 listeners beside a plain loop over std::functions
// doing the same work (the floor any dispatch can reach).
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "Ratios.h"
#include "logic/GamePacketSender.h"

namespace {

using varok::game::logic::GameAction;
using varok::game::logic::GamePacketSender;

// Compares sending one action through GamePacketSender with calling the same handlers from a
// vector. Both benchmarks register the same adding lambda as many times as their argument says,
// before the loop, so that just the delivery is timed. main then pairs the runs by listener count.
void BM_BusSend(benchmark::State& state) {
  GamePacketSender sender;
  int sum = 0;
  for (int i = 0; i < state.range(0); ++i) sender.subscribe(7, [&sum](GameAction& a) { sum += a.id; });
  GameAction action(7);
  for (auto _ : state) {
    sender.send(action);
    benchmark::DoNotOptimize(sum);
  }
  // With no listeners a send still counts as one item, so the rate does not drop to zero; with 500
  // it counts as 500.
  state.SetItemsProcessed(state.iterations() * std::max<int64_t>(1, state.range(0)));
}
BENCHMARK(BM_BusSend)->Arg(0)->Arg(1)->Arg(500);

void BM_PlainFunctionLoop(benchmark::State& state) {
  std::vector<std::function<void(GameAction&)>> listeners;
  int sum = 0;
  for (int i = 0; i < state.range(0); ++i) listeners.emplace_back([&sum](GameAction& a) { sum += a.id; });
  GameAction action(7);
  for (auto _ : state) {
    for (auto& listener : listeners) listener(action);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * std::max<int64_t>(1, state.range(0)));
}
BENCHMARK(BM_PlainFunctionLoop)->Arg(0)->Arg(1)->Arg(500);

}  // namespace

int main(int argc, char** argv) {
  // Google Benchmark appends the argument to the name, so each pair needs its Arg above.
  return varok::bench::run_with_ratios(argc, argv,
                                       {{"BM_BusSend/0", "BM_PlainFunctionLoop/0"},
                                        {"BM_BusSend/1", "BM_PlainFunctionLoop/1"},
                                        {"BM_BusSend/500", "BM_PlainFunctionLoop/500"}});
}
