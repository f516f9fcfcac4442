// Runs accelerated moves read from standard input, one per line:
//   accelerated_move_driver < moves      (each line: speed_limit acceleration braking_path distance dt)
// from 0 towards the distance, and prints per move "<steps> <braking step> <remaining> <speed>":
// the steps until the move rests on its target, the step at which it first braked, and the way
// left and the speed then (-1 -1 -1 when it never braked).
#include <cmath>
#include <cstdio>

#include "logic/AcceleratedMove.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(accelerated_move_driver) {
  float limit = 0, acceleration = 0, path = 0, distance = 0, dt = 0;
  while (std::scanf("%f %f %f %f %f", &limit, &acceleration, &path, &distance, &dt) == 5) {
    varok::game::lib::AcceleratedMove move;
    move.start(0, limit, distance >= 0 ? acceleration : -acceleration, path);
    float position = 0;
    float remaining = -1;
    float braking_speed = -1;
    long steps = 0;
    long braking_step = -1;
    while (position != distance && steps < 10000000) {
      const float before = move.speed();
      const float next = move.step(dt, position, distance);
      if (remaining < 0 && std::fabs(move.speed()) < std::fabs(before)) {
        remaining = std::fabs(distance - position);
        braking_speed = std::fabs(before);
        braking_step = steps;
      }
      position = next;
      ++steps;
    }
    std::printf("%ld %ld %.9g %.9g\n", steps, braking_step, remaining, braking_speed);
  }
  return 0;
}
