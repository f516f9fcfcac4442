/*
 * Checks the base Image: its cell grid, how outlines and spans break down into FillRect calls, how
 * atlas windows translate source rectangles, and what copying carries over. FillRecorder overrides
 * FillRect to capture those calls, so their geometry and order can be compared without a drawing
 * surface.
 */
#include "framework/graphics/Image.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/ImageAnimation.h"
#include "framework/graphics/Point.h"

using Gleam::Color;
using Gleam::Image;
using Gleam::Rect;

namespace {

// Records the fills that the base operations break their work into.
class FillRecorder : public Image {
 public:
  // Keeps every rectangle in call order, but only the colour and mode of the latest call.
  void FillRect(const Rect& rect, const Color& colour, int drawMode) override {
    fills.push_back(rect);
    lastColour = colour;
    lastMode = drawMode;
  }

  std::vector<Rect> fills;
  Color lastColour;
  // Stays at -1 until a fill arrives, which differs from the modes 0 and 1 passed in these tests.
  int lastMode = -1;
};

Image ImageOfSize(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  return image;
}

}  // namespace

TEST(Image, NewImageIsOneEmptyCell) {
  Image image;
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.rows, 1);
  EXPECT_EQ(image.columns, 1);
  EXPECT_EQ(image.atlasParent, nullptr);
  EXPECT_EQ(image.animation, nullptr);
  EXPECT_FALSE(image.drawn);
}

TEST(Image, CellsCountAlongRowsFirst) {
  Image image = ImageOfSize(128, 64);
  image.columns = 4;
  image.rows = 2;
  EXPECT_EQ(image.CellWidth(), 32);
  EXPECT_EQ(image.CellHeight(), 32);
  EXPECT_EQ(image.CellRect(0), Rect(0, 0, 32, 32));
  EXPECT_EQ(image.CellRect(3), Rect(96, 0, 32, 32));
  // With four columns, index 5 is column 5 % 4 = 1 and row 5 / 4 = 1, hence the origin (32, 32).
  EXPECT_EQ(image.CellRect(5), Rect(32, 32, 32, 32));
}

TEST(Image, CellSizeRoundsDown) {
  Image image = ImageOfSize(100, 50);
  image.columns = 3;
  image.rows = 4;
  // 100 / 3 leaves one pixel column over and 50 / 4 leaves two pixel rows, which belong to no
  // cell.
  EXPECT_EQ(image.CellWidth(), 33);
  EXPECT_EQ(image.CellHeight(), 12);
}

TEST(Image, DrawRectOutlinesOnePixelBeyondTheSize) {
  FillRecorder image;
  image.DrawRect(Rect(0, 0, 10, 5), Color(1, 2, 3, 4), 1);
  // The edges lie on x 0 and 10 and on y 0 and 5, so the outline covers 11 by 6 pixels. The side
  // strips start at y 1 and are 4 high, so no corner is filled twice, which would show with a
  // blended translucent colour.
  const std::vector<Rect> expected = {
      {0, 0, 11, 1},
      {0, 5, 11, 1},
      {0, 1, 1, 4},
      {10, 1, 1, 4},
  };
  EXPECT_EQ(image.fills, expected);
  EXPECT_EQ(image.lastColour, Color(1, 2, 3, 4));
  EXPECT_EQ(image.lastMode, 1);
}

TEST(Image, FillSpansFillsOneRowPerSpanInOrder) {
  FillRecorder image;
  // A span lists its row first, then its left edge and width: {4, 1, 3} becomes the rectangle at x
  // 1, y 4, 3 wide and 1 high.
  const Gleam::SpanRect spans[] = {{4, 1, 3}, {5, 0, 6}, {2, 7, 1}};
  image.FillSpans(spans, 3, Color::White, 0);
  const std::vector<Rect> expected = {{1, 4, 3, 1}, {0, 5, 6, 1}, {7, 2, 1, 1}};
  EXPECT_EQ(image.fills, expected);
}

