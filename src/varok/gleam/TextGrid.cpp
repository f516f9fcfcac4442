/*
 * Arranges controls and spots in a table read from a skin file, sizing rows and columns by what is
 * attached. The constructor builds the cells, joins neighbours through shared grid lines and
 * merges equal names into spans. Contents are then attached by cell name, and layout() sets the
 * lines from their sizes, widens spans that are too small and moves each content to its place.
 * Attaching marks the layout as out of date, and the destructor carries out one that is still due,
 * so a caller can attach and simply let the grid go.
 */
#include "src/varok/gleam/TextGrid.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "src/varok/Bounded.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/BasicSpot.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::gleam {

namespace {

// Skin documents are read once per file for the whole run: grids are made every time a page opens.
const xml::XmlNodeReader& cached_document(const std::string& file) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<xml::XmlNodeReader>> documents;
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<xml::XmlNodeReader>& document = documents[file];
  // The lock is held through the read, so two threads asking for the same file do not both read
  // it. Entries are not erased, which keeps the returned reference valid after the lock is
  // released.
  if (!document) document = std::make_unique<xml::XmlNodeReader>(file);
  return *document;
}

std::string attribute_text(const xml::Node& node, const std::string& name) {
  const xml::Attribute* a = node.attribute(name);
  return a != nullptr ? to_narrow(a->value()) : std::string();
}

// A padding is a size within the screen's range: past it, cell widths summed over a row would
// overflow. As every skin number, one outside is clamped and reported once per file and key.
int padding_value(const xml::Attribute& attribute, int fallback, const std::string& file, const std::string& key) {
  const std::string text = to_narrow(attribute.value());
  return bounded_value<int>(std::optional<std::string_view>(text), fallback, bounds::size, Outside::clamp,
                            ValueSource{file, key});
}

// Changes what the node names and keeps the rest of the style, which is how a cell inherits from
// its row. An align word sets one axis, except center, which sets both: 0 is left or top, 1 the
// middle, 2 right or bottom.
void read_style(const xml::Node& node, TextGrid::CellStyle& style, const std::string& file,
                const std::string& where) {
  if (const xml::Attribute* align = node.attribute("align")) {
    const std::string word = to_narrow(align->value());
    if (word == "left") {
      style.halign = 0;
    } else if (word == "top") {
      style.valign = 0;
    } else if (word == "right") {
      style.halign = 2;
    } else if (word == "bottom") {
      style.valign = 2;
    } else if (word == "hcenter") {
      style.halign = 1;
    } else if (word == "vcenter") {
      style.valign = 1;
    } else if (word == "center") {
      style.halign = style.valign = 1;
    }
  }
  auto padding = [&](const char* name, int& target) {
    if (const xml::Attribute* a = node.attribute(name)) target = padding_value(*a, 0, file, where + "/@" + name);
  };
  padding("padding_left", style.pad_left);
  padding("padding_right", style.pad_right);
  padding("padding_top", style.pad_top);
  padding("padding_bottom", style.pad_bottom);
  // Read after the single sides, so padding replaces them when a node has both.
  if (const xml::Attribute* a = node.attribute("padding"))
    style.pad_left = style.pad_right = style.pad_top = style.pad_bottom =
        padding_value(*a, 0, file, where + "/@padding");
}

}  // namespace

// One place in the table. span_right, span_bottom and master start out pointing at the cell
// itself, so a copy would point at the original; cells are held by shared_ptr and stay at one
// address.
struct TextGrid::Cell {
  std::string name;
  CellStyle style;
  // Grid lines: one shared value per line, so moving a line moves every cell on it.
  std::shared_ptr<int> left, top, right, bottom;
  // At most one of the two is set, since attaching either clears the other. The grid does not own
  // them.
  Control* control = nullptr;
  BasicSpot* spot = nullptr;
  int row = 0;
  int column = 0;
  // The last column and row of the span this cell is the master of; the cell itself otherwise.
  Cell* span_right = this;
  Cell* span_bottom = this;
  Cell* master = this;
  int colspan = 1;
  int rowspan = 1;

