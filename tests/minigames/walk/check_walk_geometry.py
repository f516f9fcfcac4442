#!/usr/bin/python3
"""Holds the walk's geometry against Shapely on random cases away from the tolerance bands:
segment crossings (intersects), point-to-segment distances (distance) and points inside a wall
inflated by a radius (buffer(r).contains).

usage: check_walk_geometry.py <walk_geometry_driver>
"""
import random
import struct
import subprocess
import sys

from shapely.geometry import LineString, Point


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def rand_point(r):
    return (f32(r.uniform(-500, 1500)), f32(r.uniform(-500, 1500)))


def main():
    driver = sys.argv[1]
    r = random.Random(20261215)
    questions, expected = [], []
    while len(questions) < 3000:
        a, b, c, d = (rand_point(r) for _ in range(4))
        la, lb = LineString([a, b]), LineString([c, d])
        # Away from touching: the segments' distance is 0 and their crossing lies well inside both,
        # or they stay clear of each other.
        if la.length < 1 or lb.length < 1:
            continue
        if la.intersects(lb):
            if min(Point(p).distance(other) for p, other in ((a, lb), (b, lb), (c, la), (d, la))) < 0.5:
                continue
        elif la.distance(lb) < 0.5:
            continue
        questions.append("cross %r %r %r %r %r %r %r %r" % (a + b + c + d))
        expected.append(("cross", 1 if la.intersects(lb) else 0))
    for _ in range(3000):
        p, a, b = (rand_point(r) for _ in range(3))
        if LineString([a, b]).length < 1:
            continue
        questions.append("distance %r %r %r %r %r %r" % (p + a + b))
        expected.append(("distance", Point(p).distance(LineString([a, b]))))
    n = 0
    while n < 3000:
        a = rand_point(r)
        b = (f32(a[0] + r.uniform(-300, 300)), f32(a[1] + r.uniform(-300, 300)))
        p = (f32(a[0] + r.uniform(-350, 350)), f32(a[1] + r.uniform(-350, 350)))
        radius = f32(r.uniform(2, 60))
        line = LineString([a, b])
        if line.length < 1:
            continue
        # Away from the inflated outline, which Shapely also approximates by segments.
        if abs(Point(p).distance(line) - radius) < 0.5:
            continue
        questions.append("inside %r %r %r %r %r %r %r" % (p + a + b + (radius,)))
        expected.append(("inside", 1 if line.buffer(radius, 64).contains(Point(p)) else 0))
        n += 1
    result = subprocess.run([driver], input="\n".join(questions) + "\n", capture_output=True, text=True, check=True)
    answers = result.stdout.split()
    assert len(answers) == len(questions), "%d answers to %d questions" % (len(answers), len(questions))
    failures = []
    for question, (kind, want), got in zip(questions, expected, answers):
        if kind == "distance":
            ok = abs(float(got) - want) <= 1e-3 * max(1.0, want)
        else:
            ok = int(got) == want
        if not ok:
            failures.append("%s: ours %s, Shapely %s" % (question, got, want))
    for failure in failures[:20]:
        print(failure)
    print("%d questions, %d disagree" % (len(questions), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
