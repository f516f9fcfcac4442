/*
 * Evaluates cubic Hermite curves through timed keys and moves them to and from object streams.
 * Adding or clearing keys only marks a curve unprepared; the next evaluation sorts the keys,
 * derives their tangents from neighbouring values and the shape parameters, and then blends the
 * two keys around the requested time. The prepared flag travels in the stream with the keys, so
 * tangents stored as prepared are used as read.
 */
#include "src/varok/g/CubicInterpolator.h"

#include <algorithm>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Bounded.h"
#include "src/varok/g/Interpolators.h"

namespace varok::g {

namespace {

// The key templates below find these overloads by ordinary lookup, so they must be declared before
// them.
void write_part(io::OStream& out, float v) { out.write_f32(v); }
void write_part(io::OStream& out, const math::Vector2<float>& v) { out.write_f32(v.x).write_f32(v.y); }
// A key's value and its two tangents.
void read_part(io::IStream& in, float& v) { v = in.read_f32_in(curve_values, "cubic key part"); }
void read_part(io::IStream& in, math::Vector2<float>& v) {
  v.x = in.read_f32_in(curve_values, "cubic key part x");
  v.y = in.read_f32_in(curve_values, "cubic key part y");
}

// read_keys expects this same field order; a float key takes 16 bytes, a Vector2 key 28.
template <class Key>
void write_key(io::OStream& out, const Key& key) {
  write_part(out, key.value);
  if (!out.ok()) return;
  out.write_f32(key.time);
  if (!out.ok()) return;
  write_part(out, key.outgoing);
  if (!out.ok()) return;
  write_part(out, key.incoming);
}

template <class Key>
void write_keys(io::OStream& out, const std::vector<Key>& keys) {
  out.write_u32(static_cast<uint32_t>(keys.size()));
  for (const Key& key : keys) {
    if (!out.ok()) return;
    write_key(out, key);
  }
}

template <class Key>
void read_keys(io::IStream& in, std::vector<Key>& keys) {
  keys.clear();
  uint32_t n = 0;
  // A key is its value and two tangents of the value's size, and a float time.
  constexpr size_t key_size = 3 * sizeof(decltype(Key::value)) + 4;
  // The list is already cleared, so a failed or zero count leaves it empty.
  if (!in.read_count(n, key_size) || n == 0) return;
  keys.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    Key& key = keys.emplace_back();
    read_part(in, key.value);
    // An asset's keys lie within an hour: a time far out (or NaN) breaks the search by time.
    key.time = in.read_f32_in(Range<float>{0.0f, 3600.0f}, "cubic key time");
    read_part(in, key.outgoing);
    read_part(in, key.incoming);
    // The keys read so far stay in the list, the failed one included.
    if (!in.ok()) return;
  }
}

}  // namespace

// Keys may come in any order of time; the tangents are placeholders until prepare() runs.
template <class T>
void CubicInterpolator<T>::add_key(const T& value, float time) {
  m_keys.push_back(Key{value, time, T{}, T{}});
  m_prepared = false;
}

template <class T>
void CubicInterpolator<T>::clear() {
  m_keys.clear();
  m_prepared = false;
}

template <class T>
void CubicInterpolator<T>::prepare() {
  // Stable, so keys of equal time keep their order of insertion.
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  const size_t n = m_keys.size();
  for (size_t i = 0; i < n; ++i) {
    Key& key = m_keys[i];
    // An end key gets only the tangent facing its one segment, as evaluation never reads the
    // other. A lone key takes this branch too.
    if (i == 0) {
      if (use_start_tangent) {
        key.outgoing = start_tangent;
      } else {
        key.outgoing = n > 1 ? m_keys[1].value - key.value : T{};
      }
    } else if (i == n - 1) {
      key.incoming = use_end_tangent ? end_tangent : key.value - m_keys[i - 1].value;
    } else {
      // With all three parameters 0, both tangents are the mean of the two differences: values 0,
      // 2, 6 give d0 = 2, d1 = 4, e = 2, g = 1 and tangents of 3. Continuity 0.5 splits them into
      // 3.5 outgoing and 2.5 incoming; tension 1 flattens both to 0.
      const T d0 = key.value - m_keys[i - 1].value;
      const T d1 = m_keys[i + 1].value - key.value;
      const T e = d0 * (1 + bias);
      const T g = (d1 * (1 - bias) - e) * 0.5f;
      key.outgoing = (e + g * (1 + continuity)) * (1 - tension);
      key.incoming = (e + g * (1 - continuity)) * (1 - tension);
    }
  }
  m_prepared = true;
}

