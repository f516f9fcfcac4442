#pragma once
// What the pipe-connection game reads from the mini-games document: the board (its place, its
// rows and columns, its cells and the pairs of cells that must be joined) under the game's key,
// and the piece kinds with their pipes, the cell size and the turn's timings under the fixed path
// "pipe/elements", which every pipe game of the document shares. Everything is read when the
// settings are made; a value the game cannot run with raises MiniGameSettingsError naming its key.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::pipe {

// Sides of a cell, clockwise from up. The neighbour across side s lies at the cell plus
// side_offset(s).
enum PipeSide : int { pipe_side_up = 0, pipe_side_right = 1, pipe_side_down = 2, pipe_side_left = 3 };

constexpr int wrap_side(int side) { return ((side % 4) + 4) % 4; }
constexpr int opposite_side(int side) { return wrap_side(side + 2); }
constexpr math::Point2<int> side_offset(int side) {
  constexpr math::Point2<int> offsets[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  return offsets[wrap_side(side)];
}
// "U", "R", "D", "L" (upper case only); -1 for any other letter.
int side_of_letter(char letter);

// One kind of piece, in its own drawing (rotation 0). A piece turned by r quarter turns shows its
// kind's side a on the board's side (a + r) mod 4.
struct PipeElementKind {
  std::string id;
  // Where the kind was read ("pipe/elements/element0"), for the reports of its pictures.
  std::string element_path;
  // The frames of each of the four turn pictures, one under another.
  uint32_t rows_in_animations = 0;
  // Seconds of one pass of a turn picture.
  float animation_time = 0;
  // Pipes through the piece, each joining two sides.
  std::vector<std::pair<int, int>> connections;
  // Open ends: where a pair's flow starts and where it must arrive.
  std::vector<int> ends;

  // From the element path E ("pipe/elements/element0"): E/@id, E/@rows_in_animations,
  // E/@animation_time and E/@connection0, 1, ... up to the first absent one; one letter is an end,
  // two or more letters a pipe between the first two. A letter that names no side raises
  // MiniGameSettingsError with the element's key and its text.
  void read(const gleam::XmlAttributesReader& reader, const std::string& path);

  // The board's side s of a piece turned by `rotation`:
  bool is_end(unsigned rotation, int side) const;
  // an end or one side of a pipe;
  bool is_open(unsigned rotation, int side) const;
  // the board's sides that the pipes join to s, in the order of the connections.
  std::vector<int> linked_sides(unsigned rotation, int side) const;
  template <class Visit>
  void for_each_linked_side(unsigned rotation, int side, Visit visit) const {
    for (const auto& [a, b] : connections) {
      const int a_side = wrap_side(a + static_cast<int>(rotation));
      const int b_side = wrap_side(b + static_cast<int>(rotation));
      if (side == a_side)
        visit(b_side);
      else if (side == b_side)
        visit(a_side);
    }
  }
};

// Two cells (x column, y row) that a run of pipe must join: the flow leaves an end of the first
// cell's piece and must enter the second's through one of its ends.
struct PipeCellPair {
  math::Point2<int> first;
  math::Point2<int> second;
};

struct PipeCell {
  int kind_index = 0;
  // The piece's fixed rotation (values above 3 count modulo 4), or -1: the piece turns and starts
  // in a random rotation.
  int situation = -1;
};

class PipeSettings : public gleam::MiniGameSettingsBase {
 public:
  // Boards larger than this are refused: the flow is searched per piece and frame.
  static constexpr int max_rows_cols = 32;
  // Pairs to join, at most: the flow of each is searched again at every change of the board.
  static constexpr int max_pairs = 64;

  // The base's mouse_position is the given one; on_turn is called when a piece starts a turn.
  PipeSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
               std::function<math::Point2<int>()> mouse_position, std::function<void()> on_turn);
  ~PipeSettings() override;

  // The cell's place in `cells` and in the game's pieces; -1 off the board.
  int cell_index(math::Point2<int> cell) const;
  // Whether some turns of the turnable pieces lead a pipe from the pair's first cell into an end
  // of its second, through each cell once (a search of bounded length: a way too tangled for it
  // counts as none).
  bool joinable(const PipeCellPair& pair) const;
  int rows() const { return rows_cols.x; }
  int cols() const { return rows_cols.y; }

  // The game's key, for reports.
  std::string key;
  // <key>/board/@pos: the board's top-left corner.
  math::Point2<int> board_pos;
  // <key>/board/@rows_cols: rows first, then columns.
  math::Point2<int> rows_cols;
  // <key>/board/@cells_images_dir
  std::string cells_images_dir;
  // pipe/elements/@size: a cell's width and height, both above 0.
  math::Point2<int> element_size;
  // <key>/board/need_connect0, 1, ... (cell0 and cell1 written row;column).
  std::vector<PipeCellPair> need_connect;
  // pipe/elements/element0, 1, ...: a kind's index is its place here.
  std::vector<PipeElementKind> elements;
  // <key>/board/cell_<row>_<column>, rows * cols of them, row by row.
  std::vector<PipeCell> cells;
  std::function<void()> on_turn;
  // pipe/elements/@time_up, @time_down, @time_activation: seconds (0: at once); a quarter turn,
  // lifted, turned and lowered, comes to rest within the rest time.
  float time_up = 0;
  float time_down = 0;
  float time_activation = 0;
};

}  // namespace varok::pipe
