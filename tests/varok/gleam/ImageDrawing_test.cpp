/*
 * Draws small filled pictures through the two image-drawing functions and checks what arrives at
 * the destination. One test compares the arguments of the noted draw call, so rounding, clipping
 * and opacity show as plain numbers; the other compares pixels. In both, the target is created and
 * cleared before the graphics context is built over it.
 */
#include "src/varok/gleam/ImageDrawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/Pictures.h"

using varok::gleam::draw_image_sized_nonempty;
using varok::gleam::draw_image_with_alpha;

namespace {

// A destination that notes what it is asked to draw.
class NotingImage : public Gleam::MemoryImage {
 public:
  NotingImage() {
    CreateBlank(100, 100);
    ClearAll();
  }
  void DrawImage(Gleam::Image* source, int x, int y, const Gleam::Rect& sourceRect, const Gleam::Color& colour,
                 int drawMode) override {
    calls.push_back({x, y, sourceRect, colour, drawMode});
    Gleam::MemoryImage::DrawImage(source, x, y, sourceRect, colour, drawMode);
  }
  struct Call {
    int x, y;
    Gleam::Rect source;
    Gleam::Color colour;
    int mode;
  };
  std::vector<Call> calls;
};

TEST(ImageDrawingTest, OpacityPlacementAndClipping) {
  struct Case {
    // Opacity as a factor of 255: 0.5 gives 127.5, expected as 128; 2.0 is held to 255; 0 makes no
    // draw call.
    float alpha;
    float translate_x;
    int x, y;
    int calls;
    int drawn_x;
    // At x = 50, 60 - 50 = 10 columns fit. At x = -15 the source starts at column 14, and 20 - 14
    // = 6 columns remain.
    Gleam::Rect source;
    int colour_alpha;
  };
  // A 20 x 10 image; the clip rectangle is (0, 0, 60, 100).
  const Case cases[] = {
      {0.5f, 0, 5, 5, 1, 5, {0, 0, 20, 10}, 128},
      {2.0f, 0, 5, 5, 1, 5, {0, 0, 20, 10}, 255},
      {0.0f, 0, 5, 5, 0, 0, {}, 0},
      {1.0f, 0.6f, 5, 5, 1, 6, {0, 0, 20, 10}, 255},   // the translation rounds to the nearest pixel
      {1.0f, 0, 50, 5, 1, 50, {0, 0, 10, 10}, 255},    // half outside the clip: the left half
      {1.0f, 0, -15, 5, 1, 0, {14, 0, 6, 10}, 255},    // -14.5 truncates to -14; the right part
  };
  auto image = testing_support::MakeFilled(20, 10, 0xFF00FF00u);
  for (const Case& c : cases) {
    NotingImage target;
    Gleam::Graphics g(&target);
    g.SetClipRect(0, 0, 60, 100);
    g.TranslateF(c.translate_x, 0);
    // A colour other than white, so the test can tell that drawing neither uses the context's
    // colour nor changes it.
    g.SetColor(Gleam::Color(1, 2, 3, 4));
    draw_image_with_alpha(image.get(), &g, c.x, c.y, c.alpha, 1);
    ASSERT_EQ(static_cast<int>(target.calls.size()), c.calls) << c.alpha << " at " << c.x;
    if (c.calls == 0) continue;
    EXPECT_EQ(target.calls[0].x, c.drawn_x);
    EXPECT_EQ(target.calls[0].source, c.source);
    EXPECT_EQ(target.calls[0].colour, Gleam::Color(255, 255, 255, c.colour_alpha)) << "not the context's colour";
    EXPECT_EQ(target.calls[0].mode, 1);
    EXPECT_EQ(g.GetColor(), Gleam::Color(1, 2, 3, 4));
  }
}

TEST(ImageDrawingTest, AnEmptySizeDrawsNothing) {
  auto image = testing_support::MakeFilled(4, 4, 0xFFFFFFFFu);
  Gleam::MemoryImage target;
  target.CreateBlank(10, 10);
  target.ClearAll();
  Gleam::Graphics g(&target);
  draw_image_sized_nonempty(image.get(), &g, 0, 0, 0, 5);
  draw_image_sized_nonempty(nullptr, &g, 0, 0, 5, 5);
  EXPECT_EQ(testing_support::PixelsOf(target), std::vector<uint32_t>(100, 0));
  // 6 x 3 at (2, 2) covers x 2 to 7 and y 2 to 4: (7, 4) is the last pixel inside and (7, 5) lies
  // just below.
  draw_image_sized_nonempty(image.get(), &g, 2, 2, 6, 3);
  EXPECT_NE(testing_support::PixelsOf(target)[static_cast<size_t>(4 * 10 + 7)], 0u);
  EXPECT_EQ(testing_support::PixelsOf(target)[static_cast<size_t>(5 * 10 + 7)], 0u);
}

}  // namespace
