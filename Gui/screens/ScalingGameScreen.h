#pragma once
// The screen after a finished level: the head-up display slides off to the left over the
// finished scene, then the scene shrinks into a framed box on a background with the level's text
// and a general text, and the completion callback runs, at once or on the next click as the skin
// says. Clicks, Escape and Enter skip ahead.
#include <functional>
#include <memory>

#include "Core/ImagesCache.h"
#include "Gui/play/BasicScreen.h"
#include "logic/Mover1D.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class GameDesktop;

// Where the zoom puts the scene picture (W x H) at zoom value t on its way into the box: the
// spot's scale about its centre and its fractional position. At t = 0 the picture stands at full
// size at the origin; at t = 1 it covers the box when it is proportional to it. A box of the
// picture's mean size (k = 1) leaves it at full size.
struct ZoomPlacement {
  float scale = 1;
  math::Vector2<float> position;
};
ZoomPlacement zoom_placement(float width, float height, const math::Rect2<int>& box, float t);

class ScalingGameScreen : public BasicScreen {
 public:
  enum State { state_slide = 0, state_scaling = 1, state_complete = 2 };
  static constexpr const char* skin_path = "menu/ScalingGameScreen";

  ScalingGameScreen(gleam::ScreenSystem& system, GameDesktop& desktop, std::function<void()> on_complete);
  ~ScalingGameScreen() override;

  void on_activated() override;
  void on_calculate() override;
  void on_cancel() override;
  void on_forward() override;
  void on_select() override;
  void on_draw(Gleam::Graphics& g) override;

  void start_scaling();
  void complete();
  bool is_poping_by_click() const;
  // One step of the slide and the zoom; the screen's calculate runs it with the application's
  // fixed step.
  void advance(float dt);

  int state() const { return m_state; }
  const math::Rect2<int>& box() const { return m_box; }
  float interface_x() const { return m_interface_x; }
  const gleam::AnimationSpot& zoom_spot() const { return m_zoom_spot; }
  const std::shared_ptr<Gleam::MemoryImage>& scene_picture() const { return m_scene; }
  const gleam::TextSpot& level_text() const { return m_level_text; }
  const gleam::TextSpot& general_text() const { return m_general_text; }
  bool covered() const { return m_covered; }
  // Tests and tools play the sounds by path instead of the sound system.
  void set_sound_player(std::function<void(const std::string&)> play) { m_play = std::move(play); }

 private:
  void sound(const std::string& path);

  lib::ImagesCache m_images;
  std::function<void()> m_on_complete;
  int m_state = state_slide;
  std::shared_ptr<Gleam::Image> m_background;
  gleam::TextSpot m_level_text;
  gleam::TextSpot m_general_text;
  std::shared_ptr<Gleam::MemoryImage> m_scene;
  math::Rect2<int> m_box;
  lib::Mover1D m_zoom;
  gleam::AnimationSpot m_zoom_spot;
  std::shared_ptr<Gleam::MemoryImage> m_interface;
  // The scene stretched into the box, once complete.
  std::shared_ptr<Gleam::MemoryImage> m_boxed;
  float m_interface_x = 0;
  lib::Mover1D m_interface_slide;
  bool m_covered = false;
  bool m_activated_once = false;
  bool m_drawn = false;
  std::function<void(const std::string&)> m_play;
};

std::shared_ptr<ScalingGameScreen> make_scaling_game_screen(gleam::ScreenSystem& system, GameDesktop& desktop,
                                                            std::function<void()> on_complete);

}  // namespace varok::game::gui
