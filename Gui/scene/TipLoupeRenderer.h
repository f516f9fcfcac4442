#pragma once
// The loupe tip: a 3D magnifying glass moves in and out over the searched object, its glass
// showing the scene as it was when the tip started, drawn once into a picture centred on the
// object. While it plays the level takes no clicks and the system cursor is hidden.
#include <memory>

#include "Gui/scene/BasicRenderer.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class ObjRenderer;

class TipLoupeRenderer : public BasicGameRenderer {
 public:
  static constexpr int32_t drawing_level = 510'000'000;
  static constexpr const char* animation_path = "data/Gui/Game/Tip/Loupe/animation.a3d";
  static constexpr const char* texture_name = "PRINTSCREEN.PNG";

  TipLoupeRenderer(SceneHost* desktop, std::weak_ptr<ObjRenderer> obj_renderer);
  // Gives back the clicks and the cursor it took, also when the level goes while it plays.
  ~TipLoupeRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  // The loupe follows the object.
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // The centre of the object's visible box.
  math::Vector2<float> loupe_centre() const;
  // The scene picture in the glass; null when construction stopped early.
  const std::shared_ptr<Gleam::MemoryImage>& glass_picture() const { return m_glass; }
  const gleam::a3d::AnimationRender& animation() const { return m_animation; }

 private:
  std::weak_ptr<ObjRenderer> m_obj_renderer;
  gleam::a3d::AnimationRender m_animation;
  std::shared_ptr<Gleam::MemoryImage> m_glass;
  bool m_blocking = false;
};

std::shared_ptr<TipLoupeRenderer> make_tip_loupe_renderer(SceneHost& desktop, std::weak_ptr<ObjRenderer> obj_renderer);

}  // namespace varok::game::gui
