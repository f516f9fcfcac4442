#include "logic/AcceleratedMove.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varok::game::lib {

namespace {

constexpr float kRoundingUlps = 64;

float sign_of(float x) { return x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f; }

}  // namespace

void AcceleratedMove::start(float speed, float speed_limit, float acceleration, float braking_path) {
  m_speed = speed;
  m_speed_limit = speed_limit;
  m_acceleration = acceleration;
  m_braking = false;
  // A path of 0 would make the rate infinite and the braking test a NaN.
  m_deceleration = braking_path > 0 ? speed_limit * speed_limit * sign_of(acceleration) / (2 * braking_path) : 0.0f;
  if (!std::isfinite(m_deceleration)) m_deceleration = 0;
}

float AcceleratedMove::step(float dt, float position, float target) {
  const float diff = position - target;
  bool braking = false;
  if (m_deceleration != 0 && dt > 0) {
    const float r = m_speed / m_deceleration;
    if (r >= 0) {
      // The way still covered if the speed fell by deceleration * dt on each of the next k steps.
      const float k = r / dt;
      const float still = m_speed * dt * k - dt * (m_deceleration * dt) * k * (k + 1) / 2;
      // Once braking, that way and the way left shrink by the same amount each step, but the
      // rounding of the positions drifts them apart by units in the last place. A move that
      // brakes goes on braking within that drift; without it a rounding flipped a braking move
      // back to speeding up, and it came in early and fast.
      const float drift = m_braking ? kRoundingUlps * std::numeric_limits<float>::epsilon() *
                                          std::max(std::fabs(position), std::fabs(target))
                                    : 0.0f;
      braking = std::fabs(diff) <= std::fabs(still) + drift;
    }
  }
  m_braking = braking;
  if (braking) {
    const float before = m_speed;
    m_speed -= dt * m_deceleration;
    if (sign_of(m_speed) != sign_of(before)) m_speed = 0;
  } else {
    m_speed += dt * m_acceleration;
    if (std::fabs(m_speed) > m_speed_limit) m_speed = sign_of(m_speed) * m_speed_limit;
  }
  const float next = position + dt * m_speed;
  if (m_speed == 0) return target;
  return sign_of(diff) == sign_of(next - target) ? next : target;
}

}  // namespace varok::game::lib
