#pragma once
// The penalty of a foul in a level whose fouls are ghosts: a big ghost over the play field. While
// it lives, clicks do not reach the level and the level's play time runs faster; each hit costs
// it life and hurries it for a while, and the last one makes it fade out. A life bar slides in at
// the bottom of the play area and out again when the ghost is beaten.
#include <memory>

#include "Core/ImagesCache.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/PlayFieldRenderer.h"

namespace varok::game::gui {

class Ghost;

// The speed factor after a step of dt: with boost time left it climbs to k_max in `accel`
// seconds and holds there while the boost time runs out; without, it falls back to 1 as fast.
struct GhostSpeed {
  float factor = 1;
  float boost_time = 0;
  void update(float dt, float k_max, float accel);
};

// The life bar's shared slide offset after one update: it slides up, slowing down, while the
// ghost lives, and down out of sight after it.
int ghost_bar_offset_step(int offset, bool alive);

class GhostRenderer : public PlayFieldRenderer, public ClickGhost {
 public:
  // The ghost grows from its picture into the big ghost's, over the play area.
  GhostRenderer(GameDesktop* desktop, std::shared_ptr<Ghost> ghost);
  ~GhostRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // ClickGhost: the play field's clicks, hit or missed, while the ghost lasts.
  bool is_alive() const override { return !is_finished(); }
  void on_click(math::Point2<int> pos) override;
  bool is_hittable() const override;
  // Whether the point lies on a pixel of the ghost opaque enough to hit.
  bool on_cursor(math::Point2<int> pos) const override;

  float life() const { return m_life; }
  const GhostSpeed& speed() const { return m_speed; }
  const std::shared_ptr<Ghost>& ghost() const { return m_ghost; }
  // Shared by every ghost's bar in a run; 150 is out of sight.
  static int bar_offset();
  static void set_bar_offset(int offset);

 private:
  std::shared_ptr<Ghost> m_ghost;
  float m_life = 1;
  GhostSpeed m_speed;
  lib::ImagesCache m_images;
  // Read when the ghost comes, not on every frame.
  float m_speed_k_max;
  float m_time_accel;
  float m_time_k;
  // A click or pointer on a pixel below this alpha misses the ghost.
  unsigned m_alpha_threshold;
};

}  // namespace varok::game::gui
