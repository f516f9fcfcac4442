#pragma once
// A spot that plays a frame animation kept in one image: each frame is a rectangle of the image
// placed inside a common frame box, as the image's frame data says. The owner advances it with
// update and draws it; it plays over a play time, forwards or backwards, once or looping, and
// draws tinted, additive, mirrored, rotated, scaled, at a fractional position or through a matrix.
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "src/varok/gleam/BasicSpot.h"
#include "src/varok/math/Matrix4.h"

namespace Gleam {
class MemoryImage;
class Transform;
}  // namespace Gleam

namespace varok::gleam {

class AnimationData;

class AnimationSpot : public BasicSpot {
 public:
  AnimationSpot();
  ~AnimationSpot() override;

  void on_draw(Gleam::Graphics& g) override;
  bool advance(float seconds) override;
  // Drops the fractional part of the position.
  void on_position_changed() override;
  // Not playing, not mirrored, white: the settings of copy_settings only.
  virtual AnimationSpot* clone() const;

  // The frame data comes from the skin; the spot takes the frame box's size.
  void set_image(Gleam::MemoryImage* image);
  Gleam::MemoryImage* image() const;
  // Without frames the frame time stays 100 ms and nothing is drawn.
  void set_play_time(float seconds);
  float play_time() const;
  void set_time(float seconds);
  float time() const;
  void play();
  // Rewinds to time 0.
  void stop();
  void pause();
  void resume();
  bool is_playing() const;
  bool is_stopped() const;
  bool is_paused() const;

  void set_loop(bool loop);
  bool loop() const;
  void set_mirror(bool mirror);
  bool mirror() const;
  void set_additive(bool additive);
  bool is_additive() const;
  void set_hide_on_stop(bool hide);
  bool hide_on_stop() const;
  // 0 forwards, 1 backwards; advance throws for any other.
  void set_direction(int direction);
  int direction() const;

  void set_color(const Gleam::Color& colour);
  const Gleam::Color& color() const;
  void set_alpha(float alpha);
  float alpha() const;
  void set_float_position(const math::Vector2<float>& position);
  math::Vector2<float> float_position() const;
  // Radians.
  void set_angle(float angle);
  float angle() const;
  void set_scale(float scale);
  float scale() const;
  // Applied after the spot's own placement.
  void set_transform(const math::Matrix4& transform);
  const math::Matrix4& transform() const;

  const std::shared_ptr<AnimationData>& animation_data() const;
  int frame_count() const;
  int current_frame() const;
  int frame_time_ms() const;
  const Gleam::Rect& source_rect() const;
  math::Point2<int> frame_size() const;
  Gleam::Rect frame_rect() const;
  // Where the current frame lands, rotation, scale and matrix included.
  math::Rect2<float> frame_bounds() const;
  // Places the current frame in its box, mirrored, scaled and turned about the box's centre, at
  // the spot's position (row vectors).
  math::Matrix4 spot_matrix() const;

  void copy_settings(const AnimationSpot& other);
  // Position, image, "play_time" (required: the skin's cast error when missing), "loop" and
  // "additive" of the element path.
  void load_from_skin(const std::string& path);

  // The framework's 2D transform (column vectors) as a row-vector matrix for set_transform.
  static math::Matrix4 matrix_from_transform(Gleam::Transform& transform);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::gleam
