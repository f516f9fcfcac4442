#include "src/varok/gleam/AnimationData.h"

#include "framework/common/Common.h"
#include "framework/graphics/Image.h"
#include "framework/media/PakInterface.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/PakIFStream.h"

namespace varok::gleam {

namespace {

// Bytes of one frame record in the file: an unused byte, the rectangle and the offset.
constexpr size_t kFrameRecordBytes = 1 + 16 + 8;

bool lies_in(const AnimationFrame& f, const std::optional<AnimationFrameSize>& picture) {
  if (f.left < 0 || f.top < 0 || f.right < f.left || f.bottom < f.top) return false;
  return !picture || (f.right <= picture->width && f.bottom <= picture->height);
}

}  // namespace

const AnimationFrame& AnimationFrameList::frame(unsigned index) const {
  static const AnimationFrame none;
  return index < m_frames.size() ? m_frames[index] : none;
}

AnimationRegularData::AnimationRegularData(const Gleam::Image& image) {
  build({image.width, image.height}, image.columns, image.rows);
}

AnimationRegularData::AnimationRegularData(AnimationFrameSize image_size, int columns, int rows) {
  build(image_size, columns, rows);
}

void AnimationRegularData::build(AnimationFrameSize image_size, int columns, int rows) {
  m_frames.clear();
  if (columns <= 0 || rows <= 0) {
    m_frame_size = {};
    return;
  }
  m_frame_size = {image_size.width / columns, image_size.height / rows};
  m_frames.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      AnimationFrame f;
      f.left = c * m_frame_size.width;
      f.top = r * m_frame_size.height;
      f.right = f.left + m_frame_size.width;
      f.bottom = f.top + m_frame_size.height;
      m_frames.push_back(f);
    }
  }
}

bool AnimationOptimizedData::load(const std::string& path, std::optional<AnimationFrameSize> picture) {
  if (!p_FileExists(path.c_str())) return false;
  PakIFStream in;
  try {
    in.open(path);
  } catch (const std::exception&) {
    return false;  // not an object-stream file
  }
  if (!in.is_open()) return false;
  // A short file keeps what was read before its end: the stream marks the failure, and reads
  // after it give zeros instead of throwing.
  in.set_exceptions(0);
  in.read_u8();
  m_frames.clear();
  uint32_t count = 0;
  // The count is checked against the bytes left, so a damaged count allocates nothing.
  if (in.read_count(count, kFrameRecordBytes) && count != 0) {
    m_frames.reserve(count);
    for (uint32_t i = 0; i < count && in.good(); ++i) {
      AnimationFrame& f = m_frames.emplace_back();
      in.read_u8();
      f.left = in.read_i32();
      f.top = in.read_i32();
      f.right = in.read_i32();
      f.bottom = in.read_i32();
      f.offset_x = in.read_i32();
      f.offset_y = in.read_i32();
    }
  }
  m_frame_size.width = in.read_i32();
  m_frame_size.height = in.read_i32();
  for (size_t i = 0; i < m_frames.size(); ++i) {
    const AnimationFrame& f = m_frames[i];
    if (lies_in(f, picture)) continue;
    // A rectangle turned inside out, or with a corner below zero, lies outside any picture.
    std::string text = "Frame " + std::to_string(i) + " of " + path + " lies outside its picture: (" +
                       std::to_string(f.left) + ", " + std::to_string(f.top) + ") to (" + std::to_string(f.right) +
                       ", " + std::to_string(f.bottom) + ")";
    if (picture) text += " in " + std::to_string(picture->width) + " x " + std::to_string(picture->height);
    report_data_fault(text);
    m_frames.clear();
    m_frame_size = {};
    return false;
  }
  // A frame is drawn at its offset and its box is the frame size: a place and a size, past which
  // only damage goes and the drawing's sums would overflow.
  std::string outside;
  for (size_t i = 0; i < m_frames.size() && outside.empty(); ++i) {
    const AnimationFrame& f = m_frames[i];
    if (!bounds::place.contains(f.offset_x) || !bounds::place.contains(f.offset_y))
      outside = "frame " + std::to_string(i) + "'s offset (" + std::to_string(f.offset_x) + ", " +
                std::to_string(f.offset_y) + ") lies outside " + range_text(bounds::place);
  }
  if (outside.empty() && (!bounds::size.contains(m_frame_size.width) || !bounds::size.contains(m_frame_size.height)))
    outside = "the frame size " + std::to_string(m_frame_size.width) + " x " + std::to_string(m_frame_size.height) +
              " lies outside " + range_text(bounds::size);
  if (!outside.empty()) {
    report_data_fault(path + ": " + outside);
    m_frames.clear();
    m_frame_size = {};
    return false;
  }
  return true;
}

std::string animation_data_file_for(const std::string& image_path) {
  return Gleam::GetFileDir(image_path, true) + Gleam::GetFileName(image_path, true) + "_anim.dat";
}

}  // namespace varok::gleam
