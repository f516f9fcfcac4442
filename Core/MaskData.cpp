/*
 * Keeps an alpha byte per cell over a rectangle of a picture and derives from it an image with the
 * picture's colours and that alpha. Three coordinate systems meet here: scene points, picture
 * cells (scene less m_picture_pos) and mask cells (picture less m_offset). m_mask, m_offset and
 * m_size have to change together, and trim() and untrim() rebuild the image after reshaping them.
 * Painting edits the cells and the image's alpha in place, then note_painted() marks the image and
 * widens the presentation's box. Junction points can be set once register_obj() has stored the
 * reader.
 */
#include "Core/MaskData.h"

#include <algorithm>
#include <utility>

#include "Core/ObjsDataReader.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/ObjData.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::core {

namespace {
Factory<MaskData> mask_data_factory(MaskData::type_name);

size_t cell_count(const logic::Vector2I& size) {
  // A zero or negative side counts as no cells, which also keeps a negative one from becoming a
  // huge size_t. Both sides are widened before multiplying, so the product is not formed in int.
  return size.x <= 0 || size.y <= 0 ? 0 : static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
}
}  // namespace

MaskData::MaskData(std::string name, logic::Vector2F anchor, std::shared_ptr<Gleam::MemoryImage> picture,
                   logic::Vector2F picture_pos)
    : m_name(std::move(name)), m_anchor(anchor), m_picture(std::move(picture)), m_picture_pos(picture_pos) {}

