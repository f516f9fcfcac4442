#pragma once
// Texture animations turn a local time into a texture number; a texture animation controller
// hands it to its material. Texture transformation controllers place the texture on the mesh
// (shift, rotation and scale about the texture centre) from five key-framed channels.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/Stream.h"
#include "src/varok/g/Controller.h"
#include "src/varok/g/Interpolators.h"
#include "src/varok/math/Matrix4.h"

namespace varok::gleam::a3d {

class TextureAnimation : public io::Object {
 public:
  void write(io::OStream& /*out*/) const override {}
  void read(io::IStream& /*in*/) override {}
  virtual int frame_at(float t) const = 0;
  virtual float start_time() const = 0;
  virtual float end_time() const = 0;
};

// Equally long frames from a start time on.
class TextureSequence final : public TextureAnimation {
 public:
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  int frame_at(float t) const override;
  float start_time() const override { return m_start_time; }
  float end_time() const override { return static_cast<float>(m_count) * m_frame_duration + m_start_time; }

  int32_t count() const { return m_count; }
  void set_count(int32_t count) { m_count = count; }
  float frame_duration() const { return m_frame_duration; }
  void set_frame_duration(float seconds) { m_frame_duration = seconds; }
  void set_frames_per_second(float f) { m_frame_duration = 1 / f; }
  float frames_per_second() const { return 1 / m_frame_duration; }
  void set_start_time(float t) { m_start_time = t; }

 private:
  int32_t m_count = 0;
  float m_frame_duration = 0.033f;
  float m_start_time = 0;
  // A frame duration of 0 is reported once per sequence.
  mutable bool m_reported = false;
};

// Texture numbers set at key times.
class TextureSwitcher final : public TextureAnimation {
 public:
  using Keys = g::DiscreteInterpolator<g::DiscreteKey<int32_t>>;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  int frame_at(float t) const override;
  float start_time() const override { return 0; }
  float end_time() const override { return m_end_time; }

  void add_key(float time, int texture);
  void clear();
  const Keys& keys() const { return m_keys; }
  int32_t count() const { return m_count; }
  void set_count(int32_t count) { m_count = count; }
  void set_end_time(float t) { m_end_time = t; }
  std::vector<std::string>& names() { return m_names; }
  const std::vector<std::string>& names() const { return m_names; }

 private:
  std::vector<std::string> m_names;
  int32_t m_count = 0;
  Keys m_keys;
  float m_end_time = 999999995904.0f;
};

class TextureAnimationController final : public g::Controller {
 public:
  TextureAnimationController() = default;
  // Shares the animation.
  TextureAnimationController(const TextureAnimationController& other) = default;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  // Without an animation the material keeps its texture.
  void apply(float global_time) override;

  const std::shared_ptr<TextureAnimation>& animation() const { return m_animation; }
  // The range becomes the animation's.
  void set_animation(std::shared_ptr<TextureAnimation> animation);

 private:
  std::shared_ptr<TextureAnimation> m_animation;
};

template <class Channel>
class BasicTextureTransformationController : public g::Controller {
 public:
  enum ChannelIndex { u_offset, v_offset, u_scale, v_scale, rotation, channel_count };

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void apply(float global_time) override;
  math::Matrix4 texture_matrix_at(float t) const;

  const Channel& channel(int index) const { return m_channels[static_cast<size_t>(index)]; }
  Channel& channel(int index) { return m_channels[static_cast<size_t>(index)]; }
  float default_value(int index) const { return m_defaults[static_cast<size_t>(index)]; }
  void set_default_value(int index, float value) { m_defaults[static_cast<size_t>(index)] = value; }
  const math::Matrix4& texture_matrix() const { return m_texture_matrix; }
  // The controller's range becomes the span of the channels' stored ranges.
  void update_range();

 private:
  std::array<Channel, channel_count> m_channels;
  std::array<float, channel_count> m_defaults{0, 0, 1, 1, 0};
  float m_key_range_start = 0;
  float m_key_range_end = 1.0f;
  math::Matrix4 m_texture_matrix;
};

class TextureTransformationController final
    : public BasicTextureTransformationController<g::LinearFloatInterpolator> {};
class DiscreteTextureTransformationController final
    : public BasicTextureTransformationController<g::DiscreteInterpolator<g::DiscreteKey<float>>> {};

// Does nothing; a reader of a3d files calls it so that a program linking the library statically
// keeps the registrations above, which it would otherwise drop as unreferenced.
void keep_texture_factories();

extern template class BasicTextureTransformationController<g::LinearFloatInterpolator>;
extern template class BasicTextureTransformationController<g::DiscreteInterpolator<g::DiscreteKey<float>>>;

}  // namespace varok::gleam::a3d
