#include "Core/ImageContours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "Core/ContourImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"

namespace varok::game::lib {
namespace {

// Clockwise on screen from straight up; y grows downward.
constexpr std::array<math::Point2<int>, 8> kDirections{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

const std::array<std::array<float, 3>, 3> kNeighbourDistance = [] {
  const float diagonal = static_cast<float>(std::sqrt(2.0));
  return std::array<std::array<float, 3>, 3>{{{diagonal, 1, diagonal}, {1, 0, 1}, {diagonal, 1, diagonal}}};
}();

float step_length(math::Point2<int> a, math::Point2<int> b) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
    return kNeighbourDistance[static_cast<size_t>(dx + 1)][static_cast<size_t>(dy + 1)];
  return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

// The area's pixels as one byte each, with a border of invisible pixels around them so that
// neighbours need no bounds test: 0 invisible, 1 visible, 2 visible and filled. Visibility is
// decided once per pixel; the walks then only read bytes.
class TraceGrid {
 public:
  TraceGrid(Gleam::MemoryImage& image, float threshold, const math::Rect2<int>& area) : m_rect(area) {
    // The area is cut to the picture, so that a wider one reads nothing past its pixels.
    m_rect.left = std::max(m_rect.left, 0);
    m_rect.top = std::max(m_rect.top, 0);
    m_rect.right = std::min(m_rect.right, image.Width());
    m_rect.bottom = std::min(m_rect.bottom, image.Height());
    const uint32_t* bits = image.GetBits();
    if (bits == nullptr || m_rect.right <= m_rect.left || m_rect.bottom <= m_rect.top) {
      m_rect = {};
      return;
    }
    // Alphas are whole numbers: reaching the threshold is reaching its ceiling.
    const uint32_t from = threshold <= 0 ? 0u : threshold <= 255 ? static_cast<uint32_t>(std::ceil(threshold)) : 256u;
    m_stride = static_cast<size_t>(m_rect.width()) + 2;
    m_cells.assign(m_stride * (static_cast<size_t>(m_rect.height()) + 2), 0);
    const auto image_width = static_cast<size_t>(image.Width());
    for (int y = m_rect.top; y < m_rect.bottom; ++y) {
      const uint32_t* row = bits + static_cast<size_t>(y) * image_width + static_cast<size_t>(m_rect.left);
      uint8_t* cells = &m_cells[cell({m_rect.left, y})];
      for (int x = 0; x < m_rect.width(); ++x) cells[x] = (row[x] >> 24) >= from ? 1 : 0;
    }
    // Twice round, so that a turn past direction 7 needs no modulo.
    for (size_t d = 0; d < m_step.size(); ++d)
      m_step[d] = static_cast<ptrdiff_t>(kDirections[d & 7].x) +
                  static_cast<ptrdiff_t>(kDirections[d & 7].y) * static_cast<ptrdiff_t>(m_stride);
  }

  const math::Rect2<int>& rect() const { return m_rect; }
  size_t cell(math::Point2<int> p) const {
    return static_cast<size_t>(p.y - m_rect.top + 1) * m_stride + static_cast<size_t>(p.x - m_rect.left + 1);
  }
  math::Point2<int> point(size_t cell) const {
    return {static_cast<int>(cell % m_stride) - 1 + m_rect.left, static_cast<int>(cell / m_stride) - 1 + m_rect.top};
  }
  // The next visible cell not yet filled, from this one on; `end` when there is none.
  size_t next_unfilled(size_t from) const {
    if (from >= m_cells.size()) return m_cells.size();
    const void* found = std::memchr(m_cells.data() + from, 1, m_cells.size() - from);
    return found == nullptr ? m_cells.size() : static_cast<size_t>(static_cast<const uint8_t*>(found) - m_cells.data());
  }
  size_t end() const { return m_cells.size(); }
  size_t stride() const { return m_stride; }
  uint8_t& at(size_t cell) { return m_cells[cell]; }
  size_t neighbour(size_t cell, size_t direction) const {
    return static_cast<size_t>(static_cast<ptrdiff_t>(cell) + m_step[direction]);
  }

 private:
  math::Rect2<int> m_rect;
  size_t m_stride = 0;
  std::vector<uint8_t> m_cells;
  std::array<ptrdiff_t, 16> m_step{};
};

constexpr uint8_t kVisible = 1;
constexpr uint8_t kFilled = 2;

// A cell with its row, which the fill carries so that it never divides to find a position.
struct RowCell {
  size_t cell;
  size_t row;
};

// Fills the whole 8-connected region of the cell, a run of a row at a time, and gives its first
// pixel by columns, then rows: the pixel its outline starts from.
math::Point2<int> fill_region(TraceGrid& grid, size_t start, std::vector<RowCell>& stack) {
  const size_t stride = grid.stride();
  size_t first_row = start / stride;
  size_t first_column = start - first_row * stride;
  stack.clear();
  stack.push_back({start, first_row});
  while (!stack.empty()) {
    auto [left, row] = stack.back();
    stack.pop_back();
    if (grid.at(left) != kVisible) continue;
    size_t right = left;
    while (grid.at(left - 1) == kVisible) --left;
    while (grid.at(right + 1) == kVisible) ++right;
    for (size_t c = left; c <= right; ++c) grid.at(c) = kFilled;
    const size_t column = left - row * stride;
    if (column < first_column || (column == first_column && row < first_row)) {
      first_column = column;
      first_row = row;
    }
    // Diagonal neighbours count: the runs above and below reach one further each way.
    for (const RowCell beside : {RowCell{left - 1 - stride, row - 1}, RowCell{left - 1 + stride, row + 1}}) {
      bool in_run = false;
      for (size_t c = beside.cell; c <= beside.cell + (right - left) + 2; ++c) {
        const bool open = grid.at(c) == kVisible;
        if (open && !in_run) stack.push_back({c, beside.row});
        in_run = open;
      }
    }
  }
  return grid.point(first_row * stride + first_column);
}

void follow_outline(TraceGrid& grid, std::vector<math::Point2<int>>& contour) {
  // Every pixel of the area can be entered from at most eight sides, so a longer walk would be a
  // cycle that misses its start.
  const size_t max_points =
      8 * static_cast<size_t>(grid.rect().width()) * static_cast<size_t>(grid.rect().height()) + 1;
  const size_t first = grid.cell(contour.front());
  math::Point2<int> p = contour.front();
  size_t at = first;
  size_t d0 = 0;
  while (contour.size() < max_points) {
    size_t n = 0;
    for (; n < 8; ++n) {
      const size_t c = grid.neighbour(at, d0 + n);
      if (c == first) return;
      if (grid.at(c) != 0) break;
    }
    if (n == 8) return;
    const size_t d = (d0 + n) & 7;
    p = {p.x + kDirections[d].x, p.y + kDirections[d].y};
    contour.push_back(p);
    at = grid.neighbour(at, d);
    d0 = (d + 5) & 7;
  }
}

}  // namespace

float visible_alpha_threshold(float factor) {
  const float v = gui::visible_pixel_alpha() * (factor + 1);
  return v > 255 ? 255.0f : v;
}

bool is_pixel_visible(uint32_t pixel, float factor) {
  return static_cast<float>(pixel >> 24) >= visible_alpha_threshold(factor);
}

void ImageContours::trace(Gleam::MemoryImage& image, float factor, const TraceArea& area) {
  m_contours.clear();
  m_offset = {static_cast<float>(area.offset.x - area.rect.left), static_cast<float>(area.offset.y - area.rect.top)};
  TraceGrid grid(image, visible_alpha_threshold(factor), area.rect);
  // Regions are found by rows, which reads the pixels in their order, but listed by their first
  // pixel by columns, then rows: the order of a search down the columns.
  std::vector<RowCell> stack;
  for (size_t at = grid.next_unfilled(0); at != grid.end(); at = grid.next_unfilled(at + 1)) {
    Contour& contour = m_contours.emplace_back();
    contour.push_back(fill_region(grid, at, stack));
    follow_outline(grid, contour);
  }
  std::vector<std::pair<uint64_t, size_t>> order(m_contours.size());
  for (size_t i = 0; i < m_contours.size(); ++i) {
    const math::Point2<int> p = m_contours[i].front();
    order[i] = {static_cast<uint64_t>(p.x - grid.rect().left) << 32 | static_cast<uint64_t>(p.y - grid.rect().top), i};
  }
  std::sort(order.begin(), order.end());
  std::vector<Contour> sorted(m_contours.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = std::move(m_contours[order[i].second]);
  m_contours = std::move(sorted);
}

float ImageContours::length(size_t contour) const {
  if (!VAROK_EXPECT(contour < m_contours.size())) return 0;
  const Contour& points = m_contours[contour];
  float sum = 0;
  for (size_t k = 1; k < points.size(); ++k) sum += step_length(points[k - 1], points[k]);
  return sum;
}

math::Vector2<float> ImageContours::point_at(size_t contour, float distance) const {
  if (!VAROK_EXPECT(contour < m_contours.size()) || m_contours[contour].empty()) return m_offset;
  const Contour& points = m_contours[contour];
  float sum = 0;
  for (size_t k = 1; k < points.size(); ++k) {
    const float before = sum;
    sum += step_length(points[k - 1], points[k]);
    if (sum >= distance) {
      const float t = (distance - before) / (sum - before);
      return {static_cast<float>(points[k - 1].x) * (1 - t) + static_cast<float>(points[k].x) * t + m_offset.x,
              static_cast<float>(points[k - 1].y) * (1 - t) + static_cast<float>(points[k].y) * t + m_offset.y};
    }
  }
  return {static_cast<float>(points.back().x) + m_offset.x, static_cast<float>(points.back().y) + m_offset.y};
}

void cut_alpha_by_mask(Gleam::MemoryImage& destination, math::Point2<int> position, Gleam::Image& mask) {
  // Any kind of image serves as mask once drawn into plain pixels.
  Gleam::MemoryImage plain;
  plain.CreateBlank(mask.Width(), mask.Height());
  plain.ClearAll();
  {
    Gleam::Graphics g(&plain);
    g.DrawImage(&mask, 0, 0);
  }
  const uint32_t* mask_bits = plain.GetBits();
  uint32_t* bits = destination.GetBits();
  if (mask_bits == nullptr || bits == nullptr) return;
  const auto width = static_cast<unsigned>(destination.Width());
  const auto height = static_cast<unsigned>(destination.Height());
  for (int row = 0; row < plain.Height(); ++row) {
    for (int col = 0; col < plain.Width(); ++col) {
      const auto x = static_cast<unsigned>(position.x + col);
      const auto y = static_cast<unsigned>(position.y + row);
      if (x >= width || y >= height) continue;
      const uint32_t m =
          mask_bits[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(plain.Width())];
      const float f = static_cast<float>((255u - (m >> 24)) << 24) / 4278190080.0f;
      uint32_t& pixel = bits[x + static_cast<size_t>(y) * width];
      const auto alpha = static_cast<uint32_t>(static_cast<float>(pixel >> 24) * f + 0.5f);
      pixel = (alpha << 24) | (pixel & 0xFFFFFFu);
    }
  }
}

}  // namespace varok::game::lib
