#pragma once
// Triangle corners with texture coordinates, and the affine map from destination pixels to
// texture coordinates that they define.
#include <array>

#include "src/varok/geometry/Polygon.h"

namespace varok::geometry {

struct Vertex {
  Point pixel;  // destination coordinates
  Point texel;  // 0 to 1 across the source image

  // Pixel x, pixel y, texel x, texel y.
  static Vertex from_floats(const std::array<float, 4>& f) { return {{f[0], f[1]}, {f[2], f[3]}}; }
  std::array<float, 4> to_floats() const { return {pixel.x, pixel.y, texel.x, texel.y}; }
  friend bool operator==(const Vertex&, const Vertex&) = default;
};

class TexelMap {
 public:
  TexelMap(const Vertex& a, const Vertex& b, const Vertex& c);

  // False when the pixel positions are collinear (or not finite): such a triangle covers no
  // area, and no map exists for it.
  bool valid() const { return m_valid; }
  // The texture coordinates interpolated linearly over the triangle (and beyond it).
  Point map(const Point& pixel) const;

 private:
  // Double precision: thin triangles lose most of their digits to the projections.
  using Vector = math::Vector2<double>;

  Vector m_pixel;
  Vector m_texel;
  Vector m_normal_b;
  Vector m_normal_c;
  double m_distance_b = 0.0;
  double m_distance_c = 0.0;
  Vector m_texel_b;
  Vector m_texel_c;
  bool m_valid = false;
};

}  // namespace varok::geometry
