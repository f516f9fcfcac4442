#include "src/varok/geometry/TexelMap.h"

#include <cmath>

namespace varok::geometry {
namespace {

using Vector = math::Vector2<double>;

Vector wide(const Point& p) { return {p.x, p.y}; }

// The part of v perpendicular to along, as a unit vector; zero when there is none.
Vector perpendicular_unit(const Vector& v, const Vector& along) {
  const double along_squared = along.dot(along);
  if (!(along_squared > 0.0)) return {};
  const Vector p = v - along * (v.dot(along) / along_squared);
  const double length = std::sqrt(p.dot(p));
  return length > 0.0 ? p / length : Vector{};
}

}  // namespace

TexelMap::TexelMap(const Vertex& a, const Vertex& b, const Vertex& c)
    : m_pixel(wide(a.pixel)),
      m_texel(wide(a.texel)),
      m_texel_b(wide(b.texel) - wide(a.texel)),
      m_texel_c(wide(c.texel) - wide(a.texel)) {
  const Vector edge_b = wide(b.pixel) - m_pixel;
  const Vector edge_c = wide(c.pixel) - m_pixel;
  // Each normal measures the distance from the edge through a that leaves out its corner, so
  // that a pixel's projection onto it, over the corner's own distance, is the corner's
  // barycentric weight.
  m_normal_c = perpendicular_unit(edge_c, edge_b);
  m_normal_b = perpendicular_unit(edge_b, edge_c);
  m_distance_c = edge_c.dot(m_normal_c);
  m_distance_b = edge_b.dot(m_normal_b);
  m_valid = m_distance_b != 0.0 && m_distance_c != 0.0 && std::isfinite(m_distance_b) && std::isfinite(m_distance_c);
}

Point TexelMap::map(const Point& pixel) const {
  const Vector d = wide(pixel) - m_pixel;
  const Vector t = m_texel + m_texel_c * (d.dot(m_normal_c) / m_distance_c) + m_texel_b * (d.dot(m_normal_b) / m_distance_b);
  return {static_cast<float>(t.x), static_cast<float>(t.y)};
}

}  // namespace varok::geometry
