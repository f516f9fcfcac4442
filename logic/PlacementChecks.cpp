/*
 * Answers both placement questions by building a bipartite graph from the fit test and letting a
 * solver grow a matching one object node at a time. PlacementCheck::run adds title nodes before
 * random ones and relies on that order when it reads the matching size. GroupsPlacementCheck::run
 * first turns each need into mandatory and optional lists with prepare, then numbers the nodes in
 * the order of m_groups_info. The three node index functions rebuild that numbering from the list
 * sizes, so they describe the graph of the latest run and must change together with its loops.
 */
#include "logic/PlacementChecks.h"

#include <algorithm>
#include <numeric>

#include "logic/NecessaryObjects.h"
#include "logic/Report.h"

namespace varok::game::logic {

namespace mbm = lib::maximum_bipartite_matching;

namespace {

std::vector<int32_t> fitting_places(const ObjsDataManager& manager, const ObjData& data, const Places& places) {
  std::vector<int32_t> list;
  for (size_t p = 0; p < places.size(); ++p) {
    if (fits_place(manager, data, places[p])) list.push_back(static_cast<int32_t>(p));
  }
  return list;
}

}  // namespace

bool PlacementCheck::run(const ObjsDataManager& manager, const std::vector<ObjDataList>& title_candidates,
                         const ObjDataList& random_objs, int extra_count, const Places& free_places) {
  graph = std::make_shared<mbm::Graph>();
  graph->y_nodes_count = static_cast<int32_t>(free_places.size());
  // A title's candidates share one node: a place is listed as soon as one non-null candidate fits
  // it, so whichever of them is used, the title takes up a single place.
  for (const ObjDataList& candidates : title_candidates) {
    std::vector<int32_t> list;
    for (size_t p = 0; p < free_places.size(); ++p) {
      const bool fits = std::any_of(candidates.begin(), candidates.end(), [&](const ObjDataPtr& data) {
        return data && fits_place(manager, *data, free_places[p]);
      });
      if (fits) list.push_back(static_cast<int32_t>(p));
    }
    graph->adjacency.push_back(std::move(list));
  }
  // A null entry still gets a node, with no places to take. It keeps the node numbers in step with
  // random_objs but can't add to the matching.
  for (const ObjDataPtr& data : random_objs) {
    graph->adjacency.push_back(data ? fitting_places(manager, *data, free_places) : std::vector<int32_t>{});
  }
  graph->x_nodes_count = static_cast<int32_t>(graph->adjacency.size());

  mbm::Solver solver;
  solver.set_graph(graph);
  const auto titles = static_cast<int32_t>(title_candidates.size());
  // Titles are matched first because an augmenting path may move a matched node to another place
  // but never leaves it without one. The random nodes that follow therefore can't cost a title its
  // place.
  for (int32_t x = 0; x < titles; ++x) solver.augment(x);
  if (solver.matching_size() != static_cast<uint32_t>(titles)) return false;
  for (int32_t x = titles; x < graph->x_nodes_count; ++x) solver.augment(x);
  // All titles are matched by now, so whatever exceeds their number is random objects: 3 titles
  // and an extra_count of 2 need a matching of 5. A negative extra_count asks for nothing more,
  // and the 64-bit sum can't overflow.
  return static_cast<int64_t>(solver.matching_size()) >= int64_t{titles} + std::max(extra_count, 0);
}

// Fills the least-held candidates level by level. With candidates A, B, C, counts 0, 0, 2 and
// remaining 5, two rounds over A and B make A, B, A, B mandatory; all three then stand at 2 with
// one object left, so A, B, C become optional with optional_count 1.
GroupsPlacementCheck::GroupInfo GroupsPlacementCheck::prepare(const GroupNeed& need) {
  GroupInfo info;
  if (need.candidates.empty() || need.remaining <= 0) return info;
  if (need.counts.size() != need.candidates.size()) report("counts.size() == candidates.size()");
  const size_t n = need.candidates.size();
  // A missing or negative count is taken as 0, so a counts list of the wrong length is reported
  // but not read past its end.
  auto count_of = [&](size_t i) { return i < need.counts.size() ? std::max(need.counts[i], 0) : 0; };
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return count_of(a) < count_of(b); });

  const int64_t remaining = need.remaining;
  int64_t placed = 0;
  size_t bottom = 0;  // the bottom set is order[0, bottom)
  while (bottom < n) {
    const int level = count_of(order[bottom]);
    while (bottom < n && count_of(order[bottom]) == level) ++bottom;
    const bool top = bottom == n;
    // This many rounds lift the bottom set to the count of the next candidate. Once the set holds
    // all candidates there is no next level, and only the exhausted need ends the rounds.
    const int64_t repeats = top ? 0 : int64_t{count_of(order[bottom])} - level;
    // Every round places the whole bottom set, so the top level ends within `remaining` rounds.
    for (int64_t round = 0; top || round < repeats; ++round) {
      if (remaining < placed + static_cast<int64_t>(bottom)) {
        // The rest is too small for a whole round, so optional_count lies between 1 and bottom -
        // 1. When nothing is left, optional stays empty.
        if (remaining > placed) {
          for (size_t i = 0; i < bottom; ++i) info.optional.push_back(need.candidates[order[i]]);
          info.optional_count = static_cast<int>(remaining - placed);
        }
        return info;
      }
      for (size_t i = 0; i < bottom; ++i) info.mandatory.push_back(need.candidates[order[i]]);
      placed += static_cast<int64_t>(bottom);
    }
  }
  return info;
}

