#pragma once
// The stars of an effect as the effect factories lay them out, on the effect's own clock. Stands
// in for the timed list of spot renderers until it lands: it starts, moves, ages and drops the
// stars as that list will, and draws nothing.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Gui/BasicRenderer.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

struct StarPlacement {
  float start_time = 0.f;
  math::Vector2<float> position;
  math::Vector2<float> velocity;
  math::Vector2<float> acceleration;
  // Seconds from its start; one animation cycle over the whole life.
  float life = 1.f;
  float scale = 1.f;
  float angle = 0.f;
  std::shared_ptr<Gleam::MemoryImage> image;
};

class EffectStars {
 public:
  EffectStars() = default;
  explicit EffectStars(std::vector<StarPlacement> stars) : m_stars(std::move(stars)) {}

  // A started star moves by the whole dt, also in its first frame; a dead one leaves.
  void update(float dt);
  void draw(Gleam::Graphics& g) const;
  // Every star, started or not.
  void move_by(math::Vector2<float> delta);
  bool empty() const { return m_stars.empty(); }
  const std::vector<StarPlacement>& stars() const { return m_stars; }
  float clock() const { return m_clock; }

 private:
  std::vector<StarPlacement> m_stars;
  float m_clock = 0.f;
};


// A renderer of effect stars: it ends when its stars have died, or when what it follows is gone.
// Stands in for the star effect renderers (plain, opening object, tip) until they land.
class StarsRenderer : public EffectRenderer {
 public:
  // Where the followed thing is drawn now; empty when it is gone.
  using Anchor = std::function<std::optional<math::Vector2<float>>()>;

  StarsRenderer(SceneHost* desktop, std::vector<StarPlacement> stars, int32_t level, Anchor anchor = {},
                std::function<void()> on_done = {});
  ~StarsRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override { m_stars.draw(g); }
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  // The stars move by as much as the anchor moved since the last update.
  void update(float dt) override;
  bool draw_when_paused() const override { return false; }

  void set_level(int32_t level) { m_level = level; }
  const EffectStars& stars() const { return m_stars; }

 private:
  EffectStars m_stars;
  Anchor m_anchor;
  std::optional<math::Vector2<float>> m_last_anchor;
  std::function<void()> m_on_done;
};

}  // namespace varok::game::gui
