/*
 * Tests two sources of animation frames: a regular grid laid over a picture, and a packed list
 * read from a binary file. For the second, a helper writes a small file into a temporary folder,
 * load reads it back, and the frames, the frame size and the log are compared with what was
 * written. A refused file leaves no frames behind, and an index past the end gives a frame of
 * zeros.
 */
#include "src/varok/gleam/AnimationData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "framework/graphics/Image.h"
#include "src/varok/FStream.h"
#include "logic/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using varok::gleam::AnimationFrame;
using varok::gleam::AnimationOptimizedData;
using varok::gleam::AnimationRegularData;

// The arguments follow the order in which the file stores a frame: the four edges, then the
// offset.
AnimationFrame Cell(int left, int top, int right, int bottom, int ox = 0, int oy = 0) {
  AnimationFrame f;
  f.offset_x = ox;
  f.offset_y = oy;
  f.left = left;
  f.top = top;
  f.right = right;
  f.bottom = bottom;
  return f;
}

// Writes an "_anim.dat" body after the stream header; `cut` drops that many bytes from the end.
void WriteAnimFile(const std::string& path, const std::vector<AnimationFrame>& frames, bool long_count,
                   int32_t width, int32_t height, size_t cut = 0) {
  {
    varok::io::OFStream out(path);
    out.write_u8(0);
    // This marker stands where the count would be and says that the count is in the next word.
    // Without it the first word is the count itself.
    if (long_count) out.write_u32(0xFFFFFFFEu);
    out.write_u32(static_cast<uint32_t>(frames.size()));
    for (const AnimationFrame& f : frames) {
      // One zero byte and six 32-bit numbers make 25 bytes for each frame.
      out.write_u8(0);
      out.write_i32(f.left).write_i32(f.top).write_i32(f.right).write_i32(f.bottom);
      out.write_i32(f.offset_x).write_i32(f.offset_y);
    }
    out.write_i32(width).write_i32(height);
    out.close();
  }
  // The stream's block has ended by now, so the file is complete when it is measured. The frame
  // size comes last in the file: a cut of 8 takes exactly width and height and leaves the frames
  // whole.
  if (cut != 0) std::filesystem::resize_file(path, std::filesystem::file_size(path) - cut);
}

TEST(AnimationRegularDataTest, CellsRunColumnByColumn) {
  // Cells are 256 / 4 = 64 by 128 / 2 = 64. Frame i sits in column i / rows and row i % rows, so
  // frame 7 is column 3, row 1, with its left edge at 192 and its top at 64.
  AnimationRegularData data({256, 128}, 4, 2);
  EXPECT_EQ(data.frame_size().width, 64);
  EXPECT_EQ(data.frame_size().height, 64);
  ASSERT_EQ(data.frame_count(), 8u);
  EXPECT_EQ(data.frame(0), Cell(0, 0, 64, 64));
  EXPECT_EQ(data.frame(1), Cell(0, 64, 64, 128));
  EXPECT_EQ(data.frame(2), Cell(64, 0, 128, 64));
  EXPECT_EQ(data.frame(7), Cell(192, 64, 256, 128));
  EXPECT_EQ(data.frame(8), AnimationFrame{}) << "past the end: zeros";
}

TEST(AnimationRegularDataTest, AnImageWithTheDefaultGridIsOneFrame) {
  Gleam::Image image;
  image.width = 30;
  image.height = 20;
  AnimationRegularData data(image);
  ASSERT_EQ(data.frame_count(), 1u);
  EXPECT_EQ(data.frame(0), Cell(0, 0, 30, 20));
}

TEST(AnimationRegularDataTest, AGridWithoutCellsGivesNoFrames) {
  // The counts divide the picture's size, so a zero or negative one has to be caught first; the
  // frame size then stays 0.
  for (auto [columns, rows] : {std::pair{0, 2}, std::pair{3, 0}, std::pair{-1, 1}}) {
    AnimationRegularData data({64, 64}, columns, rows);
    EXPECT_EQ(data.frame_count(), 0u) << columns << "x" << rows;
    EXPECT_EQ(data.frame_size().width, 0);
  }
}

