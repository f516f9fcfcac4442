#pragma once
// One float value moved towards a target: it speeds up with a constant acceleration to a speed
// limit and brakes so that it comes to rest on the target. The owner keeps the value and steps the
// motion once per frame; the mini-game screen's progress bar and the match-lines board's sliding
// rows use it. All arithmetic is single precision, step by step as the frames come.
namespace varok::game::lib {

class AcceleratedMove {
 public:
  // The acceleration carries the sign of the direction in which the target lies; the braking
  // rate that stops a move at the speed limit after `braking_path` follows from it, with the same
  // sign. A braking path that is not above 0 gives no braking: the move then stops by snapping
  // onto the target when it reaches it.
  void start(float speed, float speed_limit, float acceleration, float braking_path);
  // The position after dt seconds. A step that reaches or passes the target, or ends at speed 0,
  // gives the target.
  float step(float dt, float position, float target);
  void clear() { *this = AcceleratedMove(); }

  float speed() const { return m_speed; }
  float speed_limit() const { return m_speed_limit; }
  float acceleration() const { return m_acceleration; }
  float deceleration() const { return m_deceleration; }

 private:
  float m_speed = 0;
  float m_speed_limit = 0;
  float m_acceleration = 0;
  float m_deceleration = 0;
  // The last step braked.
  bool m_braking = false;
};

}  // namespace varok::game::lib
