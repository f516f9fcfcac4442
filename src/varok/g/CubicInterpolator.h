#pragma once
// A smooth curve through key frames: cubic Hermite segments whose tangents follow the tension,
// continuity and bias rule. Keys are sorted and their tangents derived at the first evaluation
// after a change; the stream form keeps the tangents, so a curve read back prepared is evaluated
// as it was written.
#include <cstdint>
#include <vector>

#include "src/varok/Stream.h"
#include "src/varok/math/Vector.h"

namespace varok::g {

template <class T>
class CubicInterpolator : public io::Object {
 public:
  struct Key {
    T value{};
    float time = 0;
    T outgoing{};  // on the way to the next key
    T incoming{};  // on the way from the previous key
    friend bool operator==(const Key&, const Key&) = default;
  };

  // With zero tangents; the curve is prepared again before its next evaluation.
  void add_key(const T& value, float time);
  void clear();
  size_t key_count() const { return m_keys.size(); }
  float key_time(size_t index) const { return m_keys[index].time; }
  const std::vector<Key>& keys() const { return m_keys; }
  std::vector<Key>& keys() { return m_keys; }
  bool prepared() const { return m_prepared; }

  // Held at both ends; a curve without keys answers zero.
  T value(float t);
  // The value at t on the segment from key i - 1 to key i of a prepared curve, without looking for
  // the segment (for callers that walk the segments in turn).
  T segment_value(size_t i, float t) const;
  void prepare();

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  float bias = 0;
  float tension = 0;
  float continuity = 0;
  bool use_start_tangent = true;
  bool use_end_tangent = true;
  T start_tangent{};
  T end_tangent{};

 private:
  std::vector<Key> m_keys;
  bool m_prepared = false;
};

using CubicVector2Interpolator = CubicInterpolator<math::Vector2<float>>;
using CubicFloatInterpolator = CubicInterpolator<float>;

extern template class CubicInterpolator<math::Vector2<float>>;
extern template class CubicInterpolator<float>;

}  // namespace varok::g

namespace varok::io {

// u32 count, then each key (value, time, outgoing, incoming); stops after a failed key.
void write_cubic_keys(OStream& out, const std::vector<g::CubicVector2Interpolator::Key>& keys);
OStream& write_cubic_key(OStream& out, const g::CubicVector2Interpolator::Key& key);
// Replaces the keys; the count may come behind 0xFFFFFFFE, and one that the bytes left cannot
// hold fails the stream before anything is kept.
void read_cubic_keys(IStream& in, std::vector<g::CubicVector2Interpolator::Key>& keys);

}  // namespace varok::io
