/*
 * Cuts a picture into nine separate images and paints a popup from them: corners at their own
 * size, edges and centre sized to fill what is left. Distances are read from the skin first,
 * because the cut depends on the borders. One TooltipFrame holds the shared state: a cut may
 * narrow its borders, mirroring swaps them and cuts again from a flipped copy, and drawing reads
 * what the last cut left. The control's size comes from the paddings and the content, so a layout
 * has to come before placing it at a point.
 */
#include "src/varok/gleam/Tooltip.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/ImageDrawing.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::gleam {

namespace {

// The pixels of a rectangle of the picture as an image of their own.
std::unique_ptr<Gleam::MemoryImage> copy_part(const uint32_t* bits, int stride, int x, int y, int width, int height) {
  auto part = std::make_unique<Gleam::MemoryImage>();
  // An empty area gives an image without pixels instead of null, so a border of 0 still fills its
  // place among the pieces.
  if (width <= 0 || height <= 0) return part;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Rows of the picture lie `stride` pixels apart while the part's rows are packed, so each row is
  // copied on its own.
  for (int row = 0; row < height; ++row)
    std::copy_n(bits + static_cast<ptrdiff_t>(y + row) * stride + x, width,
                pixels.begin() + static_cast<ptrdiff_t>(row) * width);
  part->SetBits(pixels.data(), width, height, true);
  return part;
}

// A negative border would cut before the picture, and borders that together are wider (or
// taller) than the picture pieces of negative size: each border is kept inside the picture, and
// the far one gives way first.
void fit_borders(int& near, int& far, int size) {
  // Comparing far with size - near, after near is known to lie within size, avoids adding two
  // large borders, which could overflow.
  if (near >= 0 && far >= 0 && near <= size && far <= size - near) return;
  expect_failed("0 <= near && 0 <= far && near + far <= size");
  // With borders of 30 and 30 on a picture 40 wide, near stays 30 and far becomes 10, leaving a
  // centre of width 0. Near has to be settled first, since it sets the limit for far.
  near = std::clamp(near, 0, size);
  far = std::clamp(far, 0, size - near);
}

}  // namespace

TooltipFrame::TooltipFrame(const std::string& path) : skin_path(path) {
  SkinAccess& skin = common_skin_access();
  // Borders and paddings are screen distances: kept within the screen's range, so that the frame's
  // size, their sum with the content's, stays a number.
  const std::string border = path + "/border";
  border_left = skin.int_value_in(border, "left", 0, bounds::size);
  border_top = skin.int_value_in(border, "top", 0, bounds::size);
  border_right = skin.int_value_in(border, "right", 0, bounds::size);
  border_bottom = skin.int_value_in(border, "bottom", 0, bounds::size);
  const std::string padding = path + "/padding";
  // The borders have to be read before this point: each one is handed on as the value for the
  // padding of its side.
  padding_left = skin.int_value_in(padding, "left", border_left, bounds::size);
  padding_top = skin.int_value_in(padding, "top", border_top, bounds::size);
  padding_right = skin.int_value_in(padding, "right", border_right, bounds::size);
  padding_bottom = skin.int_value_in(padding, "bottom", border_bottom, bounds::size);
  background = skin.find_image(path);
}

// Defined here, where MemoryImage is a complete type: the header only declares it, and destroying
// the pieces needs the full definition.
TooltipFrame::~TooltipFrame() = default;

Tooltip::Tooltip(const std::string& path) : m_frame(std::make_unique<TooltipFrame>(path)) {
  impl().seeThrough = true;
  if (m_frame->background != nullptr) cut_background(*m_frame->background);
}

// Delegating first means the frame and its paddings are in place before set_content lays the
// tooltip out with them.
Tooltip::Tooltip(const std::string& path, std::shared_ptr<Control> content) : Tooltip(path) {
  set_content(std::move(content));
}

Tooltip::~Tooltip() {
  if (Gleam::WidgetManager* manager = impl().manager) manager->RemoveTransientPopup();
}

