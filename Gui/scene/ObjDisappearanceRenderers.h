#pragma once
// The effects of a taken object: its shadow fades where it stood (the common base), and either
// the object fades while stars run along its outline, or a glowing contour fades in around it and
// a brush then wipes object and contour away along a recorded stroke.
#include <memory>
#include <string>

#include "Gui/scene/BasicRenderer.h"
#include "Gui/scene/StarPlacement.h"
#include "logic/GamePacketSender.h"
#include "logic/ObjDrawingParams.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class AppearanceByAlpha;
class BrushEffect;
class ObjDrawer;
class ObjRenderer;

class ObjDisappearanceBasicRenderer : public BasicGameRenderer {
 public:
  // The shadow is the drawer's, drawn with its top-left at the position.
  ObjDisappearanceBasicRenderer(SceneHost* desktop, int32_t plane_index, int32_t level, const ObjDrawer& drawer,
                                logic::Vector2F shadow_position);

  bool is_finished() const override { return m_shadow_alpha <= 0.f; }
  void draw(Gleam::Graphics& /*g*/) override {}
  void draw_shadow(Gleam::Graphics& g) override;
  // A fading time of 0 or less takes the shadow away at once.
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // 0..1 in whole steps of 1/255.
  float shadow_alpha() const { return m_shadow_alpha; }

 private:
  std::shared_ptr<Gleam::MemoryImage> m_shadow_image;
  logic::ObjDrawingParams m_shadow_params;
  logic::Vector2F m_shadow_position;
  float m_shadow_alpha = 1.f;
  // What is left of the shadow, unrounded: each frame takes its share of the time from it.
  float m_shadow_left = 1.f;
  // Seconds for the shadow to go, read once: the effect lasts about that long and fades each frame.
  float m_shadow_time = 1.f;
};

class DisappearanceByBrushRenderer : public BasicGameRenderer {
 public:
  // A stroke file that cannot be read is reported; the picture then goes at once.
  DisappearanceByBrushRenderer(SceneHost* desktop, int32_t plane_index, int32_t level,
                               const std::shared_ptr<Gleam::MemoryImage>& picture, logic::Vector2F position,
                               const std::string& stroke_path, float play_time);
  ~DisappearanceByBrushRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // Where the brush is now, on the scene.
  logic::Vector2F brush_position() const;
  logic::Vector2F position() const { return m_position; }
  const BrushEffect& brush_effect() const { return *m_brush; }

 private:
  logic::Vector2F m_position;
  std::unique_ptr<BrushEffect> m_brush;
  bool m_stroke_missing = false;
};

// Draws the image at the position: at whole pixels when the position is whole, else between them.
void draw_image_at(Gleam::Graphics& g, Gleam::MemoryImage& image, logic::Vector2F position);

class DisappearanceByBrushWithContourRenderer : public ObjDisappearanceBasicRenderer {
 public:
  DisappearanceByBrushWithContourRenderer(SceneHost* desktop, ObjRenderer& obj_renderer, std::string skin_path);
  ~DisappearanceByBrushWithContourRenderer() override;

  bool is_finished() const override { return !m_contour_appearance; }
  void draw(Gleam::Graphics& g) override;
  void update(float dt) override;

  bool brush_started() const { return m_brush_started; }
  logic::Vector2F contour_position() const { return m_contour_position; }
  logic::Vector2F obj_position() const { return m_obj_position; }
  const std::shared_ptr<AppearanceByAlpha>& contour_appearance() const { return m_contour_appearance; }
  // The renderers the brush phase added, while they live.
  std::weak_ptr<DisappearanceByBrushRenderer> disappearance() const { return m_disappearance; }

 private:
  void start_brush();

  std::string m_skin_path;
  std::shared_ptr<Gleam::MemoryImage> m_obj_image;
  logic::Vector2F m_obj_position;
  logic::Vector2F m_contour_position;
  std::shared_ptr<AppearanceByAlpha> m_contour_appearance;
  bool m_brush_started = false;
  std::weak_ptr<DisappearanceByBrushRenderer> m_disappearance;
};

class TakeObjEffectContourAndAlpha : public ObjDisappearanceBasicRenderer {
 public:
  TakeObjEffectContourAndAlpha(SceneHost* desktop, const ObjDrawer& drawer, logic::Vector2F shadow_position,
                               std::vector<StarPlacement> stars, const logic::Position& drawing_params, int32_t level);

  bool is_finished() const override { return m_alpha <= 0.f && ObjDisappearanceBasicRenderer::is_finished(); }
  void draw(Gleam::Graphics& g) override;
  void update(float dt) override;

  float alpha() const { return m_alpha; }
  logic::Vector2F image_position() const { return m_last_position; }
  const TimedSpotRenderers& stars() const { return m_stars; }

 private:
  logic::Vector2F anchor() const;

  std::shared_ptr<Gleam::MemoryImage> m_obj_image;
  TimedSpotRenderers m_stars;
  logic::Position m_drawing_params;
  float m_alpha = 255.f;
  // How fast the image fades, per second; read once for the effect's short life.
  float m_alpha_speed = 255.f;
  logic::Vector2F m_offset;
  logic::Vector2F m_last_position;
  logic::GamePacketClient m_packet_client;
};

}  // namespace varok::game::gui
