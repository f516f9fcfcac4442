#!/usr/bin/python3
"""Measured path lengths against scipy's integration of the same curve's speed: every segment of
a cubic Hermite path (points and tangents as the driver prints them) is as long as the integral
of |dP/ds| over s in [0, 1], and a path key's time must be the running sum of those lengths
within 0.5 %.

usage: check_path_length.py <path_length_driver>
"""
import math
import subprocess
import sys

from scipy import integrate


def segment_length(a, b):
    (ax, ay, _, aox, aoy, _, _), (bx, by, _, _, _, bix, biy) = a, b

    def speed(s):
        d00 = 6 * s * s - 6 * s
        d10 = 3 * s * s - 4 * s + 1
        d01 = 6 * s - 6 * s * s
        d11 = 3 * s * s - 2 * s
        dx = ax * d00 + aox * d10 + bx * d01 + bix * d11
        dy = ay * d00 + aoy * d10 + by * d01 + biy * d11
        return math.hypot(dx, dy)

    return integrate.quad(speed, 0, 1, limit=200)[0]


def main():
    driver = sys.argv[1]
    failures = []
    paths = 0
    worst = 0.0
    for count in (2, 5, 9):
        lines = subprocess.run([driver, "60", str(count)], check=True, capture_output=True,
                               text=True).stdout.splitlines()
        i = 0
        while i < len(lines):
            n = int(lines[i].split()[1])
            keys = [tuple(map(float, line.split())) for line in lines[i + 1:i + 1 + n]]
            i += 1 + n
            paths += 1
            total = 0.0
            for j in range(1, n):
                total += segment_length(keys[j - 1], keys[j])
                measured = keys[j][2]
                worst = max(worst, abs(measured - total) / max(total, 1e-9))
                if abs(measured - total) > 0.005 * total + 1e-3:
                    failures.append(f"{count} points, key {j}: measured {measured}, integral {total}")
    print(f"{paths} paths compared, largest difference {worst * 100:.4f} %")
    for f in failures[:20]:
        print("FAIL:", f)
    return 1 if failures or paths == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
