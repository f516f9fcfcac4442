/*
 * Builds a grid whose triangles each hold their own copy of the points they share, and changes it
 * point by point through one helper that finds all the copies. A move is written straight into the
 * triangles, while a colour is kept per point and copied over only when `vertices` is called.
 * `create` has to run before the colour and area calls, because it sizes the per-point arrays and
 * sets the cell size they rely on.
 */
#include "logic/GridMesh.h"

#include <algorithm>
#include <cmath>

#include "src/varok/Error.h"

namespace varok::game::lib {

// A cell (cx, cy) owns triangles 2c and 2c + 1, c = cy * (points_by_x - 1) + cx: (TL, BR, BL) and
// (TL, TR, BR). A point is the bottom-right corner of the cell up-left of it, the top-right of the
// cell down-left, the bottom-left of the cell up-right and the top-left of the cell down-right.
template <class Visit>
void GridMesh::for_point_vertices(int column, int row, Visit visit) {
  // An inner point has six copies, in four cells; the conditions drop the cells that would lie
  // outside the grid, so point (0, 0) has two copies and the top-right corner one.
  const int cells_x = m_points_by_x - 1;
  const int cells_y = m_points_by_y - 1;
  auto triangle = [&](int cx, int cy, int second) -> Triangle& { return m_vertices[2 * (cy * cells_x + cx) + second]; };
  if (column >= 1 && row >= 1) {
    visit(triangle(column - 1, row - 1, 0)[1]);
    visit(triangle(column - 1, row - 1, 1)[2]);
  }
  if (column >= 1 && row < cells_y) visit(triangle(column - 1, row, 1)[1]);
  if (column < cells_x && row >= 1) visit(triangle(column, row - 1, 0)[2]);
  if (column < cells_x && row < cells_y) {
    visit(triangle(column, row, 0)[0]);
    visit(triangle(column, row, 1)[0]);
  }
}

void GridMesh::create(Vector2 size, int points_by_x, int points_by_y) {
  // Two points per axis make one cell; with fewer, the divisions by points - 1 below would break
  // down.
  if (!VAROK_EXPECT(points_by_x >= 2 && points_by_y >= 2)) {
    points_by_x = std::max(points_by_x, 2);
    points_by_y = std::max(points_by_y, 2);
  }
  m_size = size;
  m_points_by_x = points_by_x;
  m_points_by_y = points_by_y;
  m_cell = {size.x / static_cast<float>(points_by_x - 1), size.y / static_cast<float>(points_by_y - 1)};
  m_texture_step = {1.0f / static_cast<float>(points_by_x - 1), 1.0f / static_cast<float>(points_by_y - 1)};
  m_triangles_count = 2 * (points_by_x - 1) * (points_by_y - 1);
  m_vertices = std::make_unique<Triangle[]>(static_cast<size_t>(m_triangles_count));
  m_position = {};
  const size_t points = static_cast<size_t>(points_by_x) * static_cast<size_t>(points_by_y);
  m_point_colors.assign(points, 0xFFFFFFFFu);
  m_point_stamps.assign(points, 0);
  m_queued.clear();
  // Starts above the stamps' 0, so the first colour change of a point counts as new and is queued.
  m_version = 1;
  for (int i = 0; i < points_by_x; ++i) {
    for (int j = 0; j < points_by_y; ++j) {
      const Gleam::TriangleVertex v{m_cell.x * static_cast<float>(i) + m_position.x,
                                    m_cell.y * static_cast<float>(j) + m_position.y,
                                    std::clamp(m_texture_step.x * static_cast<float>(i), 0.0f, 1.0f),
                                    std::clamp(m_texture_step.y * static_cast<float>(j), 0.0f, 1.0f), 0xFFFFFFFFu};
      for_point_vertices(i, j, [&](Gleam::TriangleVertex& vertex) { vertex = v; });
    }
  }
}

void GridMesh::clear() {
  m_vertices.reset();
  m_triangles_count = 0;
  m_point_colors.clear();
  m_point_stamps.clear();
  m_queued.clear();
  m_version = 0;
  m_points_by_x = 0;
  m_points_by_y = 0;
  m_cell = {};
  m_texture_step = {};
  m_size = {};
}

void GridMesh::set_position(Vector2 position) {
  if (position.x == m_position.x && position.y == m_position.y) return;
  for (int i = 0; i < m_points_by_x; ++i) {
    for (int j = 0; j < m_points_by_y; ++j) {
      const float x = position.x + m_cell.x * static_cast<float>(i);
      const float y = position.y + m_cell.y * static_cast<float>(j);
      for_point_vertices(i, j, [&](Gleam::TriangleVertex& vertex) {
        vertex.x = x;
        vertex.y = y;
      });
    }
  }
  m_position = position;
}

// Both borders count as inside: with cells of 10 at position 0, left 15 gives ceil(1.5) = 2 and
// right 30 gives floor(4) = 4, so columns 2 and 3. An area that holds no point can give an end
// below the first index, so loop with `<`.
Gleam::Rect GridMesh::points_in_area(float left, float top, float right, float bottom) const {
  const float l = left - m_position.x;
  const float t = top - m_position.y;
  const float r = right - m_position.x;
  const float b = bottom - m_position.y;
  const int first_x = std::max(0, static_cast<int>(std::ceil(l / m_cell.x)));
  const int first_y = std::max(0, static_cast<int>(std::ceil(t / m_cell.y)));
  const int end_x = std::min(m_points_by_x, static_cast<int>(std::floor(r / m_cell.x + 1)));
  const int end_y = std::min(m_points_by_y, static_cast<int>(std::floor(b / m_cell.y + 1)));
  return {first_x, first_y, end_x, end_y};
}

// The column and row must lie inside the grid, as the index is not checked.
void GridMesh::set_point_color(int column, int row, uint32_t color) {
  const size_t index = static_cast<size_t>(column + row * m_points_by_x);
  if (m_point_colors[index] == color) return;
  m_point_colors[index] = color;
  // The stamp spares a second search of the set; a later colour needs no new entry, since
  // `vertices` reads the latest one.
  if (m_point_stamps[index] != m_version) {
    m_point_stamps[index] = m_version;
    m_queued.emplace(column, row);
  }
}

void GridMesh::set_alpha(uint32_t alpha) {
  for (int row = 0; row < m_points_by_y; ++row) {
    for (int column = 0; column < m_points_by_x; ++column) {
      // Alpha is meant as 0..255, higher bits being shifted out: 0x80 over 0xFFFFFFFF gives
      // 0x80FFFFFF.
      set_point_color(column, row, (alpha << 24) | (point_color(column, row) & 0xFFFFFFu));
    }
  }
}

uint32_t GridMesh::point_color(int column, int row) const {
  return m_point_colors[static_cast<size_t>(column + row * m_points_by_x)];
}

const GridMesh::Triangle* GridMesh::vertices() {
  for (const auto& [column, row] : m_queued) {
    const uint32_t color = point_color(column, row);
    for_point_vertices(column, row, [&](Gleam::TriangleVertex& vertex) { vertex.color = color; });
  }
  m_queued.clear();
  // Makes every stamp old; otherwise a point already drawn once with a new colour would never be
  // queued again.
  ++m_version;
  // The mesh keeps ownership: the pointer holds until the next `create` or `clear`, and is null
  // after `clear`.
  return m_vertices.get();
}

}  // namespace varok::game::lib
