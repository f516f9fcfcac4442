#pragma once
// A picture drawn as a regular grid of textured triangles whose points carry colours, so that
// parts of the picture fade by vertex alpha without pixel work. Colour changes are queued and
// reach the triangles at the next `vertices`.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"
#include "src/varok/math/Vector.h"

namespace varok::game::lib {

class GridMesh {
 public:
  using Vector2 = math::Vector2<float>;
  using Triangle = Gleam::TriangleVertex[3];

  // Point counts below 2 are reported and raised to 2. Every point opaque white.
  void create(Vector2 size, int points_by_x, int points_by_y);
  void clear();
  void set_position(Vector2 position);
  // The grid points inside the area (left, top, right, bottom, relative to nothing): x and y are
  // the first column and row, width and height the end column and row (excluded).
  Gleam::Rect points_in_area(float left, float top, float right, float bottom) const;
  void set_point_color(int column, int row, uint32_t color);
  // Every point's alpha, keeping its colour.
  void set_alpha(uint32_t alpha);
  uint32_t point_color(int column, int row) const;
  // The triangles with the queued colours applied; `triangles_count` of them.
  const Triangle* vertices();
  int triangles_count() const { return m_triangles_count; }

  int points_by_x() const { return m_points_by_x; }
  int points_by_y() const { return m_points_by_y; }
  Vector2 cell_size() const { return m_cell; }
  Vector2 position() const { return m_position; }

 private:
  template <class Visit>
  void for_point_vertices(int column, int row, Visit visit);

  std::unique_ptr<Triangle[]> m_vertices;
  int m_triangles_count = 0;
  Vector2 m_position;
  std::vector<uint32_t> m_point_colors;
  std::vector<int> m_point_stamps;
  int m_version = 0;
  std::set<std::pair<int, int>> m_queued;
  int m_points_by_x = 0;
  int m_points_by_y = 0;
  Vector2 m_cell;
  Vector2 m_texture_step;
  Vector2 m_size;
};

}  // namespace varok::game::lib
