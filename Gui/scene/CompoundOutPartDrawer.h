#pragma once
// One part of a compound presentation: a picture or an a3d animation at its junction offset from
// the object, mirrored with the presentation. A part can be hidden, and then appear by fading in
// with stars along its outline (a picture) or by restarting (an animation).
#include <memory>
#include <string>

#include "logic/ObjDrawingParams.h"
#include "logic/PresentationData.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam::a3d {
class AnimationRender;
}

namespace varok::game::gui {

class AppearanceByAlpha;
class SceneHost;

class CompoundOutPartDrawer {
 public:
  static constexpr const char* skin_base = "menu/obj_drawer/Presentation/CompoundOutPartDrawer";
  enum State { state_normal = 0, state_hidden = 1, state_appearing = 2 };

  // Loads the part's file from the objects folder: a picture, else an a3d animation; with
  // neither the part is reported and stays invisible.
  CompoundOutPartDrawer(const logic::presentation_data::CompoundPart& part, const logic::ObjDrawingParams& params);

  bool is_normal() const { return m_state == state_normal; }
  int state() const { return m_state; }
  bool has_animation() const { return static_cast<bool>(m_animation_drawer); }
  void hide() { m_state = state_hidden; }
  void show() { m_state = state_normal; }
  // Whether the part can be kept through a rebuild for these params: its picture is mirrored the
  // same way.
  bool fits(const logic::ObjDrawingParams& params) const {
    return params.mirror_x == m_params.mirror_x && params.mirror_y == m_params.mirror_y;
  }
  void set_params(const logic::ObjDrawingParams& params) { m_params = params; }

  // Where the picture's top-left lies for the object at p; the offset mirrors with the picture.
  logic::Vector2F image_position(const logic::Vector2F& p) const;
  logic::Vector2F animation_position(const logic::Vector2F& p) const;
  void draw(Gleam::Graphics& g, const logic::Vector2F& p, bool whole_pixels) const;
  bool is_point_visible(const logic::Vector2F& p, const logic::Vector2F& point) const;
  math::Rect2<float> box(const logic::Vector2F& p) const;
  // An animation restarts; a picture fades in with stars along its outline, added to the host.
  void appear(SceneHost& desktop, const logic::Position& part_params);
  void start_appearance(SceneHost& desktop, const logic::Position& part_params);
  void update(float dt);
  // The alpha an appearing picture has reached; 255 once it is normal, 0 while hidden.
  float appearance_alpha() const;

  const std::shared_ptr<Gleam::MemoryImage>& image() const { return m_image; }

 private:
  logic::Vector2F m_offset;
  logic::ObjDrawingParams m_params;
  int m_state = state_normal;
  std::shared_ptr<Gleam::MemoryImage> m_image;
  std::shared_ptr<gleam::a3d::AnimationRender> m_animation_drawer;
  std::shared_ptr<AppearanceByAlpha> m_appearance_drawer;
};

}  // namespace varok::game::gui
