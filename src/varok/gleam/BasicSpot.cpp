/*
 * Keeps a spot's rectangle and visible flag behind a private Impl and reports changes to
 * subclasses through virtual hooks. The setters store the new geometry before they call a hook, so
 * an override already reads the new state. Drawing passes through draw, which calls on_draw only
 * while the spot is visible.
 */
#include "src/varok/gleam/BasicSpot.h"

namespace varok::gleam {

struct BasicSpot::Impl {
  math::Rect2<int> rect;
  bool visible = true;
};

BasicSpot::BasicSpot() : m_impl(std::make_unique<Impl>()) {}
BasicSpot::~BasicSpot() = default;

void BasicSpot::set_visible(bool visible) { m_impl->visible = visible; }
bool BasicSpot::is_visible() const { return m_impl->visible; }

void BasicSpot::set_position(math::Point2<int> point) {
  if (point != m_impl->rect.top_left()) m_impl->rect.move_to(point);
  on_position_changed();
}

math::Point2<int> BasicSpot::position() const { return m_impl->rect.top_left(); }

void BasicSpot::set_dimensions(math::Dimensions2 size) {
  if (size == dimensions()) return;
  // The top-left corner stays put: with left 10 and width 30, right becomes 40.
  m_impl->rect.right = m_impl->rect.left + size.width;
  m_impl->rect.bottom = m_impl->rect.top + size.height;
  on_dimensions_changed();
}

math::Dimensions2 BasicSpot::dimensions() const { return {m_impl->rect.width(), m_impl->rect.height()}; }

void BasicSpot::set_rect(const math::Rect2<int>& rect) {
  if (rect == m_impl->rect) return;
  // Both flags compare with the old rectangle, so they must be computed before it is overwritten.
  const bool moved = rect.top_left() != m_impl->rect.top_left();
  const bool resized = rect.width() != m_impl->rect.width() || rect.height() != m_impl->rect.height();
  m_impl->rect = rect;
  if (moved) on_position_changed();
  if (resized) on_dimensions_changed();
}

const math::Rect2<int>& BasicSpot::rect() const { return m_impl->rect; }

void BasicSpot::draw(Gleam::Graphics& g) {
  if (m_impl->visible) on_draw(g);
}

}  // namespace varok::gleam
