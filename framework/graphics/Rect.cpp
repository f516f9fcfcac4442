#include "framework/graphics/Rect.h"

#include <algorithm>
#include <cstdint>

namespace Gleam {

namespace {

// Edges are worked out in `Wide`: the right edge of a rectangle near the integer limits does not
// fit its own type, while the result, no wider than either rectangle, always does.
template <typename R, typename Wide>
R Intersect(const R& a, const R& b) {
  const Wide left = std::max<Wide>(a.x, b.x);
  const Wide top = std::max<Wide>(a.y, b.y);
  const Wide right = std::min(Wide{a.x} + a.width, Wide{b.x} + b.width);
  const Wide bottom = std::min(Wide{a.y} + a.height, Wide{b.y} + b.height);
  if (right - left < 0 || bottom - top < 0) {
    return R{};
  }
  using T = decltype(a.x);
  return R{static_cast<T>(left), static_cast<T>(top), static_cast<T>(right - left), static_cast<T>(bottom - top)};
}

}  // namespace

Rect Rect::Intersection(const Rect& other) const { return Intersect<Rect, int64_t>(*this, other); }

RectD RectD::Intersection(const RectD& other) const { return Intersect<RectD, double>(*this, other); }

}  // namespace Gleam
