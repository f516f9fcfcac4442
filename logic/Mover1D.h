#pragma once
// A one-dimensional accelerated move from one value to another: it speeds up to a maximum and
// brakes so that it stops at the target. A person's picture slides in and out with it.
#include <string>

#include "src/varok/Stream.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::game::lib {

struct Mover1DParams {
  float accel_abs = 0;
  float speed_max_abs = 0;
  float back_accel_abs = 0;

  // The attributes "/@accel_abs", "/@speed_max_abs" and "/@back_accel_abs" of the element; a
  // missing one reads as 0.
  void load_xml(const gleam::XmlAttributesReader& reader, const std::string& path);
  // u8 0, the three floats.
  void write(io::OStream& out) const;
  void read(io::IStream& in);
  friend bool operator==(const Mover1DParams&, const Mover1DParams&) = default;
};

class Mover1D {
 public:
  // The value is `from`, the speed 0.
  void start(float from, float to, const Mover1DParams& params);
  // Speeds up toward the target, brakes once the stopping distance reaches the rest of the way,
  // and arrives (the value is then the target) on reaching or passing it.
  void update(float dt);
  float value() const { return m_value; }
  bool arrived() const { return m_arrived; }

  // u8 0, the parameters, from, to, value, speed, u8 arrived.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

 private:
  Mover1DParams m_params;
  float m_from = 0;
  float m_to = 0;
  float m_value = 0;
  float m_speed = 0;
  bool m_arrived = true;
};

}  // namespace varok::game::lib
