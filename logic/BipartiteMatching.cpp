/*
 * Pairs x nodes with y nodes of a graph so that as many as possible are matched, growing the
 * matching by one augmenting path at a time. A graph is set first, which clears the matching;
 * pairs are then added singly or for all x nodes in one run, and can be released again. The two
 * searches share one stack and one mark table, so neither keeps anything for the next call.
 */
#include "logic/BipartiteMatching.h"

#include <string>

#include "logic/Report.h"

namespace varok::game::lib::maximum_bipartite_matching {

using logic::report;

// x_match and y_match mirror each other: if x_match[x] is y, then y_match[y] is x, and -1 means
// free. matching_size counts these pairs, so all three change together.
struct Solver::Working {
  std::shared_ptr<Graph> graph;
  uint32_t matching_size = 0;
  std::vector<int32_t> stack;
  // One entry per x node: augment stores the x node it was reached from, reachable_x_nodes a plain
  // 0 or 1.
  std::vector<int32_t> marks;
  std::vector<int32_t> x_match;
  std::vector<int32_t> y_match;
};

Solver::Solver() : m(std::make_unique<Working>()) {}
Solver::~Solver() = default;

namespace {

bool graph_consistent(const Graph& graph) {
  if (graph.x_nodes_count < 0 || graph.y_nodes_count < 0) return false;
  if (graph.adjacency.size() != static_cast<size_t>(graph.x_nodes_count)) return false;
  for (const auto& list : graph.adjacency) {
    for (int32_t y : list) {
      if (y < 0 || y >= graph.y_nodes_count) return false;
    }
  }
  return true;
}

}  // namespace

// A null graph leaves both tables empty, so valid_x turns away every index before the graph is
// dereferenced. The lists are checked only here, and the graph stays shared, so later changes to
// it must keep within the same counts.
void Solver::set_graph(std::shared_ptr<Graph> graph) {
  // A bad list would index past the match tables; refusing it leaves the solver inert.
  if (graph && !graph_consistent(*graph)) {
    report("graph adjacency within x_nodes_count and y_nodes_count");
    graph.reset();
  }
  m->graph = std::move(graph);
  m->matching_size = 0;
  const size_t xs = m->graph ? static_cast<size_t>(m->graph->x_nodes_count) : 0;
  const size_t ys = m->graph ? static_cast<size_t>(m->graph->y_nodes_count) : 0;
  m->stack.clear();
  // Marks let each x node onto the stack at most once per search, so this capacity is enough.
  m->stack.reserve(xs);
  m->x_match.assign(xs, -1);
  m->y_match.assign(ys, -1);
}

bool Solver::valid_x(int32_t x_node, const char* check) const {
  if (x_node >= 0 && static_cast<size_t>(x_node) < m->x_match.size()) return true;
  report(check);
  return false;
}

bool Solver::augment(int32_t a) {
  if (!valid_x(a, "x_node < x_nodes_count")) return false;
  // Searching from a matched node would flip a path onto it and leave its old place claimed.
  if (m->x_match[static_cast<size_t>(a)] >= 0) {
    report("!is_x_node_in_use(x_node)");
    return false;
  }
  const Graph& graph = *m->graph;
  auto& marks = m->marks;
  auto& stack = m->stack;
  stack.clear();
  marks.assign(static_cast<size_t>(graph.x_nodes_count), -1);
  stack.push_back(a);
  marks[static_cast<size_t>(a)] = a;
  int32_t last_x = -1;
  int32_t last_y = -1;
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    const auto& list = graph.adjacency[static_cast<size_t>(x)];
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const int32_t y = *it;
      const int32_t x2 = m->y_match[static_cast<size_t>(y)];
      if (x2 < 0) {
        last_x = x;
        last_y = y;
        // Leaves only this node's list. Nodes still on the stack are searched too, and the last
        // free y found ends the path.
        break;
      }
      if (marks[static_cast<size_t>(x2)] < 0) {
        marks[static_cast<size_t>(x2)] = x;
        stack.push_back(x2);
      }
    }
  }
  if ((last_x >= 0) != (last_y >= 0)) report("(x_node_last_index >= 0) == (y_node_last_index >= 0)");
  if (last_x < 0 || last_y < 0) return false;

  ++m->matching_size;
  int32_t cx = last_x;
  int32_t cy = last_y;
  // Walks back to a, giving each x node the new y and passing its old y to the node before it.
  // With lists x0: {1, 0} and x1: {0}, x0 first takes y0; augmenting x1 then moves x0 to y1 and
  // gives y0 to x1.
  while (cx != a) {
    const int32_t px = marks[static_cast<size_t>(cx)];
    const int32_t py = m->x_match[static_cast<size_t>(cx)];
    m->x_match[static_cast<size_t>(cx)] = cy;
    m->y_match[static_cast<size_t>(cy)] = cx;
    cx = px;
    cy = py;
  }
  m->x_match[static_cast<size_t>(a)] = cy;
  m->y_match[static_cast<size_t>(cy)] = a;
  return true;
}

void Solver::run() {
  if (!m->graph) {
    report("m.graph");
    return;
  }
  // Pairs already made stay matched, though their y may change. One pass is enough, since an x
  // node without an augmenting path gains none from later augmentations.
  for (int32_t x = 0; x < m->graph->x_nodes_count; ++x) {
    if (m->x_match[static_cast<size_t>(x)] < 0) augment(x);
  }
}

bool Solver::is_x_node_in_use(int32_t x_node) const { return matched_y(x_node) >= 0; }

int32_t Solver::matched_y(int32_t x_node) const {
  if (x_node < 0 || static_cast<size_t>(x_node) >= m->x_match.size()) return -1;
  return m->x_match[static_cast<size_t>(x_node)];
}

void Solver::release_x_node(int32_t x_node) {
  if (!valid_x(x_node, "x_node < x_nodes_count")) return;
  const int32_t y = m->x_match[static_cast<size_t>(x_node)];
  if (y < 0) return;
  m->y_match[static_cast<size_t>(y)] = -1;
  m->x_match[static_cast<size_t>(x_node)] = -1;
  // The size is unsigned and would wrap round if lowered from 0.
  if (m->matching_size == 0) {
    report("m.matching_size > 0");
  } else {
    --m->matching_size;
  }
}

// Follows listed y nodes to the x nodes holding them, ignoring free y nodes and leaving out s
// itself. If s is unmatched, releasing any one node of the result opens a path for s.
std::vector<int32_t> Solver::reachable_x_nodes(int32_t s) {
  std::vector<int32_t> result;
  if (!valid_x(s, "x_node < x_nodes_count")) return result;
  const Graph& graph = *m->graph;
  auto& marks = m->marks;
  auto& stack = m->stack;
  stack.clear();
  marks.assign(static_cast<size_t>(graph.x_nodes_count), 0);
  result.reserve(static_cast<size_t>(graph.x_nodes_count));
  stack.push_back(s);
  marks[static_cast<size_t>(s)] = 1;
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    const auto& list = graph.adjacency[static_cast<size_t>(x)];
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      const int32_t x2 = m->y_match[static_cast<size_t>(*it)];
      if (x2 >= 0 && marks[static_cast<size_t>(x2)] == 0) {
        result.push_back(x2);
        marks[static_cast<size_t>(x2)] = 1;
        stack.push_back(x2);
      }
    }
  }
  return result;
}

uint32_t Solver::matching_size() const { return m->matching_size; }

}  // namespace varok::game::lib::maximum_bipartite_matching
