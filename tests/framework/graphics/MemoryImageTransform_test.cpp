#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Matrix3.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "support/Pictures.h"
#include "support/VectorLevels.h"

using Gleam::Color;
using Gleam::Matrix3;
using Gleam::MemoryImage;
using Gleam::Rect;
using Gleam::RectD;
using Gleam::TriangleVertex;
using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::PixelsOf;

namespace {

constexpr uint32_t kMemoryImageTransformBlack = 0xFF000000;
constexpr double kPi = 3.14159265358979323846;

uint32_t Grey(uint32_t v) { return 0xFF000000 | v << 16 | v << 8 | v; }

// The rectangle of pixels that differ from the ground.
Rect Changed(MemoryImage& image, uint32_t ground) {
  int left = image.Width();
  int top = image.Height();
  int right = -1;
  int bottom = -1;
  const auto pixels = PixelsOf(image);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (pixels[static_cast<size_t>(y * image.Width() + x)] != ground) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
}

TEST(MemoryImageRotated, ZeroAngleAtAWholePositionIsWrittenOpaqueAt254Of255) {
  auto dest = MakeFilled(10, 10, kMemoryImageTransformBlack);
  auto src = MakeFilled(4, 4, 0xFFFFFFFF);
  dest->DrawImageRotated(src.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 10, 10), Color::White, 0, 0.0, 0, 0);
  // Forced odd fractions leave the top-left tap 254 of 255, so q = 254 and 255 becomes 253. The
  // last column and row serve only as right and lower taps; the first column's fraction is 0,
  // which the narrowing of the row does not count as inside.
  EXPECT_EQ(Changed(*dest, kMemoryImageTransformBlack), Rect(3, 2, 2, 3));
  EXPECT_EQ(dest->GetBits()[2 * 10 + 3], Grey(253));
  EXPECT_EQ(dest->GetBits()[4 * 10 + 4], Grey(253));
}

TEST(MemoryImageRotated, SubpixelDrawIsOneColumnAndOneRowNarrower) {
  auto dest = MakeFilled(20, 20, kMemoryImageTransformBlack);
  // Columns 0, 1, 2 and 3 of the source in four greys.
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 4; ++y) {
    for (uint32_t g : {0u, 80u, 160u, 240u}) pixels.push_back(Grey(g));
  }
  auto src = MakePicture(4, 4, pixels);
  dest->DrawImageSubpixel(src.get(), 10.5f, 10, Rect(0, 0, 4, 4), Rect(0, 0, 20, 20), Color::White, 0);
  EXPECT_EQ(Changed(*dest, kMemoryImageTransformBlack), Rect(11, 10, 3, 3));
  // Half-way between two columns, each tap weighs 127: ((a + b) * 127) >> 8.
  EXPECT_EQ(dest->GetBits()[10 * 20 + 11], Grey((0 + 80) * 127 >> 8));
  EXPECT_EQ(dest->GetBits()[10 * 20 + 12], Grey((80 + 160) * 127 >> 8));
  EXPECT_EQ(dest->GetBits()[12 * 20 + 13], Grey((160 + 240) * 127 >> 8));
}

TEST(MemoryImageRotated, ClipBltRectFBoundsTheTurnedRectangle) {
  RectD box;
  // A quarter turn of 10 x 4 about its corner: x + (Y - cy) sin, y - (X - cx) sin.
  ASSERT_TRUE(MemoryImage::ClipBltRectF(50, 50, Rect(0, 0, 10, 4), Rect(0, 0, 100, 100), kPi / 2, box, 0, 0));
  EXPECT_NEAR(box.x, 50, 1e-5);
  EXPECT_NEAR(box.y, 40, 1e-5);
  EXPECT_NEAR(box.width, 4, 1e-5);
  EXPECT_NEAR(box.height, 10, 1e-5);
  EXPECT_FALSE(MemoryImage::ClipBltRectF(50, 50, Rect(0, 0, 10, 4), Rect(0, 0, 50, 100), kPi / 2, box, 0, 0));
}

