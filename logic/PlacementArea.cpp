#include "logic/PlacementArea.h"

#include <algorithm>
#include <cmath>

#include "platform/Random.h"

namespace varok::game::lib {

namespace {

using Point = PlacementArea::Point;

float length(const Point& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// How far the item's box reaches behind its centre along the unit direction.
float margin(const Point& unit, float w, float h) {
  float m = 0;
  for (float sx : {-0.5f, 0.5f}) {
    for (float sy : {-0.5f, 0.5f}) m = std::max(m, -(sx * w * unit.x + sy * h * unit.y));
  }
  return m;
}

}  // namespace

void PlacementArea::set(const Point& p0, const Point& p1, const Point& p2) {
  m_p0 = p0;
  m_p1 = p1;
  m_p2 = p2;
  m_p3 = {p0.x + p2.x - p1.x, p0.y + p2.y - p1.y};
  m_empty = false;
}

Point PlacementArea::random_point(float w, float h) const {
  if (m_empty) return {};
  const Point e{m_p1.x - m_p0.x, m_p1.y - m_p0.y};
  const Point l{m_p3.x - m_p0.x, m_p3.y - m_p0.y};
  const float g = length(e);
  const float m = length(l);
  // A side of no length (corners a skin put on one point) has no direction: the point stays on
  // the other side, where a division by its length would give no number at all.
  const Point ue = g > 0 ? Point{e.x / g, e.y / g} : Point{};
  const Point ul = m > 0 ? Point{l.x / m, l.y / m} : Point{};
  const float ve = margin(ue, w, h);
  const float vl = margin(ul, w, h);
  const float r2 = static_cast<float>(platform::rand()) / 32767;
  const float r1 = static_cast<float>(platform::rand()) / 32767;
  const float a = g < 2 * ve ? g / 2 : ve + r1 * (g - 2 * ve);
  const float b = m < 2 * vl ? m / 2 : vl + r2 * (m - 2 * vl);
  return {m_p0.x + ue.x * a + ul.x * b, m_p0.y + ue.y * a + ul.y * b};
}

}  // namespace varok::game::lib
