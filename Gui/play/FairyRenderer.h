#pragma once
// The hint fairy: an animated picture in a soft additive light that comes in from outside the
// screen, wanders over the play area and, unless it is caught, flies off again after a while. A
// click near it catches it: it then flies into the head-up display's tip button, fading as it
// comes close, and charges the tip when it is gone.
#include <memory>

#include "Core/ImagesCache.h"
#include "Gui/play/PlayFieldRenderer.h"
#include "Gui/scene/FlightPath.h"
#include "logic/GamePacketSender.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::logic {
struct GameActionData_OnClick;
}

namespace varok::game::gui {

inline constexpr const char* fairy_skin_path = "menu/game/fairy";

// The alpha of a caught fairy d pixels from where it flies: whole from 100 pixels on, fading to
// nothing on arrival.
int caught_fairy_alpha(float distance);

class FairyRenderer : public PlayFieldRenderer {
 public:
  // Farthest click, in whole pixels, that still catches the fairy.
  static constexpr int catch_distance = 69;

  explicit FairyRenderer(GameDesktop* desktop);
  ~FairyRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // The light through the fairy's own images (the tutorial's fairy lesson shows it unshaded).
  std::shared_ptr<Gleam::MemoryImage> fairy_light_image();
  // The cell of the fairy picture; 0 x 0 without one.
  int width() const;
  int height() const;
  // The fairy's centre; the address stays valid for the fairy's life.
  const PathPoint& position() const { return m_path.position(); }
  void set_position(const PathPoint& p) { m_path.set_position(p); }
  bool caught() const { return m_caught; }
  bool leaving() const { return m_leaving; }
  float leave_time() const { return m_leave_time; }
  // Where a caught fairy flies: the centre of the head-up display's tip button.
  PathPoint box_centre() const;
  // Game action 24: a click close enough catches the fairy and keeps the click from the level.
  void on_click(logic::GameActionData_OnClick& click);

 private:
  PathPoint random_outside_point() const;

  logic::GamePacketClient m_client;
  lib::ImagesCache m_images;
  FlightPath m_path;
  gleam::AnimationSpot m_spot;
  float m_leave_time = 0;
  std::shared_ptr<Gleam::MemoryImage> m_image;
  std::shared_ptr<Gleam::MemoryImage> m_light;
  bool m_caught = false;
  bool m_leaving = false;
  // Where a caught fairy flies.
  PathPoint m_target;
};

}  // namespace varok::game::gui
