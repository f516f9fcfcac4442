/*
 * Builds a table of left-to-right channel sums for each pixel row, then averages the colours under
 * a quad by walking its outline through that table. Edges are cut at row and column lines, each
 * piece adds its signed height times a running sum, and the total is divided by the signed area,
 * so the winding cancels out. The pixel array is borrowed: it must outlive the object and keep its
 * contents, because lookups combine it with the table. Without a usable picture the width stays 0
 * and averages are transparent black.
 */
#include "src/varok/geometry/RowIntegrals.h"

#include <algorithm>
#include <cmath>

namespace varok::geometry {

RowIntegrals::RowIntegrals(const uint32_t* bits, int width, int height) {
  if (bits == nullptr || width <= 0 || height <= 0) return;
  m_width = width;
  m_height = height;
  m_bits = bits;
  const size_t stride = static_cast<size_t>(width) + 1;
  m_sums.resize(stride * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    Channels* row = &m_sums[stride * static_cast<size_t>(y)];
    const uint32_t* pixels = bits + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[x];
      // Entry 0 stays zero and entry x + 1 includes pixel x: reds of 10, 20, 30 give 0, 10, 30,
      // 60.
      row[x + 1].c[0] = row[x].c[0] + static_cast<double>((p >> 16) & 0xFF);
      row[x + 1].c[1] = row[x].c[1] + static_cast<double>((p >> 8) & 0xFF);
      row[x + 1].c[2] = row[x].c[2] + static_cast<double>(p & 0xFF);
      row[x + 1].c[3] = row[x].c[3] + static_cast<double>(p >> 24);
    }
  }
}

void RowIntegrals::add_running_sum(int y, double x, double weight, Channels& out) const {
  // Left of the picture nothing has been summed yet, so nothing is added; NaN leaves here too.
  if (y < 0 || y >= m_height || !(x > 0.0)) return;
  const size_t stride = static_cast<size_t>(m_width) + 1;
  const Channels* row = &m_sums[stride * static_cast<size_t>(y)];
  if (x >= static_cast<double>(m_width)) {
    for (int k = 0; k < 4; ++k) out.c[k] += weight * row[m_width].c[k];
    return;
  }
  const int i = static_cast<int>(x);
  const double u = x - i;
  const uint32_t p = m_bits[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(i)];
  const double f[4] = {static_cast<double>((p >> 16) & 0xFF), static_cast<double>((p >> 8) & 0xFF),
                       static_cast<double>(p & 0xFF), static_cast<double>(p >> 24)};
  // The pixel under x counts in proportion: with reds 10, 20, 30 and x = 1.5 the sum is 10 + 0.5 *
  // 20 = 20.
  for (int k = 0; k < 4; ++k) out.c[k] += weight * (row[i].c[k] + u * f[k]);
}

void RowIntegrals::add_edge(const Point& p, const Point& q, Sums& out) const {
  const double x0 = p.x, y0 = p.y, x1 = q.x, y1 = q.y;
  const double dy = y1 - y0;
  // Level edges meet the running sums nowhere in y.
  if (m_width <= 0 || dy == 0.0 || !std::isfinite(dy) || !std::isfinite(x1 - x0)) return;
  const double dx = x1 - x0;
  const double width_d = static_cast<double>(m_width);
  // Rows beyond the picture add nothing: the walk runs over the part of the edge within them.
  const double y_low = std::max(std::min(y0, y1), 0.0);
  const double y_high = std::min(std::max(y0, y1), static_cast<double>(m_height));
  if (!(y_low < y_high)) return;
  // An edge with falling y reaches y_high first, so the two parameters are put in order
  // afterwards.
  const double t_a = std::clamp((y_low - y0) / dy, 0.0, 1.0), t_b = std::clamp((y_high - y0) / dy, 0.0, 1.0);
  const double t_end = std::max(t_a, t_b);
  double t = std::min(t_a, t_b);
  // The edge is cut where it crosses whole rows and columns; between two cuts it stays in one
  // cell, where the running sum is linear and its mid-point value gives the piece's integral.
  const double step_y = dy > 0.0 ? 1.0 : -1.0;
  const double step_x = dx > 0.0 ? 1.0 : -1.0;
  const double inverse_dy = 1.0 / dy;
  const double inverse_dx = dx != 0.0 ? 1.0 / dx : 0.0;
  while (t < t_end) {
    const double x = x0 + dx * t, y = y0 + dy * t;
    const double line_y = step_y > 0.0 ? std::floor(y) + 1.0 : std::ceil(y) - 1.0;
    double t_next = (line_y - y0) * inverse_dy;
    // When rounding puts the line at or behind t, the next one is taken so that the walk moves on.
    if (t_next <= t) t_next = (line_y + step_y - y0) * inverse_dy;
    // Beside the picture a row's running sum is constant: only columns within it cut.
    if (dx != 0.0 && (step_x > 0.0 ? x < width_d : x > 0.0)) {
      // From outside, the cut goes straight to the picture's nearer border, as no column in
      // between changes the sum.
      const double line_x =
          step_x > 0.0 ? std::max(std::floor(x) + 1.0, 0.0) : std::min(std::ceil(x) - 1.0, width_d);
      double t_x = (line_x - x0) * inverse_dx;
      if (t_x <= t) t_x = (line_x + step_x - x0) * inverse_dx;
      t_next = std::min(t_next, t_x);
    }
    t_next = std::min(t_next, t_end);
    const double tm = (t + t_next) * 0.5;
    // The row comes from the mid-point because a piece's ends may lie on a row border. The weight
    // keeps the sign of dy, so edges walked in opposite directions offset each other.
    add_running_sum(static_cast<int>(std::floor(y0 + dy * tm)), x0 + dx * tm, dy * (t_next - t), out);
    t = t_next;
  }
}

FloatColour RowIntegrals::average_of(const Sums& sums, double twice_area) {
  // The area must not be zero. Sums of 40 with a twice_area of 4 give 20, and so do -40 with -4.
  const double k = 2.0 / twice_area;
  return {static_cast<float>(sums.c[0] * k), static_cast<float>(sums.c[1] * k), static_cast<float>(sums.c[2] * k),
          static_cast<float>(sums.c[3] * k)};
}

FloatColour RowIntegrals::average(const std::array<Point, 4>& quad) const {
  FloatColour sum;
  if (m_width <= 0) return sum;
  double twice_area = 0.0;
  for (size_t i = 0; i < 4; ++i) {
    const Point& p = quad[i];
    const Point& q = quad[(i + 1) % 4];
    twice_area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  if (!(std::fabs(twice_area) > 1e-12) || !std::isfinite(twice_area)) {
    const float cx = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4.0f;
    const float cy = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4.0f;
    // A NaN centre fails these tests and leaves the result transparent black; the bounds also keep
    // the index within the pixels.
    if (cx >= 0.0f && cy >= 0.0f && cx < static_cast<float>(m_width) && cy < static_cast<float>(m_height)) {
      sum = FloatColour::from_argb(
          m_bits[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(m_width)]);
    }
    return sum;
  }
  Sums sums;
  for (size_t i = 0; i < 4; ++i) add_edge(quad[i], quad[(i + 1) % 4], sums);
  return average_of(sums, twice_area);
}

}  // namespace varok::geometry