TEST(MemoryImageRotated, TranslucentResultOverTransparentGround) {
  auto dest = MakeFilled(8, 8, 0x00000000);
  auto src = MakeFilled(4, 4, 0x80FF0000);
  dest->DrawImageRotated(src.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, 0.0, 0, 0);
  // h00 = (65534 * 128) >> 16 = 127 = q; over nothing z = 256 - 129 = 127 and alpha z - 1.
  // Red: PR = (255 * 127) >> 8 = 126, (126 * 256) / 127 = 253.
  EXPECT_EQ(dest->GetBits()[2 * 8 + 3], 0x7EFD0000u);
}

TEST(MemoryImageRotated, TintAndAdditiveMode) {
  auto src = MakeFilled(4, 4, 0xFFFFFFFF);
  auto tinted = MakeFilled(8, 8, kMemoryImageTransformBlack);
  tinted->DrawImageRotated(src.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color(255, 128, 0, 255), 0, 0.0, 0, 0);
  // The weight 254 becomes (255 * 254) >> 8 = 253, so PR = (255 * 253) >> 8 = 252, then scaled by
  // (channel + 1) / 256: 252, (252 * 129) >> 8 = 126, 0.
  EXPECT_EQ(tinted->GetBits()[2 * 8 + 3], 0xFFFC7E00u);
  auto added = MakeFilled(8, 8, 0x80404040);
  added->DrawImageRotated(src.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color(255, 255, 255, 128), 1, 0.0, 0, 0);
  // Additive: destination alpha kept, each channel T[d + ((ca * c / 255) * P >> 8)] = 64 + 126.
  EXPECT_EQ(added->GetBits()[2 * 8 + 3], 0x80BEBEBEu);
}

TEST(MemoryImageStretched, NearestDoublingRepeatsEachPixelTwiceEachWay) {
  auto dest = MakeFilled(4, 4, kMemoryImageTransformBlack);
  auto src = MakePicture(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  dest->DrawImageStretched(src.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color::White, 0, true);
  const uint32_t a = 0xFF000001, b = 0xFF000002, c = 0xFF000003, d = 0xFF000004;
  EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
}

TEST(MemoryImageStretched, NearestPathDrawsNothingWhenTinted) {
  auto dest = MakeFilled(4, 4, kMemoryImageTransformBlack);
  auto src = MakeFilled(2, 2, 0xFFFFFFFF);
  dest->DrawImageStretched(src.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Color(255, 0, 0, 255), 0,
                           true);
  EXPECT_EQ(Changed(*dest, kMemoryImageTransformBlack), Rect());
}

TEST(MemoryImageStretched, ClipStretchRectsPlainAndMirrored) {
  RectD source;
  Rect dest;
  ASSERT_TRUE(MemoryImage::ClipStretchRects(Rect(0, 0, 100, 50), Rect(0, 0, 150, 100), Rect(0, 0, 200, 100), source, dest));
  EXPECT_EQ(dest, Rect(0, 0, 150, 100));
  EXPECT_EQ(source, RectD(0, 0, 75, 50));
  ASSERT_TRUE(
      MemoryImage::ClipStretchRectsMirrored(Rect(0, 0, 100, 50), Rect(0, 0, 150, 100), Rect(0, 0, 200, 100), source, dest));
  EXPECT_EQ(dest, Rect(0, 0, 150, 100));
  EXPECT_EQ(source, RectD(25, 0, 75, 50));
  // Cut on the left, the mirrored form keeps the source's left edge.
  ASSERT_TRUE(
      MemoryImage::ClipStretchRectsMirrored(Rect(0, 0, 100, 50), Rect(50, 0, 150, 100), Rect(0, 0, 200, 100), source, dest));
  EXPECT_EQ(source, RectD(0, 0, 75, 50));
  EXPECT_FALSE(MemoryImage::ClipStretchRects(Rect(0, 0, 100, 50), Rect(300, 0, 10, 10), Rect(0, 0, 200, 100), source, dest));
}

// The filtered path sums each source pixel with weights 257 across and 256 down.
TEST(MemoryImageStretched, FilteredEnlargementBlendsNeighbours) {
  auto dest = MakeFilled(4, 1, kMemoryImageTransformBlack);
  auto src = MakePicture(2, 1, {kMemoryImageTransformBlack, 0xFFFFFFFF});
  dest->DrawImageStretched(src.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, false);
  // Positions 0, 1/3, 2/3 and 1 of the source: white weighs 0, 86, 172 and 257 of 257.
  EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{kMemoryImageTransformBlack, Grey(84), Grey(170), Grey(254)}));
}

