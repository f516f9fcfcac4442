/*
 * Turns play time into what a material shows: a texture number or a matrix that places the
 * texture. On apply() a controller maps the global time to its local time, evaluates its animation
 * or its channels there and hands the result to its target if that is a Material. Each write()
 * fixes the field order that the matching read() expects, and numbers out of range fail the read.
 * The registrations at the end tie the types to their names.
 */
#include "src/varok/gleam/a3d/TextureAnimation.h"

#include <algorithm>
#include <cmath>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Bounded.h"
#include "src/varok/Log.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/a3d/Animation.h"

namespace varok::gleam::a3d {

namespace {

// A number clamped to 0 .. count - 1, compared before it becomes an int (it may be huge).
int clamp_frame(float i, int32_t count) {
  // Written as a negation so that NaN, which fails every comparison, also gives the first frame.
  if (!(i >= 0)) return 0;
  // Needs a count of at least 1; frame_at() has already answered for smaller ones.
  if (i >= static_cast<float>(count)) return count - 1;
  return static_cast<int>(i);
}

// A frame shows at most a minute (0 is taken and reported when played: the first frame stands); a
// clip starts or ends within an hour; a texture list holds at most a thousand pictures. A texture's
// placement (offsets, scales, a rotation) keeps to the place range. Outside, or NaN, the asset is
// damaged and its read fails.
constexpr Range<float> frame_durations{0.0f, 60.0f};
constexpr Range<float> clip_times{0.0f, 3600.0f};
constexpr Range<int32_t> texture_counts{0, 1000};

}  // namespace

void TextureSequence::write(io::OStream& out) const {
  // A filler word that read() takes and drops; leaving it out would shift all the fields after it.
  out.write_u32(0);
  out.write_f32(m_frame_duration).write_f32(m_start_time).write_i32(m_count);
}

void TextureSequence::read(io::IStream& in) {
  in.read_u32();
  const float duration = in.read_f32_in(frame_durations, "texture frame duration");
  const float start = in.read_f32_in(clip_times, "texture sequence start");
  const int32_t count = in.read_i32_in(texture_counts, "texture count");
  // The values wait in locals until all three have passed, so a failed read leaves the sequence as
  // it was.
  if (!in.ok()) return;
  m_frame_duration = duration;
  m_start_time = start;
  m_count = count;
}

int TextureSequence::frame_at(float t) const {
  if (m_count <= 1) return 0;
  if (m_frame_duration == 0) {
    // The flag is mutable because playing is const; without it the warning would be logged at
    // every evaluation.
    if (!m_reported) {
      m_reported = true;
      LogLine line = log_unnamed_warning().begin_named_line("animationA3d", 0);
      line << "texture sequence with frames of 0 seconds";
      line.end();
    }
    return 0;
  }
  // With start 1, frames of 0.5 s and 4 textures, time 2.2 gives 1.2 / 0.5 = 2.4, so frame 2. Time
  // 9 gives 16 and stays on the last frame, 3; a time before the start gives frame 0.
  return clamp_frame(std::trunc((t - m_start_time) / m_frame_duration), m_count);
}

void TextureSwitcher::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_f32(m_end_time);
  io::write_value(out, m_names);
  m_keys.write(out);
  out.write_i32(m_count);
}

// Each part is stored as soon as it is read, so a failure partway keeps the parts before it,
// unlike in TextureSequence.
void TextureSwitcher::read(io::IStream& in) {
  in.read_u8();
  const float end = in.read_f32_in(clip_times, "texture switcher end");
  if (!in.ok()) return;
  m_end_time = end;
  io::read_value(in, m_names);
  if (!in.ok()) return;
  m_keys.read(in);
  if (!in.ok()) return;
  const int32_t count = in.read_i32_in(texture_counts, "texture count");
  if (in.ok()) m_count = count;
}

int TextureSwitcher::frame_at(float t) const {
  if (m_keys.empty()) return 0;
  const int32_t v = m_keys.value(t);
  // add_key() takes any number, so the limit is applied here: with 3 textures, 7 shows texture 2
  // and -1 shows texture 0.
  if (v >= m_count) return m_count - 1;
  return v < 0 ? 0 : v;
}

void TextureSwitcher::add_key(float time, int texture) {
  m_keys.add_key(texture, time);
  // The range ends at the key just added, not at the latest one, so keys are to be added in rising
  // time order.
  m_keys.set_range(m_keys.keys().front().time, time);
}

// The names and the end time stay; only the keys, their range and the count are reset.
void TextureSwitcher::clear() {
  m_count = 0;
  m_keys.clear();
  m_keys.set_range(0, 0);
}

void TextureAnimationController::write(io::OStream& out) const {
  Controller::write(out);
  io::write_value(out, m_animation);
}

void TextureAnimationController::read(io::IStream& in) {
  Controller::read(in);
  if (!in.ok()) return;
  std::shared_ptr<TextureAnimation> animation;
  io::read_value(in, animation);
  // Going through the setter also takes over the animation's start and end as the controller's
  // range.
  if (in.ok()) set_animation(std::move(animation));
}

