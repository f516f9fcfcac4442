#pragma once
// A row or column of the match-lines board off the grid: the one the player drags, or a column of
// elements falling into the gaps below them. Its offset is the screen coordinate, along the line,
// of its element 0; element i lies one cell further per index. A released or falling line travels
// to a target cell with an accelerated move.
#include <memory>
#include <vector>

#include "logic/AcceleratedMove.h"
#include "src/varok/math/Vector.h"

namespace varok::match_lines {

class MatchLines;
class MatchLinesElement;

class MatchLinesLine {
 public:
  enum Orientation : int { row = 0, column = 1 };

  MatchLinesLine(const MatchLines& owner, int orientation, int index, bool user_line);
  ~MatchLinesLine();
  MatchLinesLine(const MatchLinesLine&) = delete;
  MatchLinesLine& operator=(const MatchLinesLine&) = delete;

  int orientation() const { return m_orientation; }
  // The row (a row) or the column (a column) it belongs to.
  int index() const { return m_index; }
  bool user_line() const { return m_user_line; }
  float offset() const { return m_offset; }
  void set_offset(float offset) { m_offset = offset; }
  bool moving() const { return m_moving; }
  int target() const { return m_target; }
  const game::lib::AcceleratedMove& motion() const { return m_motion; }
  std::vector<std::shared_ptr<MatchLinesElement>>& elements() { return m_elements; }
  const std::vector<std::shared_ptr<MatchLinesElement>>& elements() const { return m_elements; }

  // The top-left corner of element i on the screen.
  math::Vector2<float> element_position(int i) const;
  // The offset at which element 0 rests in cell `target` along the line.
  float offset_at(int target) const;
  // The cell of element 0 at the target.
  math::Point2<int> target_cell() const;
  // Starts the travel to cell `target` with the settings' motion, towards it.
  void start_move(int target);
  // One step of the travel; true once the line has arrived (a line not moving never arrives).
  bool advance(float dt);

 private:
  const MatchLines& m_owner;
  int m_orientation;
  int m_index;
  bool m_user_line;
  float m_offset = 0;
  std::vector<std::shared_ptr<MatchLinesElement>> m_elements;
  bool m_moving = false;
  int m_target = 0;
  game::lib::AcceleratedMove m_motion;
};

}  // namespace varok::match_lines
