// The carving's completion test as the screen asks it every frame: 50 marks of a pattern, each
// with a stamp near it and the marks close enough that a stamp lies near two of them on average
// (112 pairs). Beside it, Boost.Graph's edmonds_maximum_cardinality_matching on the same graph
// of marks and stamps (built once; the matching alone is timed), and our matching on it alone.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/max_cardinality_matching.hpp>

#include <cstdint>
#include <vector>

#include "logic/BipartiteMatching.h"
#include "minigames/carving/CarvedPointIndex.h"

namespace {

using varok::carving::CarvedPointIndex;
using varok::carving::Point2I;
namespace mbm = varok::game::lib::maximum_bipartite_matching;

constexpr int kMarks = 50;
constexpr float kReach = 6;
const varok::math::Vector2<float> kCarvingScale{2, 2};

// Marks 4 pattern pixels apart in rows of ten (8 tablet pixels: a stamp between two reaches
// both), and one stamp per mark, shifted a little, inserted in a scrambled order.
struct Pattern {
  Pattern() {
    for (int k = 0; k < kMarks; ++k) marks.push_back({10 + 4 * (k % 10), 10 + 4 * (k / 10)});
    uint32_t state = 12345;
    auto next = [&state] {
      state = state * 214013u + 2531011u;
      return (state >> 16) & 0x7FFFu;
    };
    std::vector<int> order(kMarks);
    for (int k = 0; k < kMarks; ++k) order[static_cast<size_t>(k)] = k;
    for (int k = kMarks - 1; k > 0; --k)
      std::swap(order[static_cast<size_t>(k)], order[next() % static_cast<uint32_t>(k + 1)]);
    for (int n = 0; n < kMarks; ++n) {
      const Point2I& m = marks[static_cast<size_t>(order[static_cast<size_t>(n)])];
      const int x = 2 * m.x + static_cast<int>(next() % 9) - 4;
      const int y = 2 * m.y + static_cast<int>(next() % 9) - 4;
      stamps.insert({x, y, x + 1, y + 1}, n);
    }
    // The same edges the completion test finds, for the peers.
    for (size_t k = 0; k < marks.size(); ++k) {
      const float cx = static_cast<float>(marks[k].x) * kCarvingScale.x;
      const float cy = static_cast<float>(marks[k].y) * kCarvingScale.y;
      for (const auto& e : stamps.query({static_cast<int>(cx - kReach), static_cast<int>(cy - kReach),
                                         static_cast<int>(cx + kReach), static_cast<int>(cy + kReach)}))
        edges.emplace_back(static_cast<int>(k), e.number);
    }
  }
  std::vector<Point2I> marks;
  CarvedPointIndex stamps;
  std::vector<std::pair<int, int>> edges;
};

void BM_CarvingCompletionTest50Marks(benchmark::State& state) {
  const Pattern pattern;
  bool carved = false;
  for (auto _ : state) {
    carved = varok::carving::marks_carved(pattern.marks, pattern.stamps, kCarvingScale, kReach);
    benchmark::DoNotOptimize(carved);
  }
  state.counters["carved"] = carved ? 1 : 0;
  state.counters["edges"] = static_cast<double>(pattern.edges.size());
}
BENCHMARK(BM_CarvingCompletionTest50Marks)->Unit(benchmark::kMicrosecond);

void BM_OurMatchingOnTheSameGraph(benchmark::State& state) {
  const Pattern pattern;
  auto graph = std::make_shared<mbm::Graph>();
  graph->x_nodes_count = kMarks;
  graph->y_nodes_count = kMarks;
  graph->adjacency.resize(kMarks);
  for (const auto& [mark, stamp] : pattern.edges) graph->adjacency[static_cast<size_t>(mark)].push_back(stamp);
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
BENCHMARK(BM_OurMatchingOnTheSameGraph)->Unit(benchmark::kMicrosecond);

void BM_BoostEdmondsOnTheSameGraph(benchmark::State& state) {
  const Pattern pattern;
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
  Graph graph(2 * kMarks);
  for (const auto& [mark, stamp] : pattern.edges)
    boost::add_edge(static_cast<size_t>(mark), static_cast<size_t>(kMarks + stamp), graph);
  std::vector<boost::graph_traits<Graph>::vertex_descriptor> mate(2 * kMarks);
  size_t size = 0;
  for (auto _ : state) {
    boost::edmonds_maximum_cardinality_matching(graph, &mate[0]);
    size = boost::matching_size(graph, &mate[0]);
    benchmark::DoNotOptimize(size);
  }
  state.counters["matching_size"] = static_cast<double>(size);
}
BENCHMARK(BM_BoostEdmondsOnTheSameGraph)->Unit(benchmark::kMicrosecond);

}  // namespace
