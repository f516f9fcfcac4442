#pragma once
// The drawer of one level object: its current presentation drawer and the position it is drawn
// at. The hit shapes it makes read both and must not outlive it.
#include <memory>

#include "Gui/PresentationDrawer.h"

namespace varok::game::logic {
class Shape;
}

namespace varok::game::gui {

class ObjDrawer {
 public:
  std::shared_ptr<PresentationDrawer> m_presentation_last;
  logic::Vector2F position;
  bool position_inited = false;

  // The top-left of the current presentation's cache; (0, 0) without one.
  logic::Vector2F draw_position() const;
  std::shared_ptr<logic::Shape> make_shape();
};

}  // namespace varok::game::gui
