#!/usr/bin/python3
"""The pixels a brush segment paints against those within its radius as Shapely measures them:
a pixel (x, y) is painted exactly when Point(x, y) lies within r of LineString([p, q]) (a point
when p equals q). Pixels whose distance lies within 1e-3 of r are not judged, since the painter
measures in single precision.

usage: check_painted.py <paint_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import os
import random
import subprocess
import sys
import tempfile

from shapely.geometry import LineString, Point

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from raw_picture import read_picture  # noqa: E402


def segments(rng):
    """Steep, shallow, diagonal, horizontal, vertical and single-point segments, radii whole and
    not, ends inside the picture and beyond it."""
    yield 40, 40, (10, 0), (10, 20), 4.5
    yield 40, 40, (20, 20), (20, 20), 6.0
    yield 60, 30, (2, 15), (57, 15), 3.2
    yield 50, 50, (5, 5), (44, 44), 7.0
    yield 50, 50, (0, 30), (49, 31), 4.5
    yield 50, 50, (3, 40), (46, 2), 2.7
    for _ in range(150):
        w, h = rng.randint(8, 70), rng.randint(8, 70)
        p = (rng.randint(-15, w + 15), rng.randint(-15, h + 15))
        if rng.random() < 0.1:
            q = p
        elif rng.random() < 0.1:
            q = (rng.randint(-15, w + 15), p[1])
        else:
            q = (rng.randint(-15, w + 15), rng.randint(-15, h + 15))
        r = rng.choice([0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.5, 6.0, 10.0, 20.0, rng.uniform(0, 25)])
        yield w, h, p, q, round(r, 3)


def main():
    driver = sys.argv[1]
    rng = random.Random(55)
    failures = []
    judged = 0
    with tempfile.TemporaryDirectory() as folder:
        jobs = []
        for n, (w, h, p, q, r) in enumerate(segments(rng)):
            jobs.append((w, h, p, q, r, os.path.join(folder, f"out{n}.bin")))
        listing = os.path.join(folder, "jobs.txt")
        with open(listing, "w") as f:
            for w, h, p, q, r, out in jobs:
                f.write(f"{w} {h} {p[0]} {p[1]} {q[0]} {q[1]} {r} {out}\n")
        subprocess.run([driver, listing], check=True)
        for w, h, p, q, r, out in jobs:
            picture = read_picture(out)
            shape = Point(p) if p == q else LineString([p, q])
            for y in range(h):
                for x in range(w):
                    d = shape.distance(Point(x, y))
                    if abs(d - r) < 1e-3:
                        continue
                    judged += 1
                    painted = (picture[y, x] >> 24) == 0
                    if painted != (d <= r):
                        failures.append(f"{p}-{q} r {r} in {w} x {h}: pixel ({x}, {y}) at {d:.4f} painted {painted}")
                        break
                else:
                    continue
                break
    for failure in failures:
        print(failure)
    print(f"{len(jobs)} segments, {judged} pixels judged, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
