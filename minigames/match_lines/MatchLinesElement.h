#pragma once
// One element of the match-lines board: its type, where it is (a cell, or an index in a line),
// and the five state animations it plays: idle ("normal0", with now and then one pass of
// "normal1" over it), "active" while it belongs to the drop preview, "disappear" once consumed,
// and "hint" drawn over the idle animation while it is part of the hint. The user's line draws
// its elements also one board length away, so that a dragged row or column fills the board.
#include <array>
#include <memory>
#include <vector>

#include "minigames/match_lines/MatchLinesSettings.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::match_lines {

class MatchLines;
class MatchLinesLine;

class MatchLinesElement {
 public:
  // Both load the type's five pictures through the game's store
  // (cells_images_dir/<id>_<state>), draw the idle time before the first "normal1", and start
  // idle.
  MatchLinesElement(MatchLines& owner, math::Point2<int> cell, int type);
  MatchLinesElement(MatchLines& owner, MatchLinesLine& line, int index, int type);
  ~MatchLinesElement();
  MatchLinesElement(const MatchLinesElement&) = delete;
  MatchLinesElement& operator=(const MatchLinesElement&) = delete;

  void place_at(math::Point2<int> cell);
  void attach_to_line(MatchLinesLine& line, int index);
  // Starts the state's animation from its beginning; entering "normal1" or "active" plays its
  // sound.
  void set_state(int state);
  void set_active(bool flag) { m_active = flag; }
  void set_hint(bool flag) { m_hint = flag; }
  // Consumed and its disappearing has played.
  bool disappeared() const;
  void update(float dt);
  void draw(Gleam::Graphics& g);
  // Where draw puts the element's frame: its cell's corner, or its place in its line and, in the
  // user's line, the copies one or more board lengths away that still reach into the board.
  std::vector<math::Vector2<float>> draw_positions() const;

  int type() const { return m_type; }
  int state() const { return m_state; }
  bool in_line() const { return m_line != nullptr; }
  math::Point2<int> cell() const { return m_cell; }
  const MatchLinesLine* line() const { return m_line; }
  int index_in_line() const { return m_index; }
  bool active() const { return m_active; }
  bool hint() const { return m_hint; }
  float normal1_timer() const { return m_normal1_timer; }
  const gleam::AnimationSpot& spot(int state) const { return m_spots[static_cast<size_t>(state)]; }
  // The frame size of its "normal0" picture (0 without one).
  math::Point2<int> size() const;

 private:
  void start(int type);
  void draw_layer(Gleam::Graphics& g, int state, const std::vector<math::Vector2<float>>& positions);
  float random_idle_time() const;

  MatchLines& m_owner;
  int m_type = 0;
  math::Point2<int> m_cell;
  MatchLinesLine* m_line = nullptr;
  int m_index = 0;
  int m_state = state_normal0;
  std::array<std::shared_ptr<Gleam::Image>, match_lines_states_num> m_images;
  std::array<gleam::AnimationSpot, match_lines_states_num> m_spots;
  bool m_active = false;
  float m_normal1_timer = 0;
  bool m_hint = false;
};

}  // namespace varok::match_lines
