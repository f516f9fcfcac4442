#pragma once
// The match-lines game: a board of coloured elements whose rows and columns the player catches
// with the select button and drags along themselves, wrapped round the board's edges, by whole
// cells. When a dragged line comes to rest with runs of at least `consume/@num` equal elements
// across it, those elements disappear, the ones above fall into the gaps, new ones drop in from
// above, and runs the landing makes go too. The game is won when enough elements are consumed.
// It tells the screen when no move is left (the screen offers a reshuffle) and marks a move after
// a quiet spell (`match_lines/@time_for_hint`).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/MiniGameProgress.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Image;
}

namespace varok::match_lines {

class MatchLinesElement;
class MatchLinesLine;
class MatchLinesSettings;

// What would disappear if the user's line came to rest now.
struct MatchLinesDropPreview {
  // The board's cells across the line that would go with it.
  std::vector<math::Point2<int>> cells;
  // The indices of the line's elements that would go.
  std::vector<int> line_indices;
  // The cell along the line that element 0 occupies now; -1 when cleared.
  int shift = -1;

  bool empty() const { return cells.empty() && line_indices.empty(); }
  void clear();
};

// A slide that makes a run: the element in `cell` brought to `to` by sliding its row (`to` on the
// same row) or its column; `partners` are the elements it joins there.
struct MatchLinesMove {
  math::Point2<int> cell;
  math::Point2<int> to;
  // 0: the row slides; 1: the column.
  int orientation = 0;
  std::vector<math::Point2<int>> partners;
};

class MatchLines : public gleam::MiniGameBase, public gleam::MiniGameProgress {
 public:
  // Fills are tried at most this often for a board with a move before the settings are refused.
  static constexpr int max_fills = 100;

  MatchLines();
  ~MatchLines() override;

  // Fills the board. Settings that never give a board with a move, or whose element pictures
  // have no size, raise MiniGameSettingsError.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The resting elements, then the lines' elements, clipped to the board.
  void draw(Gleam::Graphics& g) override;
  bool is_finished() override;
  // Every element's pictures load within the cap, the types' resting frames of one size; the board
  // lies in the window; a line lands in time; the drop preview's distances tell cell edges apart.
  void require_playable() const override;
  // Lets go of the settings, the board and the lines.
  void clear();

  uint32_t consumed_count() const override;
  uint32_t consume_for_complete() const override;
  // True when no line is off the grid and no single slide makes a run.
  bool no_moves_left() const override;
  // Fills the board again until a move is left; after max_fills fills without one the board
  // stays as it is, reported, and the screen asks again.
  void shuffle_until_moves() override;

  // Puts elements of the given types on the board, rows from the top, each from the left, in place
  // of what it held (a developer's or a test's board); the board is then looked at for runs as
  // after a landing. Nothing happens unless the count is rows x columns and each type is known.
  void set_board(const std::vector<int>& types);

  // Null before create and after clear.
  const MatchLinesSettings* settings() const;
  // The element resting in a cell; null off the board or while the cell's element travels.
  MatchLinesElement* element_at(math::Point2<int> cell) const;
  bool on_board(math::Point2<int> cell) const;
  // The type resting in a cell; -1 when none does.
  int type_at(math::Point2<int> cell) const;
  // The width and height of a cell (of the idle picture of the first element).
  math::Point2<int> cell_size() const;
  // Along axis 0 (x) or 1 (y): the board's first screen coordinate, its length and a cell's.
  int board_start(int axis) const;
  int board_length(int axis) const;
  int cell_length(int axis) const;
  const std::vector<std::shared_ptr<MatchLinesLine>>& lines() const;
  // The line the player holds; null when none.
  const MatchLinesLine* user_line() const;
  const MatchLinesDropPreview& preview() const;
  bool dragging() const;
  bool consuming() const;
  bool check_matches() const;
  // Nothing moves, disappears or waits to be looked at: a catch would be taken.
  bool at_rest() const;
  float last_move_time() const;
  // The elements that show the hint (those still alive).
  std::vector<MatchLinesElement*> hint_elements() const;

  // The cells beside p along the axis (0: x, 1: y) that hold `type`, walking back and then
  // forward from p while they do; empty unless with p they make a run of `num`.
  std::vector<math::Point2<int>> run_partners(math::Point2<int> p, int type, int axis) const;
  bool forms_run_at(math::Point2<int> p, int type, int axis) const;
  // The element in p makes a run along either axis.
  bool forms_run(math::Point2<int> p) const;
  // The first slide that makes a run, scanning rows, then columns, each element's row positions
  // before its column positions; none while a line is off the grid.
  std::optional<MatchLinesMove> find_move() const;
  // What the user's line would take away if it rested now, within `threshold` pixels of a cell
  // boundary; empty without a user line.
  MatchLinesDropPreview compute_drop_preview(unsigned threshold) const;

  // Loaded once through the game's store; a missing picture is reported.
  std::shared_ptr<Gleam::Image> image(const std::string& name);
  // Plays a sound once by its path; the tests listen through set_sound_player.
  void play_sound(const std::string& path) const;
  void set_sound_player(std::function<void(const std::string&)> player);

 protected:
  void on_update(float dt) override;
  void on_select_press() override;
  void on_select_release() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::match_lines
