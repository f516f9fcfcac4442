#pragma once
// Plays a dynamic object's transition curves (position, angle, alpha) over time. Keys are joined
// by straight lines and held at both ends; the curves share one time range, from the earliest
// first key to the latest last key.
#include <cstdint>

#include "logic/DynObjInfo.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

class InterpolatorsManager {
 public:
  // Replaces the curves; the play time goes back to 0.
  void set_curves(const MovementCurves& curves);
  const MovementCurves& curves() const { return m_curves; }
  void restart();
  void update(float dt);
  // The play time has passed the end of the range, or the range is empty.
  bool ended() const;
  float time() const { return m_time; }

  bool empty() const { return m_curves.positions.empty(); }
  bool no_angles() const { return m_curves.angles.size() < 2; }
  bool no_alphas() const { return m_curves.alphas.size() < 2; }
  Vector2F position() const;
  float angle() const;
  float alpha() const;

  // u8 version 0; the curves; the play time (f32).
  void write(io::OStream& out) const;
  void read(io::IStream& in);

  friend bool operator==(const InterpolatorsManager&, const InterpolatorsManager&) = default;

 private:
  MovementCurves m_curves;
  float m_time = 0;
};

}  // namespace varok::game::logic
