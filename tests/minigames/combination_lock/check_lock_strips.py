#!/usr/bin/python3
"""The combination lock's symbol strips against the cylinder as Python's math sees it: a point at
angle t from the cylinder's top lies r * sin(t - pi/2) below the cylinder's centre, so strip k of a
symbol of height h whose top edge lies at angle a spans the row angles a + k * (h / r) / n and
a + (k + 1) * (h / r) / n. Each strip the driver prints must lie there within half a pixel, cut to
the roller's rectangle where it reaches out of it.

    check_lock_strips.py <lock_strips_driver>
"""
import math
import random
import subprocess
import sys


def expected(h, a, r, top, bottom, n):
    cy = (top + bottom) / 2.0
    da = (h / r) / n
    out = []
    for k in range(n):
        y0 = cy + r * math.sin(a + k * da - math.pi / 2)
        y1 = cy + r * math.sin(a + (k + 1) * da - math.pi / 2)
        if y1 - y0 > 0 and not (top <= y0 and y1 < bottom):
            y0 = max(y0, top)
            y1 = max(min(y1, bottom), y0)
        out.append((y0, y1))
    return out


def main():
    rng = random.Random(7)
    cases = []
    for _ in range(300):
        r = rng.uniform(10, 80)
        h = rng.uniform(4, 2 * r * 0.8)
        a = rng.uniform(-0.5, math.pi)
        top = rng.randint(-50, 300)
        height = rng.randint(int(r), int(3 * r))
        cases.append((rng.uniform(5, 60), h, a, r, rng.randint(-50, 300), top, 0, top + height, rng.randint(1, 40)))
    text = "".join("%r %r %r %r %d %d %d %d %d\n" % (w, h, a, r, left, top, left + 40, bottom, n)
                   for (w, h, a, r, left, top, _, bottom, n) in cases)
    run = subprocess.run([sys.argv[1]], input=text, capture_output=True, text=True, check=True)
    blocks = run.stdout.split("\n\n")
    worst = 0.0
    for case, block in zip(cases, blocks):
        _, h, a, r, _, top, _, bottom, n = case
        got = [tuple(float(v) for v in line.split()[:2]) for line in block.strip().splitlines()]
        want = expected(h, a, r, top, bottom, n)
        if len(got) != len(want):
            sys.exit("case %r: %d strips, wanted %d" % (case, len(got), len(want)))
        for (g0, g1), (w0, w1) in zip(got, want):
            worst = max(worst, abs(g0 - w0), abs(g1 - w1))
            if abs(g0 - w0) > 0.5 or abs(g1 - w1) > 0.5:
                sys.exit("case %r: strip %r, wanted %r" % (case, (g0, g1), (w0, w1)))
    print("%d cases, %d strips, worst %.4f px" % (len(cases), sum(c[-1] for c in cases), worst))


main()
