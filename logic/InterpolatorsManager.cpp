/*
 * Plays position, angle and alpha curves on one shared clock and saves and restores that play. The
 * key lists are the source: set_curves() copies them, and the curves and the time range are
 * derived from them. update() and restart() set the clock and store the curves' values, which the
 * getters return without computing anything. Keys come from XML through load_xml() or from a save,
 * which also holds the last values and the clock. The key-frame functions at the end handle plain
 * value lists and do not touch the manager.
 */
#include "logic/InterpolatorsManager.h"

#include <algorithm>
#include <limits>

#include "logic/StreamHelpers.h"
#include "logic/TextValues.h"
#include "logic/XmlValues.h"
#include "src/varok/Profiler.h"
#include "src/varok/Stream.h"
#include "src/varok/Strings.h"
#include "src/varok/g/CubicInterpolator.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {
constexpr float largest = std::numeric_limits<float>::max();
}  // namespace

// Keys lie within a minute; an empty range is written as 1 to -1.
constexpr Range<float> key_seconds = bounds::effect_seconds;
constexpr Range<float> range_ends{-1.0f, 60.0f};
// A transition's clock runs on after its end, for as long as the level is played.
constexpr Range<float> played_seconds{0.0f, 1e9f};
constexpr Range<float> finite_values{-largest, largest};

// The keys must not change without rebuild_curves(), or the curves play the former ones. The
// initial range of 1 to -1 counts as empty, so a new manager is finished and update() evaluates
// nothing.
struct InterpolatorsManager::Impl {
  g::CubicVector2Interpolator position_curve;
  g::CubicFloatInterpolator angle_curve;
  g::CubicFloatInterpolator alpha_curve;
  g::CurveKeys keys;
  math::Vector2<float> position;
  float angle = 0;
  float alpha = 0;
  float range_start = 1.0f;
  float range_end = -1.0f;
  float time = 0;
};

InterpolatorsManager::InterpolatorsManager() : m_impl(std::make_unique<Impl>()) {}
// Copies the whole state, so the two managers play apart. Declaring the copy operations leaves the
// class without move ones, so m_impl is never null.
InterpolatorsManager::InterpolatorsManager(const InterpolatorsManager& other)
    : m_impl(std::make_unique<Impl>(*other.m_impl)) {}
InterpolatorsManager& InterpolatorsManager::operator=(const InterpolatorsManager& other) {
  if (this != &other) *m_impl = *other.m_impl;
  return *this;
}
InterpolatorsManager::~InterpolatorsManager() = default;

// Clears first, or the keys would be added to the old ones. Time, range and the stored values are
// left alone, which the reading of a save relies on.
void InterpolatorsManager::rebuild_curves() {
  Impl& r = *m_impl;
  r.position_curve.clear();
  r.angle_curve.clear();
  r.alpha_curve.clear();
  for (const g::PositionKey& k : r.keys.positions) r.position_curve.add_key(k.position, k.time);
  for (const g::ValueKey& k : r.keys.angles) r.angle_curve.add_key(k.value, k.time);
  for (const g::ValueKey& k : r.keys.alphas) r.alpha_curve.add_key(k.value, k.time);
}

// A curve without keys keeps its former value: new keys without angles leave the angle where the
// previous curve put it.
void InterpolatorsManager::evaluate() {
  Impl& r = *m_impl;
  if (r.position_curve.key_count() != 0) r.position = r.position_curve.value(r.time);
  if (r.angle_curve.key_count() != 0) r.angle = r.angle_curve.value(r.time);
  if (r.alpha_curve.key_count() != 0) r.alpha = r.alpha_curve.value(r.time);
}

void InterpolatorsManager::set_curves(const g::CurveKeys& keys) {
  Impl& r = *m_impl;
  r.keys = keys;
  std::tie(r.range_start, r.range_end) = time_range(r.keys);
  r.time = 0;
  rebuild_curves();
  evaluate();
}

void InterpolatorsManager::update(float dt) {
  ProfileBlock profile("InterpolatorsManager::update");
  m_impl->time += dt;
  // The clock runs on even past the end, which is how is_finished() turns true. With an end of
  // 2.0, a step from 1.9 to 2.1 evaluates nothing, and the values stay those of 1.9.
  if (m_impl->range_end >= m_impl->time) evaluate();
}

void InterpolatorsManager::restart() {
  m_impl->time = 0;
  evaluate();
}

float InterpolatorsManager::time() const { return m_impl->time; }
math::Vector2<float> InterpolatorsManager::position() const { return m_impl->position; }
float InterpolatorsManager::angle() const { return m_impl->angle; }
float InterpolatorsManager::alpha() const { return m_impl->alpha; }
const g::CurveKeys& InterpolatorsManager::position_keys() const { return m_impl->keys; }
std::pair<float, float> InterpolatorsManager::range() const { return {m_impl->range_start, m_impl->range_end}; }

// Asks the position curve alone: a manager with only angle keys is empty() and still has a range
// to play.
bool InterpolatorsManager::empty() const { return m_impl->position_curve.key_count() == 0; }
bool InterpolatorsManager::no_angles() const { return m_impl->angle_curve.key_count() == 0; }
bool InterpolatorsManager::no_alphas() const { return m_impl->alpha_curve.key_count() == 0; }