int32_t GroupsPlacementCheck::first_mandatory_node(size_t group) const {
  if (group >= m_groups_info.size()) {
    report("group_dst_index < m_groups_info.size()");
    return 0;
  }
  int32_t first = 0;
  for (size_t g = 0; g < group; ++g) {
    first += static_cast<int32_t>(m_groups_info[g].mandatory.size() + m_groups_info[g].optional.size());
  }
  return first;
}

int32_t GroupsPlacementCheck::first_optional_node(size_t group) const {
  if (group >= m_groups_info.size()) {
    report("group_index < m_groups_info.size()");
    return 0;
  }
  return first_mandatory_node(group) + static_cast<int32_t>(m_groups_info[group].mandatory.size());
}

// The end is exclusive and equals the next group's first mandatory node: a group starting at 0
// with 4 mandatory and 3 optional objects ends at 7.
int32_t GroupsPlacementCheck::end_of_nodes(size_t group) const {
  if (group >= m_groups_info.size()) {
    report("group_index < m_groups_info.size()");
    return 0;
  }
  return first_optional_node(group) + static_cast<int32_t>(m_groups_info[group].optional.size());
}

bool GroupsPlacementCheck::run(const ObjsDataManager& manager, const std::vector<GroupNeed>& needs,
                               const Places& free_places) {
  m_groups_info.clear();
  for (const GroupNeed& need : needs) m_groups_info.push_back(prepare(need));

  // A group that must place k of its n optional objects gets n - k stand-in places that only its
  // optional nodes may take: every node must then be matched, and at most n - k of a group's
  // optional nodes can be matched to a stand-in, so at least k of them get a real place. A full
  // matching of all nodes exists exactly when the groups can be satisfied, and growing the
  // matching one node at a time finds one whenever it exists.
  graph = std::make_shared<mbm::Graph>();
  auto next_stand_in = static_cast<int32_t>(free_places.size());
  for (const GroupInfo& info : m_groups_info) {
    for (const ObjDataPtr& data : info.mandatory) {
      graph->adjacency.push_back(data ? fitting_places(manager, *data, free_places) : std::vector<int32_t>{});
    }
    const auto stand_ins = static_cast<int32_t>(info.optional.size()) - info.optional_count;
    for (const ObjDataPtr& data : info.optional) {
      std::vector<int32_t> list = data ? fitting_places(manager, *data, free_places) : std::vector<int32_t>{};
      for (int32_t s = 0; s < stand_ins; ++s) list.push_back(next_stand_in + s);
      graph->adjacency.push_back(std::move(list));
    }
    next_stand_in += std::max(stand_ins, 0);
  }
  graph->x_nodes_count = static_cast<int32_t>(graph->adjacency.size());
  graph->y_nodes_count = next_stand_in;

  mbm::Solver solver;
  solver.set_graph(graph);
  for (int32_t x = 0; x < graph->x_nodes_count; ++x) {
    // A node that finds no augmenting path now won't find one after further nodes are matched, so
    // the answer is already settled.
    if (!solver.augment(x)) return false;
  }
  return true;
}

}  // namespace varok::game::logic
