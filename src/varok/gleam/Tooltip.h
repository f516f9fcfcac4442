#pragma once
// A popup control in a nine-slice frame: a background image of the common skin, cut by the
// frame's border widths into four corners, four edges and a centre, drawn around a content control
// that sits inside the paddings. The frame can be mirrored either way, so that a frame with a tail
// opens towards any side of what it points at. The screen system shows a control's tooltip when
// the mouse rests and places it at the cursor, less the tooltip's offset.
#include <array>
#include <memory>
#include <string>

#include "src/varok/gleam/Control.h"

namespace Gleam {
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {

struct TooltipFrame {
  // Reads the borders, the paddings (each defaulting to the border of its side) and the
  // background of the skin path from the common skin, and cuts the background.
  explicit TooltipFrame(const std::string& path);
  ~TooltipFrame();

  enum Piece { left, top, right, bottom, top_left, top_right, bottom_left, bottom_right, centre };

  int border_left = 0;
  int border_top = 0;
  int border_right = 0;
  int border_bottom = 0;
  int padding_left = 0;
  int padding_top = 0;
  int padding_right = 0;
  int padding_bottom = 0;
  Gleam::Image* background = nullptr;
  std::array<std::unique_ptr<Gleam::MemoryImage>, 9> pieces;
  std::shared_ptr<Control> content;
  std::string skin_path;
  bool mirrored_horizontally = false;
  bool mirrored_vertically = false;
};

class Tooltip : public Control {
 public:
  explicit Tooltip(const std::string& path);
  Tooltip(const std::string& path, std::shared_ptr<Control> content);
  ~Tooltip() override;

  void on_draw(Gleam::Graphics& g) override;

  // The content becomes a child and the tooltip is laid out around it.
  void set_content(std::shared_ptr<Control> content);
  const std::shared_ptr<Control>& content() const;
  // Cut again; null leaves the pieces as they are.
  void set_background(Gleam::Image* image);
  // The content at the top-left padding; the tooltip the content's size plus the paddings.
  void relayout();
  math::Dimensions2 preferred_size() const;

  int padding_left() const;
  int padding_top() const;
  int padding_right() const;
  int padding_bottom() const;
  int border_left() const;
  int border_top() const;
  int border_right() const;
  int border_bottom() const;
  // A piece of the cut background; null before it is cut.
  Gleam::MemoryImage* piece(TooltipFrame::Piece which) const;

  // Subtracted from the position the screen system gives the tooltip.
  math::Point2<int> offset() const { return m_offset; }
  void set_offset(math::Point2<int> offset) { m_offset = offset; }
  bool is_shown() const;

  // Swaps the paddings and borders of the two sides and flips the frame's picture.
  void mirror_horizontally();
  void mirror_vertically();
  bool is_mirrored_horizontally() const;
  bool is_mirrored_vertically() const;
  // From a pointed-at point to the tooltip's position, for a tail `distance` pixels from the
  // right edge of the unmirrored frame.
  math::Point2<int> anchor_offset(int distance) const;
  void place_at(math::Point2<int> point, int distance);

 protected:
  void cut_background(Gleam::Image& image);

 private:
  void mirror(bool horizontally);

  std::unique_ptr<TooltipFrame> m_frame;
  math::Point2<int> m_offset;
};

}  // namespace varok::gleam
