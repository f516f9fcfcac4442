/*
 * Turns the mini-games document into a checked description of a pipe board. The constructor reads
 * in a fixed order: sizes first, then pairs, piece kinds and cells, and last the checks that need
 * all of them, so a cell can look up its kind and a pair can look up its piece. Failures in these
 * checks end in an exception that carries the offending key and its text. Sides are numbers from 0
 * to 3, and a piece's turn is added to or taken from them modulo 4. The search for a run that
 * joins a pair is a separate question, which the constructor does not ask.
 */
#include "minigames/pipe/PipeSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::pipe {

namespace {

constexpr const char* kElements = "pipe/elements";

[[noreturn]] void refuse(const std::string& message, const gleam::XmlAttributesReader& reader, const std::string& key) {
  throw game::gui::MiniGameSettingsError(message, key, reader.value(key));
}

// "x;y", both within `range` (a point past it, or no number, is refused rather than wrapped in the
// pixel arithmetic).
math::Point2<int> point_of(const gleam::XmlAttributesReader& reader, const std::string& key,
                           Range<int> range = game::gui::mini_game_bounds::screen_place) {
  return game::gui::attr_point(reader, key, range);
}

// Cells are written row;column and kept as (column, row).
math::Point2<int> cell_of(const gleam::XmlAttributesReader& reader, const std::string& key) {
  // The text "2;5" arrives as x = 2, y = 5 and leaves as column 5, row 2, so later code can use x
  // across and y down.
  const math::Point2<int> row_column = point_of(reader, key);
  return {row_column.y, row_column.x};
}

// Keys of cells below the board that name a row or column outside it: "cell_<row>_<column>/@...".
void refuse_cells_outside(const gleam::XmlAttributesReader& reader, const std::string& board, int rows, int cols) {
  const std::string prefix = board + "/cell_";
  const std::map<std::string, std::string> values = reader.values();
  // The map is sorted, so the keys that share the prefix stand together and the first one without
  // it ends the scan.
  for (auto it = values.lower_bound(prefix); it != values.end() && it->first.starts_with(prefix); ++it) {
    const char* text = it->first.c_str() + prefix.size();
    char* end = nullptr;
    const long row = std::strtol(text, &end, 10);
    // Keys that do not have the form number, underscore, number, slash are passed over, not
    // refused.
    if (end == text || *end != '_') continue;
    const char* column_text = end + 1;
    const long column = std::strtol(column_text, &end, 10);
    if (end == column_text || *end != '/') continue;
    // Counting starts at 0: with 3 rows and 4 columns, cell_2_3 is the last one accepted and
    // cell_3_0 is refused.
    if (row < 0 || column < 0 || row >= rows || column >= cols)
      throw game::gui::MiniGameSettingsError("A pipe cell lies outside the board of " + std::to_string(rows) + " rows and " +
                                                 std::to_string(cols) + " columns",
                                             it->first, it->second);
  }
}

}  // namespace

int side_of_letter(char letter) {
  switch (letter) {
    case 'U':
      return pipe_side_up;
    case 'R':
      return pipe_side_right;
    case 'D':
      return pipe_side_down;
    case 'L':
      return pipe_side_left;
    default:
      return -1;
  }
}

void PipeElementKind::read(const gleam::XmlAttributesReader& reader, const std::string& path) {
  id = reader.value(path + "/@id");
  element_path = path;
  rows_in_animations = game::gui::attr_uint(reader, path + "/@rows_in_animations", game::gui::mini_game_bounds::frame_rows);
  animation_time = game::gui::attr_float(reader, path + "/@animation_time", game::gui::mini_game_bounds::motion_seconds);
  // The numbering must have no gap: with connection0 and connection2 present, only connection0 is
  // read.
  for (int m = 0;; ++m) {
    const std::string key = path + "/@connection" + std::to_string(m);
    if (!reader.exists(key)) break;
    const std::string text = reader.value(key);
    // Only the first two letters are read; each must name a side. An empty text names none.
    const int first = text.empty() ? -1 : side_of_letter(text[0]);
    // The 0 for a one-letter text only lets it pass the check below; the text's length then
    // decides between an end and a pipe.
    const int second = text.size() < 2 ? 0 : side_of_letter(text[1]);
    if (first < 0 || second < 0)
      refuse("A pipe connection is one side or two of U, R, D and L in piece \"" + id + "\"", reader, key);
    if (text.size() == 1)
      ends.push_back(first);
    else
      connections.emplace_back(first, second);
  }
}

bool PipeElementKind::is_end(unsigned rotation, int side) const {
  // Takes the turn back off to get the side in the kind's own drawing. With rotation 1, the
  // board's side up gives 0 - 1 = -1, wrapped to 3, so an end drawn on the left now faces up.
  const int own = wrap_side(side - static_cast<int>(rotation % 4));
  return std::find(ends.begin(), ends.end(), own) != ends.end();
}

