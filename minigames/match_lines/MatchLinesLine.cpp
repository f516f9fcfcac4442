/*
 * Places a row or column of elements by a single offset, the screen coordinate of element 0 along
 * the line, and slides it to a cell. start_move sets the target, then advance is called with each
 * time step until it reports the landing.
 */
#include "minigames/match_lines/MatchLinesLine.h"

#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesElement.h"
#include "minigames/match_lines/MatchLinesSettings.h"

namespace varok::match_lines {

MatchLinesLine::MatchLinesLine(const MatchLines& owner, int orientation, int index, bool user_line)
    : m_owner(owner), m_orientation(orientation), m_index(index), m_user_line(user_line) {}

MatchLinesLine::~MatchLinesLine() = default;

math::Vector2<float> MatchLinesLine::element_position(int i) const {
  const float along = m_offset + static_cast<float>(i * m_owner.cell_length(m_orientation));
  // The orientation doubles as the axis number, so 1 minus it is the other axis. With offset 120
  // and cells of 50, element 2 lies at 220 along the line.
  const int across_axis = 1 - m_orientation;
  const float across = static_cast<float>(m_owner.board_start(across_axis) +
                                          m_index * m_owner.cell_length(across_axis));
  return m_orientation == row ? math::Vector2<float>{along, across} : math::Vector2<float>{across, along};
}

float MatchLinesLine::offset_at(int target) const {
  return static_cast<float>(m_owner.board_start(m_orientation) + target * m_owner.cell_length(m_orientation));
}

math::Point2<int> MatchLinesLine::target_cell() const {
  return m_orientation == row ? math::Point2<int>{m_target, m_index} : math::Point2<int>{m_index, m_target};
}

void MatchLinesLine::start_move(int target) {
  m_moving = true;
  m_target = target;
  const float to = offset_at(target);
  // Speed and acceleration carry the direction's sign, while the top speed is passed as it is.
  const float d = to > m_offset ? 1.0f : to < m_offset ? -1.0f : 0.0f;
  const MatchLinesSettings& s = *m_owner.settings();
  m_motion.start(s.initial_speed * d, s.speed_max, s.acceleration * d, s.back_accel_path);
}

bool MatchLinesLine::advance(float dt) {
  if (!m_moving) return false;
  const float to = offset_at(m_target);
  m_offset = m_motion.step(dt, m_offset, to);
  // The exact comparison relies on the motion handing back `to` itself on arrival. True is
  // returned once per move, and later calls give false.
  if (m_offset != to) return false;
  m_moving = false;
  return true;
}

}  // namespace varok::match_lines
