#!/usr/bin/python3
"""The accelerated move against the closed form of a move that speeds up at a constant a to the
speed limit v, cruises, and brakes at d = v * v / (2 * braking path) to rest on its target D
away. Random moves long enough to cruise (as 32-bit floats, stepped at 10, 16 and 32 ms):

- the way left when the move begins to brake is the braking path less half a step (the brake's
  stepped series, v * v / (2 * d) - v * dt / 2), within one step of way (v * dt);
- it begins to brake at t_b = v / a + (D - v * v / (2 * a) - path) / v and half a step, within
  one step;
- it rests on the target no later than a step after t_b + v / d; it may come in earlier, since a
  step that reaches the target ends the move at the speed it has then, but by no more than the
  time the brake takes over the last step's way, sqrt(2 * v * dt / d), and a step.

usage: check_accelerated_move.py <accelerated_move_driver>
"""
import math
import random
import struct
import subprocess
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def main():
    rng = random.Random(150)
    moves = []
    while len(moves) < 3000:
        dt = rng.choice([0.01, 0.016, 0.032])
        limit = f32(rng.uniform(0.2, 40))
        accel = f32(rng.uniform(0.5, 200))
        path = f32(rng.uniform(0.05, 20))
        distance = f32(rng.choice([-1, 1]) * rng.uniform(0.5, 300))
        d = limit * limit / (2 * path)
        cruise = (abs(distance) - limit * limit / (2 * accel) - path) / limit
        # Each phase at least four steps long, and no move so long that the sum of its steps in
        # single precision drifts from the distance.
        if min(cruise, limit / d, limit / accel) < 4 * dt or limit / accel + cruise + limit / d > 600 * dt:
            continue
        moves.append((limit, accel, path, distance, f32(dt)))
    text = "\n".join(" ".join(repr(v) for v in move) for move in moves)
    out = subprocess.run([sys.argv[1]], input=text, check=True, capture_output=True, text=True).stdout.splitlines()
    failures = []
    if len(out) != len(moves):
        failures.append(f"{len(out)} lines for {len(moves)} moves")
    worst = {"way": 0.0, "braking time": 0.0, "late": 0.0, "early": 0.0}
    for (v, a, path, distance, dt), line in zip(moves, out):
        steps, braking_step, remaining, speed = line.split()
        steps, braking_step, remaining = int(steps), int(braking_step), float(remaining)
        name = f"limit {v}, acceleration {a}, braking path {path}, distance {distance}, step {dt}"
        if braking_step < 0:
            failures.append(name + ": never braked")
            continue
        d = v * v / (2 * path)
        t_brake = v / a + (abs(distance) - v * v / (2 * a) - path) / v
        errors = {
            "way": abs(remaining - (path - v * dt / 2)) / (v * dt),
            "braking time": abs(braking_step * dt - (t_brake + dt / 2)) / dt,
            "late": (steps * dt - (t_brake + v / d)) / dt,
            "early": (t_brake + v / d - math.sqrt(2 * v * dt / d) - steps * dt) / dt,
        }
        for key, error in errors.items():
            worst[key] = max(worst[key], error)
        if any(error > 1 for error in errors.values()):
            failures.append(f"{name}: braked {remaining} before the target at step {braking_step}, rested after "
                            f"{steps} steps; closed form: braking path {path}, braking at {t_brake} s, resting at "
                            f"{t_brake + v / d} s")
    print(f"{len(out)} moves compared; worst in steps: " + ", ".join(f"{k} {v:.3f}" for k, v in worst.items()))
    for f in failures[:20]:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
