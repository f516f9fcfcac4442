#pragma once
// A mask that cuts one object out of a larger picture: an alpha byte per cell over the picture,
// kept trimmed to its content, from which the object's image is built. Registered, it is a
// one-state static object with a presentation of its own name. The level editor makes and
// paints masks; the object data reader keeps them in one file and registers them on reading.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/XmlValues.h"
#include "src/varok/Stream.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::logic {
class ObjsDataManager;
}

namespace varok::game::core {

class ObjsDataReader;

class MaskData : public io::Object {
 public:
  static constexpr const char* type_name = "class varok::game::core::MaskData";

  MaskData() = default;
  MaskData(std::string name, logic::Vector2F anchor, std::shared_ptr<Gleam::MemoryImage> picture,
           logic::Vector2F picture_pos);
  MaskData(const MaskData& other) = default;
  MaskData& operator=(const MaskData& other) = default;

  // The body is written trimmed; the mask itself is left as it is.
  void write(io::OStream& out) const override;
  // A body whose cell count does not match its size fails the stream.
  void read(io::IStream& in) override;

  // Shrinks the mask to the smallest rectangle holding every non-zero cell.
  void trim();
  // Grows the mask back over the whole picture; without a picture nothing changes.
  void untrim();
  // Mode 0 raises the cell under the point to the value, mode 1 lowers it; points off the
  // picture or the mask are ignored.
  void paint(const logic::ObjsDataManager& data_manager, const logic::Vector2I& point, uint8_t value, int mode);
  // Painting many cells, in calls as many as the painter likes: paint_cells paints them in their
  // order as paint would and widens `changed` by each cell it changed, telling nobody;
  // end_painting then marks the image changed and grows the presentation's box once for all.
  // Mode 2 (both mouse buttons) raises each cell to its value and then lowers it to 255 less it.
  struct PaintedCell {
    logic::Vector2I point;
    uint8_t value = 0;
  };
  // In picture cells, inclusive; empty while right < left.
  struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
  };
  void paint_cells(const PaintedCell* cells, size_t count, int mode, Box& changed);
  void end_painting(const logic::ObjsDataManager& data_manager, const Box& changed);
  // The same for a grid of width x height values, row by row: the value of column i in row j goes
  // to the point (xs[i], ys[j]). Neighbouring columns of neighbouring points are painted as runs.
  // With `spans`, row j is painted only from column spans[2j] to spans[2j + 1] (none where the
  // first is above the second): the caller knows the rest of the row paints nothing.
  void paint_grid(const logic::ObjsDataManager& data_manager, const int32_t* xs, size_t width, const int32_t* ys,
                  size_t height, const uint8_t* values, int mode, const size_t* spans = nullptr);
  // Stores the object data and the presentation in the reader's tables, then trims.
  void register_obj(ObjsDataReader& reader);

  const std::string& name() const { return m_name; }
  const logic::Vector2F& anchor() const { return m_anchor; }
  const logic::Vector2F& picture_pos() const { return m_picture_pos; }
  const std::vector<uint8_t>& mask() const { return m_mask; }
  const logic::Vector2I& offset() const { return m_offset; }
  const logic::Vector2I& size() const { return m_size; }
  const std::shared_ptr<Gleam::MemoryImage>& picture() const { return m_picture; }
  // A mask read from its file has none until it is given one.
  void set_picture(std::shared_ptr<Gleam::MemoryImage> picture);
  // Null while there is no picture to build it from.
  const std::shared_ptr<Gleam::MemoryImage>& image() const { return m_image; }
  ObjsDataReader* reader() const { return m_reader; }

 private:
  Box content_box() const;
  // The image's pixels while it matches the mask cell for cell, else null.
  uint32_t* image_bits();
  // After painting: the image is marked changed and the presentation's box widened by the
  // changed box, in picture coordinates.
  void note_painted(const logic::ObjsDataManager& data_manager, const Box& changed, bool with_image);
  void build_image();
  void set_junction(const logic::Vector2F& point);

  ObjsDataReader* m_reader = nullptr;
  std::string m_name;
  logic::Vector2F m_anchor;
  std::shared_ptr<Gleam::MemoryImage> m_picture;
  logic::Vector2F m_picture_pos;
  std::vector<uint8_t> m_mask;
  logic::Vector2I m_offset;
  logic::Vector2I m_size;
  std::shared_ptr<Gleam::MemoryImage> m_image;
};

}  // namespace varok::game::core
