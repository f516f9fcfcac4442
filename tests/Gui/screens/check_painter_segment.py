#!/usr/bin/python3
"""The drawing board's segment against numpy: the pixels within the brush's radius of the
segment (distance to the nearer end beyond the ends, to the line between them) get the brush's
opacity at their distance, truncated: alpha_max inside size/2 - smooth_len, alpha_max (1 - t^2)
over the rim, 0 beyond. Pixels whose distance lies within 1e-4 of a rim edge may round either
way in single precision and are left out of the comparison.

usage: check_painter_segment.py <painter_segment_driver>
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from raw_picture import read_picture  # noqa: E402

W, H = 64, 48
CASES = [  # size, alpha_max, smooth_len, a, b
    (12, 230, 4, (5, 5), (50, 30)),
    (7, 255, 3, (-10, 20), (30, 20)),
    (20, 128, 0, (32, 24), (32, 24)),
    (9, 200, 4.5, (10, 40), (10, -5)),
    (15, 180, 6, (60, 2), (3, 45)),
]


def expected(size, alpha_max, smooth, a, b):
    y, x = np.mgrid[0:H, 0:W].astype(np.float64)
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    px, py = x - ax, y - ay
    dot = px * dx + py * dy
    length2 = dx * dx + dy * dy
    to_a = np.hypot(px, py)
    to_b = np.hypot(x - bx, y - by)
    line = np.abs(dx * py - dy * px) / np.sqrt(length2) if length2 else to_a
    d = np.where((dot < 0) | (length2 == 0), to_a, np.where(dot > length2, to_b, line))
    half = size / 2
    solid = half - smooth
    t = (d - solid) / smooth if smooth else np.zeros_like(d)
    alpha = np.where(d > half, 0, np.where(d <= solid, alpha_max, alpha_max * (1 - t * t)))
    unsure = (np.abs(d - half) < 1e-4) | (np.abs(d - solid) < 1e-4)
    return np.floor(alpha + 1e-9).astype(np.int64), unsure


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for n, (size, alpha_max, smooth, a, b) in enumerate(CASES):
            out = os.path.join(folder, "stroke%d.bin" % n)
            subprocess.run([sys.argv[1], str(size), str(alpha_max), str(smooth), str(a[0]), str(a[1]), str(b[0]),
                            str(b[1]), out], check=True)
            got = read_picture(out) >> 24
            want, unsure = expected(size, alpha_max, smooth, a, b)
            wrong = np.argwhere((np.abs(got - want) > 1) & ~unsure)
            off_by_one = int(np.count_nonzero((np.abs(got - want) == 1) & ~unsure))
            print("case %d: %d pixels touched, %d differ by one step of single precision, %d wrong"
                  % (n, np.count_nonzero(got), off_by_one, len(wrong)))
            for y, x in wrong[:5]:
                print("  (%d, %d): %d, numpy %d" % (x, y, got[y, x], want[y, x]))
            failures += len(wrong)
            if off_by_one > got.size // 100:
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
