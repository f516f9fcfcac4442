/*
 * Steps a value toward its target frame by frame and works out how long such a move lasts. The
 * rates come from a document or a skin as magnitudes; start gives the accelerations the sign of
 * the direction, and each update then speeds up or brakes, moves the value, and ends the move once
 * it reaches or passes the target. After that, update does nothing until the next start.
 * Parameters and running moves are restored only when their whole read succeeded.
 */
#include "logic/Mover1D.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "logic/XmlValue.h"
#include "logic/XmlValues.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::lib {

namespace {

// Zero has a sign of its own, so landing exactly on the target counts as a change of side in
// update.
float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

constexpr Range<float> rate = mover_rate;
// A saved rate may be 0 (a parameter the document lacked, which ends the move at once).
constexpr Range<float> saved_rate{0.0f, 100000.0f};
constexpr Range<float> saved_signed_rate{-100000.0f, 100000.0f};
// A moved value and its target: any finite number a move between two places could reach.
constexpr Range<float> saved_value{-1e9f, 1e9f};

// A document's rate: a missing one is reported and reads 0; one outside its ends is refused.
float document_rate(const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!reader.exists(key)) return xml_value(reader, key);
  return game::logic::attribute_float(reader, key, rate.low, rate);
}

}  // namespace

// Adds up the time of speeding up, cruising and braking. With all three rates at 100, reaching the
// limit and stopping from it take 50 units each, so a distance of 200 lasts 1 + 1 + 100 / 100 = 3
// seconds.
float mover_seconds(float distance, const Mover1DParams& p) {
  const float d = std::fabs(distance);
  if (d == 0) return 0;
  const float a = p.accel_abs, v = p.speed_max_abs, b = p.back_accel_abs;
  if (!(a > 0) || !(v > 0)) return std::numeric_limits<float>::infinity();
  const float speeding = v * v / (2 * a);
  if (!(b > 0)) return d <= speeding ? std::sqrt(2 * d / a) : v / a + (d - speeding) / v;
  const float braking = v * v / (2 * b);
  if (d >= speeding + braking) return v / a + v / b + (d - speeding - braking) / v;
  // The way is too short to reach the limit: peak * peak / 2a + peak * peak / 2b must equal d.
  // With rates of 100 and d = 50 the peak is about 70.7 and the move lasts about 1.41 seconds.
  const float peak = std::sqrt(2 * d * a * b / (a + b));
  return peak / a + peak / b;
}

void Mover1DParams::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_f32(accel_abs);
  out.write_f32(speed_max_abs);
  out.write_f32(back_accel_abs);
}

void Mover1DParams::read(io::IStream& in) {
  in.read_u8();
  const float a = in.read_f32_in(saved_rate, "move acceleration");
  const float s = in.read_f32_in(saved_rate, "move speed");
  const float b = in.read_f32_in(saved_rate, "move braking");
  if (!in.ok()) return;
  accel_abs = a;
  speed_max_abs = s;
  back_accel_abs = b;
}

void Mover1D::start(float from, float to, const Mover1DParams& params) {
  const float s = sign(to - from);
  m_value = from;
  m_target = to;
  m_speed = 0;
  // Only the accelerations carry the direction; the speed limit stays a magnitude and is compared
  // with the absolute speed.
  m_accel = s * params.accel_abs;
  m_back_accel = s * params.back_accel_abs;
  m_speed_max = params.speed_max_abs;
  m_finished = from == to;
}

void Mover1D::update(float dt) {
  // Besides having nothing to do, a step of 0 would be a divisor below.
  if (m_finished || dt == 0) return;
  // A missing parameter reads 0 and would hold the value at its start for ever, with its owner
  // waiting on it: the move ends on the target instead.
  if (m_accel == 0 || m_speed_max == 0) {
    expect_failed("accel_abs != 0 && speed_max_abs != 0");
    m_value = m_target;
    m_speed = 0;
    m_finished = true;
    return;
  }
  bool brake = false;
  if (m_back_accel != 0) {
    // Seconds until braking brings the speed to 0. It is 0 at rest, so a move that has just
    // started speeds up first.
    const float t = m_speed / m_back_accel;
    if (t > 0) {
      const float n = t / dt;
      // The way covered in n braking steps of length dt.
      const float stopping = std::fabs(m_speed * dt * n - m_back_accel * dt * dt * n * (n + 1) / 2);
      // With speed 100, braking 100 and dt 0.1, n is 10 and the stopping way is 100 - 55 = 45, the
      // sum of the shrinking steps, not the 50 of continuous braking.
      brake = std::fabs(m_value - m_target) <= stopping;
    }
  }
  if (brake) {
    const float old = m_speed;
    m_speed -= m_back_accel * dt;
    // Braking must not turn the move round: a speed of 5 less a step of 10 becomes 0, not -5.
    if (sign(old) != sign(m_speed)) m_speed = 0;
  } else {
    m_speed += m_accel * dt;
    if (std::fabs(m_speed) > m_speed_max) m_speed = sign(m_speed) * m_speed_max;
  }
  float next = m_value + m_speed * dt;
  // Large steps can jump over the target: from 0 toward 10, a next value of 10.5 changes side and
  // is set back to 10.
  if (sign(m_value - m_target) != sign(next - m_target)) {
    next = m_target;
    m_finished = true;
  }
  m_value = next;
}

Mover1DParams Mover1D::read_params(const gleam::XmlAttributesReader& reader, const std::string& path) {
  return {document_rate(reader, path + "/@accel_abs"), document_rate(reader, path + "/@speed_max_abs"),
          document_rate(reader, path + "/@back_accel_abs")};
}

Mover1DParams Mover1D::read_params_skin(gleam::SkinAccess& skin, const std::string& path) {
  return {skin.float_value_in(path, "accel_abs", 100, rate), skin.float_value_in(path, "speed_max_abs", 100, rate),
          skin.float_value_in(path, "back_accel_abs", 100, rate)};
}

void Mover1D::write(io::OStream& out) const {
  out.write_u8(0);
  for (float v : {m_value, m_target, m_speed, m_accel, m_back_accel, m_speed_max}) out.write_f32(v);
  out.write_u8(m_finished ? 1 : 0);
}

void Mover1D::read(io::IStream& in) {
  in.read_u8();
  float v[6];
  const char* const names[6] = {"move value", "move target", "move speed now", "move acceleration now",
                                "move braking now", "move greatest speed"};
  const Range<float> ranges[6] = {saved_value, saved_value, saved_value, saved_signed_rate, saved_signed_rate,
                                  saved_rate};
  for (int i = 0; i < 6; ++i) v[i] = in.read_f32_in(ranges[i], names[i]);
  const bool finished = in.read_u8() != 0;
  // Nothing has been assigned yet, so a failed read leaves the running move as it was.
  if (!in.ok()) return;
  m_value = v[0];
  m_target = v[1];
  m_speed = v[2];
  m_accel = v[3];
  m_back_accel = v[4];
  m_speed_max = v[5];
  m_finished = finished;
}

}  // namespace varok::game::lib
