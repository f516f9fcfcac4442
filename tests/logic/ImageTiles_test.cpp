/*
 * Checks a picture split into tiles, each a separate image in row order. A split is created first,
 * then filled from a source picture or written through single pixels; changed tells which tiles
 * await a commit, and commit clears that state. Splits that would leave a tile without pixels are
 * reported and leave no tiles.
 */
#include "logic/ImageTiles.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "framework/graphics/MemoryImage.h"

namespace varok::game::lib {
namespace {

using game::logic::test::LogCapture;

TEST(ImageTilesTest, APictureInThreeByTwoTiles) {
  ImageTiles tiles;
  tiles.create({100, 50}, 3, 2);
  ASSERT_EQ(tiles.images().size(), 6u);
  // The part size is rounded up: 100 / 3 gives 34, and the last column takes the remaining 100 -
  // 68 = 32.
  EXPECT_EQ(tiles.part_size(), (ImageTiles::Size{34, 25}));
  const int widths[] = {34, 34, 32, 34, 34, 32};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(tiles.images()[i]->width, widths[i]) << i;
    EXPECT_EQ(tiles.images()[i]->height, 25) << i;
  }

  Gleam::MemoryImage source;
  source.CreateBlank(100, 50);
  uint32_t* bits = source.GetBits();
  // Each pixel holds its own index below an opaque alpha, so a misplaced copy shows where it came
  // from.
  for (int i = 0; i < 100 * 50; ++i) bits[i] = 0xFF000000u | static_cast<uint32_t>(i);
  tiles.set_from(source);
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(tiles.changed(i));
  // Picture pixel (70, 30) is pixel (2, 5) of the last tile, whose rows are 32 wide.
  EXPECT_EQ(tiles.images()[5]->GetBits()[2 + 5 * 32], 0xFF000000u | (70 + 30 * 100));
  EXPECT_EQ(tiles.pixel(70, 30), tiles.images()[5]->GetBits() + 2 + 5 * 32);
  // Column 100 would be offset 32 in the last tile, inside the nominal part width of 34 but past
  // that tile's real 32 columns.
  EXPECT_EQ(tiles.pixel(100, 0), nullptr);

  tiles.commit();
  int counts[6];
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_FALSE(tiles.changed(i));
    // Taken after the first commit as a baseline, so the next commit can be seen to raise the
    // count of the changed tile alone.
    counts[i] = tiles.images()[i]->changeCount;
  }
  *tiles.pixel(40, 10) = 0;  // tile 1
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tiles.changed(i), i == 1) << i;
  tiles.commit();
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tiles.images()[i]->changeCount, counts[i] + (i == 1 ? 1 : 0)) << i;
  tiles.clear();
  EXPECT_TRUE(tiles.empty());
  EXPECT_EQ(tiles.size_overall(), (ImageTiles::Size{0, 0}));
}

// Counts of 0 would divide by 0; 9 pixels in 6 parts of 2 would leave the last one -1 wide.
TEST(ImageTilesTest, SplitsWithoutPixelsAreRefusedAfterTheReport) {
  struct Case {
    ImageTiles::Size size;
    int by_x, by_y;
    const char* report;
  };
  const Case cases[] = {
      {{100, 50}, 0, 2, "EXPECT: parts_num_by_x > 0 && parts_num_by_y > 0"},
      {{100, 50}, 3, 0, "EXPECT: parts_num_by_x > 0 && parts_num_by_y > 0"},
      {{9, 50}, 6, 1, "EXPECT: part.x > 0"},
      {{50, 9}, 1, 6, "EXPECT: part.x > 0"},
      {{0, 10}, 1, 1, "EXPECT: part.x > 0"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    ImageTiles tiles;
    // A valid split comes first, so the empty result below proves that a refused create also drops
    // the earlier tiles.
    tiles.create({100, 50}, 2, 2);
    tiles.create(c.size, c.by_x, c.by_y);
    EXPECT_TRUE(log.has(c.report)) << c.size.x << " " << c.by_x;
    EXPECT_TRUE(tiles.empty());
    EXPECT_EQ(tiles.pixel(0, 0), nullptr);
    tiles.commit();
  }
}

}  // namespace
}  // namespace varok::game::lib
