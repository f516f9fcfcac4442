#pragma once
// Maximum matching of x nodes (things that need a place) with y nodes (places), grown one x node
// at a time along augmenting paths. Besides the plain maximum it lets a caller release a single
// pair and ask which x nodes stand between a node and a free place, which the markup checks use.
#include <cstdint>
#include <memory>
#include <vector>

namespace varok::game::lib::maximum_bipartite_matching {

struct Graph {
  // The y nodes each x node may take, in the order the caller added them.
  std::vector<std::vector<int32_t>> adjacency;
  int32_t x_nodes_count = 0;
  int32_t y_nodes_count = 0;
};

class Solver {
 public:
  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Once, on a fresh solver. A graph whose lists do not match its counts is refused (reported).
  void set_graph(std::shared_ptr<Graph> graph);
  // Tries to match the free x node; true when the matching grew by one. Lists are walked from
  // their end and the last free place found wins, so results are reproducible.
  bool augment(int32_t x_node);
  // Augments every x node in order.
  void run();
  bool is_x_node_in_use(int32_t x_node) const;
  void release_x_node(int32_t x_node);
  // The x nodes reachable from the node through places held by other x nodes, in the order
  // of discovery; the node itself is never among them.
  std::vector<int32_t> reachable_x_nodes(int32_t x_node);
  uint32_t matching_size() const;
  // The y node of the x node, -1 when free (or out of range).
  int32_t matched_y(int32_t x_node) const;

 private:
  struct Working;
  bool valid_x(int32_t x_node, const char* check) const;

  std::unique_ptr<Working> m;
};

}  // namespace varok::game::lib::maximum_bipartite_matching
