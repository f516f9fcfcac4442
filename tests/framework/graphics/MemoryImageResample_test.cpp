// The core library's image helpers applied to the framework's own image, not a stand-in: they
// must compile against its accessors and read its pixel layout.
#include "src/varok/geometry/Resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Scalar.h"

namespace {

using Gleam::MemoryImage;

// Shift 24 picks alpha, 16 red, 8 green and 0 blue.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// An image of `width` columns whose pixel (x, y) is distinct in every channel.
void MakeVaried(MemoryImage& image, int width, int height) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Holds for at most 7 columns and 6 rows: x = 6 gives red 240 and y = 5 green 250, while one
      // more of either would pass 255 and spill into the next channel.
      pixels.push_back(0xFF000000u | static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 50) << 8 |
                       static_cast<uint32_t>(x * 10 + y * 20));
    }
  }
  image.SetBits(pixels.data(), width, height, true);
}

TEST(MemoryImageResample, DimensionsAndPixelIndexFollowTheImagesRows) {
  MemoryImage image(nullptr);
  MakeVaried(image, 7, 5);
  const varok::math::Dimensions2 size = varok::math::image_dimensions(image);
  EXPECT_EQ(size.width, 7);
  EXPECT_EQ(size.height, 5);
  const int index = varok::math::pixel_index(3, 2, image);
  // Rows follow each other without padding, so the stride is the width.
  EXPECT_EQ(index, 3 + 2 * 7);
  EXPECT_EQ(image.GetBits()[index], image.GetPixel(3, 2).ToArgb());
}

TEST(MemoryImageResample, AverageUnderAPixelsCellIsThatPixel) {
  MemoryImage image(nullptr);
  MakeVaried(image, 6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // The corners run round the pixel's own unit square, so its neighbours should add nothing to
      // the average.
      const varok::geometry::Quad cell{{{fx, fy}, {fx + 1, fy}, {fx + 1, fy + 1}, {fx, fy + 1}}};
      const uint32_t expected = image.GetBits()[x + y * 6];
      const uint32_t got = varok::geometry::average_colour_under_quad(image, cell).to_argb();
      for (int shift : {24, 16, 8, 0}) {
        // One step is allowed for rounding. Neighbouring pixels differ by 40 in red or 50 in
        // green, so reading the wrong one still fails.
        EXPECT_NEAR(Channel(got, shift), Channel(expected, shift), 1) << x << "," << y << " shift " << shift;
      }
    }
  }
}

TEST(MemoryImageResample, TexturedSquareCopiesTheSourceOneToOne) {
  MemoryImage source(nullptr);
  MakeVaried(source, 5, 5);
  MemoryImage destination(nullptr);
  destination.CreateBlank(7, 7);
  // The texture's 5 x 5 pixels land on the destination's pixels 1 to 5, each on one pixel.
  const varok::geometry::Vertex a{{1, 1}, {0, 0}}, b{{6, 1}, {1, 0}}, c{{6, 6}, {1, 1}}, d{{1, 6}, {0, 1}};
  // Two triangles share the diagonal from a to c; a gap along it would leave 0 where a texel is
  // expected. The centre of pixel 1, at 1.5, maps to u = 0.1, which is the centre of the first of
  // five texels.
  varok::geometry::draw_textured_triangle(destination, source, a, b, c);
  varok::geometry::draw_textured_triangle(destination, source, a, c, d);
  const uint32_t* drawn = destination.GetBits();
  const uint32_t* texels = source.GetBits();
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const uint32_t got = drawn[x + y * 7];
      const bool inside = x >= 1 && y >= 1 && x < 6 && y < 6;
      const uint32_t expected = inside ? texels[(x - 1) + (y - 1) * 5] : 0u;
      for (int shift : {24, 16, 8, 0}) {
        EXPECT_NEAR(Channel(got, shift), Channel(expected, shift), 1) << x << "," << y << " shift " << shift;
      }
    }
  }
  // Index 49 is one past the last of the 7 x 7 pixels; the sentinel there must survive, which
  // shows that the drawing did not overrun the buffer's end.
  EXPECT_EQ(drawn[7 * 7], MemoryImage::kSentinel);
}

}  // namespace
