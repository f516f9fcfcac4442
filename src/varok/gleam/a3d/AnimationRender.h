#pragma once
// A shared a3d animation placed on a drawing: its own play time, position, scale, colour, mirror
// flag and drawing filters. Several placed animations may share one animation; each evaluates it
// at its own time. Nothing advances the time by itself: the owner adds each update's seconds.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/math/Matrix4.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam::a3d {

class Animation;

class AnimationRender {
 public:
  AnimationRender() = default;
  explicit AnimationRender(std::shared_ptr<Animation> animation) : m_animation(std::move(animation)) {}

  void set_animation(std::shared_ptr<Animation> animation) { m_animation = std::move(animation); }
  const std::shared_ptr<Animation>& animation() const { return m_animation; }
  bool has_animation() const { return static_cast<bool>(m_animation); }

  void set_time(float time) { m_time = time; }
  float time() const { return m_time; }
  void add_time(float seconds) { m_time += seconds; }
  void set_position(float x, float y) { m_position = {x, y}; }
  void set_position_point(math::Vector2<float> p) { m_position = p; }
  math::Vector2<float> position() const { return m_position; }
  void set_scale(float scale) { m_scale = scale; }
  float scale() const { return m_scale; }
  void set_color(int red, int green, int blue, int alpha) { m_colour = Gleam::Color(red, green, blue, alpha); }
  const Gleam::Color& color() const { return m_colour; }
  void set_mirror(bool mirror) { m_mirror = mirror; }
  bool mirror() const { return m_mirror; }
  // -1 draws each part in its material's blend mode.
  void set_draw_mode(int mode) { m_draw_mode = mode; }
  int draw_mode() const { return m_draw_mode; }
  // -1 draws every part; otherwise only the parts whose material blends so.
  void set_blend_filter(int filter) { m_blend_filter = filter; }
  int blend_filter() const { return m_blend_filter; }

  // Hangs this one from a named track of the parent, which must outlive it.
  void attach_to(AnimationRender* parent, const std::string& locator) {
    m_parent = parent;
    m_locator = locator;
  }
  void detach() { attach_to(nullptr, std::string()); }
  AnimationRender* parent() const { return m_parent; }

  // Scale (mirrored), then position, then the parent's track and placement.
  math::Matrix4 transform() const;
  void render(Gleam::Graphics& g);
  // True once the time is past the animation's duration.
  bool finished() const;
  // The packed pixel at a point relative to the position (mirrored with the animation, unscaled).
  uint32_t hit(math::Point2<int> p) const;
  // The drawn frame's bounds on the drawing; empty without an animation.
  math::Rect2<float> out_box() const;

 private:
  float m_time = 0;
  math::Vector2<float> m_position;
  float m_scale = 1;
  Gleam::Color m_colour = Gleam::Color(255, 255, 255, 255);
  bool m_mirror = false;
  std::shared_ptr<Animation> m_animation;
  AnimationRender* m_parent = nullptr;
  std::string m_locator;
  int m_draw_mode = -1;
  int m_blend_filter = -1;
};

}  // namespace varok::gleam::a3d
