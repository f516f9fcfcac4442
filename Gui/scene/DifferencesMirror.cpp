/*
 * Finds the point of one level window that matches the pointer's point in the other and draws the
 * cursor picture there a second time. One static mapping serves the activity test, the position
 * query and the drawing. Each of these reads the windows and the pointer afresh from the scene
 * host, so nothing is kept between calls.
 */
#include "Gui/scene/DifferencesMirror.h"

#include <optional>

#include "Gui/scene/SceneHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "logic/CursorManager.h"
#include "logic/PlayMode.h"
#include "src/varok/gleam/Control.h"

namespace varok::game::gui {

std::optional<logic::Vector2F> DifferencesMirror::mirror(const std::vector<logic::LevelWindow>& windows,
                                                         const logic::Vector2F& p) {
  // The other window of a list of any other size would be a guess, and out of range.
  if (windows.size() != 2) return std::nullopt;
  for (size_t a = 0; a < 2; ++a) {
    if (!windows[a].contains(p)) continue;
    const logic::LevelWindow& other = windows[1 - a];
    // The offset from the window's own position is kept: with windows at x 10 and 500, a pointer
    // at x 35 gives 525.
    return logic::Vector2F{p.x - windows[a].pos.x + other.pos.x, p.y - windows[a].pos.y + other.pos.y};
  }
  return std::nullopt;
}

bool DifferencesMirror::is_active() const {
  const logic::Game& game = m_desktop->game();
  return game.play_mode() == logic::search_differences && mirror(game.windows(), m_desktop->cursor_pos_f()).has_value();
}

logic::Vector2F DifferencesMirror::mirrored_position() const {
  return mirror(m_desktop->game().windows(), m_desktop->cursor_pos_f()).value_or(logic::Vector2F{0, 0});
}

void DifferencesMirror::draw(Gleam::Graphics& g) const {
  const logic::Game& game = m_desktop->game();
  // These conditions are stricter than those of is_active, which can therefore be true while
  // nothing is drawn.
  if (game.play_mode() != logic::search_differences || game.edit_mode() != 0 || !m_desktop->game_input() ||
      !m_desktop->control().belongs_to_active_screen()) {
    return;
  }
  const std::optional<logic::Vector2F> at = mirror(game.windows(), m_desktop->cursor_pos_f());
  CursorManager* cursors = m_desktop->cursor_manager();
  if (!at || !cursors) return;
  const std::shared_ptr<Gleam::Image> image = cursors->cursor_image();
  if (!image) return;
  const math::Point2<int> offset = cursors->cursor_offset();
  // Subtracting the offset puts the same point of the picture on the target: 525 with an offset of
  // 4 draws from 521.
  g.DrawImage(image.get(), static_cast<int>(at->x) - offset.x, static_cast<int>(at->y) - offset.y);
}

}  // namespace varok::game::gui
