/*
 * Places a shared animation on a drawing and asks it for the picture, hit pixel and bounds at this
 * placement's own time. transform() builds the matrix that render() and out_box() use, while hit()
 * leaves it out and looks the point up unscaled. Without an animation nothing is drawn, the hit
 * pixel is 0 and the bounds are empty.
 */
#include "src/varok/gleam/a3d/AnimationRender.h"

#include <algorithm>

#include "src/varok/Profiler.h"
#include "src/varok/gleam/a3d/Animation.h"

namespace varok::gleam::a3d {

math::Matrix4 AnimationRender::transform() const {
  math::Matrix4 m;
  m.set_scaling({m_mirror ? -m_scale : m_scale, m_scale, m_scale, 1});
  m.translate_by({m_position.x, m_position.y, 0});
  if (m_parent != nullptr) {
    // A parent without an animation has no tracks: it places the child by its own position and
    // scale alone.
    if (m_parent->m_animation) m.multiply(m_parent->m_animation->locator_matrix(m_locator, m_parent->m_time));
    // Goes last, so it also scales the child's own offset: a child at x 10 under a parent at x 100
    // with scale 2 starts at 10 * 2 + 100 = 120, if the track moves nothing.
    math::Matrix4 placement;
    placement.set_scaling({m_parent->m_scale, m_parent->m_scale, m_parent->m_scale, 1});
    placement.translate_by({m_parent->m_position.x, m_parent->m_position.y, 0});
    m.multiply(placement);
  }
  return m;
}

void AnimationRender::render(Gleam::Graphics& g) {
  if (!m_animation) return;
  m_animation->render(g, transform(), m_time, m_colour, m_draw_mode, m_blend_filter);
}

bool AnimationRender::finished() const { return m_animation && m_animation->duration() < m_time; }

uint32_t AnimationRender::hit(math::Point2<int> p) const {
  if (!m_animation) return 0;
  const float x = static_cast<float>(m_mirror ? -p.x : p.x);
  return m_animation->get_pixel({x, static_cast<float>(p.y)}, m_time);
}

math::Rect2<float> AnimationRender::out_box() const {
  ProfileBlock profile("a3d::AnimationRender::out_box()");
  if (!m_animation) return {0, 0, 0, 0};
  const math::Rect2<float> r = m_animation->dimensions(m_time);
  const math::Matrix4 m = transform();
  math::Rect2<float> box{0, 0, 0, 0};
  bool first = true;
  // Mirroring swaps left and right, so no corner can be taken as the least: 0 to 10 mirrored at
  // scale 1 spans -10 to 0.
  for (const math::Vector2<float>& corner : {math::Vector2<float>{r.left, r.top}, math::Vector2<float>{r.left, r.bottom},
                                             math::Vector2<float>{r.right, r.top}, math::Vector2<float>{r.right, r.bottom}}) {
    math::Vector4<float> p{corner.x, corner.y, 0, 1};
    p.transform(m);
    // The first corner replaces the zero box, which would otherwise pull the origin into the
    // bounds.
    if (first) {
      box = {p.x, p.y, p.x, p.y};
      first = false;
    } else {
      box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
    }
  }
  return box;
}

}  // namespace varok::gleam::a3d
