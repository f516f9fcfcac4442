/*
 * Moves one animated picture under constant acceleration and runs a timed list of such pictures.
 * The moving position is the picture's centre, so the constructor, update and move_by all end with
 * the conversion to the top-left corner that the spot needs. The list advances its clock first,
 * updates the entries whose time has come, drops the finished ones, and gathers the drawable ones
 * into one batch for a single draw.
 */
#include "Gui/scene/SpotRenderer.h"

#include "Gui/scene/GameAppAccess.h"
#include "framework/graphics/MemoryImage.h"

namespace varok::game::gui {

SpotRenderer::SpotRenderer(Gleam::MemoryImage* image, const Motion& motion, const Animation& animation, int32_t level)
    : BasicRenderer(level),
      m_position(motion.position),
      m_velocity(motion.velocity),
      m_acceleration(motion.acceleration),
      m_life_left(animation.end_time - animation.start_time),
      m_draw_always(animation.draw_always) {
  m_spot.set_image(image);
  m_spot.set_loop(false);
  m_spot.set_play_time(animation.play_time);
  m_spot.set_time(animation.start_time);
  m_spot.set_angle(motion.angle);
  if (animation.loop) {
    m_spot.set_loop(true);
    // Infinity minus any finite step stays infinity, so a looped spot never runs out of life.
    m_life_left = std::numeric_limits<float>::infinity();
  }
  if (animation.additive) m_spot.set_additive(true);
  m_spot.play();
  if (image != nullptr) {
    // Half of one frame cell, not of the whole strip.
    m_half_size = {static_cast<float>(image->CellWidth()) * 0.5f, static_cast<float>(image->CellHeight()) * 0.5f};
  }
  place_spot();
}

void SpotRenderer::place_spot() {
  // The casts cut the fraction off: centre x 100.5 with half width 16 gives 84.5, drawn at 84. The
  // float position keeps the fraction, so slow movement still adds up.
  m_spot.set_position({static_cast<int>(m_position.x - m_half_size.x), static_cast<int>(m_position.y - m_half_size.y)});
}

void SpotRenderer::update(float dt) {
  m_life_left -= dt;
  // Position uses the velocity just updated: from rest, acceleration 100 over 0.1 s gives velocity
  // 10 and a move of 1 pixel in that same step.
  m_velocity = m_velocity + m_acceleration * dt;
  m_position = m_position + m_velocity * dt;
  place_spot();
  m_spot.update(dt);
}

void SpotRenderer::draw(Gleam::Graphics& g) {
  if (is_drawable()) m_spot.draw(g);
}

void SpotRenderer::move_by(const math::Vector2<float>& offset) {
  m_position = m_position + offset;
  place_spot();
}

bool SpotRenderer::is_drawable() const { return m_draw_always || app_3d_enabled(); }

std::shared_ptr<SpotRenderer> make_star(Gleam::MemoryImage* image, const math::Vector2<float>& position, float angle,
                                        const math::Vector2<float>& velocity, const math::Vector2<float>& acceleration,
                                        float life) {
  SpotRenderer::Animation animation;
  animation.end_time = life;
  animation.play_time = life;
  return std::make_shared<SpotRenderer>(image, SpotRenderer::Motion{position, angle, velocity, acceleration}, animation);
}

void TimedSpotRenderers::update(float dt) {
  m_clock += dt;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (!started(*it)) {
      ++it;
      continue;
    }
    it->second->update(dt);
    // erase returns the next entry, hence no increment in the loop header.
    it = it->second->is_finished() ? m_entries.erase(it) : std::next(it);
  }
}

void TimedSpotRenderers::draw(Gleam::Graphics& g) {
  m_batch.clear();
  m_batch.reserve(m_entries.size());
  QuadItem item;
  for (const Entry& entry : m_entries) {
    if (!started(entry) || !entry.second->is_drawable()) continue;
    item = QuadItem();
    item_from_spot(item, entry.second->spot());
    m_batch.add(item);
  }
  m_batch.draw(g);
}

}  // namespace varok::game::gui
