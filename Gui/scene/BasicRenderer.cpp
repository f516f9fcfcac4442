/*
 * Orders scene renderers for drawing and supplies two small geometry helpers; renderer_order
 * copies out the keys that sort_renderers then compares.
 */
#include "Gui/scene/BasicRenderer.h"

#include <algorithm>
#include <cmath>

namespace varok::game::gui {

void sort_renderers(std::vector<RendererOrder>& records) {
  std::stable_sort(records.begin(), records.end(), [](const RendererOrder& a, const RendererOrder& b) {
    // Plane 2 is drawn before plane 0, and -1, the value for no plane, comes after both.
    if (a.plane_index != b.plane_index) return a.plane_index > b.plane_index;
    return a.level < b.level;
  });
}

RendererOrder renderer_order(BasicRenderer& renderer) {
  return {renderer.plane_index(), renderer.level(), &renderer};
}

math::Rect2<int> rect_from_pos_size(const math::Point2<int>& pos, const math::Point2<int>& size) {
  return {pos, math::Dimensions2{size.x, size.y}};
}

math::Vector2<float> unit_vector_of_angle(float angle) { return {std::cos(angle), std::sin(angle)}; }

}  // namespace varok::game::gui