TEST(MemoryImageStretched, FilteredShrinkAveragesTheArea) {
  auto dest = MakeFilled(1, 1, kMemoryImageTransformBlack);
  auto src = MakePicture(2, 2, {0xFFFFFFFF, kMemoryImageTransformBlack, kMemoryImageTransformBlack, 0xFFFFFFFF});
  dest->DrawImageStretched(src.get(), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Color::White, 0, false);
  // Half of 65792 shifted by 16 is 127; blended opaque over black: (127 * 255) >> 8.
  EXPECT_EQ(dest->GetBits()[0], Grey(126));
}

TEST(MemoryImageStretched, FilteredSourceAlphaWeighsTheBlendAndRaisesDestinationAlpha) {
  auto dest = MakeFilled(2, 1, 0x00000000);
  auto src = MakeFilled(1, 1, 0x80FF0000);
  dest->DrawImageStretched(src.get(), Rect(0, 0, 2, 1), Rect(0, 0, 1, 1), Rect(0, 0, 2, 1), Color::White, 0, false);
  // Alpha sums to 128 * 257 * 256, so a = 128: alpha 0 + 255 * 128 / 255, red (255 * 128) >> 8.
  EXPECT_EQ(PixelsOf(*dest), (std::vector<uint32_t>{0x807F0000, 0x807F0000}));
}

// Mended: a stretched mirrored draw onto a memory image used to draw nothing.
TEST(MemoryImageStretched, StretchedMirroredDrawsTheMirroredPicture) {
  auto src = MakePicture(2, 1, {0xFF000001, 0xFF000002});
  auto nearest = MakeFilled(4, 1, kMemoryImageTransformBlack);
  nearest->DrawImageStretchedMirrored(src.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0,
                                      true);
  EXPECT_EQ(PixelsOf(*nearest), (std::vector<uint32_t>{0xFF000002, 0xFF000002, 0xFF000001, 0xFF000001}));

  // Filtered, the mirrored picture is the plain one read backwards, also when clipped.
  std::vector<uint32_t> row;
  for (uint32_t i = 0; i < 7; ++i) row.push_back(0xFF000000 | (i * 37) << 16 | (255 - i * 30) << 8 | (i * 11));
  auto wide = MakePicture(7, 1, row);
  auto plain = MakeFilled(12, 1, kMemoryImageTransformBlack);
  auto mirrored = MakeFilled(12, 1, kMemoryImageTransformBlack);
  plain->DrawImageStretched(wide.get(), Rect(-3, 0, 15, 1), Rect(0, 0, 7, 1), Rect(0, 0, 12, 1), Color::White, 0, false);
  mirrored->DrawImageStretchedMirrored(wide.get(), Rect(0, 0, 15, 1), Rect(0, 0, 7, 1), Rect(0, 0, 12, 1), Color::White,
                                       0, false);
  auto plainPixels = PixelsOf(*plain);
  std::reverse(plainPixels.begin(), plainPixels.end());
  EXPECT_EQ(PixelsOf(*mirrored), plainPixels);
  EXPECT_NE(Changed(*mirrored, kMemoryImageTransformBlack), Rect());
}

// A picture as sprites have them: runs of transparent, opaque and soft pixels, with the
// channels' extremes among them.
std::vector<uint32_t> MixedSprite(std::mt19937& random, int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint32_t kind = random() % 4;
  for (uint32_t& p : pixels) {
    if (random() % 5 == 0) kind = random() % 4;
    const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? 1 + random() % 254 : random() % 2 * 255;
    const uint32_t colour = random() % 7 == 0 ? (random() % 2 == 0 ? 0xFFFFFF : 0) : random() & 0xFFFFFF;
    p = alpha << 24 | colour;
  }
  return pixels;
}