bool InterpolatorsManager::is_finished() const {
  return m_impl->range_end < m_impl->range_start || m_impl->range_end < m_impl->time;
}

// Relies on each list being in time order. Positions over 0 to 2 and angles over 0.5 to 3 give 0
// to 3.
std::pair<float, float> InterpolatorsManager::time_range(const g::CurveKeys& keys) {
  std::pair<float, float> range{1.0f, -1.0f};
  const auto widen = [&range](const auto& list) {
    if (list.empty()) return;
    const float start = list.front().time;
    const float end = list.back().time;
    // The 1 to -1 marker is replaced, not widened: keys over 2 to 3 would otherwise give 1 to 3.
    if (range.second < range.first) {
      range = {start, end};
    } else {
      range.first = std::min(range.first, start);
      range.second = std::max(range.second, end);
    }
  };
  widen(keys.positions);
  widen(keys.angles);
  widen(keys.alphas);
  return range;
}

bool InterpolatorsManager::empty_range(const g::CurveKeys& keys) {
  const auto [start, end] = time_range(keys);
  return end < start;
}

namespace {

// Keeps the keys in the order of their numbers and does not sort them by time, so the document has
// to list them in the order time_range() counts on.
template <class Key, class Parse>
void load_points(const gleam::XmlAttributesReader& reader, const std::string& path, std::vector<Key>& keys,
                 Parse parse) {
  keys.clear();
  for (int i = 0;; ++i) {
    const std::string point = path + "/point" + std::to_string(i);
    if (!reader.exists(point + "/@time") || !reader.exists(point + "/@value")) break;
    Key key;
    key.time = leading_float_in(reader, point + "/@time", 0.0f, key_seconds);
    parse(key, point + "/@value");
    keys.push_back(key);
  }
}

}  // namespace

void InterpolatorsManager::load_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                                    g::CurveKeys& keys) {
  load_points(reader, path + "/positions", keys.positions, [&](g::PositionKey& k, const std::string& key) {
    k.position = attribute_vector2f(reader, key, {}, bounds::place_f);
  });
  const auto parse_value = [&](g::ValueKey& k, const std::string& key) {
    k.value = leading_float_in(reader, key, 0.0f, finite_values);
  };
  load_points(reader, path + "/angles", keys.angles, parse_value);
  load_points(reader, path + "/alphas", keys.alphas, parse_value);
}

}  // namespace varok::game::logic

namespace varok::io {

// The last values are saved beside the keys because evaluating at the saved time could give
// others: past the end, update() leaves them as they were.
void write_interpolators_manager(OStream& out, const game::logic::InterpolatorsManager& manager) {
  const auto& r = *manager.m_impl;
  out.write_u8(0);
  write_interpolators(out, r.keys);
  out.write_f32(r.position.x).write_f32(r.position.y);
  out.write_f32(r.angle);
  out.write_f32(r.alpha);
  out.write_u8(0);
  out.write_f32(r.range_start).write_f32(r.range_end);
  out.write_f32(r.time);
}

bool read_interpolators_manager(IStream& in, game::logic::InterpolatorsManager& manager) {
  auto& r = *manager.m_impl;
  in.read_u8();
  if (!in.ok()) return false;
  const bool keys_read = read_interpolators(in, r.keys);
  // Runs even when the keys failed to read, so that the curves match whatever r.keys now holds.
  manager.rebuild_curves();
  if (!keys_read) return false;
  // What the curves gave last, and where the play stands: a damaged value fails the save rather than
  // draw the object at no number or hold its transition for ever.
  r.position = game::logic::read_vector_in(in, bounds::place_f, "transition place");
  r.angle = in.read_f32_in(game::logic::finite_values, "transition angle");
  r.alpha = in.read_f32_in(game::logic::finite_values, "transition alpha");
  in.read_u8();
  r.range_start = in.read_f32_in(game::logic::range_ends, "transition start");
  r.range_end = in.read_f32_in(game::logic::range_ends, "transition end");
  r.time = in.read_f32_in(game::logic::played_seconds, "transition time");
  return in.ok();
}

}  // namespace varok::io

namespace varok::g {

// A missing list is no failure: it gives no keys and still true.
bool read_key_frames(ValueKeys& keys, const gleam::XmlAttributesReader& reader, const std::string& path) {
  keys.clear();
  for (int n = 0;; ++n) {
    const std::string key = path + "/key_" + std::to_string(n);
    if (!reader.exists(key + "/@time") || !reader.exists(key + "/@value")) break;
    keys.push_back({game::logic::attribute_float(reader, key + "/@time", 0.0f, game::logic::key_seconds),
                    game::logic::attribute_float(reader, key + "/@value", 0.0f, game::logic::finite_values)});
  }
  return true;
}

// The numbers run from 0 without a gap, since read_key_frames() stops at the first missing one.
void write_key_frames(const ValueKeys& keys, gleam::xml::Node& node) {
  for (size_t i = 0; i < keys.size(); ++i) {
    gleam::xml::Node& key = *gleam::xml::Node::create(node, "key_" + std::to_string(i));
    game::logic::set_attribute(key, "time", to_string(keys[i].time));
    game::logic::set_attribute(key, "value", to_string(keys[i].value));
  }
}

}  // namespace varok::g