void TextureAnimationController::set_animation(std::shared_ptr<TextureAnimation> animation) {
  m_animation = std::move(animation);
  // Null removes the animation but leaves the range of the last one in place.
  if (!m_animation) return;
  set_range_start(m_animation->start_time());
  set_range_end(m_animation->end_time());
}

void TextureAnimationController::apply(float global_time) {
  if (!enabled() || !m_animation) return;
  const int frame = m_animation->frame_at(map_time(global_time));
  if (auto* material = dynamic_cast<Material*>(target())) material->set_texture_index(frame);
}

template <class Channel>
void BasicTextureTransformationController<Channel>::write(io::OStream& out) const {
  Controller::write(out);
  // Channels go out in ChannelIndex order, then the defaults in the same order. Reordering the
  // enum would therefore change the file layout.
  for (const Channel& channel : m_channels) channel.write(out);
  for (float value : m_defaults) out.write_f32(value);
}

template <class Channel>
void BasicTextureTransformationController<Channel>::read(io::IStream& in) {
  Controller::read(in);
  for (Channel& channel : m_channels) {
    if (!in.ok()) return;
    channel.read(in);
  }
  for (float& value : m_defaults) {
    const float v = in.read_f32_in(bounds::place_f, "texture placement");
    if (!in.ok()) return;
    value = v;
  }
  // Reached only after a complete read; the range then follows from the channels just loaded.
  update_range();
}

template <class Channel>
void BasicTextureTransformationController<Channel>::update_range() {
  // The start begins high and the end at 0 so that the channels can narrow them: ranges 1 to 4 and
  // 2 to 6 give 1 to 6. Channels without keys count too, with their stored range.
  m_key_range_start = 100000.0f;
  m_key_range_end = 0;
  for (const Channel& channel : m_channels) {
    m_key_range_start = std::min(m_key_range_start, channel.range_start());
    m_key_range_end = std::max(m_key_range_end, channel.range_end());
  }
  set_range_start(m_key_range_start);
  set_range_end(m_key_range_end);
}

template <class Channel>
math::Matrix4 BasicTextureTransformationController<Channel>::texture_matrix_at(float t) const {
  float v[channel_count];
  for (size_t i = 0; i < channel_count; ++i) {
    // A channel without keys has no value to give, so its default stands in.
    v[i] = m_channels[i].empty() ? m_defaults[i] : m_channels[i].value(t);
  }
  math::Matrix4 m;
  // Subtracting 0.5 brings the texture centre to the origin, so that rotation and scale turn about
  // it; the 0.5 added at the end moves it back. With offset 0.25 and scale 2, u 0.5 becomes -0.25,
  // then -0.5, and ends at 0.
  m.set_element(2, 0, -v[u_offset] - 0.5f);
  m.set_element(2, 1, -v[v_offset] - 0.5f);
  if (v[rotation] != 0) {
    // The angle is in radians.
    const float c = std::cos(v[rotation]);
    const float s = std::sin(v[rotation]);
    math::Matrix4 r;
    r.set_element(0, 0, c);
    r.set_element(0, 1, -s);
    r.set_element(1, 0, s);
    r.set_element(1, 1, c);
    m.multiply(r);
  }
  if (v[u_scale] != 1 || v[v_scale] != 1) m.scale_by({v[u_scale], v[v_scale], 1, 1});
  m.set_element(2, 0, m.element(2, 0) + 0.5f);
  m.set_element(2, 1, m.element(2, 1) + 0.5f);
  return m;
}

template <class Channel>
void BasicTextureTransformationController<Channel>::apply(float global_time) {
  if (!enabled()) return;
  // Kept even when the target is no material, so texture_matrix() gives the matrix last applied.
  m_texture_matrix = texture_matrix_at(map_time(global_time));
  if (auto* material = dynamic_cast<Material*>(target())) material->set_texture_matrix(m_texture_matrix);
}

// The template bodies are in this source file and the header declares these two instantiations
// extern. Another channel type needs a line in both places, or it will not link.
template class BasicTextureTransformationController<g::LinearFloatInterpolator>;
template class BasicTextureTransformationController<g::DiscreteInterpolator<g::DiscreteKey<float>>>;

namespace {
// The base class is abstract, so it gets a name but no factory.
TypeNameRegistration<TextureAnimation> texture_animation_name("class varok::gleam::a3d::TextureAnimation");
Factory<TextureSequence> texture_sequence_factory("class varok::gleam::a3d::TextureSequence");
Factory<TextureSwitcher> texture_switcher_factory("class varok::gleam::a3d::TextureSwitcher");
Factory<TextureAnimationController> texture_animation_controller_factory(
    "class varok::gleam::a3d::TextureAnimationController");
Factory<TextureTransformationController> texture_transformation_controller_factory(
    "class varok::gleam::a3d::TextureTransformationController");
Factory<DiscreteTextureTransformationController> discrete_texture_transformation_controller_factory(
    "class varok::gleam::a3d::DiscreteTextureTransformationController");
}  // namespace

void keep_texture_factories() {}

}  // namespace varok::gleam::a3d
