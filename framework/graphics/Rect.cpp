#include "framework/graphics/Rect.h"

#include <algorithm>

namespace Gleam {

namespace {

template <typename R>
R Intersect(const R& a, const R& b) {
  const auto left = std::max(a.x, b.x);
  const auto top = std::max(a.y, b.y);
  const auto right = std::min(a.x + a.width, b.x + b.width);
  const auto bottom = std::min(a.y + a.height, b.y + b.height);
  if (right - left < 0 || bottom - top < 0) {
    return R{};
  }
  return R{left, top, right - left, bottom - top};
}

}  // namespace

Rect Rect::Intersection(const Rect& other) const { return Intersect(*this, other); }

RectD RectD::Intersection(const RectD& other) const { return Intersect(*this, other); }

}  // namespace Gleam
