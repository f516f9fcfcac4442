/*
 * Tests the drawing of random points from a brightness mask and the cutting of a picture along a
 * colour mask. Pictures are built in memory from pixel words and go either to MaskImage, which
 * turns them into a table of running brightness totals, or to ImageCutterByMask, which returns
 * pieces with a colour, a position, an image and a shadow. The tests that draw from a filled mask
 * seed the shared random generator first. Bad input shows up as a line in the captured log beside
 * a fallback result.
 */
#include "logic/MaskImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "platform/Random.h"

namespace varok::game::lib {
namespace {

// Pixels run row by row, so (x, y) is word number y * width + x: in a picture 3 wide, word 5 is
// (2, 1). The vector has to hold width * height words, because SetBits gets only a pointer to
// them.
std::shared_ptr<Gleam::MemoryImage> picture(int width, int height, const std::vector<uint32_t>& pixels) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), width, height, true);
  return image;
}

std::vector<uint32_t> pixels_of(Gleam::MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  return {bits, bits + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height())};
}

// A new mask holds nothing and draws nothing; a distance is stored, but finds no points to
// spread while the table is empty.
TEST(MaskImage, ANewMaskIsEmpty) {
  MaskImage mask;
  EXPECT_TRUE(mask.points().empty());
  EXPECT_EQ(mask.dist_min_between_rand_points(), 0.0f);
  EXPECT_TRUE(mask.points_for_dist_min().empty());
  EXPECT_TRUE(mask.taken_points().empty());
  logic::test::LogCapture log;
  EXPECT_EQ(mask.take_rand_point(), (Point2I{0, 0}));
  EXPECT_EQ(log.count("EXPECT: !m_points.empty()"), 1);
  mask.set_dist_min_between_rand_points(0.0f);
  EXPECT_EQ(mask.dist_min_between_rand_points(), 0.0f);
  mask.set_dist_min_between_rand_points(2.5f);
  EXPECT_EQ(mask.dist_min_between_rand_points(), 2.5f);
  EXPECT_TRUE(mask.points_for_dist_min().empty());
  EXPECT_EQ(mask.take_rand_point(), (Point2I{0, 0}));
  // Once a distance is set, a draw from the empty table is reported by a different check, so each
  // of the two messages appears once.
  EXPECT_EQ(log.count("EXPECT: m_points_for_dist_min is empty"), 1);
  // An entry of the table copies field by field: the running total, then x and y.
  auto image = picture(3, 2, {0, 0, 0, 0, 0, 0x00102030u});
  mask.set(*image);
  const MaskImage::WeightedPoint entry = mask.points().front();
  EXPECT_EQ(entry.first, 0x10u + 0x20u + 0x30u);
  EXPECT_EQ(entry.second, (Point2I{2, 1}));
}

TEST(MaskImage, WeighsPixelsByBrightnessColumnByColumn) {
  // Alpha is ignored; black pixels get no entry.
  auto image = picture(2, 2, {0xFF000000u, 0x00010203u, 0xFFFFFFFFu, 0x80000001u});
  MaskImage mask;
  mask.set(*image);
  // Each entry holds the total so far, so its own weight is the difference from the entry before:
  // white adds 3 * 255 = 765, 0x010203 adds 1 + 2 + 3 = 6, and the last pixel adds 1. Going by
  // columns puts (0, 1) before (1, 0).
  const std::vector<MaskImage::WeightedPoint> expected{{765, {0, 1}}, {771, {1, 0}}, {772, {1, 1}}};
  EXPECT_EQ(mask.points(), expected);
}

