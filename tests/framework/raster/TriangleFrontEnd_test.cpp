#include "framework/raster/TriangleFrontEnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleRecords.h"

namespace {

using namespace Gleam;

// A texture of the given texels in a memory image.
std::unique_ptr<MemoryImage> TextureOf(int width, int height, const std::vector<uint32_t>& texels) {
  auto image = std::make_unique<MemoryImage>();
  image->CreateBlank(width, height);
  std::copy(texels.begin(), texels.end(), image->GetBits());
  image->MarkBitsChanged();
  return image;
}

struct Target {
  int width, height;
  std::vector<uint32_t> pixels;
  Target(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  void Draw(std::vector<TriangleVertex> strip, MemoryImage* texture, Rect clip, Color colour = Color::White,
            int format = kRasterFormat8888, int drawMode = 0, bool linear = false, bool vertexColours = false) {
    RasteriseTriangleStrip(strip.data(), static_cast<int>(strip.size()), texture, colour, drawMode, clip,
                           pixels.data(), width * 4, format, linear, vertexColours);
  }
  int Count(uint32_t value) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), value)); }
};

class TriangleFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override { FillTriangleRasteriserTable(); }
  std::unique_ptr<MemoryImage> white = TextureOf(1, 1, {0xFFFFFFFFu});
};

TEST_F(TriangleFrontEndTest, QuadCoveringTheClipPaintsItsLastColumnAndRow) {
  // A matrix-drawn image exactly over the clip rectangle leaves no seam.
  Target target(10, 8, 0x11111111u);
  target.Draw({{2, 1, 0, 0}, {7, 1, 1, 0}, {2, 6, 0, 1}, {7, 6, 1, 1}}, white.get(), Rect(2, 1, 5, 5),
              Color::White, kRasterFormat888);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 1 && y < 6;
      EXPECT_EQ(target.At(x, y), inside ? 0xFFFFFFFFu : 0x11111111u) << x << "," << y;
    }
  }
  // A bigger quad is cut at the clip's true edges.
  Target big(10, 8, 0x11111111u);
  big.Draw({{-5, -5, 0, 0}, {20, -5, 1, 0}, {-5, 20, 0, 1}, {20, 20, 1, 1}}, white.get(), Rect(2, 1, 5, 5),
           Color::White, kRasterFormat888);
  EXPECT_EQ(big.pixels, target.pixels);
}

TEST_F(TriangleFrontEndTest, StripAlternatesTheWinding) {
  // Vertices 0..3 draw (0, 1, 2) and (1, 3, 2): together the square, each pixel once.
  Target target(6, 6);
  target.Draw({{1, 1, 0, 0}, {5, 1, 0, 0}, {1, 5, 0, 0}, {5, 5, 0, 0}}, nullptr, Rect(0, 0, 6, 6), Color::White,
              kRasterFormat888, 0, false, false);
  // Untextured without vertex colours draws nothing.
  EXPECT_EQ(target.Count(0), 36);
  std::vector<TriangleVertex> strip = {{1, 1, 0, 0, 0xFF808080u}, {5, 1, 0, 0, 0xFF808080u},
                                       {1, 5, 0, 0, 0xFF808080u}, {5, 5, 0, 0, 0xFF808080u}};
  target.Draw(strip, nullptr, Rect(0, 0, 6, 6), Color::White, kRasterFormat888, 0, false, true);
  EXPECT_EQ(target.Count(0xFF808080u), 16);
}

TEST_F(TriangleFrontEndTest, ClippingGoldenCases) {
  const TriangleVertex a{0, 0}, b{4, 0}, c{0, 4};
  const TriangleVertex* triangle[3] = {&a, &b, &c};
  ClipPool pool;
  ClipPolygon out;
  // Touching the rectangle on its boundary keeps the vertices on the limits.
  EXPECT_EQ(ClipPolygonToRect(out, triangle, 0, 4, 0, 4, pool), 3);
  EXPECT_EQ(out.vertices[0], &a);
  // Wholly left of the rectangle.
  EXPECT_EQ(ClipPolygonToRect(out, triangle, 5, 9, 0, 4, pool), 0);
  // A triangle across several edges becomes a polygon of up to seven vertices.
  const TriangleVertex p{-10, 2}, q{12, -6}, r{6, 14};
  const TriangleVertex* big[3] = {&p, &q, &r};
  const int n = ClipPolygonToRect(out, big, 0, 8, 0, 8, pool);
  EXPECT_GE(n, 5);
  EXPECT_LE(n, 7);
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(out.vertices[i]->x, -1e-4f);
    EXPECT_LE(out.vertices[i]->x, 8 + 1e-4f);
    EXPECT_GE(out.vertices[i]->y, -1e-4f);
    EXPECT_LE(out.vertices[i]->y, 8 + 1e-4f);
  }
}

TEST_F(TriangleFrontEndTest, ClippedColoursAreTruncated) {
  // From the outside vertex (x = -1, alpha 0) to the inside one (x = 9, alpha 255), cut at
  // x = 0.0: 25.5 becomes 25.
  const TriangleVertex inside{9, 0, 0, 0, 0xFFFFFFFFu};
  const TriangleVertex outside{-1, 0, 0, 0, 0x00000000u};
  TriangleVertex cut;
  InterpolateVertexAtX(cut, inside, outside, 0);
  EXPECT_EQ(cut.color, 0x19191919u);
  EXPECT_FLOAT_EQ(cut.x, 0);
}

