#pragma once
// The key lists that a set of curves is built from: a position path and an angle and an alpha
// curve, each a list of keys with their times. Level documents, brush strokes and the running
// level keep them in this form.
#include <vector>

#include "src/varok/Stream.h"
#include "src/varok/math/Vector.h"

namespace varok::g {

struct PositionKey {
  float time = 0;
  math::Vector2<float> position;
  friend bool operator==(const PositionKey&, const PositionKey&) = default;
};

// Also the element of a key-frame list: a float value at a time.
struct ValueKey {
  float time = 0;
  float value = 0;
  friend bool operator==(const ValueKey&, const ValueKey&) = default;
};

using PositionKeys = std::vector<PositionKey>;
using ValueKeys = std::vector<ValueKey>;

struct CurveKeys {
  PositionKeys positions;
  ValueKeys angles;
  ValueKeys alphas;

  bool empty() const { return positions.empty() && angles.empty() && alphas.empty(); }
  friend bool operator==(const CurveKeys&, const CurveKeys&) = default;
};

}  // namespace varok::g

namespace varok::math {
// Whether the area (position and size) holds the point, edges included.
constexpr bool area_contains(const Vector2<float>& position, const Vector2<float>& size, const Vector2<float>& point) {
  return position.x <= point.x && point.x <= position.x + size.x && position.y <= point.y &&
         point.y <= position.y + size.y;
}
}  // namespace varok::math

namespace varok::io {

// u8 version 0, then the three lists: u32 count and per key u8 0, the time and the value (x, y
// for positions).
void write_interpolators(OStream& out, const g::CurveKeys& keys);
// Empties each list before it is read; a count behind 0xFFFFFFFE is taken, and one that the
// bytes left cannot hold fails the stream. False on failure.
bool read_interpolators(IStream& in, g::CurveKeys& keys);

// u8 0 and two vectors (an area: its position and its size).
void write_vector2_pair(OStream& out, const math::Vector2<float>& first, const math::Vector2<float>& second);
bool read_vector2_pair(IStream& in, math::Vector2<float>& first, math::Vector2<float>& second);

}  // namespace varok::io