// The filtered stretch at every vector level draws what its plain level draws, over random
// pictures, scales, clips and grounds (opaque ones, and ones with translucent and transparent
// pixels, which the vector levels blend another way), from one pixel up and at odd widths on
// both sides of the vectors' blocks of 4, 8 and 16 pixels.
TEST(MemoryImageStretched, FilteredStretchIsTheSameAtEveryVectorLevel) {
  struct Size {
    int sourceWidth, sourceHeight, destWidth, destHeight;
  };
  const Size sizes[] = {{1, 1, 1, 1},    {1, 1, 7, 5},    {1, 9, 33, 1},   {5, 1, 1, 3},    {2, 2, 1, 1},
                        {3, 7, 17, 9},   {17, 5, 3, 11},  {9, 3, 18, 6},   {31, 19, 47, 23}, {40, 40, 40, 40},
                        {64, 33, 15, 64}, {37, 2, 100, 3}, {100, 7, 13, 2}, {23, 13, 46, 26}, {2, 64, 1, 19}};
  const auto levels = testing_support::VectorLevels();
  // The plain level alone leaves nothing to compare it with.
  if (levels.size() < 2) GTEST_SKIP() << "this processor or build has no vector level";
  int drawn = 0;
  for (uint32_t seed = 0; seed < 40; ++seed) {
    std::mt19937 random(seed);
    for (const Size& size : sizes) {
      const auto sprite = MixedSprite(random, size.sourceWidth, size.sourceHeight);
      // A part of the source, and the destination with a margin on each side that the target may
      // reach into and the clip may cut.
      const int partX = static_cast<int>(random() % static_cast<uint32_t>((size.sourceWidth + 1) / 2));
      const int partY = static_cast<int>(random() % static_cast<uint32_t>((size.sourceHeight + 1) / 2));
      const Rect part(partX, partY, size.sourceWidth - partX, size.sourceHeight - partY);
      const int width = size.destWidth + 6;
      const int height = size.destHeight + 6;
      const Rect target(static_cast<int>(random() % 7) - 2, static_cast<int>(random() % 7) - 2, size.destWidth,
                        size.destHeight);
      const Rect clip = random() % 2 == 0 ? Rect(0, 0, width, height)
                                          : Rect(static_cast<int>(random() % 4), static_cast<int>(random() % 4),
                                                 width - static_cast<int>(random() % 6),
                                                 height - static_cast<int>(random() % 6));
      const bool mirrored = random() % 2 == 0;
      const bool holes = random() % 2 == 0;
      std::vector<uint32_t> ground(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (uint32_t& p : ground) {
        p = 0xFF000000 | (random() & 0xFFFFFF);
        if (holes && random() % 9 == 0) p = random() % 3 == 0 ? random() & 0xFFFFFF : static_cast<uint32_t>(random());
      }
      auto source = MakePicture(size.sourceWidth, size.sourceHeight, sprite);
      std::vector<uint32_t> plain;
      for (const auto level : levels) {
        const testing_support::AtVectorLevel at(level);
        auto dest = MakePicture(width, height, ground);
        if (mirrored) {
          dest->DrawImageStretchedMirrored(source.get(), target, part, clip, Color::White, 0, false);
        } else {
          dest->DrawImageStretched(source.get(), target, part, clip, Color::White, 0, false);
        }
        const auto pixels = PixelsOf(*dest);
        if (level == Gleam::blend::VectorLevel::Plain) {
          plain = pixels;
          drawn += pixels != ground ? 1 : 0;
          continue;
        }
        for (size_t i = 0; i < pixels.size(); ++i) {
          ASSERT_EQ(pixels[i], plain[i]) << testing_support::NameOf(level) << " seed " << seed << " pixel ("
                                         << i % static_cast<size_t>(width) << ", " << i / static_cast<size_t>(width)
                                         << ") " << part.width << "x" << part.height << " to " << target.width << "x"
                                         << target.height << (mirrored ? " mirrored" : "");
        }
      }
    }
  }
  // Most draws change something (some land outside their clip, or draw transparent pixels).
  EXPECT_GT(drawn, 40 * 15 * 2 / 3);
}

// What the rasteriser was handed, by a stand-in that records it.
struct RasteriserCall {
  std::vector<TriangleVertex> vertices;
  MemoryImage* texture = nullptr;
  Color colour;
  int drawMode = -1;
  Rect clip;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  int format = 0;
  bool linearBlend = false;
  bool vertexColours = false;
};
std::vector<RasteriserCall> gCalls;

void RecordingRasteriser(const TriangleVertex* vertices, int count, MemoryImage* texture, const Color& colour,
                         int drawMode, const Rect& clip, uint32_t* pixels, int pitch, int format, bool linearBlend,
                         bool vertexColours) {
  gCalls.push_back({std::vector<TriangleVertex>(vertices, vertices + count), texture, colour, drawMode, clip, pixels, pitch,
                    format, linearBlend, vertexColours});
}

class MemoryImageTriangles : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    Gleam::SetTriangleRasteriser(&RecordingRasteriser);
  }
  void TearDown() override { Gleam::SetTriangleRasteriser(nullptr); }
};

