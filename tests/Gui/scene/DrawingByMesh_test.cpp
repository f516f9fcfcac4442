/*
 * Checks how lights and darkening are sampled onto a coarse grid of points and drawn from there as
 * vertex colours. The tests work on a mesh of 30 x 20 px, mostly with a step of 10, which gives 4
 * x 3 points. A light drawn into one of the two meshes becomes a patch, cached under its picture's
 * file path and its position; drawing then hands the vertices image to the grid as point colours
 * and drops patches that have gone out of use. Small ramp pictures make the expected averages easy
 * to work out by hand.
 */
#include "Gui/scene/DrawingByMesh.h"

#include <gtest/gtest.h>

#include "Core/ContourSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

// A w x h picture whose blue channel is the column and green the row, with a file path.
std::shared_ptr<Gleam::MemoryImage> ramp(int w, int h, const std::string& path) {
  // Sides must stay at 256 or less, or the column would spill from blue into green. Column 3 of
  // row 7 is 0xFF000703.
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image->GetBits()[y * w + x] = 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
  }
  image->MarkBitsChanged();
  // The mesh keys its cache by this path, and a picture with an empty one is reported.
  image->filePath = path;
  return image;
}

// A step larger than the mesh still leaves two points a side, and a step with a zero or negative
// part is reported and gives the same grid as 10;10.
TEST(DrawingByMesh, PointCountsByStep) {
  struct Case {
    math::Point2<int> step;
    int points_x, points_y;
    bool reported;
  } cases[] = {{{10, 10}, 4, 3, false}, {{100, 50}, 2, 2, false}, {{0, 0}, 4, 3, true}, {{-5, 10}, 4, 3, true},
               {{7, 20}, 5, 2, false}};
  for (const Case& c : cases) {
    // A fresh capture for each case keeps one case's report from counting for the next.
    logic::test::LogCapture log;
    DrawingByMesh mesh;
    mesh.setup({0, 0, 30, 20}, c.step);
    const lib::GridMesh& grid = mesh.mesh(0).image_regular_triangles;
    EXPECT_EQ(grid.points_by_x(), c.points_x) << c.step.x << ";" << c.step.y;
    EXPECT_EQ(grid.points_by_y(), c.points_y) << c.step.x << ";" << c.step.y;
    EXPECT_EQ(mesh.mesh(1).vertices_image->Width(), c.points_x);
    EXPECT_EQ(log.has("EXPECT: step.x > 0 && step.y > 0"), c.reported);
  }
}

// An averaged sample takes the pixels from 5 before the point up to, but not including, 5 after
// it, cut to the image. At 9 that is columns 4..9, 39 / 6 = 6.5, and the fraction is dropped.
TEST(DrawingByMesh, CellAveragesStayInsideTheImage) {
  DrawingByMesh mesh;
  mesh.setup({0, 0, 30, 20}, {10, 10});
  auto image = ramp(10, 10, "ramp");
  struct Case {
    int x, y;
    bool single;
    uint32_t expected;
  } cases[] = {
      {0, 0, false, 0xFF000202u},   // columns and rows 0..4
      {9, 9, false, 0xFF000606u},   // 4..9: (4 + ... + 9) / 6
      {5, 5, false, 0xFF000404u},   // 0..9 whole
      {10, 10, true, 0xFF000909u},  // the far edge reads the last pixel
      {3, 7, true, 0xFF000703u},
  };
  for (const Case& c : cases) EXPECT_EQ(mesh.sample_light(*image, c.x, c.y, c.single), c.expected) << c.x << "," << c.y;
  logic::test::LogCapture log;
  // A position outside the picture gives a transparent 0 and a report, in both ways of sampling.
  EXPECT_EQ(mesh.sample_light(*image, -1, 0, true), 0u);
  EXPECT_EQ(mesh.sample_light(*image, 40, 40, false), 0u);
  EXPECT_TRUE(log.has("EXPECT: pixel_in_image(pos_on_image, image)"));
  EXPECT_TRUE(log.has("EXPECT: !points_region.empty()"));
}

