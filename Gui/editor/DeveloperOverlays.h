#pragma once
// What the developer switches draw over the play field's frame: the frame rates, the level's
// lives and points, the objects' hit shapes (the pixels of those whose presentation asks for it,
// the boxes of all), the level's folder and the screen-data loader's state, in white text of the
// skin's "DebugFont" and black outlines. The switches are read when the play field is built.
namespace Gleam {
class Graphics;
}

namespace varok::game::gui {

class GameDesktop;

class DeveloperOverlays {
 public:
  DeveloperOverlays();

  void draw(Gleam::Graphics& g, const GameDesktop& desktop) const;
  bool any() const { return m_fps || m_stats || m_shapes || m_shapes_rects || m_level_name || m_debug_out; }

 private:
  void draw_fps(Gleam::Graphics& g) const;
  void draw_shapes(Gleam::Graphics& g, const GameDesktop& desktop) const;

  bool m_fps = false;
  int m_fps_x = 0;
  int m_fps_y = 0;
  bool m_shapes = false;
  bool m_debug_out = false;
  bool m_stats = false;
  bool m_shapes_rects = false;
  bool m_level_name = false;
};

}  // namespace varok::game::gui