void Tooltip::cut_background(Gleam::Image& image) {
  // Cutting needs pixels that can be read. Any other kind of image, or one without pixels, leaves
  // the earlier pieces and borders as they are.
  auto* memory = dynamic_cast<Gleam::MemoryImage*>(&image);
  if (memory == nullptr || memory->GetBits() == nullptr) return;
  TooltipFrame& f = *m_frame;
  const int w = image.width;
  const int h = image.height;
  // The fitted widths are written back to the frame, so that on_draw places the edges with the
  // same numbers the pieces were cut with. The paddings keep their values.
  fit_borders(f.border_left, f.border_right, w);
  fit_borders(f.border_top, f.border_bottom, h);
  const int l = f.border_left;
  const int t = f.border_top;
  const int r = f.border_right;
  const int b = f.border_bottom;
  const uint32_t* bits = memory->GetBits();
  struct Cut {
    TooltipFrame::Piece piece;
    int x, y, width, height;
  };
  // The nine rectangles cover the picture without overlap. For a 64 by 48 picture with borders of
  // 10, the top edge is 44 by 10 at (10, 0) and the centre 44 by 28 at (10, 10).
  const Cut cuts[] = {
      {TooltipFrame::left, 0, t, l, h - t - b},          {TooltipFrame::top, l, 0, w - l - r, t},
      {TooltipFrame::right, w - r, t, r, h - t - b},     {TooltipFrame::bottom, l, h - b, w - l - r, b},
      {TooltipFrame::centre, l, t, w - l - r, h - t - b}, {TooltipFrame::top_left, 0, 0, l, t},
      {TooltipFrame::top_right, w - r, 0, r, t},         {TooltipFrame::bottom_left, 0, h - b, l, b},
      {TooltipFrame::bottom_right, w - r, h - b, r, b},
  };
  // Assigning a piece frees the one before it, so pointers obtained from piece() do not outlive a
  // new cut.
  for (const Cut& cut : cuts) f.pieces[cut.piece] = copy_part(bits, w, cut.x, cut.y, cut.width, cut.height);
}

void Tooltip::on_draw(Gleam::Graphics& g) {
  ProfileBlock profile("Tooltip::on_draw");
  const TooltipFrame& f = *m_frame;
  const math::Dimensions2 size = dimensions();
  const int w = size.width;
  const int h = size.height;
  auto piece = [&f](TooltipFrame::Piece which) { return f.pieces[which].get(); };
  // The right and bottom corners are placed by the size of the actual pieces; before any cut the
  // pieces are null and 0 stands in for it.
  const int cw = piece(TooltipFrame::top_right) != nullptr ? piece(TooltipFrame::top_right)->width : 0;
  const int ch = piece(TooltipFrame::bottom_left) != nullptr ? piece(TooltipFrame::bottom_left)->height : 0;
  draw_image_opaque(piece(TooltipFrame::top_left), &g, 0, 0);
  draw_image_opaque(piece(TooltipFrame::top_right), &g, w - cw, 0);
  draw_image_opaque(piece(TooltipFrame::bottom_left), &g, 0, h - ch);
  draw_image_opaque(piece(TooltipFrame::bottom_right), &g, w - cw, h - ch);
  const int l = f.border_left;
  const int t = f.border_top;
  const int r = f.border_right;
  const int b = f.border_bottom;
  // Edges stretch along one axis and the centre along both. A tooltip of 200 by 80 with borders of
  // 10 gives side edges 60 high, top and bottom edges 180 wide and a centre of 180 by 60.
  draw_image_sized_nonempty(piece(TooltipFrame::left), &g, 0, t, l, h - t - b);
  draw_image_sized_nonempty(piece(TooltipFrame::top), &g, l, 0, w - l - r, t);
  draw_image_sized_nonempty(piece(TooltipFrame::right), &g, w - r, t, r, h - t - b);
  draw_image_sized_nonempty(piece(TooltipFrame::bottom), &g, l, h - b, w - l - r, b);
  draw_image_sized_nonempty(piece(TooltipFrame::centre), &g, l, t, w - l - r, h - t - b);
}

void Tooltip::set_content(std::shared_ptr<Control> content) {
  // The child is added before the pointer is moved into the frame, as `content` is empty
  // afterwards. Null content is accepted and leaves a tooltip the size of its paddings.
  if (content) add_child(*content);
  m_frame->content = std::move(content);
  relayout();
}

const std::shared_ptr<Control>& Tooltip::content() const { return m_frame->content; }

void Tooltip::set_background(Gleam::Image* image) {
  // The frame keeps a plain pointer and does not own the image. It has to stay alive while it is
  // the background, because each mirroring reads its pixels again.
  m_frame->background = image;
  if (image != nullptr) cut_background(*image);
}

// The content's size is read at this moment, so a content that changes size later needs another
// call.
void Tooltip::relayout() {
  const TooltipFrame& f = *m_frame;
  if (f.content) f.content->set_position({f.padding_left, f.padding_top});
  set_dimensions(preferred_size());
}

