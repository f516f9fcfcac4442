/*
 * Checks how background planes are placed, scrolled together, saved and read back, plus a few
 * geometry helpers for drawing objects. Plane 0 leads the scrolling: its offset is held within the
 * screen, and the other planes follow in proportion to how far they overhang it. Saved lists are
 * tested for shared planes, for truncation and for numbers out of range.
 */
#include "logic/Plane.h"

#include <gtest/gtest.h>

#include <limits>

#include "logic/LogicTestSupport.h"

namespace varok::game::logic {
namespace {

// Plane 0 takes the caller's x offset, while plane 1 starts centred: a width of 1536 on the 1024
// screen gives (1024 - 1536) / 2 = -256.
Planes two_planes(float w0, float x0, float w1) {
  Planes planes{std::make_shared<Plane>(Vector2F{x0, 10}, Vector2F{w0, 768}),
                std::make_shared<Plane>(Vector2F{(1024 - w1) / 2, 20}, Vector2F{w1, 768})};
  return planes;
}

TEST(Plane, ConvertsBetweenPlaneAndDrawingPositions) {
  Plane plane({-100, 30}, {2048, 768});
  EXPECT_EQ(plane.pos_draw({10, 5}), (Vector2F{-90, 35}));
  EXPECT_EQ(plane.pos_from_draw({-90, 35}), (Vector2F{10, 5}));
}

TEST(Plane, BuildsEveryPlaneCentredOnTheScreen) {
  // An offset is half of screen minus size, so it is negative for a plane larger than the screen:
  // (1024 - 2048) / 2 = -512, and (768 - 600) / 2 = 84.
  const Planes planes = build_planes({{2048, 768}, {1024, 600}, {1025, 769}}, 1024, 768);
  ASSERT_EQ(planes.size(), 3u);
  EXPECT_EQ(planes[0]->offset(), (Vector2F{-512, 0}));
  EXPECT_EQ(planes[1]->offset(), (Vector2F{0, 84}));
  EXPECT_EQ(planes[2]->offset(), (Vector2F{-0.5f, -0.5f}));  // halves are kept in floats
  EXPECT_EQ(planes[2]->size(), (Vector2F{1025, 769}));
}

struct ScrollCase {
  float start;
  float d;
  float expected;
};

TEST(Plane, ScrollHoldsPlaneZeroWithinTheScreen) {
  // A positive d moves the plane left. A plane 2048 wide may lie between 1024 - 2048 = -1024 and
  // 0, so -100 + 200 stops at 0 and -100 - 2000 stops at -1024.
  const ScrollCase cases[] = {{-100, 50, -150}, {-100, -200, 0}, {-100, 2000, -1024}, {-100, 0, -100}};
  for (const ScrollCase& c : cases) {
    Planes planes = two_planes(2048, c.start, 1024);
    scroll_planes(planes, c.d, 1024);
    EXPECT_EQ(planes[0]->offset().x, c.expected) << "from " << c.start << " by " << c.d;
    EXPECT_EQ(planes[0]->offset().y, 10);
    // A plane as wide as the screen never moves.
    EXPECT_EQ(planes[1]->offset().x, 0);
  }
}

TEST(Plane, NarrowerPlanesFollowByTheirShare) {
  // The share is the plane's overhang over plane 0's overhang: (1536 - 1024) / (2048 - 1024) =
  // 0.5, and for the 3072 plane added below 2048 / 1024 = 2.
  Planes planes = two_planes(2048, -100, 1536);
  const float start1 = planes[1]->offset().x;
  scroll_planes(planes, 200, 1024);
  EXPECT_EQ(planes[0]->offset().x, -300);
  EXPECT_EQ(planes[1]->offset().x, start1 - 100);  // half as far
  planes.push_back(std::make_shared<Plane>(Vector2F{0, 0}, Vector2F{3072, 768}));
  scroll_planes(planes, 100, 1024);
  EXPECT_EQ(planes[2]->offset().x, -200);  // wider than plane 0: moves twice as far
}

TEST(Plane, PlaneZeroAsWideAsTheScreenKeepsEveryPlane) {
  // Plane 0 has no overhang here, so the share would divide by 0. Plane 1 must stay put although
  // it is wider than the screen.
  Planes planes = two_planes(1024, 0, 2048);
  const float start1 = planes[1]->offset().x;
  scroll_planes(planes, 300, 1024);
  EXPECT_EQ(planes[0]->offset().x, 0);
  EXPECT_EQ(planes[1]->offset().x, start1);
  scroll_planes(Planes{}, 300, 1024);  // nothing to do, nothing breaks
}

TEST(Plane, PlanesListRoundTripsAndKeepsSharing) {
  Planes planes = two_planes(2048, -7.5f, 1536);
  planes.push_back(planes[0]);  // the same plane twice is written once
  const test::Bytes bytes = test::written([&](io::OStream& out) { write_planes(out, planes); });
  EXPECT_EQ(bytes[0], 0);
  Planes back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { read_planes(in, back); }));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0]->offset(), planes[0]->offset());
  EXPECT_EQ(back[1]->size(), planes[1]->size());
  // Compares the pointers, not the contents: both entries must lead to one object again.
  EXPECT_EQ(back[0], back[2]);
}

