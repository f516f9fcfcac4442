#pragma once
// The second cursor of the differences mode: while the pointer is over one of the level's two
// pictures, the cursor shows at the same place of the other.
#include "logic/Game.h"

namespace Gleam {
class Graphics;
}

namespace varok::game::gui {

class SceneHost;

class DifferencesMirror {
 public:
  explicit DifferencesMirror(SceneHost& desktop) : m_desktop(&desktop) {}

  bool is_active() const;
  // (0, 0) while the pointer is over no picture.
  logic::Vector2F mirrored_position() const;
  void draw(Gleam::Graphics& g) const;

  // The point p of one window at the same place of the other. Only a level of exactly two
  // windows has another one; none otherwise, or when p lies in neither.
  static std::optional<logic::Vector2F> mirror(const std::vector<logic::LevelWindow>& windows, const logic::Vector2F& p);

 private:
  SceneHost* m_desktop;
};

}  // namespace varok::game::gui
