/*
 * Stores and loads the key lists of a curve set, and pairs of vectors, in a compact binary form.
 * The three lists share one writer and one reader template; the caller passes in a lambda that
 * handles the value part of a key, while the templates handle the count, the leading byte and the
 * time. Writer and reader must walk positions, angles and alphas in the same order, since nothing
 * in the data names a list.
 */
#include "src/varok/g/CurveKeys.h"

#include <limits>

#include "src/varok/Bounded.h"

namespace varok::io {

namespace {

// A curve plays a transition that holds its object, so its keys lie within a minute; its places
// within the scene's range; an angle or an alpha may be any finite number (the curve passes it on).
constexpr Range<float> key_times = bounds::effect_seconds;
constexpr float largest = std::numeric_limits<float>::max();
constexpr Range<float> finite_values{-largest, largest};

template <class Key, class Write>
void write_keys(OStream& out, const std::vector<Key>& keys, Write write_key) {
  out.write_u32(static_cast<uint32_t>(keys.size()));
  // The stream is tested before each key, so a failed output ends the loop instead of running
  // through the rest of the list.
  for (const Key& key : keys) {
    if (!out.ok()) return;
    out.write_u8(0);
    out.write_f32(key.time);
    write_key(key);
  }
}

// Keys stay in stream order, and two with the same time are both kept. A key is appended only
// after its time and value were read without failure, so on false the list holds the sound keys
// before the bad one.
template <class Key, class Read>
bool read_keys(IStream& in, std::vector<Key>& keys, size_t key_size, Read read_key) {
  keys.clear();
  uint32_t n = 0;
  if (!in.read_count(n, key_size)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    Key key;
    in.read_u8();
    key.time = in.read_f32_in(key_times, "curve key time");
    read_key(key);
    if (!in.ok()) return false;
    keys.push_back(key);
  }
  return true;
}

}  // namespace

void write_interpolators(OStream& out, const g::CurveKeys& keys) {
  out.write_u8(0);
  write_keys(out, keys.positions,
             [&](const g::PositionKey& k) { out.write_f32(k.position.x).write_f32(k.position.y); });
  if (!out.ok()) return;
  write_keys(out, keys.angles, [&](const g::ValueKey& k) { out.write_f32(k.value); });
  if (!out.ok()) return;
  write_keys(out, keys.alphas, [&](const g::ValueKey& k) { out.write_f32(k.value); });
}

bool read_interpolators(IStream& in, g::CurveKeys& keys) {
  in.read_u8();
  if (!in.ok()) return false;
  const auto read_value = [&](g::ValueKey& k) { k.value = in.read_f32_in(finite_values, "curve key value"); };
  // The sizes are the stored bytes per key: 1 + 4 + 8 = 13 for a place, 1 + 4 + 4 = 9 for a single
  // value. They must follow any change of the key form, as the count is checked against them. The
  // && stops at the first failed list and leaves the later ones as they were.
  return read_keys(in, keys.positions, 13,
                   [&](g::PositionKey& k) {
                     k.position.x = in.read_f32_in(bounds::place_f, "curve key place x");
                     k.position.y = in.read_f32_in(bounds::place_f, "curve key place y");
                   }) &&
         read_keys(in, keys.angles, 9, read_value) && read_keys(in, keys.alphas, 9, read_value);
}

void write_vector2_pair(OStream& out, const math::Vector2<float>& first, const math::Vector2<float>& second) {
  out.write_u8(0);
  out.write_f32(first.x).write_f32(first.y).write_f32(second.x).write_f32(second.y);
}

bool read_vector2_pair(IStream& in, math::Vector2<float>& first, math::Vector2<float>& second) {
  in.read_u8();
  // A braced list evaluates its reads from left to right, which keeps the stored order; function
  // arguments would not promise that.
  const float values[4] = {in.read_f32(), in.read_f32(), in.read_f32(), in.read_f32()};
  if (!in.ok()) return false;
  // Both outputs are set only after all four reads succeeded, so a failure leaves them untouched.
  first = {values[0], values[1]};
  second = {values[2], values[3]};
  return true;
}

}  // namespace varok::io