TEST(Plane, TruncatedPlanesListFailsCleanly) {
  const test::Bytes bytes =
      test::written([&](io::OStream& out) { write_planes(out, two_planes(2048, 0, 1536)); });
  // Each prefix must fail, the empty one included. The step of 3 lets cuts fall inside four-byte
  // values as well as between them.
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    Planes back;
    EXPECT_FALSE(test::read_back(bytes.substr(0, cut), [&](io::IStream& in) { read_planes(in, back); }))
        << cut;
  }
}

TEST(Plane, GeometryHelpersOfTheObjectDrawing) {
  ObjDrawingParams quad;
  for (int i = 0; i < 4; ++i) quad.corners[i] = {float(i), float(10 * i)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(texture_corner(quad, i), quad.corners[i]) << i;
  EXPECT_EQ(texture_corner(quad, 4), (Vector2F{}));
  EXPECT_EQ(texture_corner(quad, -1), (Vector2F{}));

  struct Case {
    int corner;
    bool low, not_low, high;
  };
  // Corners 1 and 3 are low, 2 and 3 are high, and not_low is the opposite of low.
  for (const Case& c : {Case{0, false, true, false}, Case{1, true, false, false}, Case{2, false, true, true},
                        Case{3, true, false, true}}) {
    const QuadCornerFlags f = quad_corner_flags(c.corner);
    EXPECT_EQ(f.low, c.low) << c.corner;
    EXPECT_EQ(f.not_low, c.not_low) << c.corner;
    EXPECT_EQ(f.high, c.high) << c.corner;
  }

  const math::Rect2<float> r = rect_from_corners({1.5f, 2}, {10, 20.25f});
  EXPECT_EQ(r.left, 1.5f);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.width(), 8.5f);
  EXPECT_EQ(r.height(), 18.25f);
}

// A plane's saved offset and size lie within the scene's range: a damaged one fails the read.
TEST(Plane, ADamagedOffsetOrSizeFailsTheRead) {
  const Plane plane(Vector2F{-7.5f, 10}, Vector2F{2048, 768});
  const test::Bytes bytes = test::written([&](io::OStream& out) { plane.write(out); });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The positions skip one leading byte: offset x and y at 1 and 5, size at 9 and 13. An offset
  // may be negative down to -4096, a size may not go below 0.
  const struct {
    size_t at;
    float value;
    bool ok;
  } cases[] = {{1, -4096, true}, {5, 4096, true}, {9, 4096, true}, {13, 0, true}, {1, nan, false},
               {5, -4097, false}, {9, -1, false}, {13, 3e9f, false}, {9, nan, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " " << c.value);
    Plane back(Vector2F{}, Vector2F{});
    EXPECT_EQ(test::read_back(test::with_word(bytes, c.at, test::float_bits(c.value)),
                              [&](io::IStream& in) { back.read(in); }),
              c.ok);
  }
}

}  // namespace
}  // namespace varok::game::logic
