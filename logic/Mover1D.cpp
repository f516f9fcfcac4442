#include "logic/Mover1D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::lib {

namespace {

float read_float(io::IStream& in) { return std::bit_cast<float>(in.read_u32()); }
void write_float(io::OStream& out, float v) { out.write_u32(std::bit_cast<uint32_t>(v)); }

float attribute_float(const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!reader.exists(key)) return 0;
  return std::strtof(reader.value(key).c_str(), nullptr);
}

}  // namespace

void Mover1DParams::load_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  accel_abs = attribute_float(reader, path + "/@accel_abs");
  speed_max_abs = attribute_float(reader, path + "/@speed_max_abs");
  back_accel_abs = attribute_float(reader, path + "/@back_accel_abs");
}

void Mover1DParams::write(io::OStream& out) const {
  out.write_u8(0);
  write_float(out, accel_abs);
  write_float(out, speed_max_abs);
  write_float(out, back_accel_abs);
}

void Mover1DParams::read(io::IStream& in) {
  in.read_u8();
  const float a = read_float(in);
  const float s = read_float(in);
  const float b = read_float(in);
  if (!in.ok()) return;
  accel_abs = a;
  speed_max_abs = s;
  back_accel_abs = b;
}

void Mover1D::start(float from, float to, const Mover1DParams& params) {
  m_params = params;
  m_from = from;
  m_to = to;
  m_value = from;
  m_speed = 0;
  m_arrived = from == to;
}

void Mover1D::update(float dt) {
  if (m_arrived || dt <= 0) return;
  const float direction = m_to >= m_from ? 1.0f : -1.0f;
  const float accel = std::fabs(m_params.accel_abs);
  const float speed_max = std::fabs(m_params.speed_max_abs);
  const float brake = std::fabs(m_params.back_accel_abs);
  // Parameters that never move would leave the picture half-way for ever: such a move ends at once.
  if (accel <= 0 || speed_max <= 0 || !std::isfinite(accel) || !std::isfinite(speed_max)) {
    m_value = m_to;
    m_speed = 0;
    m_arrived = true;
    return;
  }
  const float rest = (m_to - m_value) * direction;
  const float stopping = brake > 0 ? m_speed * m_speed / (2 * brake) : 0;
  if (brake > 0 && stopping >= rest) {
    m_speed = std::max(0.0f, m_speed - brake * dt);
    // Braked to a stop short of the target by the step's rounding: it is there.
    if (m_speed <= 0) {
      m_value = m_to;
      m_arrived = true;
      return;
    }
  } else {
    m_speed = std::min(speed_max, m_speed + accel * dt);
  }
  m_value += direction * m_speed * dt;
  if ((m_to - m_value) * direction <= 0) {
    m_value = m_to;
    m_speed = 0;
    m_arrived = true;
  }
}

void Mover1D::write(io::OStream& out) const {
  out.write_u8(0);
  m_params.write(out);
  write_float(out, m_from);
  write_float(out, m_to);
  write_float(out, m_value);
  write_float(out, m_speed);
  out.write_u8(m_arrived ? 1 : 0);
}

void Mover1D::read(io::IStream& in) {
  in.read_u8();
  Mover1DParams params;
  params.read(in);
  const float from = read_float(in);
  const float to = read_float(in);
  const float value = read_float(in);
  const float speed = read_float(in);
  const bool arrived = in.read_u8() != 0;
  if (!in.ok()) return;
  m_params = params;
  m_from = from;
  m_to = to;
  m_value = value;
  m_speed = speed;
  m_arrived = arrived;
}

}  // namespace varok::game::lib
