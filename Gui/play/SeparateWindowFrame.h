#pragma once
// The frame around an object the level shows in its own window, and that window's close button
// at the frame's top right corner. The head-up display draws both over the scene.
#include <optional>
#include <string>

#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class BasicButton;
}

namespace varok::game::logic {
class Game;
}

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::gui {

// The window of the object the game shows on its own: the object's drawing box, truncated to
// whole pixels; none while no object is shown so.
std::optional<math::Rect2<int>> separate_window_rect(const logic::Game& game);

class SeparateWindowFrame {
 public:
  // The close button's skin path: its "offset" places it from the frame's top right corner.
  explicit SeparateWindowFrame(const std::string& close_button_path);

  // Shows the close button beside the frame, or hides it when no object is shown on its own.
  void update(const logic::Game& game, gleam::BasicButton& close_button) const;
  // Draws the frame around the object shown on its own, if any.
  void draw(Gleam::Graphics& g, const logic::Game& game, lib::ImagesCache& images) const;
  // The shown object leaves its window as a click outside it would make it; an object already
  // on its way out is left alone.
  static void close(logic::Game& game);

 private:
  math::Point2<int> m_offset;
};

}  // namespace varok::game::gui
