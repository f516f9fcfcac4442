/*
 * Keeps key frames sorted by time, evaluates them, and moves them to and from a stream. Every
 * lookup rests on one binary search for the first key later than the asked time: the linear kind
 * blends the keys on both sides of that place, the discrete kind takes the key before it. Loading
 * sends each key through the same sorted insert that callers use, so the order holds whatever
 * order the stream had. The stored range travels beside the keys and does not affect evaluation.
 */
#include "src/varok/g/Interpolators.h"

#include <algorithm>
#include <limits>
#include <string>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"

namespace varok::g {

// The overloads let the key templates store any value type with one call; the matching reader must
// take the components in the same order.
void write_key_value(io::OStream& out, int32_t value) { out.write_i32(value); }
void write_key_value(io::OStream& out, float value) { out.write_f32(value); }
void write_key_value(io::OStream& out, const math::Vector3& value) {
  out.write_f32(value.x).write_f32(value.y).write_f32(value.z);
}
void write_key_value(io::OStream& out, const math::Quaternion& value) {
  out.write_f32(value.x).write_f32(value.y).write_f32(value.z).write_f32(value.w);
}
void read_key_value(io::IStream& in, int32_t& value) { value = in.read_i32(); }
void read_key_value(io::IStream& in, float& value) { value = in.read_f32_in(curve_values, "key value"); }
void read_key_value(io::IStream& in, math::Vector3& value) {
  value.x = in.read_f32_in(curve_values, "key value x");
  value.y = in.read_f32_in(curve_values, "key value y");
  value.z = in.read_f32_in(curve_values, "key value z");
}
void read_key_value(io::IStream& in, math::Quaternion& value) {
  value.x = in.read_f32_in(curve_values, "key turn x");
  value.y = in.read_f32_in(curve_values, "key turn y");
  value.z = in.read_f32_in(curve_values, "key turn z");
  value.w = in.read_f32_in(curve_values, "key turn w");
}

// Finds the first key not earlier than the new time and inserts there, which keeps the list sorted
// without a later sort. With keys at 1 and 3, a key at 2 goes in front of the 3.
template <class Key>
bool KeyFrames<Key>::add_key(const Value& value, float time) {
  auto at = std::lower_bound(m_keys.begin(), m_keys.end(), time,
                             [](const Key& k, float t) { return k.time < t; });
  // The search already ensures that the found key is not earlier, so if it is not later either,
  // the times are equal. Distinct times matter beyond tidiness: the linear blend divides by the
  // gap between two neighbours.
  if (at != m_keys.end() && !(time < at->time)) return false;
  m_keys.insert(at, Key{value, time});
  return true;
}

// A key exactly at t counts as reached: with keys at 1 and 3, t = 1 gives 1 and t = 3 gives 2. A
// NaN compares false with every key and so gives the key count, which the callers treat as past
// the end.
template <class Key>
size_t KeyFrames<Key>::upper_bound(float t) const {
  auto at = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                             [](float time, const Key& k) { return time < k.time; });
  return static_cast<size_t>(at - m_keys.begin());
}

template <class Key>
void KeyFrames<Key>::write_range_and_keys(io::OStream& out) const {
  out.write_f32(m_range_start).write_f32(m_range_end);
  out.write_u32(static_cast<uint32_t>(m_keys.size()));
  for (const Key& key : m_keys) {
    if (!out.ok()) return;
    write_key_value(out, key.value);
    out.write_f32(key.time);
  }
}

namespace {

// An asset's keys lie within an hour: a time far out (or NaN) breaks the search by time and the
// blend between keys. A range starts within the same hour, or at the largest float, which a curve
// without keys keeps as its start.
constexpr Range<float> key_times{0.0f, 3600.0f};

// The state is tested first, so a failed read is not reported a second time as a bad range. The
// value is returned even on failure; callers must check the stream before they use it.
float read_range_start(io::IStream& in) {
  const float start = in.read_f32();
  if (in.ok() && start != std::numeric_limits<float>::max() && !key_times.contains(start)) {
    const std::string text = "key range start " + std::to_string(start) + " is outside " + range_text(key_times) +
                             " and is not the keyless start";
    TextualErrorInfo info(text.c_str());
    in.set_state(io::Stream::failbit, &info);
  }
  return start;
}

}  // namespace

// The held keys can be fewer than the stored count, because a key whose time is already present is
// dropped by the insert. After a failure the keys read so far remain.
template <class Key>
void KeyFrames<Key>::read_keys(io::IStream& in) {
  m_keys.clear();
  uint32_t n = 0;
  // The count is held against the bytes left before anything is read or kept.
  if (!in.read_count(n, stored_key_size)) return;
  for (uint32_t i = 0; i < n; ++i) {
    Key key;
    read_key_value(in, key.value);
    key.time = in.read_f32_in(key_times, "key time");
    if (!in.ok()) return;
    add_key(key.value, key.time);
  }
}

