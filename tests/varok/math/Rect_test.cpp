/*
 * Checks the rectangle template, the bounding box built on it and the helper that reads the size
 * of an image. Rectangles are given as left, top, right, bottom, with y growing downwards; left
 * and top belong to the rectangle, right and bottom do not. Most operations change the rectangle
 * in place, so tests begin with a known one and compare all four edges afterwards.
 */
#include "src/varok/math/Rect.h"

#include <gtest/gtest.h>

namespace varok::math {
namespace {

TEST(Rect2, HalfOpenContainment) {
  const Rect2<int> r(0, 0, 10, 5);
  struct Case {
    int x, y;
    bool inside;
  };
  // For a width of 10 and a height of 5 the last point inside is (9, 4); x = 10 or y = 5 is
  // already outside.
  const Case cases[] = {{0, 0, true},   {9, 4, true},   {10, 0, false}, {0, 5, false},
                        {-1, 0, false}, {0, -1, false}, {9, 5, false},  {5, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(r.contains(c.x, c.y), c.inside);
    EXPECT_EQ((r.contains(Point2<int>{c.x, c.y})), c.inside);
  }
  const Rect2<float> f(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_TRUE(f.contains(0.999f, 0.0f));
  EXPECT_FALSE(f.contains(1.0f, 0.5f));
  EXPECT_EQ(f.width(), 1.0f);
}

TEST(Rect2, FromCornerAndSize) {
  // The size is added to the corner: right is 5 + 10 and bottom is 5 + 20.
  const Rect2<int> r(Point2<int>{5, 5}, Dimensions2{10, 20});
  EXPECT_EQ(r, (Rect2<int>(5, 5, 15, 25)));
  EXPECT_EQ(r.width(), 10);
  EXPECT_EQ(r.height(), 20);
  EXPECT_EQ(r.top_left(), (Point2<int>{5, 5}));
  EXPECT_EQ(r.bottom_right(), (Point2<int>{15, 25}));
  const Rect2<float> f(Point2<float>{0.5f, 1.0f}, Dimensions2{2, 3});
  EXPECT_EQ(f, (Rect2<float>(0.5f, 1.0f, 2.5f, 4.0f)));
}

TEST(Rect2, BottomRightRefersToTheRectangle) {
  Rect2<int> r(0, 0, 10, 10);
  // The returned reference is the stored corner, so assigning to it resizes the rectangle while
  // left and top stay.
  r.bottom_right() = Point2<int>{4, 6};
  EXPECT_EQ(r, (Rect2<int>(0, 0, 4, 6)));
  Rect2<int> other(1, 1, 2, 2);
  // Copies the coordinates from one rectangle to the other; the two are not linked afterwards.
  other.bottom_right() = r.bottom_right();
  EXPECT_EQ(other, (Rect2<int>(1, 1, 4, 6)));
}

TEST(Rect2, MoveToKeepsSize) {
  Rect2<int> r(1, 2, 11, 22);
  // The size of 10 by 20 is carried along: right becomes -5 + 10 = 5 and bottom 100 + 20 = 120.
  r.move_to({-5, 100});
  EXPECT_EQ(r, (Rect2<int>(-5, 100, 5, 120)));
}

TEST(Rect2, ExtendBox) {
  Rect2<int> r(0, 0, 10, 10);
  // Edges only move outwards. Top stays at 0 although 3 is given, and right stays at 10 although 5
  // is given.
  r.extend_box(-2, 3, 5, 12);
  EXPECT_EQ(r, (Rect2<int>(-2, 0, 10, 12)));
  r.extend_box(Rect2<int>(1, -7, 20, 1));
  EXPECT_EQ(r, (Rect2<int>(-2, -7, 20, 12)));
}

TEST(Rect2, Cut) {
  struct Case {
    const char* name;
    Rect2<int> other;
    Rect2<int> expected;
  };
  // An edge moves only if the other rectangle spans the full width or height and what remains is
  // still one rectangle. A band from x = 2 to 4 over the whole height would leave two pieces, so
  // nothing is cut. In the full cover case left and top become 11 and right and bottom become -1,
  // so the width is -12: callers can't expect a plain empty rectangle.
  const Case cases[] = {
      {"top band", {-5, -5, 15, 3}, {0, 3, 10, 10}},
      {"spans height, neither side edge inside", {2, -1, 4, 11}, {0, 0, 10, 10}},
      {"bottom band", {0, 7, 10, 12}, {0, 0, 10, 7}},
      {"bottom band ending exactly on the bottom", {0, 7, 10, 10}, {0, 0, 10, 7}},
      {"band touching the top from above", {0, -3, 10, 0}, {0, 0, 10, 10}},
      {"left band", {-1, -1, 3, 11}, {3, 0, 10, 10}},
      {"right band", {8, 0, 12, 10}, {0, 0, 8, 10}},
      {"hole strictly inside", {2, 2, 4, 4}, {0, 0, 10, 10}},
      {"not wide enough, not tall enough", {1, -5, 20, 3}, {0, 0, 10, 10}},
      // Full cover: both steps apply and the rectangle turns inside out.
      {"full cover", {-1, -1, 11, 11}, {11, 11, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rect2<int> r(0, 0, 10, 10);
    r.cut(c.other);
    EXPECT_EQ(r, c.expected);
  }

  // A rectangle that only spans the height left after an earlier cut removes a side band then.
  Rect2<int> r(0, 0, 10, 10);
  r.cut(-1, -1, 5, 4);  // neither spans the width nor the height
  EXPECT_EQ(r, (Rect2<int>(0, 0, 10, 10)));
  // Leaves (0, 4, 10, 10), so a piece from y = 4 to 10 now covers the whole height. The order of
  // cuts therefore matters.
  r.cut(-1, -1, 11, 4);  // top band
  r.cut(-1, 4, 5, 10);   // now spans the remaining height: left band
  EXPECT_EQ(r, (Rect2<int>(5, 4, 10, 10)));
}

TEST(Rect2, SetTakesLeftTopRightBottom) {
  RectF r(9, 9, 9, 9);
  r.set(1.5f, 2.5f, 4.0f, 8.0f);
  EXPECT_EQ(r, RectF(1.5f, 2.5f, 4.0f, 8.0f));
  EXPECT_EQ(r.width(), 2.5f);
  EXPECT_EQ(r.height(), 5.5f);
}

// Against a = (0, 0, 10, 10): only an overlap of positive area counts, so a shared edge or
// corner does not, from either side and in either order.
TEST(Rect2, IntersectsNeedsAnOverlapOfPositiveArea) {
  const RectF a(0, 0, 10, 10);
  struct Case {
    RectF b;
    bool overlap;
  };
  const Case cases[] = {
      {{5, 5, 15, 15}, true},    {{2, 2, 3, 3}, true},       {{-5, -5, 20, 20}, true},  {{9.5f, -1, 11, 1}, true},
      {{10, 0, 20, 10}, false},  {{-10, 0, 0, 10}, false},   {{0, 10, 10, 20}, false},  {{0, -10, 10, 0}, false},
      {{10, 10, 20, 20}, false}, {{11, 11, 12, 12}, false},  {{-3, 2, -1, 4}, false},   {{2, 12, 4, 14}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.left << "," << c.b.top << "," << c.b.right << "," << c.b.bottom);
    EXPECT_EQ(RectF::intersects(a, c.b), c.overlap);
    EXPECT_EQ(RectF::intersects(c.b, a), c.overlap);
  }
}

TEST(BoundingBox, FirstPointSetsAllEdges) {
  struct Case {
    float x, y;
  };
  // The point (0, 0) equals the coordinates of a new box, so only the empty flag can tell the two
  // states apart.
  const Case cases[] = {{1000.0f, -2000.0f}, {0.0f, 0.0f}, {-3.5f, 7.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    BoundingBox<float> box;
    EXPECT_TRUE(box.empty);
    // The first point has to set the edges and not extend them. Growing from the initial zeros
    // would turn (1000, -2000) into (0, -2000, 1000, 0).
    box.add_point(c.x, c.y);
    EXPECT_FALSE(box.empty);
    // The cast to the base type compares the four edges and leaves the flag out.
    EXPECT_EQ(static_cast<const Rect2<float>&>(box), (Rect2<float>(c.x, c.y, c.x, c.y)));
  }
}

TEST(BoundingBox, LaterPointsGrowIt) {
  BoundingBox<int> box;
  EXPECT_EQ(static_cast<const Rect2<int>&>(box), (Rect2<int>(0, 0, 0, 0)));
  box.add_point(50, 60);
  box.add_point(40, 70);
  // Moves only the right edge, from 50 to 55; the next point moves only the top, from 60 to 58.
  box.add_point(55, 65);
  box.add_point(45, 58);
  EXPECT_EQ(static_cast<const Rect2<int>&>(box), (Rect2<int>(40, 58, 55, 70)));
}

TEST(ImageDimensions, ReadsWidthAndHeight) {
  // The helper accepts an unrelated type as long as it has Width() and Height(), so no real image
  // is needed.
  struct FakeImage {
    int Width() const { return 640; }
    int Height() const { return 480; }
  };
  EXPECT_EQ((image_dimensions(FakeImage{})), (Dimensions2{640, 480}));
}

}  // namespace
}  // namespace varok::math