void ExpectVertex(const TriangleVertex& v, float x, float y, float u, float vv, uint32_t colour) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.u, u);
  EXPECT_FLOAT_EQ(v.v, vv);
  EXPECT_EQ(v.color, colour);
}

TEST_F(MemoryImageTriangles, TransformedDrawHandsTheRasteriserAQuadStrip) {
  auto dest = MakeFilled(50, 40, kMemoryImageTransformBlack);
  auto src = MakeFilled(20, 10, 0xFFFFFFFF);
  Matrix3 matrix;
  matrix.Scale(2, 1);
  dest->DrawImageTransformed(src.get(), 25, 20, matrix, Rect(1, 2, 30, 20), Color(1, 2, 3, 4), 0, Rect(4, 2, 8, 6), true);
  ASSERT_EQ(gCalls.size(), 1u);
  const RasteriserCall& call = gCalls[0];
  ASSERT_EQ(call.vertices.size(), 4u);
  // Half size 4 x 3 scaled to 8 x 3, centred on (25, 20) less half a pixel.
  ExpectVertex(call.vertices[0], 16.5f, 16.5f, 0.2f, 0.2f, 0xFFFFFFFF);
  ExpectVertex(call.vertices[1], 32.5f, 16.5f, 0.6f, 0.2f, 0xFFFFFFFF);
  ExpectVertex(call.vertices[2], 16.5f, 22.5f, 0.2f, 0.8f, 0xFFFFFFFF);
  ExpectVertex(call.vertices[3], 32.5f, 22.5f, 0.6f, 0.8f, 0xFFFFFFFF);
  EXPECT_EQ(call.texture, src.get());
  EXPECT_EQ(call.colour, Color(1, 2, 3, 4));
  EXPECT_EQ(call.clip, Rect(1, 2, 30, 20));
  EXPECT_EQ(call.pixels, dest->GetBits());
  EXPECT_EQ(call.pitch, 200);
  EXPECT_EQ(call.format, 0x8888);
  EXPECT_TRUE(call.linearBlend);
  EXPECT_FALSE(call.vertexColours);
}

TEST_F(MemoryImageTriangles, OpaqueByForcedFlagsMeansTheAlphaByteIsLeftAlone) {
  auto dest = MakeFilled(4, 4, kMemoryImageTransformBlack);
  dest->ForceAlphaFlags(false, false);
  auto src = MakeFilled(2, 2, 0xFFFFFFFF);
  dest->DrawImageTransformed(src.get(), 2, 2, Matrix3(), Rect(0, 0, 4, 4), Color::White, 0, Rect(0, 0, 2, 2), false);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].format, 0x888);
}

TEST_F(MemoryImageTriangles, TrianglesOfAnAtlasWindowAreMappedIntoTheParent) {
  auto atlas = MakeFilled(64, 16, 0xFFFFFFFF);
  MemoryImage window(nullptr);
  window.SetAtlasSource(atlas.get(), Rect(16, 0, 16, 16));
  auto dest = MakeFilled(40, 40, kMemoryImageTransformBlack);
  const TriangleVertex triangles[2][3] = {{{0, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0}},
                                          {{10, 0, 1, 0, 0}, {10, 10, 1, 1, 0x80FFFFFF}, {0, 10, 0, 1, 0}}};
  dest->DrawTexturedTriangles(&window, triangles, 2, Rect(0, 0, 40, 40), Color::White, 0, 5, 6, false);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].texture, atlas.get());
  // u scale 0.25 and offset 0.25; v unchanged; moved by (5, 6) without a half-pixel shift.
  ExpectVertex(gCalls[0].vertices[1], 15, 6, 0.5f, 0, 0);
  ExpectVertex(gCalls[1].vertices[1], 15, 16, 0.5f, 1, 0x80FFFFFF);
  EXPECT_FALSE(gCalls[0].vertexColours);
  EXPECT_TRUE(gCalls[1].vertexColours);
  EXPECT_TRUE(window.drawn);
  EXPECT_TRUE(atlas->drawn);
}

