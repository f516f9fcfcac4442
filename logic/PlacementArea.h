#pragma once
// A parallelogram in which a random point is chosen so that an item of a given size, centred on
// it, stays inside: where ghosts, coins and fairies appear.
#include "src/varok/math/Vector.h"

namespace varok::game::lib {

class PlacementArea {
 public:
  using Point = math::Vector2<float>;

  // p0-p1 and p0-p3 are two sides; p3 = p0 + p2 - p1.
  void set(const Point& p0, const Point& p1, const Point& p2);
  bool empty() const { return m_empty; }
  // (0, 0) when empty. Along a side shorter than the item, the middle of that side. Draws two
  // numbers from the C library generator.
  Point random_point(float w, float h) const;

 private:
  bool m_empty = true;
  Point m_p0, m_p1, m_p2, m_p3;
};

}  // namespace varok::game::lib