  math::Dimensions2 content_size() const {
    if (control != nullptr) return control->dimensions();
    return spot != nullptr ? spot->dimensions() : math::Dimensions2{};
  }
  bool has_content() const { return control != nullptr || spot != nullptr; }
  void move_content(math::Point2<int> to) {
    if (control != nullptr) control->set_position(to);
    if (spot != nullptr) spot->set_position(to);
  }
  bool spans_columns() const { return span_right != this; }
  bool spans_rows() const { return span_bottom != this; }
};

struct TextGrid::Impl {
  std::vector<std::vector<std::shared_ptr<Cell>>> rows;
  std::map<std::string, Cell*> names;
  math::Point2<int> extent;
  math::Point2<int> position;
  bool laid_out = false;

  Cell& at(size_t row, size_t column) { return *rows[row][column]; }
  size_t columns() const { return rows.empty() ? 0 : rows[0].size(); }

  // Gives neighbours the same int for the line between them, each line starting at the grid's
  // position. The first column makes the row lines and the first row the column lines; the inner
  // cells take theirs from the left and upper neighbours, so those have to be linked first. A
  // table of 3 rows and 4 columns has 4 + 5 = 9 lines.
  void link_edges() {
    if (rows.empty() || columns() == 0) return;
    Cell& origin = at(0, 0);
    origin.left = std::make_shared<int>(position.x);
    origin.right = std::make_shared<int>(position.x);
    origin.top = std::make_shared<int>(position.y);
    origin.bottom = std::make_shared<int>(position.y);
    for (size_t i = 1; i < rows.size(); ++i) {
      Cell& c = at(i, 0);
      c.left = origin.left;
      c.right = origin.right;
      c.top = at(i - 1, 0).bottom;
      c.bottom = std::make_shared<int>(position.y);
    }
    for (size_t j = 1; j < columns(); ++j) {
      Cell& c = at(0, j);
      c.top = origin.top;
      c.bottom = origin.bottom;
      c.left = at(0, j - 1).right;
      c.right = std::make_shared<int>(position.x);
    }
    for (size_t i = 1; i < rows.size(); ++i) {
      for (size_t j = 1; j < columns(); ++j) {
        Cell& c = at(i, j);
        c.left = at(i, j - 1).right;
        c.top = at(i - 1, j).bottom;
        c.right = at(i - 1, j).right;
        c.bottom = at(i, j - 1).bottom;
      }
    }
  }

  // Merges adjacent cells of equal name into a rectangle. The scan runs row by row, so the first
  // cell met is the top left one and becomes the master. Its row gives the last column and its
  // column the last row; the names further inside are not compared. With the rows "a a b" and "a a
  // c", a gets colspan 2 and rowspan 2.
  void make_spans() {
    for (size_t i = 0; i < rows.size(); ++i) {
      for (size_t j = 0; j < columns(); ++j) {
        Cell& master = at(i, j);
        // The name is already taken by a span that was found earlier. The same name apart from
        // that span stays a single cell, which cannot be reached by name.
        if (names.count(master.name) != 0) continue;
        size_t last_column = j;
        while (last_column + 1 < columns() && at(i, last_column + 1).name == master.name) ++last_column;
        size_t last_row = i;
        while (last_row + 1 < rows.size() && at(last_row + 1, j).name == master.name) ++last_row;
        for (size_t r = i; r <= last_row; ++r) {
          for (size_t c = j; c <= last_column; ++c) {
            Cell& cell = at(r, c);
            cell.colspan = static_cast<int>(last_column - j + 1);
            cell.rowspan = static_cast<int>(last_row - i + 1);
            cell.master = &master;
          }
        }
        master.span_right = &at(i, last_column);
        master.span_bottom = &at(last_row, j);
        names[master.name] = &master;
      }
    }
  }

  // Outer size of a cell: its content and, unless it is the master of a span that way, its
  // paddings.
  static math::Dimensions2 outer_size(const Cell& c) {
    math::Dimensions2 size = c.content_size();
    if (!c.spans_columns()) size.width += c.style.pad_left + c.style.pad_right;
    if (!c.spans_rows()) size.height += c.style.pad_top + c.style.pad_bottom;
    return size;
  }

