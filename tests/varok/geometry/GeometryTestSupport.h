#pragma once
// Independent measures for the clipping tests: the shoelace area, a point-in-polygon test for
// supersampling, a small image type with the three methods the resampler reads, and a repeatable
// random source.
#include <cmath>
#include <cstdint>
#include <vector>

#include "src/varok/geometry/Polygon.h"

namespace geometry_test {

using varok::geometry::Point;

inline double shoelace(const std::vector<Point>& p) {
  double twice = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % p.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(twice) / 2.0;
}

// For convex polygons in either winding.
inline bool inside_convex(const std::vector<Point>& p, double x, double y) {
  int sign = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % p.size()];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    const int s = (cross > 0) - (cross < 0);
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

// The covered share of the cell at (cx, cy), from an n x n grid of sample points.
inline double sampled_cover(const std::vector<Point>& p, double cx, double cy, int n) {
  int hits = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      if (inside_convex(p, cx + (i + 0.5) / n, cy + (j + 0.5) / n)) ++hits;
    }
  }
  return static_cast<double>(hits) / (static_cast<double>(n) * n);
}

struct FakeImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  FakeImage(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  int Width() const { return width; }
  int Height() const { return height; }
  uint32_t* GetBits() { return pixels.data(); }
  const uint32_t* GetBits() const { return pixels.data(); }
  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * width]; }
};

class Lcg {
 public:
  explicit Lcg(uint32_t seed) : m_state(seed) {}
  // Uniform in [lo, hi).
  float next(float lo, float hi) {
    m_state = m_state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(m_state >> 8) / 16777216.0f;
  }

 private:
  uint32_t m_state;
};

}  // namespace geometry_test