TEST(AnimationOptimizedDataTest, ReadsPackedFramesAndTheFrameSize) {
  testing_support::TempFolder temp;
  // The second frame has an offset of -1: offsets may be negative, though edges may not.
  const std::vector<AnimationFrame> frames = {Cell(1, 2, 10, 12, 3, 4), Cell(10, 0, 30, 9, -1, 0)};
  // Both ways of writing the count must load the same frames.
  for (bool long_count : {false, true}) {
    const std::string path = temp / "star_anim.dat";
    WriteAnimFile(path, frames, long_count, 40, 50);
    AnimationOptimizedData data;
    ASSERT_TRUE(data.load(path));
    ASSERT_EQ(data.frame_count(), 2u);
    EXPECT_EQ(data.frame(0), frames[0]);
    EXPECT_EQ(data.frame(1), frames[1]);
    EXPECT_EQ(data.frame(2), AnimationFrame{});
    EXPECT_EQ(data.frame_size().width, 40);
    EXPECT_EQ(data.frame_size().height, 50);
  }
}

TEST(AnimationOptimizedDataTest, NoFramesStillReadsTheFrameSize) {
  testing_support::TempFolder temp;
  // With no frames the size follows the count directly, so it must still be read from there.
  WriteAnimFile(temp / "a_anim.dat", {}, false, 7, 9);
  AnimationOptimizedData data;
  ASSERT_TRUE(data.load(temp / "a_anim.dat"));
  EXPECT_EQ(data.frame_count(), 0u);
  EXPECT_EQ(data.frame_size().width, 7);
  EXPECT_EQ(data.frame_size().height, 9);
}

TEST(AnimationOptimizedDataTest, MissingOrForeignFilesGiveFalse) {
  testing_support::TempFolder temp;
  AnimationOptimizedData data;
  EXPECT_FALSE(data.load(temp / "missing_anim.dat"));
}

TEST(AnimationOptimizedDataTest, ADamagedFileNeverCrashesOrAllocatesItsCount) {
  testing_support::TempFolder temp;
  const std::string path = temp / "b_anim.dat";
  // The frame size cut off: both frames were read.
  WriteAnimFile(path, {Cell(0, 0, 1, 1), Cell(1, 1, 2, 2)}, false, 5, 5, 8);
  // A size that cannot be read does not fail the load: it stays 0 and the frames before it are
  // kept.
  AnimationOptimizedData cut;
  EXPECT_TRUE(cut.load(path));
  EXPECT_EQ(cut.frame_count(), 2u);
  EXPECT_EQ(cut.frame_size().width, 0);

  // A count far beyond what the file holds.
  {
    varok::io::OFStream out(path);
    // The count claims over two thousand million frames while a single byte follows. Frames
    // therefore have to be added as they are read; reserving room for the count up front would ask
    // for many gigabytes.
    out.write_u8(0).write_u32(0x7FFFFFF0u).write_u8(0);
    out.close();
  }
  AnimationOptimizedData huge;
  EXPECT_TRUE(huge.load(path));
  EXPECT_EQ(huge.frame_count(), 0u);
}