template <class T>
T CubicInterpolator<T>::value(float t) {
  if (!m_prepared) prepare();
  if (m_keys.empty()) return T{};
  if (t < m_keys.front().time) return m_keys.front().value;
  for (size_t i = 1; i < m_keys.size(); ++i) {
    // The first key later than t ends the segment, so t is not before the previous key and the
    // division by the segment's length never meets zero. Keys of equal time make a step.
    if (t < m_keys[i].time) return segment_value(i, t);
  }
  // Times at or past the last key hold its value; a NaN time fails each comparison and ends here
  // too.
  return m_keys.back().value;
}

// Tangents count as change over the whole segment, since s runs from 0 to 1 whatever its duration.
// Halfway from value 0 to 2 with tangents 2 and 3, the weights 0.5, 0.125, 0.5 and -0.125 give
// 0.25 + 1 - 0.375 = 0.875.
template <class T>
T CubicInterpolator<T>::segment_value(size_t i, float t) const {
  const Key& a = m_keys[i - 1];
  const Key& b = m_keys[i];
  const float s = (t - a.time) / (b.time - a.time);
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = 3 * s2 - 2 * s3;
  const float h11 = s3 - s2;
  return a.value * h00 + a.outgoing * h10 + b.value * h01 + b.incoming * h11;
}

template <class T>
void CubicInterpolator<T>::write(io::OStream& out) const {
  out.write_u32(1);
  out.write_f32(bias).write_f32(tension).write_f32(continuity);
  write_keys(out, m_keys);
  if (!out.ok()) return;
  out.write_bool(m_prepared).write_bool(use_start_tangent).write_bool(use_end_tangent);
  write_part(out, start_tangent);
  write_part(out, end_tangent);
}

template <class T>
void CubicInterpolator<T>::read(io::IStream& in) {
  // Consumed but not checked, to stay in step with write(), which puts 1 here.
  in.read_u32();
  // The curve's shape parameters mean something within [-1, 1]; past it the tangents overshoot
  // without end (and NaN spreads through every value).
  constexpr Range<float> shape{-1.0f, 1.0f};
  bias = in.read_f32_in(shape, "cubic bias");
  tension = in.read_f32_in(shape, "cubic tension");
  continuity = in.read_f32_in(shape, "cubic continuity");
  if (!in.ok()) return;
  read_keys(in, m_keys);
  if (!in.ok()) {
    m_prepared = false;
    return;
  }
  m_prepared = in.read_bool();
  use_start_tangent = in.read_bool();
  use_end_tangent = in.read_bool();
  read_part(in, start_tangent);
  read_part(in, end_tangent);
  // Tangents half read are not to be trusted as prepared ones.
  if (!in.ok()) m_prepared = false;
}

// The member bodies are visible only here, so another value type needs its own instantiation and
// part overloads.
template class CubicInterpolator<math::Vector2<float>>;
template class CubicInterpolator<float>;

namespace {
Factory<CubicVector2Interpolator> cubic_vector2_factory(
    "class varok::g::CubicInterpolator<class varok::math::Vector2<float> >");
Factory<CubicFloatInterpolator> cubic_float_factory("class varok::g::CubicInterpolator<float>");
}  // namespace

}  // namespace varok::g

namespace varok::io {

// Writes the count and keys alone, without the curve's parameters, flags or end tangents.
void write_cubic_keys(OStream& out, const std::vector<g::CubicVector2Interpolator::Key>& keys) {
  g::write_keys(out, keys);
}

OStream& write_cubic_key(OStream& out, const g::CubicVector2Interpolator::Key& key) {
  g::write_key(out, key);
  return out;
}

void read_cubic_keys(IStream& in, std::vector<g::CubicVector2Interpolator::Key>& keys) { g::read_keys(in, keys); }

}  // namespace varok::io