// A light samples the grid points it covers only; two positions are two cache entries, a
// redraw at a known position reuses its patch, and patches unused since the last content go.
TEST(DrawingByMesh, PatchesByPositionAndCoverage) {
  DrawingByMesh mesh;
  mesh.setup({0, 0, 30, 20}, {10, 10});
  auto light = ramp(10, 10, "light");
  const Gleam::Color white(255, 255, 255, 255);
  mesh.draw_light(0, light.get(), {-5, -5}, white, false, 0);
  mesh.draw_light(0, light.get(), {15, 5}, white, false, 1);
  // This light covers no grid point, so it adds neither a cache entry nor a sample.
  mesh.draw_light(0, light.get(), {100, 100}, white, false, 1);
  ASSERT_EQ(mesh.cache().at("light").size(), 2u);
  const DrawingByMesh::VerticesImageData& corner = mesh.cache().at("light").at({-5, -5});
  EXPECT_EQ(corner.patch->Width(), 1);
  EXPECT_EQ(corner.patch->Height(), 1);
  EXPECT_EQ(corner.grid_origin, (math::Point2<int>{0, 0}));
  const DrawingByMesh::VerticesImageData& inside = mesh.cache().at("light").at({15, 5});
  EXPECT_EQ(inside.grid_origin, (math::Point2<int>{2, 1}));
  EXPECT_EQ(inside.patch->Width(), 1);  // x 15..25 holds the point at 20 only
  EXPECT_EQ(mesh.samples_made(), 2);
  mesh.draw_light(0, light.get(), {15, 5}, white, false, 1);
  EXPECT_EQ(mesh.samples_made(), 2);

  Gleam::MemoryImage target;
  target.CreateBlank(30, 20);
  Gleam::Graphics g(&target);
  logic::test::LogCapture log;
  mesh.draw(g, 0);
  EXPECT_TRUE(log.has("EXPECT: MemoryImage::DrawTrianglesTex draw_mode"));
  // The vertex colours took the vertices image.
  const uint32_t* vertices = mesh.mesh(0).vertices_image->GetBits();
  const lib::GridMesh& grid = mesh.mesh(0).image_regular_triangles;
  EXPECT_EQ(grid.point_color(0, 0), vertices[0]);
  // The vertices image has one pixel per grid point, row by row: column 2 of row 1 is at 1 * 4 +
  // 2.
  EXPECT_EQ(grid.point_color(2, 1), vertices[1 * 4 + 2]);
  EXPECT_EQ(mesh.counter(), 1);
  // New content in both meshes: every older patch goes.
  mesh.draw_light(0, ramp(2, 2, "other").get(), {0, 0}, white, false, 0);
  // The mesh written comes first, the one read second. Mesh 1 needs new content too before the old
  // patches may go.
  mesh.copy_darkening(1, 0);
  mesh.draw(g, 0);
  EXPECT_TRUE(mesh.cache().at("light").empty());
  EXPECT_EQ(mesh.cache().at("other").size(), 1u);
}

TEST(DrawingByMesh, TheTorchCopiesTheDarkening) {
  DrawingByMesh mesh;
  mesh.setup({0, 0, 30, 20}, {10, 10});
  // The picture is freed at the end of this statement, so the copy has to work from the sampled
  // vertices.
  mesh.draw_light(0, ramp(30, 20, "night").get(), {0, 0}, Gleam::Color(255, 255, 255, 255), false, 0);
  mesh.copy_darkening(1, 0);
  const Gleam::MemoryImage& a = *mesh.mesh(0).vertices_image;
  const Gleam::MemoryImage& b = *mesh.mesh(1).vertices_image;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a.bits[i], b.bits[i]) << i;
  EXPECT_EQ(mesh.mesh(1).changed_at, mesh.counter());
  logic::test::LogCapture log;
  mesh.draw_light(1, ramp(2, 2, "").get(), {0, 0}, Gleam::Color(255, 255, 255, 255), false, 1);
  EXPECT_TRUE(log.has("EXPECT: !image_file_path.empty() && memory_image"));
}

// The value is read as x;y, and without it the step is 10;10. The skin is a local, so it is
// uninstalled before the test returns.
TEST(DrawingByMesh, StepFromTheSkin) {
  test::TableSkin skin;
  gleam::set_common_skin_access(&skin);
  EXPECT_EQ(DrawingByMesh::skin_mesh_step(), (math::Point2<int>{10, 10}));
  skin.values["menu/game/Lighting/DrawingByMesh/@mesh_step"] = "16;8";
  EXPECT_EQ(DrawingByMesh::skin_mesh_step(), (math::Point2<int>{16, 8}));
  gleam::set_common_skin_access(nullptr);
}

}  // namespace
}  // namespace varok::game::gui
