/*
 * Places an object through its current presentation and makes shapes bound to this drawer.
 */
#include "Gui/ObjDrawer.h"

#include "Gui/ObjShape.h"

namespace varok::game::gui {

logic::Vector2F ObjDrawer::draw_position() const {
  // Checked here because the presentation's own draw_position reports a failed expectation without
  // a shift.
  if (!m_presentation_last || !m_presentation_last->image_cache_shift_inited) return {};
  return m_presentation_last->draw_position(position);
}

std::shared_ptr<logic::Shape> ObjDrawer::make_shape() { return std::make_shared<ObjShape>(this); }

}  // namespace varok::game::gui
