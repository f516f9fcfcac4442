#pragma once
// Places controls and spots in the cells of a table described in a skin file: rows of cells with
// alignment and padding, neighbouring cells of one name merged into a span, rows and columns
// grown to fit what they hold. A screen builds a grid, attaches its contents by cell name and
// lets it go: the grid lays out at the latest when it is destroyed. It never owns or resizes its
// contents.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/varok/math/Rect.h"

namespace varok::gleam {

class BasicSpot;
class Control;

class TextGrid {
 public:
  struct CellStyle {
    // 0 left or top, 1 centre, 2 right or bottom.
    int halign = 0;
    int valign = 0;
    int pad_left = 0;
    int pad_right = 0;
    int pad_top = 0;
    int pad_bottom = 0;
  };

  // The table at the element path of the skin file; without that element the grid is empty.
  TextGrid(const std::string& skin_file, const std::string& path);
  ~TextGrid();
  TextGrid(const TextGrid&) = delete;
  TextGrid& operator=(const TextGrid&) = delete;

  // A name that no span has changes nothing. A cell holds one content: a control or a spot.
  void attach_control(Control* control, const std::string& cell_name);
  void attach_spot(BasicSpot* spot, const std::string& cell_name);
  void layout();

  math::Point2<int> position() const;
  // After the layout: one past the largest right and bottom inner edges of the placed contents.
  math::Point2<int> extent() const;
  // The span's outer edges (left, top, right, bottom); all 0 for a name that no span has.
  math::Rect2<int> cell_rect(const std::string& cell_name) const;
  int row_count() const;
  // The style of the cell at a row and column (the first row's count of columns).
  CellStyle style(int row, int column) const;

  // A table's place: two integers separated by white space ("5 7"). A text of another count of
  // parts, or with a part that is no integer (reported), is no place. Each integer is a place on
  // the screen: one past its range is clamped to the nearer end and reported, with the key.
  static std::optional<math::Point2<int>> parse_position(const std::string& text, const std::string& file,
                                                         const std::string& key);

  struct Cell;
  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::gleam