TEST_F(TriangleFrontEndTest, FeaturesPickTheirWalkers) {
  // Opaque white colouring selects the plain copy; a translucent texture with linear blend off
  // still takes the texture-alpha walker; linear blend on an opaque texture takes one too.
  auto texture = TextureOf(2, 2, {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u});
  Target target(4, 4, 0xFF0000FFu);
  target.Draw({{0, 0, 0, 0}, {4, 0, 1, 0}, {0, 4, 0, 1}, {4, 4, 1, 1}}, texture.get(), Rect(0, 0, 4, 4),
              Color::White, kRasterFormat888);
  EXPECT_EQ(target.At(1, 1), 0xFF7F007Eu);  // red at 128 over blue at 255 - 128
  auto opaque = TextureOf(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
  Target linear(4, 4, 0);
  linear.Draw({{0, 0, 0, 0}, {4, 0, 1, 0}, {0, 4, 0, 1}, {4, 4, 1, 1}}, opaque.get(), Rect(0, 0, 4, 4),
              Color::White, kRasterFormat888, 0, true);
  // The texture-alpha bilinear walker: the corners take weight from outside the array.
  EXPECT_EQ(linear.At(0, 0) >> 24, 0xFFu);
  EXPECT_LT(linear.At(0, 0) & 0xFF, 0xFDu);
}

TEST_F(TriangleFrontEndTest, OtherDrawModesAndUnknownFormatsDrawNothing) {
  Target target(4, 4, 0x12345678u);
  const std::vector<TriangleVertex> quad = {{0, 0, 0, 0}, {4, 0, 1, 0}, {0, 4, 0, 1}, {4, 4, 1, 1}};
  target.Draw(quad, white.get(), Rect(0, 0, 4, 4), Color::White, kRasterFormat8888, 2);
  target.Draw(quad, white.get(), Rect(0, 0, 4, 4), Color::White, kRasterFormat565, 1);
  target.Draw(quad, white.get(), Rect(0, 0, 4, 4), Color::White, 0);
  target.Draw(quad, white.get(), Rect(0, 0, 4, 4), Color::White, 24);
  EXPECT_EQ(target.Count(0x12345678u), 16);
}

TEST_F(TriangleFrontEndTest, FanWithVertexAndGlobalColourShowsOneColour) {
  // A triangle cut into a polygon of several fan triangles, the same colour at every vertex.
  Target target(8, 8);
  const uint32_t c = 0xFFC08040u;
  target.Draw({{-4, 2, 0, 0, c}, {12, -3, 0, 0, c}, {4, 14, 0, 0, c}}, nullptr, Rect(0, 0, 8, 8),
              Color(128, 255, 128, 255), kRasterFormat888, 0, false, true);
  std::set<uint32_t> colours(target.pixels.begin(), target.pixels.end());
  colours.erase(0);
  EXPECT_EQ(colours.size(), 1u);
}

TEST_F(TriangleFrontEndTest, InstalledInTheGraphicsCore) {
  InstallTriangleRasteriser();
  EXPECT_EQ(GetTriangleRasteriser(), &RasteriseTriangleStrip);
  SetTriangleRasteriser(nullptr);
}

}  // namespace

namespace {

// Additive triangles add the same light as the memory image's additive transformed draw.
TEST(TriangleFrontEndAdditive, AgreesWithTheAdditiveTransformedDraw) {
  FillTriangleRasteriserTable();
  InstallTriangleRasteriser();
  std::vector<uint32_t> texels(16 * 16);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = (i % 3 != 0 ? 0xFF000000u : 0x7F000000u) | (i * 0x10305u & 0xFFFFFFu);
  auto source = TextureOf(16, 16, texels);
  for (bool linear : {false, true}) {
    for (const Color& tint : {Color::White, Color(200, 100, 50, 180)}) {
      Matrix3 matrix;
      matrix.Rotate(0.3f);
      MemoryImage reference;
      reference.CreateBlank(40, 40);
      std::fill_n(reference.GetBits(), 40 * 40, 0xFF204060u);
      reference.MarkBitsChanged();
      reference.DrawImageTransformed(source.get(), 20, 20, matrix, Rect(0, 0, 40, 40), tint, 1, Rect(0, 0, 16, 16),
                                     linear);
      // The same corners as the transformed draw hands the rasteriser.
      std::vector<TriangleVertex> quad = {{-8, -8, 0, 0}, {8, -8, 1, 0}, {-8, 8, 0, 1}, {8, 8, 1, 1}};
      for (TriangleVertex& v : quad) {
        const Vector3 p = matrix.TransformVector({v.x, v.y, 1.0f});
        v.x = p.x + 20 - 0.5f;
        v.y = p.y + 20 - 0.5f;
      }
      std::vector<uint32_t> ours(40 * 40, 0xFF204060u);
      RasteriseTriangleStrip(quad.data(), 4, source.get(), tint, 1, Rect(0, 0, 40, 40), ours.data(), 40 * 4,
                             kRasterFormat8888, linear, false);
      int compared = 0;
      for (int y = 14; y < 26; ++y) {
        for (int x = 14; x < 26; ++x) {
          const uint32_t a = reference.GetBits()[y * 40 + x];
          const uint32_t b = ours[static_cast<size_t>(y * 40 + x)];
          EXPECT_EQ(a >> 24, b >> 24);
          for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(static_cast<int>((a >> shift) & 0xFF), static_cast<int>((b >> shift) & 0xFF), 2)
                << x << "," << y << " linear " << linear;
          }
          ++compared;
        }
      }
      EXPECT_EQ(compared, 144);
      // Something was added.
      EXPECT_NE(ours[20 * 40 + 20], 0xFF204060u);
    }
  }
  SetTriangleRasteriser(nullptr);
}

}  // namespace
