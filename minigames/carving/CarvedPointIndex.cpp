/*
 * Finds the stamps near a place without walking all of them, and uses that to decide whether the
 * marks are carved. Stamps sit in an ordered map that query crosses in jumps; carved_marks_count
 * turns the query results into a graph of marks and stamps, and the solver finds how many can be
 * paired one to one.
 */
#include "minigames/carving/CarvedPointIndex.h"

#include <algorithm>
#include <memory>

#include "logic/BipartiteMatching.h"

namespace varok::carving {

namespace {

namespace matching = game::lib::maximum_bipartite_matching;

// The stamps are 1 x 1, so a row is one pixel high.
constexpr int32_t kRowHeight = 1;

}  // namespace

void CarvedPointIndex::insert(const RectI& rect, int32_t number) {
  // The largest extents only grow until clear; query widens its box by them, so too small a value
  // would lose entries.
  m_widest = std::max(m_widest, rect.width());
  m_tallest = std::max(m_tallest, rect.height());
  m_entries.emplace(Key{rect.top / kRowHeight, rect.left, m_sequence++}, Entry{number, rect});
}

void CarvedPointIndex::clear() {
  m_entries.clear();
  m_sequence = 0;
  m_widest = 0;
  m_tallest = 0;
}

std::vector<CarvedPointIndex::Entry> CarvedPointIndex::query(const RectI& box) const {
  std::vector<Entry> found;
  // An entry that starts up to the widest (tallest) extent before the box may still reach into it.
  const RectI wide(box.left - m_widest, box.top - m_tallest, box.right, box.bottom);
  // This row is included in the walk, and the overlap test drops entries starting at the box's
  // bottom.
  const int32_t last_row = wide.bottom / kRowHeight;
  auto it = m_entries.lower_bound(first_at(wide.top / kRowHeight, wide.left));
  while (it != m_entries.end()) {
    const auto& [row, x, sequence] = it->first;
    if (row > last_row) break;
    if (x < wide.left) {
      // Left of the range, jump ahead within the row; right of it, jump to the next row.
      it = m_entries.lower_bound(first_at(row, wide.left));
    } else if (x >= wide.right) {
      it = m_entries.lower_bound(first_at(row + 1, wide.left));
    } else {
      const RectI& r = it->second.rect;
      if (box.left < r.right && box.top < r.bottom && r.top < box.bottom) found.push_back(it->second);
      ++it;
    }
  }
  return found;
}

uint32_t carved_marks_count(const std::vector<Point2I>& marks, const CarvedPointIndex& stamps,
                            math::Vector2<float> scale, float reach) {
  auto graph = std::make_shared<matching::Graph>();
  graph->x_nodes_count = static_cast<int32_t>(marks.size());
  graph->y_nodes_count = static_cast<int32_t>(stamps.size());
  graph->adjacency.resize(marks.size());
  for (size_t k = 0; k < marks.size(); ++k) {
    const float cx = static_cast<float>(marks[k].x) * scale.x;
    const float cy = static_cast<float>(marks[k].y) * scale.y;
    // Edges are cut to whole pixels: a mark at x 10, scale 2 and reach 5.5 gives 14 to 25, which
    // accepts 1-pixel stamps at 14 to 24.
    const RectI box(static_cast<int>(cx - reach), static_cast<int>(cy - reach), static_cast<int>(cx + reach),
                    static_cast<int>(cy + reach));
    for (const CarvedPointIndex::Entry& entry : stamps.query(box))
      if (entry.number >= 0 && static_cast<size_t>(entry.number) < stamps.size())
        graph->adjacency[k].push_back(entry.number);
  }
  matching::Solver solver;
  solver.set_graph(graph);
  solver.run();
  return solver.matching_size();
}

bool marks_carved(const std::vector<Point2I>& marks, const CarvedPointIndex& stamps, math::Vector2<float> scale,
                  float reach) {
  // A surplus stamp fails here, even when every mark has a partner.
  if (marks.size() != stamps.size()) return false;
  return carved_marks_count(marks, stamps, scale, reach) == marks.size();
}

}  // namespace varok::carving
