/*
 * Checks drawing an image through a matrix, taking a picture of a control and capturing the
 * screen. The first test replaces the triangle rasteriser with a recorder and compares the
 * vertices it receives, which the recorder leaves in g_drawn. The other two render into memory
 * images and look at single pixels.
 */
#include "src/varok/gleam/utils.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/math/Matrix4.h"
#include "support/ScreenTestApp.h"

using varok::math::Matrix4;

namespace {

std::vector<uint32_t> Quadrants() {
  // 4 x 4: red, green / blue, white quadrants.
  std::vector<uint32_t> pixels(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      pixels[static_cast<size_t>(y * 4 + x)] = y < 2 ? (x < 2 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 2 ? 0xFF0000FFu : 0xFFFFFFFFu);
  return pixels;
}

// Kept at file level because RecordTriangles is a plain function and has nowhere else to leave its
// results. A test has to clear it before drawing.
std::vector<Gleam::TriangleVertex> g_drawn;

void RecordTriangles(const Gleam::TriangleVertex* vertices, int count, Gleam::MemoryImage*, const Gleam::Color&, int,
                     const Gleam::Rect&, uint32_t*, int, int, bool, bool) {
  // Appends, so the total is the same whether the two triangles arrive in one call or in two.
  g_drawn.insert(g_drawn.end(), vertices, vertices + count);
}

TEST(ScreenImageTest, TheMatrixPlacesTheCornersAndTheSourceGivesTheTextureCoordinates) {
  Gleam::MemoryImage source, target;
  const std::vector<uint32_t> pixels = Quadrants();
  source.SetBits(pixels.data(), 4, 4, true);
  target.CreateBlank(16, 16);
  target.ClearAll();
  const Gleam::TriangleRasteriserEntry previous = Gleam::GetTriangleRasteriser();
  Gleam::SetTriangleRasteriser(&RecordTriangles);
  g_drawn.clear();
  {
    Gleam::Graphics g(&target);
    // Scale x by 2, then move by (8, 4) (row vectors: translation in row 3).
    Matrix4 m(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 8, 4, 0, 1);
    varok::gleam::DrawImageTransform3F(g, source, Gleam::Rect(2, 1, 2, 3), m);
  }
  // The rasteriser is global, so it is put back before the first ASSERT, which would leave the
  // test early on failure and keep the recorder installed.
  Gleam::SetTriangleRasteriser(previous);
  ASSERT_EQ(g_drawn.size(), 6u);
  struct Expected {
    float x, y, u, v;
  };
  // The top left corner (0, 0) goes to (8, 4) and the bottom right (2, 3) to (2 * 2 + 8, 3 + 4) =
  // (12, 7); half a pixel is then taken off each coordinate. The texture coordinates are the
  // source edges divided by 4: u from 2/4 to 4/4, v from 1/4 to 4/4.
  const Expected expected[6] = {{7.5f, 3.5f, 0.5f, 0.25f},  {11.5f, 3.5f, 1.0f, 0.25f}, {7.5f, 6.5f, 0.5f, 1.0f},
                                {11.5f, 6.5f, 1.0f, 1.0f}, {7.5f, 6.5f, 0.5f, 1.0f},  {11.5f, 3.5f, 1.0f, 0.25f}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(g_drawn[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(g_drawn[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(g_drawn[i].u, expected[i].u) << i;
    EXPECT_FLOAT_EQ(g_drawn[i].v, expected[i].v) << i;
  }
}

TEST(ScreenImageTest, APictureOfAHiddenControlShowsItAndKeepsItHidden) {
  testing_support::TestAppAccess app{8, 8};
  struct Filled : varok::gleam::Control {
    void on_draw(Gleam::Graphics& g) override {
      g.SetColor(Gleam::Color(9, 8, 7));
      g.FillRect(0, 0, 3, 2);
    }
  } control;
  control.set_dimensions({3, 2});
  control.hide();
  auto picture = varok::gleam::create_control_image(control);
  ASSERT_EQ(picture->width, 3);
  // Index 5 is the last pixel of the 3 x 2 picture, so the fill reached its far corner, with full
  // alpha.
  EXPECT_EQ(picture->GetBits()[5], 0xFF090807u);
  EXPECT_FALSE(control.is_visible());
}

TEST(ScreenImageTest, CaptureWithoutADisplayRendersTheWidgets) {
  testing_support::TestAppAccess app{8, 8};
  struct Filled : varok::gleam::Control {
    void on_draw(Gleam::Graphics& g) override {
      g.SetColor(Gleam::Color(1, 2, 3));
      g.FillRect(0, 0, 8, 8);
    }
  } control;
  control.set_dimensions({8, 8});
  app.manager.AddWidget(&control.impl());
  Gleam::MemoryImage image;
  image.CreateBlank(8, 8);
  varok::gleam::capture_screen(image);
  // Index 63 is the bottom right pixel of the 8 x 8 image.
  EXPECT_EQ(image.GetBits()[63], 0xFF010203u);
  Gleam::MemoryImage wrong;
  // One row fewer than the 8 x 8 application: a target of another size is refused with an
  // exception.
  wrong.CreateBlank(8, 7);
  EXPECT_THROW(varok::gleam::capture_screen(wrong), std::runtime_error);
  // The control is declared after app and is destroyed before it, so its widget has to leave the
  // manager first.
  app.manager.RemoveWidget(&control.impl());
}

}  // namespace