  // Widens the span of the cell's master by moving the lines from the cell to its span's end.
  void widen(Cell& cell, bool columns_way) {
    const Cell& master = *cell.master;
    const math::Dimensions2 content = master.content_size();
    const int need = columns_way ? content.width : content.height;
    const int have = columns_way ? *master.span_right->right - *master.left : *master.span_bottom->bottom - *master.top;
    if (have >= need) return;
    const int parts = columns_way ? cell.colspan : cell.rowspan;
    // Rounded up so that the parts together cover what is lacking. A span of 3 columns that is 70
    // wide for a content of 100 gets a step of 10: its lines move by 10, 20 and 30, which widens
    // each column by 10, and the lines behind it move by 30.
    const int step = static_cast<int>(std::ceil(static_cast<double>(need - have) / parts));
    const Cell* end = columns_way ? cell.span_right : cell.span_bottom;
    const int end_before = columns_way ? *end->right : *end->bottom;
    size_t r = static_cast<size_t>(cell.row), c = static_cast<size_t>(cell.column);
    for (int k = 0;; ++k) {
      Cell& moved = at(r, c);
      (columns_way ? *moved.right : *moved.bottom) += step * (k + 1);
      if (&moved == end) break;
      if (columns_way ? ++c >= columns() : ++r >= rows.size()) break;
    }
    // The lines behind the span go along with its end: left where they were, the next column
    // would lose what the span took, down to a negative width when its contents were placed
    // already.
    const int moved_by = (columns_way ? *end->right : *end->bottom) - end_before;
    if (columns_way) {
      for (size_t j = static_cast<size_t>(end->column) + 1; j < columns(); ++j) *at(0, j).right += moved_by;
    } else {
      for (size_t i = static_cast<size_t>(end->row) + 1; i < rows.size(); ++i) *at(i, 0).bottom += moved_by;
    }
  }

  void place(Cell& c) {
    if (!c.has_content()) return;
    const int left = *c.left + c.style.pad_left;
    const int right = *c.span_right->right - c.style.pad_right;
    const int top = *c.top + c.style.pad_top;
    const int bottom = *c.span_bottom->bottom - c.style.pad_bottom;
    // The lines start at the grid's position, so the extent includes it. Cells without content do
    // not count, and neither do the right and bottom paddings.
    extent.x = std::max(extent.x, right + 1);
    extent.y = std::max(extent.y, bottom + 1);
    const math::Dimensions2 size = c.content_size();
    auto along = [](int align, int low, int high, int length) {
      if (align == 0) return low;
      if (align == 2) return high - length;
      // With low 10, high 50 and a length of 20 this is 20 + 10 - 10 = 20, which leaves 10 on both
      // sides.
      return (high - low) / 2 + low - length / 2;
    };
    c.move_content({along(c.style.halign, left, right, size.width), along(c.style.valign, top, bottom, size.height)});
  }
};

// Without a table at the path the grid stays empty, and attaching and layout do nothing. The
// position is read before link_edges, which starts the lines there.
TextGrid::TextGrid(const std::string& skin_file, const std::string& path) : m_impl(std::make_unique<Impl>()) {
  Impl& g = *m_impl;
  const xml::NodePtr table = xml::Node::find(cached_document(skin_file).nodes(), path);
  if (!table) return;
  if (const auto position = parse_position(attribute_text(*table, "position"), skin_file, path + "/@position"))
    g.position = *position;
  for (const xml::NodePtr& row_node : table->children) {
    CellStyle row_style;
    const std::string row_path = path + "/" + row_node->name;
    read_style(*row_node, row_style, skin_file, row_path);
    std::vector<std::shared_ptr<Cell>> row;
    for (const xml::NodePtr& cell_node : row_node->children) {
      auto cell = std::make_shared<Cell>();
      cell->style = row_style;
      read_style(*cell_node, cell->style, skin_file, row_path + "/" + cell_node->name);
      cell->name = attribute_text(*cell_node, "cn");
      row.push_back(std::move(cell));
    }
    // Every row has the first row's cells: a shorter one is completed with empty cells, the cells
    // beyond them in a longer one have no place in the table.
    if (!g.rows.empty()) {
      while (row.size() < g.columns()) {
        auto empty = std::make_shared<Cell>();
        empty->style = row_style;
        row.push_back(std::move(empty));
      }
      row.resize(g.columns());
    }
    g.rows.push_back(std::move(row));
  }
  for (size_t i = 0; i < g.rows.size(); ++i) {
    for (size_t j = 0; j < g.columns(); ++j) {
      g.at(i, j).row = static_cast<int>(i);
      g.at(i, j).column = static_cast<int>(j);
    }
  }
  g.link_edges();
  g.make_spans();
}

