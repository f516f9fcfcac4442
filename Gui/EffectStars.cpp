#include "Gui/EffectStars.h"

#include <algorithm>

namespace varok::game::gui {

void EffectStars::update(float dt) {
  m_clock += dt;
  for (StarPlacement& star : m_stars) {
    if (star.start_time > m_clock) continue;
    star.life -= dt;
    star.velocity = star.velocity + star.acceleration * dt;
    star.position = star.position + star.velocity * dt;
  }
  std::erase_if(m_stars, [this](const StarPlacement& star) { return star.start_time <= m_clock && star.life <= 0.f; });
}

void EffectStars::draw(Gleam::Graphics& /*g*/) const {}

void EffectStars::move_by(math::Vector2<float> delta) {
  for (StarPlacement& star : m_stars) star.position = star.position + delta;
}

}  // namespace varok::game::gui
