/*
 * Checks a mesh of triangles over a grid of points: vertex order, texture coordinates, point
 * colours and the lookup of points under an area. Each test creates its own mesh from a size and
 * point counts, so n by m points give (n - 1) * (m - 1) cells of two triangles. Changes go in
 * through setters, and the tests read them back from a fresh call of vertices.
 */
#include "logic/GridMesh.h"

#include <gtest/gtest.h>

#include "LogCapture.h"

namespace varok::game::lib {
namespace {

using game::logic::test::LogCapture;
using V = Gleam::TriangleVertex;

// Compares floats exactly, which holds because the expected positions and texture coordinates are
// whole numbers. The parameter w is the texture's v, as that name is taken by the vertex.
void expect_vertex(const V& v, float x, float y, float u, float w, uint32_t color) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.u, u);
  EXPECT_EQ(v.v, w);
  EXPECT_EQ(v.color, color);
}

TEST(GridMeshTest, TwoByTwoPointsAreTwoTriangles) {
  GridMesh mesh;
  mesh.create({100, 100}, 2, 2);
  ASSERT_EQ(mesh.triangles_count(), 2);
  const GridMesh::Triangle* t = mesh.vertices();
  // Both triangles share the diagonal from top left to bottom right, so these two corners appear
  // twice and the other two once.
  expect_vertex(t[0][0], 0, 0, 0, 0, 0xFFFFFFFF);
  expect_vertex(t[0][1], 100, 100, 1, 1, 0xFFFFFFFF);
  expect_vertex(t[0][2], 0, 100, 0, 1, 0xFFFFFFFF);
  expect_vertex(t[1][0], 0, 0, 0, 0, 0xFFFFFFFF);
  expect_vertex(t[1][1], 100, 0, 1, 0, 0xFFFFFFFF);
  expect_vertex(t[1][2], 100, 100, 1, 1, 0xFFFFFFFF);

  mesh.set_position({10, 20});
  t = mesh.vertices();
  expect_vertex(t[0][1], 110, 120, 1, 1, 0xFFFFFFFF);
  expect_vertex(t[1][1], 110, 20, 1, 0, 0xFFFFFFFF);
}

// A colour reaches every vertex of its point, and only at the next `vertices`.
TEST(GridMeshTest, PointColoursReachAllTheirVertices) {
  GridMesh mesh;
  mesh.create({30, 20}, 4, 3);
  ASSERT_EQ(mesh.triangles_count(), 12);
  mesh.set_point_color(1, 1, 0x80112233);  // an inner point: six vertices
  mesh.set_point_color(1, 1, 0x40112233);
  mesh.set_point_color(3, 0, 0x00FFFFFF);  // a corner: one vertex
  int changed = 0;
  const GridMesh::Triangle* before = mesh.vertices();
  for (int i = 0; i < 12; ++i) {
    for (int k = 0; k < 3; ++k) {
      const V& v = before[i][k];
      // 30 by 20 over 3 by 2 cells gives steps of 10, so point (1, 1) lies at (10, 10).
      const bool inner = v.x == 10 && v.y == 10;
      const bool corner = v.x == 30 && v.y == 0;
      EXPECT_EQ(v.color, inner ? 0x40112233u : corner ? 0x00FFFFFFu : 0xFFFFFFFFu);
      changed += inner ? 1 : 0;
    }
  }
  EXPECT_EQ(changed, 6);
  EXPECT_EQ(mesh.point_color(1, 1), 0x40112233u);

  // Only the top byte is replaced: 0x40112233 becomes 0x10112233.
  mesh.set_alpha(0x10);
  EXPECT_EQ(mesh.point_color(1, 1), 0x10112233u);
  EXPECT_EQ(mesh.point_color(0, 0), 0x10FFFFFFu);
  EXPECT_EQ(mesh.vertices()[0][0].color, 0x10FFFFFFu);
}

TEST(GridMeshTest, PointsInAreas) {
  GridMesh mesh;
  mesh.create({100, 100}, 11, 11);  // cells of 10
  mesh.set_position({50, 0});
  struct Case {
    float left, top, right, bottom;
    Gleam::Rect points;
  };
  // Results are half-open index ranges. With the mesh at x 50, an area from 55 to 75 covers 5 to
  // 25 locally, which holds points 1 and 2, hence 1 to 3.
  const Case cases[] = {
      {-100, 0, 40, 100, {0, 0, 0, 11}},     // left of the mesh: empty
      {55, 5, 75, 25, {1, 1, 3, 3}},
      {60, 10, 70, 20, {1, 1, 3, 3}},         // points on the edges count
      {0, -50, 500, 500, {0, 0, 11, 11}},
  };
  for (const Case& c : cases) EXPECT_EQ(mesh.points_in_area(c.left, c.top, c.right, c.bottom), c.points) << c.left;
}

TEST(GridMeshTest, TooFewPointsAreReportedAndRaised) {
  LogCapture log;
  GridMesh mesh;
  mesh.create({10, 10}, 1, 0);
  EXPECT_TRUE(log.has("EXPECT: points_by_x >= 2 && points_by_y >= 2"));
  EXPECT_EQ(mesh.points_by_x(), 2);
  EXPECT_EQ(mesh.points_by_y(), 2);
  EXPECT_EQ(mesh.triangles_count(), 2);
  mesh.clear();
  EXPECT_EQ(mesh.triangles_count(), 0);
}

}  // namespace
}  // namespace varok::game::lib