MaskData::Box MaskData::content_box() const {
  Box box;
  // Left and top start past the last column and row, right and bottom at -1, so the first non-zero
  // cell sets all four. With no such cell right stays below left, which callers take as empty. In
  // a 5 by 4 mask with (1,2) and (3,2) set, (5,4,-1,-1) becomes (1,2,3,2).
  box.left = m_size.x;
  box.top = m_size.y;
  for (int y = 0; y < m_size.y; ++y)
    for (int x = 0; x < m_size.x; ++x) {
      if (m_mask[static_cast<size_t>(y) * static_cast<size_t>(m_size.x) + static_cast<size_t>(x)] == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

void MaskData::write(io::OStream& out) const {
  const Box box = content_box();
  const bool empty = box.right < box.left;
  const int width = empty ? 0 : box.right - box.left + 1;
  const int height = empty ? 0 : box.bottom - box.top + 1;
  // The version read() asks for; the fields after it must keep the order in which read() takes
  // them.
  out.write_u8(0);
  out.write_string(m_name);
  out.write_f32(m_anchor.x).write_f32(m_anchor.y);
  out.write_f32(m_picture_pos.x).write_f32(m_picture_pos.y);
  out.write_u32(static_cast<uint32_t>(width) * static_cast<uint32_t>(height));
  for (int y = 0; y < height && out.ok(); ++y)
    out.write_bytes(&m_mask[static_cast<size_t>(y + box.top) * static_cast<size_t>(m_size.x) + static_cast<size_t>(box.left)],
                    static_cast<size_t>(width));
  // The offset written is that of the trimmed body: an offset of 10 with a box starting at column
  // 3 goes out as 13. An empty mask keeps its own offset.
  out.write_i32(m_offset.x + (empty ? 0 : box.left)).write_i32(m_offset.y + (empty ? 0 : box.top));
  out.write_i32(width).write_i32(height);
}

void MaskData::read(io::IStream& in) {
  uint8_t version = 0;
  if (!logic::read_version(in, 0, version, "MaskData: unknown version")) return;
  // Everything is read into locals and assigned at the end, so a stream that fails on the way
  // leaves the mask as it was.
  std::string name;
  if (!in.read_string(name)) return;
  // The anchor and the picture's place are places in the scene, the mask's offset a place on its
  // picture and its size a picture's: past these (or NaN) only damage goes, and the painting's
  // place arithmetic would overflow on it.
  const logic::Vector2F anchor = logic::read_vector_in(in, bounds::place_f, "mask anchor");
  const logic::Vector2F picture_pos = logic::read_vector_in(in, bounds::place_f, "mask picture place");
  uint32_t count = 0;
  if (!in.ok() || !in.read_count(count, 1)) return;
  std::vector<uint8_t> mask(count);
  if (count != 0 && !in.read_bytes(mask.data(), count)) return;
  const logic::Vector2I offset = logic::read_point_in(in, bounds::place, "mask offset");
  const logic::Vector2I size = logic::read_point_in(in, bounds::size, "mask size");
  if (!in.ok()) return;
  // Painting and trimming index the cells by the size: a body where they disagree is damaged.
  if (cell_count(size) != count) {
    logic::fail_stream(in, "MaskData: the mask's cells do not fill its size");
    return;
  }
  m_name = std::move(name);
  m_anchor = anchor;
  m_picture_pos = picture_pos;
  m_mask = std::move(mask);
  m_offset = offset;
  m_size = size;
  // The old image shows the cells just replaced; set_picture(), trim() or untrim() builds a new
  // one once there is a picture.
  m_image.reset();
}

void MaskData::set_picture(std::shared_ptr<Gleam::MemoryImage> picture) {
  m_picture = std::move(picture);
  build_image();
}

void MaskData::build_image() {
  // A mask read from its file has no picture: there is nothing to build the image from until
  // the editor gives it one.
  if (!m_picture) {
    m_image.reset();
    return;
  }
  // A new image each time: whoever still holds the previous shared pointer keeps the old pixels
  // and has to fetch image() again.
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(m_size.x, m_size.y);
  if (cell_count(m_size) != 0) {
    uint32_t* bits = image->GetBits();
    const int picture_width = m_picture->Width();
    const int picture_height = m_picture->Height();
    const uint32_t* source = picture_width > 0 && picture_height > 0 ? m_picture->GetBits() : nullptr;
    for (int y = 0; y < m_size.y; ++y)
      for (int x = 0; x < m_size.x; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_size.x) + static_cast<size_t>(x);
        const int px = x + m_offset.x;
        const int py = y + m_offset.y;
        uint32_t colour = 0;
        if (source != nullptr && px >= 0 && py >= 0 && px < picture_width && py < picture_height)
          colour = source[static_cast<size_t>(py) * static_cast<size_t>(picture_width) + static_cast<size_t>(px)];
        // The picture's own top byte gives way to the mask's: colour 0xFF112233 with a cell of
        // 0x80 gives 0x80112233. A cell off the picture is black with its mask alpha.
        bits[i] = (colour & 0x00FFFFFFu) | static_cast<uint32_t>(m_mask[i]) << 24;
      }
    image->MarkBitsChanged();
  }
  m_image = std::move(image);
}

void MaskData::set_junction(const logic::Vector2F& point) {
  // trim() and untrim() also finish on an unregistered mask: the missing reader is reported and no
  // junction point is set.
  if (m_reader == nullptr) {
    logic::report("m_reader");
    return;
  }
  if (logic::PresentationDataPtr presentation = m_reader->presentation(StrDup(m_name)))
    presentation->junction_point = point;
}

void MaskData::trim() {
  const Box box = content_box();
  if (box.right < box.left) {
    m_mask.clear();
    m_size = {0, 0};
  } else {
    const int width = box.right - box.left + 1;
    const int height = box.bottom - box.top + 1;
    std::vector<uint8_t> trimmed(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Copied row by row, as source rows lie m_size.x apart and trimmed rows width apart; m_size
    // must keep its old value until this is done.
    for (int y = 0; y < height; ++y)
      std::copy_n(&m_mask[static_cast<size_t>(y + box.top) * static_cast<size_t>(m_size.x) + static_cast<size_t>(box.left)],
                  width, &trimmed[static_cast<size_t>(y) * static_cast<size_t>(width)]);
    m_mask = std::move(trimmed);
    m_offset.x += box.left;
    m_offset.y += box.top;
    m_size = {width, height};
  }
  // Both calls need the new offset and size, so they come last. The junction is the anchor
  // measured from the trimmed corner: with the anchor at 150, the picture at 100 and an offset of
  // 30 it is 20.
  build_image();
  set_junction({m_anchor.x - (m_picture_pos.x + static_cast<float>(m_offset.x)),
                m_anchor.y - (m_picture_pos.y + static_cast<float>(m_offset.y))});
}

void MaskData::untrim() {
  // The picture gives the size to grow back to; a mask read from its file has none yet.
  if (!m_picture) {
    logic::report("m_picture");
    return;
  }
  const logic::Vector2I full{m_picture->Width(), m_picture->Height()};
  std::vector<uint8_t> grown(cell_count(full), 0);
  for (int y = 0; y < m_size.y; ++y)
    for (int x = 0; x < m_size.x; ++x) {
      const int gx = x + m_offset.x;
      const int gy = y + m_offset.y;
      // Cells outside the picture have no place in the grown mask and are lost.
      if (gx < 0 || gy < 0 || gx >= full.x || gy >= full.y) continue;
      grown[static_cast<size_t>(gy) * static_cast<size_t>(full.x) + static_cast<size_t>(gx)] =
          m_mask[static_cast<size_t>(y) * static_cast<size_t>(m_size.x) + static_cast<size_t>(x)];
    }
  m_mask = std::move(grown);
  m_offset = {0, 0};
  m_size = full;
  build_image();
  set_junction({m_anchor.x - m_picture_pos.x, m_anchor.y - m_picture_pos.y});
}

void MaskData::paint(const logic::ObjsDataManager& data_manager, const logic::Vector2I& point, uint8_t value,
                     int mode) {
  if (mode != 0 && mode != 1) return;
  const PaintedCell cell{point, value};
  Box changed;
  paint_cells(&cell, 1, mode, changed);
  end_painting(data_manager, changed);
}

uint32_t* MaskData::image_bits() {
  const bool with_image =
      m_image && cell_count(m_size) == static_cast<size_t>(m_image->Width()) * static_cast<size_t>(m_image->Height());
  // Equal cell counts mean that an index valid in m_mask is also valid in the pixels, which the
  // painting loops rely on.
  return with_image ? m_image->GetBits() : nullptr;
}

void MaskData::paint_cells(const PaintedCell* cells, size_t count, int mode, Box& changed) {
  if (!m_picture || mode < 0 || mode > 2) return;
  uint32_t* bits = image_bits();
  for (size_t n = 0; n < count; ++n) {
    const logic::Vector2I& point = cells[n].point;
    const uint8_t value = cells[n].value;
    // The picture's place is cut to whole numbers toward zero, as in paint_grid(), so both reach
    // the same cell for the same point.
    const logic::Vector2I on_picture{point.x - static_cast<int>(m_picture_pos.x),
                                     point.y - static_cast<int>(m_picture_pos.y)};
    if (on_picture.x < 0 || on_picture.y < 0 || on_picture.x >= m_picture->Width() ||
        on_picture.y >= m_picture->Height())
      continue;
    const logic::Vector2I cell{on_picture.x - m_offset.x, on_picture.y - m_offset.y};
    if (cell.x < 0 || cell.y < 0 || cell.x >= m_size.x || cell.y >= m_size.y) continue;
    const size_t i = static_cast<size_t>(cell.y) * static_cast<size_t>(m_size.x) + static_cast<size_t>(cell.x);
    uint8_t& current = m_mask[i];
    // A cell raised and lowered back to its old value counts as painted, as with two calls of paint.
    bool painted = false;
    if (mode != 1 && current < value) {
      current = value;
      painted = true;
    }
    // In mode 2 a cell at 0 painted with 200 rises to 200 and then falls to 255 - 200 = 55;
    // painted with 100 it stays at 100, below its limit of 155.
    const uint8_t floor = mode == 2 ? static_cast<uint8_t>(255 - value) : value;
    if (mode != 0 && current > floor) {
      current = floor;
      painted = true;
    }
    if (!painted) continue;
    if (bits != nullptr) bits[i] = (bits[i] & 0x00FFFFFFu) | static_cast<uint32_t>(current) << 24;
    // An empty box is replaced, not widened: its default left and top of 0 would otherwise stretch
    // the result to the picture's corner.
    if (changed.right < changed.left) {
      changed = {on_picture.x, on_picture.y, on_picture.x, on_picture.y};
    } else {
      changed = {std::min(changed.left, on_picture.x), std::min(changed.top, on_picture.y),
                 std::max(changed.right, on_picture.x), std::max(changed.bottom, on_picture.y)};
    }
  }
}

void MaskData::end_painting(const logic::ObjsDataManager& data_manager, const Box& changed) {
  note_painted(data_manager, changed, image_bits() != nullptr);
}

namespace {

// Paints a run of cells with their values; the first and last cell that changed widen [first,
// last] (first > last while none has). Raising or lowering is a template argument so that the
// loop keeps a single comparison.
template <bool Raise>
void paint_run(uint8_t* cells, uint32_t* bits, const uint8_t* values, size_t count, size_t& first, size_t& last) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t value = values[i];
    if (Raise ? cells[i] >= value : cells[i] <= value) continue;
    cells[i] = value;
    if (bits != nullptr) bits[i] = (bits[i] & 0x00FFFFFFu) | static_cast<uint32_t>(value) << 24;
    first = std::min(first, i);
    last = i;
  }
}

// The mask cell of a point along one axis, -1 off the picture or the mask.
int grid_cell(int32_t point, int picture_pos, int picture_size, int offset, int size) {
  // Point 130 with the picture at 100 lies at 30 on it; a mask offset of 25 makes that cell 5,
  // while an offset of 40 puts it before the mask and yields -1.
  const int on_picture = point - picture_pos;
  if (on_picture < 0 || on_picture >= picture_size) return -1;
  const int cell = on_picture - offset;
  return cell < 0 || cell >= size ? -1 : cell;
}

}  // namespace

void MaskData::paint_grid(const logic::ObjsDataManager& data_manager, const int32_t* xs, size_t width,
                          const int32_t* ys, size_t height, const uint8_t* values, int mode, const size_t* spans) {
  if (!m_picture || (mode != 0 && mode != 1)) return;
  uint32_t* bits = image_bits();
  const int picture_x = static_cast<int>(m_picture_pos.x);
  const int picture_y = static_cast<int>(m_picture_pos.y);
  // The columns in runs that land on neighbouring cells of a mask row: the points of one frame's
  // painting are the screen's pixels, which a plane at a whole offset maps one to one.
  struct Run {
    size_t column;
    size_t count;
    int cell;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < width; ++i) {
    const int cell = grid_cell(xs[i], picture_x, m_picture->Width(), m_offset.x, m_size.x);
    if (cell < 0) continue;
    // A column joins the last run if it follows on both in the grid and in the mask. Points
    // falling on cells 10, 11, 12, 20, 21 give the runs {0, 3, 10} and {3, 2, 20}.
    if (!runs.empty() && runs.back().column + runs.back().count == i &&
        runs.back().cell + static_cast<int>(runs.back().count) == cell) {
      ++runs.back().count;
    } else {
      runs.push_back({i, 1, cell});
    }
  }
  Box changed;
  // This box is in mask cells until note_painted() is called, where the offset is added; left and
  // top start at the far edge so that min works from the first change.
  changed.left = m_size.x;
  changed.top = m_size.y;
  for (size_t j = 0; j < height && !runs.empty(); ++j) {
    const int row = grid_cell(ys[j], picture_y, m_picture->Height(), m_offset.y, m_size.y);
    if (row < 0) continue;
    const size_t row_start = static_cast<size_t>(row) * static_cast<size_t>(m_size.x);
    const size_t span_first = spans != nullptr ? spans[2 * j] : 0;
    // The loop is entered only with a run, so width is at least 1 here and width - 1 does not
    // wrap.
    const size_t span_last = spans != nullptr ? spans[2 * j + 1] : width - 1;
    if (span_first > span_last) continue;
    for (const Run& run : runs) {
      // The part of the run within the row's span.
      const size_t begin = std::max(run.column, span_first);
      const size_t end = std::min(run.column + run.count - 1, span_last);
      if (begin > end) continue;
      // A run with column 2, count 5 and cell 7 under a span of 4 to 9 is painted in columns 4 to
      // 6: skipped is 2, count 3 and the first cell 9.
      const size_t skipped = begin - run.column;
      const size_t count = end - begin + 1;
      const int cell = run.cell + static_cast<int>(skipped);
      const size_t at = row_start + static_cast<size_t>(cell);
      // The count is at least 1, so first starts above last and stays there if no cell changes.
      size_t first = count;
      size_t last = 0;
      const uint8_t* from = values + j * width + begin;
      uint32_t* run_bits = bits != nullptr ? bits + at : nullptr;
      if (mode == 0)
        paint_run<true>(&m_mask[at], run_bits, from, count, first, last);
      else
        paint_run<false>(&m_mask[at], run_bits, from, count, first, last);
      if (first > last) continue;
      changed.left = std::min(changed.left, cell + static_cast<int>(first));
      changed.right = std::max(changed.right, cell + static_cast<int>(last));
      changed.top = std::min(changed.top, row);
      changed.bottom = std::max(changed.bottom, row);
    }
  }
  if (changed.right < changed.left) return;
  note_painted(data_manager,
               {changed.left + m_offset.x, changed.top + m_offset.y, changed.right + m_offset.x,
                changed.bottom + m_offset.y},
               bits != nullptr);
}

void MaskData::note_painted(const logic::ObjsDataManager& data_manager, const Box& changed, bool with_image) {
  if (changed.right < changed.left) return;
  if (with_image) m_image->MarkBitsChanged();
  // The presentation's box of painted cells grows by what changed.
  if (logic::PresentationDataPtr presentation = data_manager.presentation(StrDup(m_name))) {
    math::Rect2<int>& box = presentation->mask_box;
    // The changed box is inclusive and mask_box ends one past its last cell, hence the + 1: one
    // cell at (5,7) gives {5, 7, 6, 8}. The box is not shrunk here, even when painting lowers
    // cells to 0.
    if (box.width() < 1 || box.height() < 1)
      box = {changed.left, changed.top, changed.right + 1, changed.bottom + 1};
    else
      box.extend_box(changed.left, changed.top, changed.right + 1, changed.bottom + 1);
  } else {
    logic::report("data_manager.presentation_exists(m_name)");
  }
}

void MaskData::register_obj(ObjsDataReader& reader) {
  // Kept as a plain pointer, so the reader must outlive the mask's use of it. It is set before
  // trim(), whose set_junction() looks the presentation up through it.
  m_reader = &reader;
  const StrDup id(m_name);
  auto obj = std::make_shared<logic::StaticObjData>();
  obj->add_state(id, id);
  reader.data()->objs[id] = obj;
  auto presentation = std::make_shared<logic::PresentationData>();
  presentation->set_id_and_file(id, m_name);
  reader.data()->presentations[id] = presentation;
  trim();
}

}  // namespace varok::game::core