TEST(Image, BaseOperationsDoNothing) {
  Image image = ImageOfSize(4, 4);
  const Gleam::Point points[] = {{0, 0}, {3, 0}, {0, 3}};
  EXPECT_FALSE(image.FillPolygonAccelerated(points, 3, Rect(0, 0, 4, 4), Color::White, 0, 0, 0));
  EXPECT_EQ(image.GetPixel(1, 1), Color(0, 0, 0, 0));
}

TEST(Image, AtlasWindowTakesTheRectangleSize) {
  Image atlas = ImageOfSize(256, 256);
  Image window;
  // The window refers to this same atlas object rather than a copy, so the atlas is declared first
  // and outlives it.
  window.SetAtlasSource(&atlas, Rect(40, 80, 16, 24));
  EXPECT_EQ(window.atlasParent, &atlas);
  EXPECT_EQ(window.Width(), 16);
  EXPECT_EQ(window.Height(), 24);
}

TEST(Image, DrawingAWindowReadsTheAtlasAtTheWindow) {
  Image atlas = ImageOfSize(256, 256);
  Image window;
  window.SetAtlasSource(&atlas, Rect(40, 80, 16, 24));
  Rect source(0, 0, 16, 24);
  // The source rectangle is rewritten in place from window to atlas coordinates: (0, 0) moves to
  // (40, 80) while the size stays. The call also marks both the window and its atlas as drawn.
  EXPECT_EQ(Image::ResolveAtlasSource(&window, source), &atlas);
  EXPECT_EQ(source, Rect(40, 80, 16, 24));
  EXPECT_TRUE(window.drawn);
  EXPECT_TRUE(atlas.drawn);
}

TEST(Image, DrawingAPlainImageKeepsItsRectangle) {
  Image image = ImageOfSize(8, 8);
  Rect source(1, 2, 3, 4);
  EXPECT_EQ(Image::ResolveAtlasSource(&image, source), &image);
  EXPECT_EQ(source, Rect(1, 2, 3, 4));
  EXPECT_TRUE(image.drawn);
}

TEST(Image, CopyStartsUndrawnWithItsOwnAnimation) {
  Image original = ImageOfSize(64, 32);
  original.filePath = "data/images/fairy.png";
  original.columns = 2;
  original.drawn = true;
  original.animation = std::make_unique<Gleam::ImageAnimation>();
  original.animation->frameDelay = 7;

  Image copy(original);
  EXPECT_EQ(copy.Width(), 64);
  EXPECT_EQ(copy.Height(), 32);
  EXPECT_EQ(copy.columns, 2);
  EXPECT_EQ(copy.filePath, original.filePath);
  EXPECT_FALSE(copy.drawn);
  // The animation is held by a unique_ptr, so the copy needs a new object with equal contents;
  // changing one image's animation then leaves the other's alone.
  ASSERT_NE(copy.animation, nullptr);
  EXPECT_NE(copy.animation.get(), original.animation.get());
  EXPECT_EQ(copy.animation->frameDelay, 7);
}

TEST(Image, CopyAttributesTakesGridAndAnimation) {
  Image source = ImageOfSize(64, 32);
  source.columns = 4;
  source.rows = 2;
  source.animation = std::make_unique<Gleam::ImageAnimation>();
  source.animation->frameCount = 8;

  Image target = ImageOfSize(10, 10);
  // The target starts with an animation of its own, so the frame count of 8 proves it was
  // replaced. The size stays 10, as only the grid and animation are taken over.
  target.animation = std::make_unique<Gleam::ImageAnimation>();
  target.CopyAttributes(source);
  EXPECT_EQ(target.columns, 4);
  EXPECT_EQ(target.rows, 2);
  EXPECT_EQ(target.Width(), 10);
  ASSERT_NE(target.animation, nullptr);
  EXPECT_EQ(target.animation->frameCount, 8);

  // A source without an animation clears the target's instead of leaving the earlier one in place.
  target.CopyAttributes(ImageOfSize(1, 1));
  EXPECT_EQ(target.animation, nullptr);
}
