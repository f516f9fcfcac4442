/*
 * Moves stars along their velocities and accelerations on a clock that starts at zero with the
 * set. A renderer advances that clock once per update, then shifts the whole set by the step its
 * anchor made. It reports itself finished once the set is empty or the anchor has no position, and
 * its destructor fires the done callback.
 */
#include "Gui/EffectStars.h"

#include <algorithm>

namespace varok::game::gui {

void EffectStars::update(float dt) {
  m_clock += dt;
  for (StarPlacement& star : m_stars) {
    if (star.start_time > m_clock) continue;
    star.life -= dt;
    // Velocity changes before position uses it: from rest, acceleration 10 and dt 0.1 give
    // velocity 1 and a move of 0.1 in that same step.
    star.velocity = star.velocity + star.acceleration * dt;
    star.position = star.position + star.velocity * dt;
  }
  // A star still waiting for its start stays even when its life is zero.
  std::erase_if(m_stars, [this](const StarPlacement& star) { return star.start_time <= m_clock && star.life <= 0.f; });
}

void EffectStars::draw(Gleam::Graphics& /*g*/) const {}

void EffectStars::move_by(math::Vector2<float> delta) {
  for (StarPlacement& star : m_stars) star.position = star.position + delta;
}

}  // namespace varok::game::gui

namespace varok::game::gui {

StarsRenderer::StarsRenderer(SceneHost* desktop, std::vector<StarPlacement> stars, int32_t level, Anchor anchor,
                             std::function<void()> on_done)
    : EffectRenderer(desktop, level),
      m_stars(std::move(stars)),
      m_anchor(std::move(anchor)),
      m_on_done(std::move(on_done)) {
  // Read at once, so the first update shifts by a difference and not by the anchor's full
  // position.
  if (m_anchor) m_last_anchor = m_anchor();
}

StarsRenderer::~StarsRenderer() {
  // The end of the effect is the signal its caller waits for.
  if (m_on_done) m_on_done();
}

bool StarsRenderer::is_finished() const { return m_stars.empty() || (m_anchor && !m_last_anchor); }

void StarsRenderer::update(float dt) {
  m_stars.update(dt);
  if (!m_anchor) return;
  const std::optional<math::Vector2<float>> now = m_anchor();
  if (now && m_last_anchor) m_stars.move_by(*now - *m_last_anchor);
  m_last_anchor = now;
}

}  // namespace varok::game::gui
