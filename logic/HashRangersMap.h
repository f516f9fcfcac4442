#pragma once
// A multimap of rectangles for point and box queries. Rectangles are grouped by height class
// (the base size doubled until it reaches the height), and within a class kept by (row of the
// top edge, left edge); a query of one class visits only the rows that a rectangle of that
// class's largest height could reach from, and skips along each row by the largest width.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "src/varok/math/Rect.h"

namespace varok::game::lib {

template <class Key, class T>
class HashRangersMap {
 public:
  using Rect = math::Rect2<Key>;

  struct Record {
    T value;
    Rect rect;
  };

 private:
  using RowKey = std::pair<int32_t, Key>;
  using Records = std::multimap<RowKey, Record>;

  struct Inner {
    Key row_height = Key(1);
    // Never lowered, also when records go: a query may look a little further than needed.
    Key max_width = Key(0);
    Key max_height = Key(0);
    Records records;
  };

 public:
  using iterator = typename Records::iterator;

  explicit HashRangersMap(Key base_size = Key(1)) : m_base(base_size) {}

  // A record whose key equals existing keys goes after them.
  iterator insert(const Rect& rect, T value) {
    Inner& inner = m_classes[height_class(rect.height())];
    if (rect.width() > inner.max_width) inner.max_width = rect.width();
    if (rect.height() > inner.max_height) inner.max_height = rect.height();
    return inner.records.insert({RowKey{row_of(rect.top, inner.row_height), rect.left},
                                 Record{std::move(value), rect}});
  }

  void erase(iterator position) {
    auto found = m_classes.find(height_class(position->second.rect.height()));
    if (found != m_classes.end()) found->second.records.erase(position);
  }

  // Calls visit(iterator) for every record whose rectangle overlaps the query: classes from
  // small to large, rows upwards, by left edge within a row. A point query (left == right,
  // top == bottom) finds the rectangles that hold the point strictly inside.
  template <class Visit>
  void for_each_in_rect(const Rect& query, Visit&& visit) {
    for (auto& [height, inner] : m_classes) {
      Records& records = inner.records;
      const int32_t first_row = row_of(query.top - inner.max_height, inner.row_height);
      const int32_t last_row = row_of(query.bottom, inner.row_height);
      const Key search_left = query.left - inner.max_width;
      auto it = records.lower_bound(RowKey{first_row, search_left});
      while (it != records.end()) {
        const int32_t row = it->first.first;
        if (row > last_row) break;
        const Rect& r = it->second.rect;
        if (r.left < search_left) {
          it = records.lower_bound(RowKey{row, search_left});
          continue;
        }
        if (!(r.left < query.right)) {
          it = records.lower_bound(RowKey{row + 1, search_left});
          continue;
        }
        if (query.left < r.right && query.top < r.bottom && query.bottom > r.top) visit(it);
        ++it;
      }
    }
  }

  bool empty() const {
    for (const auto& entry : m_classes) {
      if (!entry.second.records.empty()) return false;
    }
    return true;
  }
  size_t size() const {
    size_t n = 0;
    for (const auto& entry : m_classes) n += entry.second.records.size();
    return n;
  }

 private:
  Key height_class(Key height) const {
    Key c = m_base;
    while (c < height) c = c * 2;
    return c;
  }
  // Truncated toward zero; held within int32 so that a wild coordinate cannot overflow the cast.
  static int32_t row_of(Key y, Key row_height) {
    const Key row = y / row_height;
    if (!(row > Key(-2147483520))) return -2147483520;
    if (!(row < Key(2147483520))) return 2147483520;
    return static_cast<int32_t>(row);
  }

  Key m_base;
  std::map<Key, Inner> m_classes;
};

}  // namespace varok::game::lib
