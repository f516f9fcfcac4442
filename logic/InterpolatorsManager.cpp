#include "logic/InterpolatorsManager.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "logic/StreamHelpers.h"

namespace varok::game::logic {

namespace {

template <class Key>
auto value_at(const std::vector<Key>& keys, float t) {
  using Value = decltype(Key{}.value);
  if (keys.empty()) return Value{};
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (t > b.time) continue;
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float f = (t - a.time) / span;
    return a.value + (b.value - a.value) * f;
  }
  return keys.back().value;
}

template <class Key>
void widen(const std::vector<Key>& keys, float& begin, float& end) {
  if (keys.empty()) return;
  begin = std::min(begin, keys.front().time);
  end = std::max(end, keys.back().time);
}

}  // namespace

void InterpolatorsManager::set_curves(const MovementCurves& curves) {
  m_curves = curves;
  m_time = 0;
}

void InterpolatorsManager::restart() { m_time = 0; }

void InterpolatorsManager::update(float dt) { m_time += dt; }

bool InterpolatorsManager::ended() const {
  float begin = std::numeric_limits<float>::infinity();
  float end = -std::numeric_limits<float>::infinity();
  widen(m_curves.positions, begin, end);
  widen(m_curves.angles, begin, end);
  widen(m_curves.alphas, begin, end);
  return begin > end || m_time > end;
}

Vector2F InterpolatorsManager::position() const { return value_at(m_curves.positions, m_time); }
float InterpolatorsManager::angle() const { return value_at(m_curves.angles, m_time); }
float InterpolatorsManager::alpha() const { return value_at(m_curves.alphas, m_time); }

void InterpolatorsManager::write(io::OStream& out) const {
  out.write_u8(0);
  m_curves.write(out);
  out.write_f32(m_time);
}

void InterpolatorsManager::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "transition player: unknown version")) return;
  m_curves.read(in);
  const float t = in.read_f32();
  if (in.ok()) m_time = t;
}

}  // namespace varok::game::logic
