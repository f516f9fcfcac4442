/*
 * Runs a slide as a two-state machine: start picks the next place and launches the mover, update
 * advances it, and stop ends the slide by putting the real button on the target. The index names
 * the target from start onwards, so the place before it in the ring is where the picture comes
 * from, and position and draw work from that pair. Setup has to come first, since without a
 * control start and stop do nothing.
 */
#include "Gui/screens/SlidingButton.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

namespace {
math::Vector2<float> to_float(math::Point2<int> p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
}  // namespace

// The button's position at this moment becomes place 0, so place the button before calling. Only
// its address is kept: the control must outlive its use here.
void SlidingButton::setup(gleam::ImageTextPushButton& control, math::Point2<int> second_place,
                          const lib::Mover1DParams& params, bool unit_mode) {
  m_control = &control;
  m_state = 0;
  m_index = 0;
  m_places = {control.position(), second_place};
  m_params = params;
  m_unit_mode = unit_mode;
}

void SlidingButton::start() {
  if (m_control == nullptr || m_places.empty()) return;
  m_state = 1;
  m_control->set_visible(false);
  const size_t count = m_places.size();
  m_index = static_cast<uint32_t>((m_index + 1) % count);
  if (m_unit_mode) {
    m_mover.start(0, 1, m_params);
    return;
  }
  // Adding count before subtracting 1 keeps the unsigned index from wrapping below zero: with two
  // places and target 0, (0 + 2 - 1) % 2 gives 1.
  const math::Vector2<float> from = to_float(m_places[(m_index + count - 1) % count]);
  const math::Vector2<float> to = to_float(m_places[m_index]);
  m_mover.start(0, std::hypot(to.x - from.x, to.y - from.y), m_params);
}

void SlidingButton::update(float dt) {
  if (m_state == 0) return;
  m_mover.update(dt);
  if (m_mover.finished()) stop();
}

// Also ends a slide early: the button then jumps straight to the target place.
void SlidingButton::stop() {
  if (m_control == nullptr || m_places.empty()) return;
  m_state = 0;
  m_control->set_visible(true);
  m_control->set_position(m_places[m_index]);
}

math::Vector2<float> SlidingButton::position() const {
  if (m_places.empty()) return {};
  const size_t count = m_places.size();
  const math::Vector2<float> from = to_float(m_places[(m_index + count - 1) % count]);
  const math::Vector2<float> to = to_float(m_places[m_index]);
  const math::Vector2<float> d{to.x - from.x, to.y - from.y};
  const float m = m_mover.value();
  if (m_unit_mode) return {from.x + d.x * m, from.y + d.y * m};
  const float length = std::hypot(d.x, d.y);
  // Two equal places have no direction: the picture stays where it is.
  if (length == 0) return from;
  // The mover's value is in pixels here: from (0, 0) to (30, 40) the length is 50, so a value of
  // 25 gives (15, 20).
  return {from.x + d.x / length * m, from.y + d.y / length * m};
}

void SlidingButton::draw(Gleam::Graphics& g) const {
  if (m_state != 1 || m_control == nullptr) return;
  Gleam::Image* image = m_control->state_image(m_control->state_index());
  if (image == nullptr) {
    expect_failed("button_image");
    return;
  }
  const math::Vector2<float> at = position();
  g.DrawImageSubpixel(image, at.x, at.y);
}

}  // namespace varok::game::gui
