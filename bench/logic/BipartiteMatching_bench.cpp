// Maximum matching on a sparse 2,000 x 2,000 graph (1 to 5 places per x node, about 3 on
// average), the size the markup checks never reach in practice. bench/logic/matching_networkx.py
// builds the same graph and times networkx's Hopcroft-Karp on it for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "logic/BipartiteMatching.h"

namespace {

namespace mbm = varok::game::lib::maximum_bipartite_matching;

// The same generator as the Python script, so both match the very same graph.
struct Lcg {
  uint32_t state = 12345;
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  }
};

std::shared_ptr<mbm::Graph> sparse_graph(int32_t n) {
  Lcg rng;
  auto graph = std::make_shared<mbm::Graph>();
  graph->x_nodes_count = n;
  graph->y_nodes_count = n;
  graph->adjacency.resize(static_cast<size_t>(n));
  for (auto& list : graph->adjacency) {
    const uint32_t degree = 1 + rng.next() % 5;
    for (uint32_t d = 0; d < degree; ++d) {
      const uint32_t high = rng.next();
      list.push_back(static_cast<int32_t>(((high << 15) | rng.next()) % static_cast<uint32_t>(n)));
    }
  }
  return graph;
}

void BM_MatchingSparse2000(benchmark::State& state) {
  const auto graph = sparse_graph(2000);
  uint32_t size = 0;
  for (auto _ : state) {
    mbm::Solver solver;
    solver.set_graph(graph);
    solver.run();
    size = solver.matching_size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["matching_size"] = size;
}
BENCHMARK(BM_MatchingSparse2000)->Unit(benchmark::kMillisecond);

}  // namespace
