#pragma once
// The brush the player sees painting a taken object away: its picture follows the stroke of a
// brush disappearance and goes with it.
#include <memory>

#include "Gui/scene/BasicRenderer.h"
#include "logic/ObjDrawingParams.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class DisappearanceByBrushRenderer;

class BrushRenderer : public BasicGameRenderer {
 public:
  static constexpr int32_t drawing_level = 525'000'000;

  BrushRenderer(SceneHost* desktop, int32_t plane_index, std::weak_ptr<DisappearanceByBrushRenderer> disappearance,
                std::shared_ptr<Gleam::MemoryImage> brush_image, logic::Vector2I brush_shift);

  bool is_finished() const override;
  // The picture's top-left on the stroke's point plus the shift.
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float /*dt*/) override {}
  bool draw_when_paused() const override { return true; }

 private:
  std::weak_ptr<DisappearanceByBrushRenderer> m_disappearance_renderer;
  std::shared_ptr<Gleam::MemoryImage> m_brush_image;
  logic::Vector2I m_brush_shift;
};

}  // namespace varok::game::gui
