#include "logic/BipartiteMatching.h"

#include <gtest/gtest.h>

#include "logic/LogCapture.h"

namespace varok::game::lib::maximum_bipartite_matching {
namespace {

using game::logic::test::LogCapture;

std::shared_ptr<Graph> graph_of(std::vector<std::vector<int32_t>> adjacency, int32_t ys) {
  auto g = std::make_shared<Graph>();
  g->x_nodes_count = static_cast<int32_t>(adjacency.size());
  g->y_nodes_count = ys;
  g->adjacency = std::move(adjacency);
  return g;
}

std::vector<int32_t> pairs(const Solver& s, int32_t xs) {
  std::vector<int32_t> out;
  for (int32_t x = 0; x < xs; ++x) out.push_back(s.matched_y(x));
  return out;
}

TEST(BipartiteMatching, ListsAreWalkedFromTheEndAndPathsFlip) {
  Solver s;
  s.set_graph(graph_of({{0, 1}, {1}}, 2));
  EXPECT_TRUE(s.augment(0));
  EXPECT_EQ(pairs(s, 2), (std::vector<int32_t>{1, -1}));
  EXPECT_TRUE(s.augment(1));
  EXPECT_EQ(pairs(s, 2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(s.matching_size(), 2u);
}

TEST(BipartiteMatching, TheFreePlaceFoundLastWins) {
  // x3 and x4 hold y2 and y3 while x0 and x1 settle on y0 and y1, then let them go.
  Solver s;
  s.set_graph(graph_of({{0, 2}, {1, 3}, {0, 1}, {2}, {3}}, 4));
  ASSERT_TRUE(s.augment(3));
  ASSERT_TRUE(s.augment(4));
  ASSERT_TRUE(s.augment(0));
  ASSERT_TRUE(s.augment(1));
  s.release_x_node(3);
  s.release_x_node(4);
  ASSERT_EQ(pairs(s, 5), (std::vector<int32_t>{0, 1, -1, -1, -1}));
  // From x2 the search pops x0 (finds y2), then x1 (finds y3): the last find is used.
  EXPECT_TRUE(s.augment(2));
  EXPECT_EQ(pairs(s, 5), (std::vector<int32_t>{0, 3, 1, -1, -1}));
  EXPECT_EQ(s.matching_size(), 3u);
}

TEST(BipartiteMatching, NodesWithoutPlacesStayFree) {
  LogCapture log;
  Solver empty_list;
  empty_list.set_graph(graph_of({{}, {0}}, 1));
  EXPECT_FALSE(empty_list.augment(0));
  EXPECT_EQ(empty_list.matching_size(), 0u);
  Solver no_ys;
  no_ys.set_graph(graph_of({{}, {}}, 0));
  no_ys.run();
  EXPECT_EQ(no_ys.matching_size(), 0u);
  EXPECT_FALSE(no_ys.is_x_node_in_use(1));
  EXPECT_FALSE(log.has("EXPECT"));
}

TEST(BipartiteMatching, ReleaseAndReachable) {
  LogCapture log;
  Solver s;
  s.set_graph(graph_of({{0}, {0, 1}, {1, 2}, {3}}, 4));
  s.run();
  ASSERT_EQ(s.matching_size(), 4u);
  ASSERT_EQ(pairs(s, 4), (std::vector<int32_t>{0, 1, 2, 3}));
  // From x0: nobody else can reach y0's holder... x0's only place is its own.
  EXPECT_TRUE(s.reachable_x_nodes(0).empty());
  // From x2: y2 is its own, y1 is x1's; from x1, y0 is x0's.
  EXPECT_EQ(s.reachable_x_nodes(2), (std::vector<int32_t>{1, 0}));
  s.release_x_node(1);
  EXPECT_FALSE(s.is_x_node_in_use(1));
  EXPECT_EQ(s.matching_size(), 3u);
  s.release_x_node(1);  // already free: nothing, silently
  EXPECT_EQ(s.matching_size(), 3u);
  EXPECT_EQ(s.reachable_x_nodes(1), (std::vector<int32_t>{0}));
  EXPECT_TRUE(s.augment(1));
  EXPECT_EQ(s.matching_size(), 4u);
  EXPECT_FALSE(log.has("EXPECT"));
}

TEST(BipartiteMatching, MisuseIsReportedAndChangesNothing) {
  LogCapture log;
  Solver unset;
  unset.run();
  EXPECT_TRUE(log.has("EXPECT: m.graph"));

  Solver s;
  s.set_graph(graph_of({{0, 1}, {0}}, 2));
  ASSERT_TRUE(s.augment(0));
  // A second search from a matched node would leave its old place claimed twice.
  EXPECT_FALSE(s.augment(0));
  EXPECT_TRUE(log.has("EXPECT: !is_x_node_in_use(x_node)"));
  EXPECT_FALSE(s.augment(7));
  EXPECT_EQ(s.matching_size(), 1u);
  EXPECT_TRUE(s.augment(1));
  EXPECT_EQ(pairs(s, 2), (std::vector<int32_t>{1, 0}));

  Solver bad;
  bad.set_graph(graph_of({{0, 5}}, 2));
  EXPECT_TRUE(log.has("EXPECT: graph adjacency"));
  bad.run();
  EXPECT_EQ(bad.matching_size(), 0u);
}

}  // namespace
}  // namespace varok::game::lib::maximum_bipartite_matching