bool PipeElementKind::is_open(unsigned rotation, int side) const {
  if (is_end(rotation, side)) return true;
  const int own = wrap_side(side - static_cast<int>(rotation % 4));
  return std::any_of(connections.begin(), connections.end(),
                     [own](const std::pair<int, int>& c) { return c.first == own || c.second == own; });
}

std::vector<int> PipeElementKind::linked_sides(unsigned rotation, int side) const {
  std::vector<int> sides;
  // For a pipe between up and right (0, 1) turned once, the board's sides are 1 and 2, so asking
  // for side 1 yields 2. A side that is only an end yields nothing.
  for_each_linked_side(rotation % 4, side, [&sides](int s) { sides.push_back(s); });
  return sides;
}

PipeSettings::PipeSettings(const gleam::XmlAttributesReader& reader, const std::string& game_key,
                           std::function<math::Point2<int>()> position, std::function<void()> turn)
    : key(game_key), on_turn(std::move(turn)) {
  mouse_position = std::move(position);
  const std::string board = key + "/board";
  board_pos = point_of(reader, board + "/@pos");
  rows_cols = point_of(reader, board + "/@rows_cols");
  cells_images_dir = game::gui::attr_string(reader, board + "/@cells_images_dir");
  const std::string size_key = std::string(kElements) + "/@size";
  // The range still admits 0, which the check below refuses.
  element_size = point_of(reader, size_key, {0, game::gui::mini_game_bounds::screen_height});
  // The piece under the mouse is found by dividing by the size.
  if (element_size.x <= 0 || element_size.y <= 0) refuse("The pipe pieces need a width and height above 0", reader, size_key);
  // This must come before the cells are sized: it keeps rows() * cols() between 1 and 1024.
  if (rows() < 1 || cols() < 1 || rows() > max_rows_cols || cols() > max_rows_cols)
    refuse("A pipe board has 1 to " + std::to_string(max_rows_cols) + " rows and columns", reader, board + "/@rows_cols");
  namespace mb = game::gui::mini_game_bounds;
  time_up = game::gui::attr_float(reader, std::string(kElements) + "/@time_up", mb::motion_seconds);
  time_down = game::gui::attr_float(reader, std::string(kElements) + "/@time_down", mb::motion_seconds);
  time_activation = game::gui::attr_float(reader, std::string(kElements) + "/@time_activation", mb::motion_seconds);

  std::vector<std::string> pair_keys;
  for (int n = 0;; ++n) {
    const std::string pair = board + "/need_connect" + std::to_string(n);
    if (!reader.exists(pair + "/@cell0") || !reader.exists(pair + "/@cell1")) break;
    // Pairs 0 to 63 are accepted; the presence of a complete pair 64 raises the error.
    if (n == max_pairs)
      refuse("A pipe board joins at most " + std::to_string(max_pairs) + " pairs", reader, pair + "/@cell0");
    need_connect.push_back({cell_of(reader, pair + "/@cell0"), cell_of(reader, pair + "/@cell1")});
    // Kept in step with need_connect, so that the checks at the end can name the key of pair i.
    pair_keys.push_back(pair);
  }
  // Nothing to join would be won before the first turn.
  if (need_connect.empty())
    refuse("A pipe board needs a pair to join, numbered from 0", reader, board + "/need_connect0/@cell0");

  std::map<std::string, int> kind_by_id;
  for (int n = 0;; ++n) {
    const std::string element = std::string(kElements) + "/element" + std::to_string(n);
    if (!reader.exists(element + "/@id")) break;
    // The number n is also the kind's place in elements. If two kinds share an id, the later one
    // replaces the earlier in this lookup, though both stay in elements.
    kind_by_id[reader.value(element + "/@id")] = n;
    elements.emplace_back();
    elements.back().read(reader, element);
  }
  if (elements.empty()) refuse("The pipe game has no piece kinds", reader, std::string(kElements) + "/element0/@id");

  cells.resize(static_cast<size_t>(rows() * cols()));
  for (int row = 0; row < rows(); ++row) {
    for (int column = 0; column < cols(); ++column) {
      const std::string cell = board + "/cell_" + std::to_string(row) + "_" + std::to_string(column);
      // Cells lie row by row, the same formula as in cell_index: with 5 columns, row 2 and column
      // 3 give 3 + 2 * 5 = 13.
      PipeCell& record = cells[static_cast<size_t>(column + row * cols())];
      const std::string id_key = cell + "/@element_id";
      // A cell without an id keeps kind_index 0, the first kind, which exists because an empty
      // list was refused above.
      if (reader.exists(id_key)) {
        auto it = kind_by_id.find(reader.value(id_key));
        if (it == kind_by_id.end()) refuse("A pipe cell names no piece kind of pipe/elements", reader, id_key);
        record.kind_index = it->second;
      }
      const std::string situation_key = cell + "/@situation";
      // Below 0 the piece turns; above 3 it is taken modulo 4.
      record.situation = game::gui::attr_int_or(reader, situation_key, -1, {-1024, 1024});
    }
  }
  refuse_cells_outside(reader, board, rows(), cols());

  // A pair off the board would be searched outside the pieces; a pair without an end on either
  // cell could never be joined.
  for (size_t i = 0; i < need_connect.size(); ++i) {
    // Runs after the cells are filled, since the piece's kind is looked up through its cell.
    const std::pair<const char*, math::Point2<int>> named[] = {{"/@cell0", need_connect[i].first},
                                                                 {"/@cell1", need_connect[i].second}};
    for (const auto& [which, cell] : named) {
      const std::string pair_key = pair_keys[i] + which;
      const int index = cell_index(cell);
      if (index < 0) refuse("A required pair names a cell outside the board", reader, pair_key);
      if (elements[static_cast<size_t>(cells[static_cast<size_t>(index)].kind_index)].ends.empty())
        refuse("A required pair names a cell whose piece has no open end (no tap)", reader, pair_key);
    }
  }
}

