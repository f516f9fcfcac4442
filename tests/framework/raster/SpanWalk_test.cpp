/*
 * Draws small triangles through the plain textured span walker and checks which pixels get written
 * and which texel each one takes. Most tests go through a canvas that converts corners given in
 * pixels, draws, and is then read back pixel by pixel. Two call the walker directly with 16.16
 * fixed-point vertices, so that they can choose the pitch, the clip and positions finer than a
 * pixel. The last checks the fixed-point floor on its own.
 */
#include "framework/raster/SpanWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "framework/raster/SpanWalkers32.h"
#include "framework/raster/WalkerHarness.h"

namespace {

using raster_test::Canvas;
using raster_test::Corner;
using raster_test::Texture;

// The covered pixels of a triangle as rows of '#' and '.', drawn by the plain textured walker
// with a single white texel.
std::string Coverage(std::array<Corner, 3> corners, int width = 6, int height = 6) {
  Canvas<> canvas(width, height);
  canvas.Draw(Gleam::SpanWalker32_Tex, {corners[0], corners[1], corners[2]});
  std::string picture;
  for (int y = 0; y < height; ++y) {
    // Zero can stand for untouched because the walker writes its pixels with full alpha, so even a
    // black texel would read as covered.
    for (int x = 0; x < width; ++x) picture += canvas.At(x, y) != 0 ? '#' : '.';
    picture += '\n';
  }
  return picture;
}

TEST(SpanWalk, RightTriangleFillsTenPixelsInAnyVertexOrder) {
  std::array<Corner, 3> corners{{{0, 0}, {4, 0}, {0, 4}}};
  // next_permutation stops at the last ordering, so all six vertex orders are visited only when
  // starting from the sorted one. The key x + 10y gives the corners 0, 4 and 40, which are
  // distinct.
  std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.x + 10 * a.y < b.x + 10 * b.y; });
  const std::string expected =
      "####..\n"
      "###...\n"
      "##....\n"
      "#.....\n"
      "......\n"
      "......\n";
  do {
    EXPECT_EQ(Coverage(corners), expected);
  } while (std::next_permutation(corners.begin(), corners.end(),
                                 [](auto& a, auto& b) { return a.x + 10 * a.y < b.x + 10 * b.y; }));
}

TEST(SpanWalk, CoverageGoldenTable) {
  struct Case {
    std::array<Corner, 3> corners;
    const char* picture;
  };
  const Case cases[] = {
      {{{{0.5, 0.5}, {4.5, 0.5}, {0.5, 4.5}}},
       "......\n.###..\n.##...\n.#....\n......\n......\n"},
      // Between two sample rows: nothing.
      {{{{0, 0.25}, {5, 0.5}, {2, 0.75}}}, "......\n......\n......\n......\n......\n......\n"},
      // Collinear: no width.
      {{{{0, 0}, {2, 2}, {4, 4}}}, "......\n......\n......\n......\n......\n......\n"},
      // Flat top and flat bottom halves.
      {{{{1, 1}, {5, 1}, {3, 5}}}, "......\n.####.\n..###.\n..##..\n...#..\n......\n"},
      {{{{3, 1}, {1, 5}, {5, 5}}}, "......\n......\n...#..\n..##..\n..###.\n......\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Coverage(c.corners), c.picture);
}

TEST(SpanWalk, SquareSplitOnItsDiagonalFillsEachPixelOnce) {
  Canvas<> first(7, 7);
  first.Draw(Gleam::SpanWalker32_Tex, {{1, 1}, {5, 1}, {1, 5}});
  Canvas<> second(7, 7);
  second.Draw(Gleam::SpanWalker32_Tex, {{5, 1}, {5, 5}, {1, 5}});
  // The shared diagonal is x = 6 - y. Its pixels lie on the first triangle's excluded right edge
  // and the second's included left edge, hence 4+3+2+1 against 0+1+2+3.
  EXPECT_EQ(first.Changed(0), 10);
  EXPECT_EQ(second.Changed(0), 6);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
      EXPECT_EQ((first.At(x, y) != 0) + (second.At(x, y) != 0), inside ? 1 : 0) << x << "," << y;
    }
  }
}