template <class Key>
auto LinearInterpolator<Key>::value(float t) const -> Value {
  const std::vector<Key>& keys = this->keys();
  if (keys.empty()) return no_key_value<Value>();
  const size_t u = this->upper_bound(t);
  // These two exits also guarantee that both u - 1 and u are valid indices below.
  if (u == 0) return keys.front().value;
  if (u == keys.size()) return keys.back().value;
  const Key& a = keys[u - 1];
  const Key& b = keys[u];
  // Runs from 0 at the earlier key up to, but not including, 1 at the later one before rounding:
  // keys at 2 and 4 with t = 2.5 give 0.25. The divisor is positive because times are distinct and
  // ascending.
  const float s = (t - a.time) / (b.time - a.time);
  if constexpr (std::is_same_v<Value, math::Quaternion>) {
    return math::slerp(a.value, b.value, s);
  } else if constexpr (std::is_same_v<Value, int32_t>) {
    // In double the blend stays between the two keys, so it always converts back.
    const double blend = a.value + (static_cast<double>(b.value) - a.value) * static_cast<double>(s);
    // The cast cuts toward zero: from 10 to 20 at s = 0.25 the blend is 12.5 and the answer 12.
    return static_cast<int32_t>(blend);
  } else {
    return a.value + (b.value - a.value) * s;
  }
}

// The pointers lead into the key list itself, so they hold only until the keys are next changed or
// the curve is destroyed.
template <class Key>
std::pair<const Key*, const Key*> LinearInterpolator<Key>::neighbour_keys(float t) const {
  const std::vector<Key>& keys = this->keys();
  if (keys.empty()) return {nullptr, nullptr};
  const size_t u = this->upper_bound(t);
  if (u == 0) return {&keys.front(), nullptr};
  if (u == keys.size()) return {&keys.back(), nullptr};
  return {&keys[u - 1], &keys[u]};
}

template <class Key>
void LinearInterpolator<Key>::write(io::OStream& out) const {
  out.write_i32(marker);
  this->write_range_and_keys(out);
}

template <class Key>
void LinearInterpolator<Key>::read(io::IStream& in) {
  int32_t m = in.read_i32();
  if (!in.ok()) return;
  // The marker cannot be mistaken for a range start: taken as a float, the bits of -256 and -255
  // are both NaN, which the range check refuses. Any other value is therefore the start itself,
  // and the stream steps back four bytes to read it again as a float.
  if (m != marker && m != marker_blocks) {
    in.seek_data(-4, 1);
    m = marker_blocks;
  }
  const float start = read_range_start(in);
  // The end needs no exception like the start's: a keyless curve keeps the smallest normal float
  // there, which is above 0 and passes the check.
  const float end = in.read_f32_in(key_times, "key range end");
  if (!in.ok()) return;
  this->set_range(start, end);
  // Both forms hold the same bytes; the older one was read a key at a time as one block.
  this->read_keys(in);
}

// With keys at 1 and 3, t = 2.9 still answers the key at 1, t = 3 the key at 3, and t = 0.5 the
// key at 1.
template <class Key>
auto DiscreteInterpolator<Key>::value(float t) const -> Value {
  const std::vector<Key>& keys = this->keys();
  if (keys.empty()) return no_key_value<Value>();
  const size_t u = this->upper_bound(t);
  return u == 0 ? keys.front().value : keys[u - 1].value;
}

template <class Key>
void DiscreteInterpolator<Key>::write(io::OStream& out) const {
  out.write_u8(0);
  this->write_range_and_keys(out);
}

template <class Key>
void DiscreteInterpolator<Key>::read(io::IStream& in) {
  in.read_u8();
  const float start = read_range_start(in);
  const float end = in.read_f32_in(key_times, "key range end");
  // Checked before the range is set, so a bad range leaves both the old range and the old keys in
  // place.
  if (!in.ok()) return;
  this->set_range(start, end);
  this->read_keys(in);
}

// The member templates are defined in this file alone, so other files can link only against the
// types listed here. A new key type needs its line here and the matching extern line in the
// header.
template class KeyFrames<LinearKey<int32_t>>;
template class KeyFrames<LinearKey<float>>;
template class KeyFrames<LinearKey<math::Vector3>>;
template class KeyFrames<LinearKey<math::Quaternion>>;
template class KeyFrames<DiscreteKey<int32_t>>;
template class KeyFrames<DiscreteKey<float>>;
template class KeyFrames<DiscreteKey<math::Vector3>>;
template class KeyFrames<DiscreteKey<math::Quaternion>>;
template class LinearInterpolator<LinearKey<int32_t>>;
template class LinearInterpolator<LinearKey<float>>;
template class LinearInterpolator<LinearKey<math::Vector3>>;
template class LinearInterpolator<LinearKey<math::Quaternion>>;
template class DiscreteInterpolator<DiscreteKey<int32_t>>;
template class DiscreteInterpolator<DiscreteKey<float>>;
template class DiscreteInterpolator<DiscreteKey<math::Vector3>>;
template class DiscreteInterpolator<DiscreteKey<math::Quaternion>>;

namespace {
// The names are plain text and do not follow a rename in the code; they spell the vector and the
// quaternion as templates over float, unlike the aliases used above.
Factory<LinearFloatInterpolator> linear_float_factory(
    "class varok::g::LinearInterpolator<struct varok::g::LinearKey<float> >");
Factory<LinearVector3Interpolator> linear_vector3_factory(
    "class varok::g::LinearInterpolator<struct varok::g::LinearKey<class varok::math::Vector3<float> > >");
Factory<LinearQuaternionInterpolator> linear_quaternion_factory(
    "class varok::g::LinearInterpolator<struct varok::g::LinearKey<class varok::math::Quaternion<float> > >");
Factory<DiscreteVector3Interpolator> discrete_vector3_factory(
    "class varok::g::DiscreteInterpolator<struct varok::g::DiscreteKey<class varok::math::Vector3<float> > >");
Factory<DiscreteQuaternionInterpolator> discrete_quaternion_factory(
    "class varok::g::DiscreteInterpolator<struct varok::g::DiscreteKey<class varok::math::Quaternion<float> > >");
}  // namespace

}  // namespace varok::g
