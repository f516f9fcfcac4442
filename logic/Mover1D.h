#pragma once
// A one-dimensional move from one value to another: it speeds up with a constant acceleration to
// a speed limit and brakes just in time to stop on the target. Effects, panels and a person's
// picture slide with it.
#include <string>

#include "src/varok/Bounded.h"
#include "src/varok/Stream.h"

namespace varok::gleam {
class SkinAccess;
class XmlAttributesReader;
}  // namespace varok::gleam

namespace varok::game::lib {

// A speed or an acceleration read from a document: 0 never arrives; past the high end a move no
// longer goes by whole steps. Whether a rate above the low end arrives soon enough depends on the
// way it goes (mover_seconds).
inline constexpr Range<float> mover_rate{0.01f, 100000.0f};

// Magnitudes: units per second squared, per second, per second squared.
struct Mover1DParams {
  float accel_abs = 0;
  float speed_max_abs = 0;
  float back_accel_abs = 0;

  // u8 0, the three floats (13 bytes); the version read is not used.
  void write(io::OStream& out) const;
  void read(io::IStream& in);
  friend bool operator==(const Mover1DParams&, const Mover1DParams&) = default;
};

// Seconds a move of the parameters takes over `distance` from rest: up to speed, on at it, braked
// to a stop on the target (without braking it stops there at speed); infinity for a move that
// never gains speed.
float mover_seconds(float distance, const Mover1DParams& params);

class Mover1D {
 public:
  // Restarts from `from` with speed 0; finished at once when from equals to.
  void start(float from, float to, const Mover1DParams& params);
  void update(float dt);

  float value() const { return m_value; }
  float target() const { return m_target; }
  float speed() const { return m_speed; }
  bool finished() const { return m_finished; }

  // The required attributes "/@accel_abs", "/@speed_max_abs" and "/@back_accel_abs" of the node;
  // a missing one is reported and reads 0.
  static Mover1DParams read_params(const gleam::XmlAttributesReader& reader, const std::string& path);
  // The skin's "accel_abs", "speed_max_abs" and "back_accel_abs" at the node, each 100 by default.
  static Mover1DParams read_params_skin(gleam::SkinAccess& skin, const std::string& path);

  // u8 0, value, target, speed, accel, back_accel, speed_max, u8 finished (26 bytes).
  void write(io::OStream& out) const;
  void read(io::IStream& in);

 private:
  float m_value = 0;
  float m_target = 0;
  float m_speed = 0;
  float m_accel = 0;       // signed toward the target
  float m_back_accel = 0;  // signed toward the target
  float m_speed_max = 0;
  bool m_finished = false;
};

}  // namespace varok::game::lib
