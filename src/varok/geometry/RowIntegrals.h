#pragma once
// The running sums of a picture's rows, from which the area-weighted sum of its pixels under any
// polygon follows exactly, at the cost of the polygon's outline rather than its area: by Green's
// theorem the area integral is the integral, along the outline, of each row's running sum. Each
// piece of the outline that stays within one pixel cell meets a running sum that is linear there,
// so the piece's share is its height times the sum at its mid-point.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/varok/geometry/FloatColour.h"
#include "src/varok/geometry/Polygon.h"

namespace varok::geometry {

class RowIntegrals {
 public:
  // Pixels are 0xAARRGGBB, rows top first; beyond the picture counts as transparent black.
  RowIntegrals(const uint32_t* bits, int width, int height);
  template <typename Image>
  explicit RowIntegrals(Image& image)
      : RowIntegrals(image.GetBits(), static_cast<int>(image.Width()), static_cast<int>(image.Height())) {}

  // Sums of the four channels (red, green, blue, alpha) along outlines.
  struct Sums {
    double c[4] = {0.0, 0.0, 0.0, 0.0};

    Sums& operator+=(const Sums& o) {
      for (int k = 0; k < 4; ++k) c[k] += o.c[k];
      return *this;
    }
    Sums& operator-=(const Sums& o) {
      for (int k = 0; k < 4; ++k) c[k] -= o.c[k];
      return *this;
    }
  };
  // Adds the running sums met along the edge from p to q. Over a closed outline these add up to
  // the area-weighted sum of the pixels inside, with the sign of the outline's orientation (the
  // sign of the shoelace area).
  void add_edge(const Point& p, const Point& q, Sums& out) const;
  // The outline's sums divided by its area, given as twice the shoelace area (any sign).
  static FloatColour average_of(const Sums& sums, double twice_area);

  int width() const { return m_width; }
  int height() const { return m_height; }
  // The area-weighted average under the quad; a quad without area gives the pixel under its
  // centre, as the clipping average does.
  FloatColour average(const std::array<Point, 4>& quad) const;

 private:
  using Channels = Sums;
  // The running sum of row y from the picture's left edge to x.
  void add_running_sum(int y, double x, double weight, Channels& out) const;

  int m_width = 0;
  int m_height = 0;
  const uint32_t* m_bits = nullptr;
  // Per row, width + 1 sums: entry i holds the row's pixels before column i.
  std::vector<Channels> m_sums;
};

}  // namespace varok::geometry
