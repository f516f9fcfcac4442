/*
 * Keeps at most one tooltip on the play field, replacing it when the text changes and otherwise
 * just moving and flipping it to suit the cursor.
 */
#include "Gui/play/HoverHint.h"

#include "Gui/play/GameDesktop.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextTooltip.h"

namespace varok::game::gui {

HoverHint::~HoverHint() { remove(); }

// The tooltip leaves its parent before the pointer is dropped. Calling this with no tooltip does
// nothing.
void HoverHint::remove() {
  if (!m_tooltip) return;
  m_tooltip->remove_from_parent();
  m_tooltip.reset();
}

void HoverHint::show(gleam::Control& field, const std::string& key, math::Point2<int> cursor,
                     math::Dimensions2 window) {
  if (key.empty()) return remove();
  const std::u16string text = gleam::skin_access().text(key);
  if (!m_tooltip || m_tooltip->text() != text) {
    remove();
    m_tooltip = gleam::TextTooltip::create(skin_path, text);
    field.add_child(*m_tooltip);
  }
  const math::Dimensions2 size = m_tooltip->dimensions();
  const TooltipPlace place = place_tooltip(cursor, static_cast<int>(size.width), size, window,
                                           m_tooltip->is_mirrored_horizontally(), m_tooltip->is_mirrored_vertically());
  // Mirroring is a toggle, so it is called only where the wanted side differs from the present
  // one.
  if (place.mirrored_left_right != m_tooltip->is_mirrored_horizontally()) m_tooltip->mirror_horizontally();
  if (place.mirrored_top_bottom != m_tooltip->is_mirrored_vertically()) m_tooltip->mirror_vertically();
  m_tooltip->set_position(place.pos);
}

}  // namespace varok::game::gui