TEST(SpanWalk, PlainTextureTakesTheNearestTexelAndReadsOnIntoTheNextRow) {
  Texture texture{4, 4, {}};
  // The texels have zero alpha, yet 0xFF is expected below: this walker writes opaque pixels
  // whatever the texel's alpha.
  for (uint32_t i = 0; i < 16; ++i) texture.texels.push_back(0x00102030u + i);
  Canvas<> same(6, 6);
  same.Draw(Gleam::SpanWalker32_Tex, {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}}, texture);
  Canvas<> doubled(6, 6);
  doubled.Draw(Gleam::SpanWalker32_Tex, {{0, 0, 0, 0}, {4, 0, 8, 0}, {0, 4, 0, 8}}, texture);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4 - y; ++x) {
      EXPECT_EQ(same.At(x, y), 0xFF102030u + static_cast<uint32_t>(4 * y + x));
      // Both coordinates step by two texels, so the index is 2y * 4 + 2x. At (2, 0) it is 4, the
      // start of texture row 1; at (0, 2) it is 16, past the last texel, which draws opaque black.
      const uint32_t index = static_cast<uint32_t>(8 * y + 2 * x);
      EXPECT_EQ(doubled.At(x, y), index < 16 ? 0xFF102030u + index : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST(SpanWalk, ATexelCoordinateBelowZeroIsHeldAtTheFirstColumn) {
  // u = x - 1 gives -1 at column 0; held at zero it reads texel 0 instead of opaque black.
  Texture texture{4, 4, {}};
  // The product wraps at 32 bits and lowers the alpha, as in 0xFE000200 for texel 1, so the
  // expectations put full alpha back.
  for (uint32_t i = 0; i < 16; ++i) texture.texels.push_back(0xFF000100u * (i + 1));
  Canvas<> canvas(6, 6);
  canvas.Draw(Gleam::SpanWalker32_Tex, {{0, 0, -1, 0}, {4, 0, 3, 0}, {0, 4, -1, 4}}, texture);
  EXPECT_EQ(canvas.At(0, 0), texture.texels[0] | 0xFF000000u);
  EXPECT_EQ(canvas.At(1, 0), texture.texels[0] | 0xFF000000u);
  EXPECT_EQ(canvas.At(2, 0), texture.texels[1] | 0xFF000000u);
}

TEST(SpanWalk, PitchThatIsNotWholePixelsIsRoundedDown) {
  std::vector<uint32_t> pixels(40, 0);
  const auto v0 = raster_test::Fixed({0, 0});
  const auto v1 = raster_test::Fixed({2, 0});
  const auto v2 = raster_test::Fixed({0, 2});
  const Gleam::FixedTriangleVertex vertices[3] = {v0, v1, v2};
  const Texture texture;
  const auto record = texture.Record();
  const Gleam::TriangleColor colour{255, 255, 255, 255};
  const Gleam::TriangleClip clip{0, 0, 5, 5};
  // A pitch of 23 bytes holds five whole pixels, and the three bytes left over are dropped.
  Gleam::SpanWalker32_Tex(vertices, pixels.data(), 5 * 4 + 3, &record, &colour, &clip);
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[5], 0xFFFFFFFFu);  // row 1 starts 5 pixels on
  EXPECT_EQ(pixels[6], 0u);
}

TEST(SpanWalk, SliverWithAWildSlopeStaysInsideTheClipAndTheTriangle) {
  // An edge that crosses a row boundary while rising by far less than 1/32768 of its run has no
  // representable slope; the span is held to the triangle's columns and the clip.
  Canvas<> canvas(64, 4, 0x11111111u);
  // The corners sit 1/65536 of a pixel above and below row 1. The long edge runs 40 pixels over a
  // rise of 2/65536, a slope of 1310720 pixels per row, where signed 16.16 ends just under 32768.
  Gleam::FixedTriangleVertex v[3] = {{10 << 16, (1 << 16) - 1, 0, 0, 0, 0, 0, 0},
                                     {50 << 16, (1 << 16) + 1, 0, 0, 0, 0, 0, 0},
                                     {30 << 16, (1 << 16) + 1, 0, 0, 0, 0, 0, 0}};
  const Texture texture;
  const auto record = texture.Record();
  const Gleam::TriangleColor colour{255, 255, 255, 255};
  const Gleam::TriangleClip clip{0, 0, 40, 4};
  Gleam::SpanWalker32_Tex(v, canvas.pixels.data(), 64 * 4, &record, &colour, &clip);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (canvas.At(x, y) != 0x11111111u) {
        EXPECT_EQ(y, 1);
        EXPECT_GE(x, 10);
        // The clip's right side at 40 is the tighter bound here, since the triangle itself reaches
        // 50.
        EXPECT_LT(x, 40);
      }
    }
  }
}

TEST(SpanWalk, FixedFloorRoundsTowardMinusInfinity) {
  // The negative half tells floor from truncation: -0.5 must become -1, not 0. Whole values,
  // negative ones included, stay as they are.
  const std::pair<int32_t, int32_t> table[] = {
      {0x18000, 0x10000}, {0x10000, 0x10000}, {0, 0}, {-0x8000, -0x10000}, {-0x10000, -0x10000}};
  for (auto [in, out] : table) EXPECT_EQ(Gleam::FixedFloor(in), out) << in;
}

}  // namespace
