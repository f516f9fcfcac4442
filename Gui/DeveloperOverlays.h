#pragma once
// What the developer switches draw over the play field's frame: the level's lives and points,
// the boxes of the objects' hit shapes and the level's folder, in white text of the skin's
// "DebugFont" and black outlines. The switches are read when the play field is built.
namespace Gleam {
class Graphics;
}

namespace varok::game::gui {

class GameDesktop;

class DeveloperOverlays {
 public:
  DeveloperOverlays();

  void draw(Gleam::Graphics& g, const GameDesktop& desktop) const;
  bool any() const { return m_stats || m_shapes_rects || m_level_name; }

 private:
  bool m_stats = false;
  bool m_shapes_rects = false;
  bool m_level_name = false;
};

}  // namespace varok::game::gui