// A frame reaching past its picture, turned inside out or starting below zero is refused with the
// file's name; frames touching the picture's edges are taken.
TEST(AnimationOptimizedDataTest, FramesOutsideTheirPictureAreRefused) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    AnimationFrame frame;
    bool with_picture;  // of 40 x 30
    bool taken;
  };
  // Right and bottom are exclusive ends, so 40 and 30 are allowed, and an empty rectangle in the
  // far corner is too. The widest case, from kMin to kMax, has a width that does not fit an int:
  // the edges must be compared with the limits, not subtracted first.
  const Case cases[] = {
      {Cell(0, 0, 40, 30), true, true},
      {Cell(40, 30, 40, 30), true, true},
      {Cell(0, 0, 41, 30), true, false},
      {Cell(0, 0, 40, 31), true, false},
      {Cell(-1, 0, 10, 10), true, false},
      {Cell(0, -1, 10, 10), true, false},
      {Cell(10, 0, 9, 10), true, false},
      {Cell(0, 10, 10, 9), true, false},
      {Cell(kMin, kMin, kMax, kMax), true, false},
      {Cell(0, 0, kMax, kMax), true, false},
      // Without the picture only the rectangle's own shape can be checked.
      {Cell(0, 0, kMax, kMax), false, true},
      {Cell(kMin, 0, 10, 10), false, false},
      {Cell(5, 5, 4, 5), false, false},
  };
  testing_support::TempFolder temp;
  const std::string path = temp / "spark_anim.dat";
  for (const Case& c : cases) {
    const AnimationFrame& f = c.frame;
    const std::string where = std::to_string(f.left) + "," + std::to_string(f.top) + "," + std::to_string(f.right) +
                              "," + std::to_string(f.bottom) + (c.with_picture ? " in 40x30" : "");
    // A good frame goes first. The log must then name frame 1, counting from 0, and the refusal
    // must also drop the frame that was already read.
    WriteAnimFile(path, {Cell(1, 1, 2, 2), f}, false, 40, 30);
    varok::game::logic::test::LogCapture log;
    AnimationOptimizedData data;
    const bool loaded = c.with_picture ? data.load(path, varok::gleam::AnimationFrameSize{40, 30}) : data.load(path);
    EXPECT_EQ(loaded, c.taken) << where;
    EXPECT_EQ(data.frame_count(), c.taken ? 2u : 0u) << where;
    if (!c.taken) {
      EXPECT_EQ(log.count("Frame 1 of " + path + " lies outside its picture"), 1) << where;
      EXPECT_EQ(data.frame(1), AnimationFrame{}) << where;
    }
  }
}

// A frame's offset is a place and the frame size a size: one past its range comes only from damage
// (drawing there would overflow), and the file is refused with its name, as a frame outside is.
TEST(AnimationOptimizedDataTest, AnOffsetOrFrameSizePastItsRangeIsRefused) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int ox, oy, width, height;
    bool taken;
  };
  // Both limits are inclusive: offsets from -4096 to 4096 and sizes from 0 to 4096. One step
  // beyond, at 4097, -4097 or a size of -1, the file is refused.
  const Case cases[] = {
      {0, 0, 40, 30, true},          {-4096, 4096, 40, 30, true}, {0, 0, 4096, 0, true},
      {4097, 0, 40, 30, false},      {0, -4097, 40, 30, false},   {kMin, 0, 40, 30, false},
      {0, kMax, 40, 30, false},      {0, 0, 4097, 30, false},     {0, 0, 40, -1, false},
      {0, 0, kMax, kMax, false},
  };
  testing_support::TempFolder temp;
  const std::string path = temp / "glint_anim.dat";
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.ox) + "," + std::to_string(c.oy) + " in " + std::to_string(c.width) +
                              "x" + std::to_string(c.height);
    // Both rectangles fit the picture, so a refusal can come from the offset or the frame size
    // alone.
    WriteAnimFile(path, {Cell(1, 1, 2, 2), Cell(0, 0, 10, 10, c.ox, c.oy)}, false, c.width, c.height);
    varok::game::logic::test::LogCapture log;
    AnimationOptimizedData data;
    EXPECT_EQ(data.load(path), c.taken) << where;
    EXPECT_EQ(data.frame_count(), c.taken ? 2u : 0u) << where;
    // A refusal logs exactly one line with the path in it, and a file that is taken logs none.
    EXPECT_EQ(log.count(path + ": "), c.taken ? 0 : 1) << where << log.text();
  }
}

TEST(AnimationDataFileTest, TheFileBesideTheImage) {
  EXPECT_EQ(varok::gleam::animation_data_file_for("gui/menu/star.png"), "gui/menu/star_anim.dat");
  // The dot here belongs to the folder. An extension is to be looked for after the last slash, or
  // the result would be cut back to "a".
  EXPECT_EQ(varok::gleam::animation_data_file_for("a.b/star"), "a.b/star_anim.dat");
  EXPECT_EQ(varok::gleam::animation_data_file_for("star.png"), "star_anim.dat");
}

}  // namespace