// Mended: the rasteriser draws only the normal mode, so an additive transformed draw used to
// leave the image untouched. The additive quad goes to the rasteriser like a normal one, whose
// additive walkers add what the additive blit adds (tests/framework/raster/AdditiveWalkers_test).
TEST_F(MemoryImageTriangles, AdditiveTransformedDrawHandsTheRasteriserTheAdditiveMode) {
  std::vector<uint32_t> pixels = {0xFF402010, 0x80FFFFFF, 0x00FFFFFF, 0xFF010203};
  auto src = MakePicture(2, 2, pixels);
  auto transformed = MakeFilled(6, 6, 0xFF202020);
  Matrix3 turn;
  turn.Rotate(static_cast<float>(kPi / 2));
  transformed->DrawImageTransformed(src.get(), 3, 3, turn, Rect(0, 0, 6, 6), Color::White, 1, Rect(0, 0, 2, 2), true);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].drawMode, 1);
  EXPECT_EQ(gCalls[0].vertices.size(), 4u);
  EXPECT_EQ(gCalls[0].texture, src.get());
  EXPECT_TRUE(gCalls[0].linearBlend);
}

TEST_F(MemoryImageTriangles, WithoutARasteriserNormalTransformedDrawingDrawsNothing) {
  Gleam::SetTriangleRasteriser(nullptr);
  auto dest = MakeFilled(4, 4, kMemoryImageTransformBlack);
  auto src = MakeFilled(2, 2, 0xFFFFFFFF);
  dest->DrawImageTransformed(src.get(), 2, 2, Matrix3(), Rect(0, 0, 4, 4), Color::White, 0, Rect(0, 0, 2, 2), false);
  EXPECT_EQ(Changed(*dest, kMemoryImageTransformBlack), Rect());
}

// A sprite turned, placed between pixels, tinted and added, then stretched by both paths.
TEST(MemoryImageTransform, GoldenPicture) {
  const int size = 16;
  std::vector<uint32_t> sprite(size * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      const bool cross = x == y || x == 8;
      const uint32_t a = edge ? 0 : cross ? 255 : 170;
      sprite[static_cast<size_t>(y * size + x)] =
          a << 24 | static_cast<uint32_t>(40 + x * 13) << 16 | static_cast<uint32_t>(200 - y * 9) << 8 | (cross ? 255 : 30);
    }
  }
  auto src = MakePicture(size, size, sprite);
  auto image = MakeFilled(96, 64, 0xFF283038);
  image->ClearRect(Rect(0, 32, 96, 32));
  // The blits choose their path by the flags as last analysed.
  image->AnalyseBits();
  const Rect whole(0, 0, size, size);
  for (int row = 0; row < 2; ++row) {
    const Rect clip(0, row * 32, 96, 32);
    const float y = 6.0f + static_cast<float>(row * 32);
    image->DrawImageRotated(src.get(), 4, y, whole, clip, Color::White, 0, kPi / 6, 8, 8);
    image->DrawImageRotated(src.get(), 24, y, whole, clip, Color(255, 160, 60, 200), 0, -kPi / 4, 8, 8);
    image->DrawImageSubpixel(src.get(), 44.25f, y + 0.5f, whole, clip, Color::White, 0);
    image->DrawImageRotated(src.get(), 62, y, whole, clip, Color::White, 1, 2.5, 8, 8);
    image->DrawImageStretched(src.get(), Rect(80, row * 32 + 2, 14, 28), whole, clip, Color::White, 0, true);
    image->DrawImageStretchedMirrored(src.get(), Rect(80, row * 32 + 20, 10, 10), whole, clip, Color::White, 0, false);
  }
  image->DrawImageStretched(src.get(), Rect(62, 24, 30, 12), whole, Rect(0, 0, 96, 64), Color::White, 0, false);
  testing_support::ExpectMatchesGolden(*image, "memory_image_transforms.png");
}

}  // namespace
