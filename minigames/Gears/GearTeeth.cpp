#include "minigames/Gears/GearTeeth.h"

#include <cmath>

namespace varok::gears {

namespace {

float sign_of(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

// Beyond this many widths the loops of the wrap would spin; the angles of play never come near.
constexpr float kWrapWidthsMax = 1024;

}  // namespace

float wrap_angle(float x, float low, float high) {
  const float width = high - low;
  if (!std::isfinite(x) || !(width > 0) || std::fabs(x - low) > width * kWrapWidthsMax) return x;
  while (x < low) x += width;
  while (x >= high) x -= width;
  return x;
}

float nearest_whole(float k) { return std::trunc(k + 0.5f * sign_of(k)); }

ToothShape tooth_shape(unsigned n, float l0, float d) {
  ToothShape s;
  s.base_radius = static_cast<float>(n) * (l0 + d) / kGearTwoPi;
  if (s.base_radius > 0) {
    s.a = l0 / s.base_radius;
    s.b = d / s.base_radius;
  }
  return s;
}

bool gears_mesh(float ra, float rb, float h, float distance_squared) {
  const float inner = ra + rb + h;
  const float outer = ra + h + rb + h;
  return inner * inner <= distance_squared && distance_squared <= outer * outer;
}

float gear_tooth_offset(const GearFace& a, const GearFace& b, Vector2F pa, float ta) {
  const float phi = (b.position - pa).angle_to();
  const float x = ta + a.shape.a / 2;
  const float pitch = a.shape.a + a.shape.b;
  const float m = nearest_whole((phi - x) / pitch);
  const float delta = wrap_angle(m * pitch + x - phi, -kPi, kPi);
  return wrap_angle(-delta * static_cast<float>(a.n) / static_cast<float>(b.n), -kPi, kPi);
}

float gear_gap_offset(const GearFace& b, Vector2F pa) {
  const float phi = (pa - b.position).angle_to();
  const float x = b.angle + b.shape.a + b.shape.b / 2;
  const float pitch = b.shape.a + b.shape.b;
  const float m = nearest_whole((phi - x) / pitch);
  return wrap_angle(m * pitch + x - phi, -kPi, kPi);
}

void update_contact(GearContact& r, float current, float before, float now) {
  const bool was_toward = r.toward;
  r.toward = sign_of(current - before) == sign_of(now - before);
  if (r.previous_required_before != kPi) {
    if (sign_of(before - r.previous_required_now) != sign_of(r.previous_required_now - r.previous_required_before)) {
      if (was_toward)
        r.engaged = true;
      else
        r.toward = true;
    }
  }
  r.previous_required_before = before;
  r.previous_required_now = now;
  if (was_toward && !r.toward)
    r.engaged = true;
  else if (sign_of(current - before) == sign_of(now - before) && std::fabs(now - before) >= std::fabs(current - before))
    r.engaged = true;
}

float step_gear_move(GearMove& move, const GearMoveParams& p, float dt) {
  const float q = move.speed / p.back_acceleration;
  const float stopping = move.speed * q - q * q * p.back_acceleration * 0.5f;
  if (move.progress + stopping >= 1) {
    // Braking past 0 would run the gear backwards for ever, its stopping path growing with the
    // reversed speed; at 0 it speeds up again and creeps the rest of the way.
    move.speed -= dt * p.back_acceleration;
    if (move.speed < 0) move.speed = 0;
  } else {
    move.speed += dt * p.acceleration;
    if (move.speed > p.speed_max) move.speed = p.speed_max;
  }
  const float f = dt * move.speed;
  move.progress += f;
  if (move.progress > 1) move.progress = 1;
  return f;
}

}  // namespace varok::gears
