#pragma once
// The stamps of one instrument, kept by row and then by left edge so that a box query walks only
// the rows it covers; and the test that pairs each mark of the pattern with a stamp near it.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "src/varok/math/Rect.h"

namespace varok::carving {

using Point2I = math::Point2<int>;
using RectI = math::Rect2<int>;

class CarvedPointIndex {
 public:
  struct Entry {
    // The stamp's insertion number.
    int32_t number = 0;
    RectI rect;
  };

  void insert(const RectI& rect, int32_t number);
  // The next stamp's number.
  size_t size() const { return m_entries.size(); }
  void clear();
  // Every entry overlapping the box, in key order: by row, then by left edge, then by insertion.
  std::vector<Entry> query(const RectI& box) const;

 private:
  // Row, left edge, insertion sequence.
  using Key = std::tuple<int32_t, int32_t, uint64_t>;
  Key first_at(int32_t row, int32_t left) const { return {row, left, 0}; }

  std::map<Key, Entry> m_entries;
  uint64_t m_sequence = 0;
  int32_t m_widest = 0;
  int32_t m_tallest = 0;
};

// Whether every mark (in the pattern picture's coordinates, scaled by `scale` onto the tablet) has its
// own stamp within `reach` along each axis, and there are as many stamps as marks: a maximum
// matching of marks with stamps covers every mark.
bool marks_carved(const std::vector<Point2I>& marks, const CarvedPointIndex& stamps, math::Vector2<float> scale,
                  float reach);
// The size of that maximum matching (marks with a stamp of their own near them).
uint32_t carved_marks_count(const std::vector<Point2I>& marks, const CarvedPointIndex& stamps,
                            math::Vector2<float> scale, float reach);

}  // namespace varok::carving
