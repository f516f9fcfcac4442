/*
 * Draws a brush picture at the stroke point of a disappearance it watches through a weak pointer.
 * Both is_finished and draw lock that pointer anew, so this renderer does not keep the
 * disappearance alive between calls and counts as finished once it is gone.
 */
#include "Gui/scene/BrushRenderer.h"

#include "Gui/scene/ObjDisappearanceRenderers.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

BrushRenderer::BrushRenderer(SceneHost* desktop, int32_t plane_index,
                             std::weak_ptr<DisappearanceByBrushRenderer> disappearance,
                             std::shared_ptr<Gleam::MemoryImage> brush_image, logic::Vector2I brush_shift)
    : BasicGameRenderer(desktop, drawing_level),
      m_disappearance_renderer(std::move(disappearance)),
      m_brush_image(std::move(brush_image)),
      m_brush_shift(brush_shift) {
  // The base constructor takes only the level and would leave the plane at -1.
  m_plane_index = plane_index;
}

bool BrushRenderer::is_finished() const {
  const std::shared_ptr<DisappearanceByBrushRenderer> disappearance = m_disappearance_renderer.lock();
  return !disappearance || disappearance->is_finished();
}

void BrushRenderer::draw(Gleam::Graphics& g) {
  const std::shared_ptr<DisappearanceByBrushRenderer> disappearance = m_disappearance_renderer.lock();
  if (!disappearance) {
    expect_failed("!m_disappearance_renderer.expired()");
    return;
  }
  // A missing picture is accepted: nothing is drawn, and the renderer still ends with its
  // disappearance.
  if (!m_brush_image) return;
  const logic::Vector2F at = disappearance->brush_position();
  g.DrawImageSubpixel(m_brush_image.get(), at.x + static_cast<float>(m_brush_shift.x),
                      at.y + static_cast<float>(m_brush_shift.y));
}

}  // namespace varok::game::gui