TEST(MaskImage, OneBrightPixelIsAlwaysTheOneDrawn) {
  auto image = picture(3, 3, {0, 0, 0, 0, 0, 0xFFFFFFu, 0, 0, 0});
  MaskImage mask;
  mask.set(*image);
  ASSERT_EQ(mask.points().size(), 1u);
  EXPECT_EQ(mask.points().begin()->first, 765u);
  platform::srand(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(mask.take_rand_point(), (Point2I{2, 1}));
}

TEST(MaskImage, AtMinimumDistanceACloseSecondPointIsRefused) {
  auto image = picture(8, 1, {0xFFFFFFu, 0, 0, 0, 0, 0xFFFFFFu, 0, 0x404040u});  // the dim one never counts
  MaskImage mask;
  mask.set(*image);
  // The two bright points are 5 apart, so with a minimum of 10 taking either one rules out the
  // other.
  mask.set_dist_min_between_rand_points(10);
  platform::srand(3);
  const Point2I first = mask.take_rand_point();
  EXPECT_TRUE(first == (Point2I{0, 0}) || first == (Point2I{5, 0}));
  logic::test::LogCapture log;
  // The origin is also a real point of this mask, so the result alone cannot tell a refusal from a
  // draw; the log line does.
  EXPECT_EQ(mask.take_rand_point(), (Point2I{0, 0}));
  EXPECT_TRUE(log.has("m_points_for_dist_min is empty"));
  // Forgetting the taken points refills the pool.
  mask.reset_points();
  const Point2I again = mask.take_rand_point();
  EXPECT_TRUE(again == (Point2I{0, 0}) || again == (Point2I{5, 0}));
}

TEST(MaskImage, ABlackPictureIsReportedAndDrawsTheOrigin) {
  auto image = picture(2, 1, {0xFF000000u, 0});
  MaskImage mask;
  logic::test::LogCapture log;
  mask.set(*image);
  EXPECT_TRUE(mask.empty());
  EXPECT_EQ(mask.take_rand_point(), (Point2I{0, 0}));
  // The draw accounts for one report, as it does on a new mask, and the black picture for the
  // other.
  EXPECT_EQ(log.count("!m_points.empty()"), 2);
}

TEST(ImageCutterByMask, CutsOnePieceWithItsShadowPerConnectedRegion) {
  constexpr uint32_t A = 0xFFFF0000u, B = 0xFF00FF00u;
  // A forms two areas (touching only at a corner counts as apart); B one.
  auto mask = picture(3, 2, {A, B, B,  //
                             B, A, A});
  auto image = picture(3, 2, {0x80102030u, 2, 3,  //
                              4, 0xFF405060u, 0x10708090u});
  // The last argument is the shadow's strength: shadow pixels are black, and their alpha is the
  // strength times the image's alpha, shifted right by 8.
  ImageCutterByMask cutter(image, mask, 128);
  const std::vector<ImagePiece>& pieces = cutter.pieces();
  ASSERT_EQ(pieces.size(), 4u);
  // Found column by column: (0,0) A, (0,1) B, (1,0) B, (1,1) A.
  EXPECT_EQ(pieces[0].color, Gleam::Color(A));
  EXPECT_EQ(pieces[0].pos, (Point2I{0, 0}));
  EXPECT_EQ(pixels_of(*pieces[0].image), (std::vector<uint32_t>{0x80102030u}));
  EXPECT_EQ(pixels_of(*pieces[0].shadow), (std::vector<uint32_t>{0x40000000u}));  // 128 * 0x80 >> 8
  EXPECT_EQ(pieces[1].pos, (Point2I{0, 1}));
  EXPECT_EQ(pixels_of(*pieces[1].image), (std::vector<uint32_t>{4}));
  EXPECT_EQ(pieces[2].color, Gleam::Color(B));
  EXPECT_EQ(pieces[2].pos, (Point2I{1, 0}));
  // These words have zero alpha, yet they are copied unchanged: the mask alone decides which
  // pixels belong to a piece.
  EXPECT_EQ(pixels_of(*pieces[2].image), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(pieces[3].pos, (Point2I{1, 1}));
  EXPECT_EQ(pixels_of(*pieces[3].image), (std::vector<uint32_t>{0xFF405060u, 0x10708090u}));
  // 128 * 0xFF >> 8 gives 127, or 0x7F, and 128 * 0x10 >> 8 gives 8.
  EXPECT_EQ(pixels_of(*pieces[3].shadow), (std::vector<uint32_t>{0x7F000000u, 0x08000000u}));
}

TEST(ImageCutterByMask, ABoxHoldsOnlyItsRegionsPixels) {
  constexpr uint32_t A = 0xFF0000FFu, B = 0xFFFFFFFFu;
  // An L of A around one B cell: the B cell lies inside A's box but stays transparent in it.
  auto mask = picture(2, 2, {A, A,  //
                             A, B});
  auto image = picture(2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
  // At strength 256 the shift undoes the multiplication, so the shadow keeps the image's full
  // alpha of 0xFF.
  ImageCutterByMask cutter(image, mask, 256);
  ASSERT_EQ(cutter.pieces().size(), 2u);
  EXPECT_EQ(pixels_of(*cutter.pieces()[0].image), (std::vector<uint32_t>{0xFF000001u, 0xFF000002u, 0xFF000003u, 0}));
  EXPECT_EQ(pixels_of(*cutter.pieces()[0].shadow), (std::vector<uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u, 0}));
}

TEST(ImageCutterByMask, AnImageSmallerThanItsMaskIsReportedAndReadAsTransparent) {
  auto mask = picture(3, 1, {1, 1, 1});
  auto image = picture(1, 1, {0xFFABCDEFu});
  logic::test::LogCapture log;
  // The mask sets the size of the piece: it is 3 wide, and the two cells past the image's edge
  // come out as 0.
  ImageCutterByMask cutter(image, mask, 255);
  EXPECT_TRUE(log.has("m_image->GetHeight() == m_mask->GetHeight()"));
  ASSERT_EQ(cutter.pieces().size(), 1u);
  EXPECT_EQ(pixels_of(*cutter.pieces()[0].image), (std::vector<uint32_t>{0xFFABCDEFu, 0, 0}));

  // Without an image nothing is cut: the constructor still completes and leaves an empty list.
  ImageCutterByMask missing(nullptr, mask, 255);
  EXPECT_TRUE(missing.pieces().empty());
  EXPECT_TRUE(log.has("m_image && m_mask"));
}

}  // namespace
}  // namespace varok::game::lib
