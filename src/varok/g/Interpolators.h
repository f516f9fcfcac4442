#pragma once
// Key frames that answer a value at any time: the linear kind blends the two keys around the
// time, the discrete kind holds the last key reached. Both are stream objects, shared between
// the controllers of one stream through counted handles.
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "src/varok/Stream.h"
#include "src/varok/math/Vector.h"

namespace varok::g {

// What a curve's value may hold: places, turns, scales, alphas of an animation all lie well within
// it. A value outside, or not finite, is damage, and would overflow where it is drawn.
inline constexpr Range<float> curve_values{-65536.0f, 65536.0f};

template <class T>
struct LinearKey {
  T value{};
  float time = 0;
  friend bool operator==(const LinearKey&, const LinearKey&) = default;
};

template <class T>
struct DiscreteKey {
  T value{};
  float time = 0;
  friend bool operator==(const DiscreteKey&, const DiscreteKey&) = default;
};

// The stored form of the value types: their components in order, 4 bytes each.
void write_key_value(io::OStream& out, int32_t value);
void write_key_value(io::OStream& out, float value);
void write_key_value(io::OStream& out, const math::Vector3& value);
void write_key_value(io::OStream& out, const math::Quaternion& value);
void read_key_value(io::IStream& in, int32_t& value);
void read_key_value(io::IStream& in, float& value);
void read_key_value(io::IStream& in, math::Vector3& value);
void read_key_value(io::IStream& in, math::Quaternion& value);

// What a curve without keys answers: nothing moves, nothing turns.
template <class T>
constexpr T no_key_value() {
  if constexpr (std::is_same_v<T, math::Quaternion>) {
    return math::Quaternion::identity();
  } else {
    return T{};
  }
}

// The keys ordered by time, one per time, with the time range stored beside them (controllers
// take that range as theirs; it is not recomputed from the keys).
template <class Key>
class KeyFrames : public io::Object {
 public:
  using Value = decltype(Key::value);
  // Each key takes its value and a float time.
  static constexpr size_t stored_key_size = sizeof(Value) + 4;

  float range_start() const { return m_range_start; }
  float range_end() const { return m_range_end; }
  void set_range(float start, float end) {
    m_range_start = start;
    m_range_end = end;
  }
  const std::vector<Key>& keys() const { return m_keys; }
  bool empty() const { return m_keys.empty(); }
  // False when a key of that time is held already (the new one is dropped).
  bool add_key(const Value& value, float time);
  void clear() { m_keys.clear(); }

 protected:
  // The first key later than t, as an index (the key count when there is none).
  size_t upper_bound(float t) const;
  void write_range_and_keys(io::OStream& out) const;
  // Empties the set, then reads the count and the keys; stops at the first failure.
  void read_keys(io::IStream& in);

 private:
  float m_range_start = std::numeric_limits<float>::max();
  float m_range_end = std::numeric_limits<float>::min();
  std::vector<Key> m_keys;
};

template <class Key>
class LinearInterpolator : public KeyFrames<Key> {
 public:
  using Value = typename KeyFrames<Key>::Value;
  static constexpr int32_t marker_blocks = -256;
  static constexpr int32_t marker = -255;

  // Held at both ends; numbers and vectors blend componentwise, rotations spherically (int keys
  // are asked for their neighbours instead).
  Value value(float t) const;
  // The key at or before t and the one after it; a single key (and null) before the first key
  // and from the last key on; two nulls without keys.
  std::pair<const Key*, const Key*> neighbour_keys(float t) const;

  void write(io::OStream& out) const override;
  // Takes the older form without marker (the range first) as the block form.
  void read(io::IStream& in) override;
};

template <class Key>
class DiscreteInterpolator : public KeyFrames<Key> {
 public:
  using Value = typename KeyFrames<Key>::Value;

  // The last key at or before t (the first before every key).
  Value value(float t) const;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
};

using LinearFloatInterpolator = LinearInterpolator<LinearKey<float>>;
using LinearVector3Interpolator = LinearInterpolator<LinearKey<math::Vector3>>;
using LinearQuaternionInterpolator = LinearInterpolator<LinearKey<math::Quaternion>>;
using DiscreteVector3Interpolator = DiscreteInterpolator<DiscreteKey<math::Vector3>>;
using DiscreteQuaternionInterpolator = DiscreteInterpolator<DiscreteKey<math::Quaternion>>;

extern template class KeyFrames<LinearKey<int32_t>>;
extern template class KeyFrames<LinearKey<float>>;
extern template class KeyFrames<LinearKey<math::Vector3>>;
extern template class KeyFrames<LinearKey<math::Quaternion>>;
extern template class KeyFrames<DiscreteKey<int32_t>>;
extern template class KeyFrames<DiscreteKey<float>>;
extern template class KeyFrames<DiscreteKey<math::Vector3>>;
extern template class KeyFrames<DiscreteKey<math::Quaternion>>;
extern template class LinearInterpolator<LinearKey<int32_t>>;
extern template class LinearInterpolator<LinearKey<float>>;
extern template class LinearInterpolator<LinearKey<math::Vector3>>;
extern template class LinearInterpolator<LinearKey<math::Quaternion>>;
extern template class DiscreteInterpolator<DiscreteKey<int32_t>>;
extern template class DiscreteInterpolator<DiscreteKey<float>>;
extern template class DiscreteInterpolator<DiscreteKey<math::Vector3>>;
extern template class DiscreteInterpolator<DiscreteKey<math::Quaternion>>;

}  // namespace varok::g