// The attached controls and spots must still exist here, since a layout that is due reads their
// sizes and moves them.
TextGrid::~TextGrid() {
  if (!m_impl->laid_out) layout();
}

void TextGrid::attach_control(Control* control, const std::string& cell_name) {
  auto it = m_impl->names.find(cell_name);
  if (it == m_impl->names.end()) return;
  it->second->control = control;
  it->second->spot = nullptr;
  m_impl->laid_out = false;
}

void TextGrid::attach_spot(BasicSpot* spot, const std::string& cell_name) {
  auto it = m_impl->names.find(cell_name);
  if (it == m_impl->names.end()) return;
  it->second->spot = spot;
  it->second->control = nullptr;
  m_impl->laid_out = false;
}

// Can be repeated: each run sets the lines anew from the left and top of the first cell. A row's
// top is the bottom of the row before it, so rows are sized downwards, and columns likewise to the
// right.
void TextGrid::layout() {
  Impl& g = *m_impl;
  if (g.rows.empty() || g.columns() == 0) return;
  g.laid_out = true;
  g.extent = {0, 0};
  for (size_t i = 0; i < g.rows.size(); ++i) {
    int height = 0;
    for (size_t j = 0; j < g.columns(); ++j)
      if (!g.at(i, j).spans_rows()) height = std::max(height, Impl::outer_size(g.at(i, j)).height);
    *g.at(i, 0).bottom = *g.at(i, 0).top + height;
  }
  for (size_t j = 0; j < g.columns(); ++j) {
    int width = 0;
    for (size_t i = 0; i < g.rows.size(); ++i)
      if (!g.at(i, j).spans_columns()) width = std::max(width, Impl::outer_size(g.at(i, j)).width);
    *g.at(0, j).right = *g.at(0, j).left + width;
  }
  // Contents that span were left out of the sizes above, and widen adds what they lack. All
  // widening is done before the first place, because a later span can still move the lines of
  // cells already passed.
  for (auto& row : g.rows) {
    for (auto& cell : row) {
      g.widen(*cell, true);
      g.widen(*cell, false);
    }
  }
  for (auto& row : g.rows)
    for (auto& cell : row) g.place(*cell);
}

math::Point2<int> TextGrid::position() const { return m_impl->position; }

math::Point2<int> TextGrid::extent() const { return m_impl->extent; }

// Covers the whole span, paddings included. Before a layout the lines all lie at the grid's
// position, so the rectangle has no size; an unknown name gives a default one.
math::Rect2<int> TextGrid::cell_rect(const std::string& cell_name) const {
  auto it = m_impl->names.find(cell_name);
  if (it == m_impl->names.end()) return {};
  const Cell& m = *it->second;
  return {*m.left, *m.top, *m.span_right->right, *m.span_bottom->bottom};
}

int TextGrid::row_count() const { return static_cast<int>(m_impl->rows.size()); }

// Row and column are not checked and must lie within the table.
TextGrid::CellStyle TextGrid::style(int row, int column) const {
  return m_impl->at(static_cast<size_t>(row), static_cast<size_t>(column)).style;
}

// "10 20" gives (10, 20). Any other number of parts gives no position, without a report.
std::optional<math::Point2<int>> TextGrid::parse_position(const std::string& text, const std::string& file,
                                                         const std::string& key) {
  std::istringstream in(text);
  std::vector<std::string> parts;
  for (std::string part; in >> part;) parts.push_back(part);
  if (parts.size() != 2) return std::nullopt;
  const ValueSource source{file, key};
  int values[2] = {0, 0};
  for (size_t i = 0; i < 2; ++i) {
    const std::optional<std::string_view> part(parts[i]);
    // Checked apart because bounded_value falls back to 0 for an unreadable part, and "10 x" would
    // then pass as (10, 0).
    if (!parse_number<int>(parts[i])) {
      bounded_value<int>(part, 0, bounds::place, Outside::clamp, source);  // reports the part
      return std::nullopt;
    }
    values[i] = bounded_value<int>(part, 0, bounds::place, Outside::clamp, source);
  }
  return math::Point2<int>{values[0], values[1]};
}

}  // namespace varok::gleam
