/*
 * Checks the pixel arithmetic behind the tutor's veil: the overlap of two rectangles, a dark
 * overlay thinned under a picture, and a grey image that gets its colour back. The images are
 * small and filled with one pixel value, so a result depends only on the position and on the alpha
 * under test. Both blending tests let the picture stick out over an edge and compare every pixel,
 * including those that must stay as they were.
 */
#include "Gui/tutor/VeilPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/graphics/MemoryImage.h"

namespace varok::game::gui {
namespace {

std::unique_ptr<Gleam::MemoryImage> Filled(int width, int height, uint32_t pixel) {
  auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(width, height);
  for (int i = 0; i < width * height; ++i) image->GetBits()[i] = pixel;
  return image;
}

// Rectangles that do not meet collapse to an empty one at the larger left and top: for {50, 60,
// 70, 80} and {0, 0, 10, 10} the smaller right and bottom are 10, which is raised to 50 and 60.
TEST(VeilPicturesTest, ClipNeverGivesANegativeSize) {
  const struct {
    math::Rect2<int> a, b, expected;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
      {{-5, -5, 5, 5}, {0, 0, 100, 100}, {0, 0, 5, 5}},
      {{50, 60, 70, 80}, {0, 0, 10, 10}, {50, 60, 50, 60}},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
  };
  for (const auto& c : cases) {
    const math::Rect2<int> r = clip(c.a, c.b);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

// The dark thins by the picture's opacity and vanishes where the picture is opaque; a picture
// reaching past the overlay's edge changes only the pixels on it.
TEST(VeilPicturesTest, ThePictureThinsTheDarkInProportionRounded) {
  // An overlay alpha of 150 under a picture alpha of 128 leaves 150 * 127 / 255 = 74.7, rounded to
  // 75.
  const struct {
    uint32_t overlay_alpha, picture_alpha, expected;
  } cases[] = {{150, 0, 150}, {150, 255, 0}, {150, 128, 75}, {255, 128, 127}, {150, 1, 149}, {0, 100, 0}};
  for (const auto& c : cases) {
    auto overlay = Filled(4, 3, c.overlay_alpha << 24);
    auto picture = Filled(3, 3, c.picture_alpha << 24 | 0x123456u);
    thin_overlay(*overlay, 2, -1, *picture);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint32_t alpha = overlay->GetBits()[y * 4 + x] >> 24;
        EXPECT_EQ(alpha, x >= 2 && y <= 1 ? c.expected : c.overlay_alpha)
            << c.overlay_alpha << " " << c.picture_alpha << " at " << x << "," << y;
        EXPECT_EQ(overlay->GetBits()[y * 4 + x] & 0xFFFFFFu, 0u);
      }
  }
}

// Under the picture each channel mixes grey and colour by the picture's alpha; alpha 0 keeps the
// grey, 255 copies the colour; a half transparent picture restores half.
TEST(VeilPicturesTest, TheColourComesBackByThePicturesAlpha) {
  const uint32_t colour_pixel = 0xFFC86432u;  // 200, 100, 50
  uint32_t grey_pixel = 0;
  make_grey(&colour_pixel, &grey_pixel, 1);
  EXPECT_EQ(grey_pixel, 0xFF747474u) << "(200 + 100 + 50) / 3 = 116";
  // Each sum fills red, then green, then blue, so every value from 0 to 765 is tried once against
  // the truncated third.
  for (uint32_t sum = 0; sum <= 765; ++sum) {
    const uint32_t red = std::min(sum, 255u);
    const uint32_t green = std::min(sum - red, 255u);
    const uint32_t pixel = (red << 16) | (green << 8) | (sum - red - green);
    uint32_t grey = 0;
    make_grey(&pixel, &grey, 1);
    ASSERT_EQ(grey & 0xFF, sum / 3) << sum;
  }
  // At alpha 128 red becomes (200 * 128 + 116 * 127) / 256 = 157, cut down; the alpha byte becomes
  // 255 * 255 / 256 = 254, hence 0xFE.
  const struct {
    uint32_t alpha, expected;
  } cases[] = {{0, 0xFF747474u}, {255, colour_pixel}, {128, 0xFE9D6B52u}, {64, 0xFE886F63u}};
  for (const auto& c : cases) {
    auto colour = Filled(3, 2, colour_pixel);
    auto grey = Filled(3, 2, grey_pixel);
    auto picture = Filled(2, 2, c.alpha << 24);
    ASSERT_TRUE(restore_colour(*grey, *colour, -1, 1, *picture));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(grey->GetBits()[y * 3 + x], x == 0 && y == 1 ? c.expected : grey_pixel)
            << c.alpha << " at " << x << "," << y;
  }
  auto small = Filled(2, 2, colour_pixel);
  auto grey = Filled(3, 2, grey_pixel);
  auto picture = Filled(2, 2, 0xFF000000u);
  EXPECT_FALSE(restore_colour(*grey, *small, 0, 0, *picture)) << "pictures of different sizes restore nothing";
  EXPECT_EQ(grey->GetBits()[0], grey_pixel);
}

}  // namespace
}  // namespace varok::game::gui