bool PipeSettings::joinable(const PipeCellPair& pair) const {
  // A run of pipe through each cell once, each turnable piece in a turn that carries the flow on,
  // searched to a bounded number of steps: a pair it cannot join (a fixed tap facing off the
  // board, a wall of fixed pieces, a way too tangled to find) is refused.
  const auto turns = [this](int index) {
    // A piece that turns offers all four rotations; a fixed one offers a single rotation, so
    // situation 5 gives only 1.
    const int situation = cells[static_cast<size_t>(index)].situation;
    return situation < 0 ? std::vector<unsigned>{0, 1, 2, 3} : std::vector<unsigned>{static_cast<unsigned>(situation) % 4};
  };
  const auto kind_of = [this](int index) -> const PipeElementKind& {
    return elements[static_cast<size_t>(cells[static_cast<size_t>(index)].kind_index)];
  };
  std::vector<char> on_way(static_cast<size_t>(rows() * cols()), 0);
  // One budget serves the whole call, across all starting turns and ends, and is not renewed on
  // stepping back.
  int budget = 200000;
  const std::function<bool(math::Point2<int>, int)> leave = [&](math::Point2<int> cell, int side) {
    const math::Point2<int> next = cell + side_offset(side);
    const int index = cell_index(next);
    // The order matters: the index is tested before it is used, and only a step onto a free cell
    // of the board spends budget. Once that runs out, every further step fails and the search
    // unwinds.
    if (index < 0 || on_way[static_cast<size_t>(index)] != 0 || --budget < 0) return false;
    const int entered = opposite_side(side);
    on_way[static_cast<size_t>(index)] = 1;
    bool joined = false;
    for (unsigned r : turns(index)) {
      // The second cell counts only when entered through an end; the run is never led on through
      // its pipes.
      if (next.x == pair.second.x && next.y == pair.second.y) {
        joined = kind_of(index).is_end(r, entered);
      } else {
        // The visitor cannot stop the loop over the pipes, so the test of joined keeps later pipes
        // from being searched after a success.
        kind_of(index).for_each_linked_side(r, entered, [&](int out) { joined = joined || leave(next, out); });
      }
      if (joined) break;
    }
    // Freed on the way back, so that another route may still use this cell.
    on_way[static_cast<size_t>(index)] = 0;
    return joined;
  };
  const int first = cell_index(pair.first);
  // Marking the start keeps the run from returning to it, so a pair that names the same cell twice
  // is not joinable. The first cell must lie on the board, as its index is used unchecked.
  on_way[static_cast<size_t>(first)] = 1;
  for (unsigned r : turns(first))
    for (int end : kind_of(first).ends)
      if (leave(pair.first, wrap_side(end + static_cast<int>(r)))) return true;
  return false;
}

PipeSettings::~PipeSettings() = default;

int PipeSettings::cell_index(math::Point2<int> cell) const {
  // As unsigned, a negative coordinate becomes a huge number, so one comparison per axis catches
  // both edges.
  if (static_cast<unsigned>(cell.x) >= static_cast<unsigned>(cols()) ||
      static_cast<unsigned>(cell.y) >= static_cast<unsigned>(rows()))
    return -1;
  return cell.x + cell.y * cols();
}

}  // namespace varok::pipe
