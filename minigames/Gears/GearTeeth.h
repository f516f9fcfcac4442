#pragma once
// The arithmetic of gear teeth, apart from the gears that use it so that tables can check it:
// angles in radians from atan2(y, x) in screen coordinates (a growing angle turns clockwise on
// the screen); tooth i of a gear at angle t covers the base arc from t + i * (a + b) for a, and
// its gap the following b.
#include "src/varok/math/Vector.h"

namespace varok::gears {

using Vector2F = math::Vector2<float>;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kGearTwoPi = 6.2831855f;

// Into [low, high): adds the width while below, then takes it away while at or above high. Bounded
// so that a NaN or a huge value cannot spin; such a value is returned as it stands.
float wrap_angle(float x, float low, float high);
// The nearest integer, halves away from zero.
float nearest_whole(float k);

struct ToothShape {
  // The base radius R of n teeth, the angular tooth width a = l0 / R and gap width b = d / R.
  float base_radius = 0;
  float a = 0;
  float b = 0;
};
ToothShape tooth_shape(unsigned n, float l0, float d);

// Whether two gears of base radii ra and rb and tooth height h mesh with centres that far apart:
// the teeth of each reach at least the other's base and the outer circles still touch.
bool gears_mesh(float ra, float rb, float h, float distance_squared);

// A gear as the offsets see it: its place, angle, shape and number of teeth.
struct GearFace {
  Vector2F position;
  float angle = 0;
  ToothShape shape;
  unsigned n = 1;
};

// The offset that B's nearest gap middle must have, seen from B towards a driver A at pa with
// angle ta, for the teeth to fit.
float gear_tooth_offset(const GearFace& a, const GearFace& b, Vector2F pa, float ta);
// The offset of B's gap middle nearest to the line from B towards pa.
float gear_gap_offset(const GearFace& b, Vector2F pa);

// One gear's record of its catching a driver's teeth.
struct GearContact {
  bool engaged = false;
  bool toward = false;
  // kPi: no test yet.
  float previous_required_before = kPi;
  float previous_required_now = 0;
};
// The catching test of a frame: `current` the gear's own gap offset, `before` and `now` the
// required offset at the driver's angle before and after its turn. A driver that turns steadily
// is caught at the latest at the third test.
void update_contact(GearContact& contact, float current, float before, float now);

// A move along a path of 0..1 that speeds up, is limited and brakes to land on 1.
struct GearMove {
  float progress = 0;
  float speed = 0;
};
struct GearMoveParams {
  float acceleration = 0;
  float back_acceleration = 0;
  float speed_max = 0;
};
// The step of dt; returns the share of the path covered in it (before the limit at 1).
float step_gear_move(GearMove& move, const GearMoveParams& params, float dt);

}  // namespace varok::gears
