#pragma once
// Where each frame of an animated image lies in the image. Regular data cuts the image into a
// grid of equal cells; optimized data reads packed frames (each trimmed to its visible part and
// placed anywhere in the image) from the "_anim.dat" object-stream file beside the image.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Gleam {
class Image;
}

namespace varok::gleam {

struct AnimationFrameSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct AnimationFrame {
  // Where the frame's rectangle is placed inside the whole frame.
  int32_t offset_x = 0;
  int32_t offset_y = 0;
  // The frame's pixels in the image; right and bottom exclusive.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool operator==(const AnimationFrame&) const = default;
};

class AnimationData {
 public:
  AnimationData() = default;
  AnimationData(const AnimationData&) = delete;
  AnimationData& operator=(const AnimationData&) = delete;
  virtual ~AnimationData() = default;

  virtual unsigned frame_count() const = 0;
  virtual const AnimationFrameSize& frame_size() const = 0;
  // An index past the end gives a record of zeros.
  virtual const AnimationFrame& frame(unsigned index) const = 0;
};

// The common storage of both kinds.
class AnimationFrameList : public AnimationData {
 public:
  unsigned frame_count() const override { return static_cast<unsigned>(m_frames.size()); }
  const AnimationFrameSize& frame_size() const override { return m_frame_size; }
  const AnimationFrame& frame(unsigned index) const override;

 protected:
  std::vector<AnimationFrame> m_frames;
  AnimationFrameSize m_frame_size;
};

class AnimationRegularData : public AnimationFrameList {
 public:
  // The grid is the image's columns and rows (from the resource manifest).
  explicit AnimationRegularData(const Gleam::Image& image);
  // Frames column by column: index c x rows + r is the cell of column c, row r. A grid of no
  // columns or rows gives no frames (and a frame size of 0) instead of dividing by zero.
  AnimationRegularData(AnimationFrameSize image_size, int columns, int rows);

  // Lays the frames out again, as the constructor does (an image whose rows changed).
  void build(AnimationFrameSize image_size, int columns, int rows);
};

class AnimationOptimizedData : public AnimationFrameList {
 public:
  AnimationOptimizedData() = default;
  // False when the file is neither in a pak nor on disk, or its stream does not open. A file
  // that ends early still gives true with the frames read before the end; a count larger than
  // the file can hold reads no frames.
  // A frame whose rectangle is turned inside out or has a corner below zero, or, given the
  // picture's size, reaches past the picture, draws from pixels that are not there (and its
  // corners near the int ends overflow where it is placed): such a file is reported with its
  // name and refused, false and no frames.
  bool load(const std::string& path, std::optional<AnimationFrameSize> picture = std::nullopt);
};

// The "_anim.dat" file that belongs to an image file: gui/menu/star.png gives
// gui/menu/star_anim.dat.
std::string animation_data_file_for(const std::string& image_path);

}  // namespace varok::gleam