math::Dimensions2 Tooltip::preferred_size() const {
  const TooltipFrame& f = *m_frame;
  // Paddings of 8 on the sides and 6 above and below around a content of 100 by 20 give 116 by 32.
  // Borders do not enter the sum.
  math::Dimensions2 size{f.padding_left + f.padding_right, f.padding_top + f.padding_bottom};
  if (f.content) {
    const math::Dimensions2 inner = f.content->dimensions();
    size.width += inner.width;
    size.height += inner.height;
  }
  return size;
}

int Tooltip::padding_left() const { return m_frame->padding_left; }
int Tooltip::padding_top() const { return m_frame->padding_top; }
int Tooltip::padding_right() const { return m_frame->padding_right; }
int Tooltip::padding_bottom() const { return m_frame->padding_bottom; }
// These give the widths after fitting and mirroring, which can differ from what the skin says.
int Tooltip::border_left() const { return m_frame->border_left; }
int Tooltip::border_top() const { return m_frame->border_top; }
int Tooltip::border_right() const { return m_frame->border_right; }
int Tooltip::border_bottom() const { return m_frame->border_bottom; }
Gleam::MemoryImage* Tooltip::piece(TooltipFrame::Piece which) const { return m_frame->pieces[which].get(); }

bool Tooltip::is_shown() const {
  const Gleam::WidgetManager* manager = impl().manager;
  // Having a manager is not enough: this very control must be its current transient popup.
  return manager != nullptr && manager->transientPopup == &impl();
}

void Tooltip::mirror_horizontally() { mirror(true); }
void Tooltip::mirror_vertically() { mirror(false); }
bool Tooltip::is_mirrored_horizontally() const { return m_frame->mirrored_horizontally; }
bool Tooltip::is_mirrored_vertically() const { return m_frame->mirrored_vertically; }

void Tooltip::mirror(bool horizontally) {
  TooltipFrame& f = *m_frame;
  if (horizontally) {
    // Paddings and borders change sides together with the picture: a right border of 20 becomes
    // the left one, where the flip puts its pixels.
    std::swap(f.padding_left, f.padding_right);
    std::swap(f.border_left, f.border_right);
  } else {
    std::swap(f.padding_top, f.padding_bottom);
    std::swap(f.border_top, f.border_bottom);
  }
  auto* background = dynamic_cast<Gleam::MemoryImage*>(f.background);
  if (background == nullptr || background->GetBits() == nullptr) return;
  bool& flag = horizontally ? f.mirrored_horizontally : f.mirrored_vertically;
  flag = !flag;
  const int w = background->width;
  const int h = background->height;
  // The flip works on a copy of the unflipped background and applies both flags anew. The
  // background itself stays unchanged, so mirroring the same way twice gives the first picture
  // back.
  std::unique_ptr<Gleam::MemoryImage> copy = copy_part(background->GetBits(), w, 0, 0, w, h);
  if (uint32_t* bits = copy->GetBits()) {
    if (f.mirrored_horizontally)
      for (int y = 0; y < h; ++y) std::reverse(bits + static_cast<ptrdiff_t>(y) * w, bits + static_cast<ptrdiff_t>(y + 1) * w);
    // Rows are exchanged in pairs from the outside in; with a height of 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays.
    if (f.mirrored_vertically)
      for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(bits + static_cast<ptrdiff_t>(y) * w, bits + static_cast<ptrdiff_t>(y + 1) * w,
                         bits + static_cast<ptrdiff_t>(h - 1 - y) * w);
    copy->MarkBitsChanged();
  }
  // The borders were swapped above, so the cut lines match the flipped pixels.
  cut_background(*copy);
  // The sum of the paddings is the same after a swap, so only the content moves: with 8 on the
  // left and 20 on the right, it goes from x 8 to x 20.
  if (f.content) relayout();
}

math::Point2<int> Tooltip::anchor_offset(int distance) const {
  const math::Dimensions2 size = dimensions();
  // With a width of 200 and a distance of 30, a point at x 500 puts the unmirrored frame at 330,
  // and its tail at 330 + 200 - 30 = 500. Mirrored, the tail is 30 from the left edge, so the
  // frame starts at 470.
  const int x = m_frame->mirrored_horizontally ? -distance : distance - size.width;
  // Unmirrored, the tooltip stands above the point with its bottom edge on it; mirrored
  // vertically, it hangs below with its top edge there.
  const int y = m_frame->mirrored_vertically ? 0 : -size.height;
  return {x, y};
}

// The offset uses the current size and mirroring, so both have to be settled before this call; a
// later change does not move the tooltip to match.
void Tooltip::place_at(math::Point2<int> point, int distance) { set_position(point + anchor_offset(distance)); }

}  // namespace varok::gleam
