#!/usr/bin/python3
"""The cells that one frame's stroke of the level editor's mask brush paints against the pixels
that Shapely finds within the brush's radius of the stroke's segment.

The brush is stamped at whole pixels along the segment (truncated, at most one pixel step apart,
both ends included), so a painted cell lies at most the brush's outer radius plus the truncation
(sqrt 2) from the segment, and every pixel nearer than the brush's inner radius less the
truncation and half a step is painted. The brush's radii are measured on the offsets the driver
prints: the outer one is that of its farthest offset, the inner one that of the nearest offset in
its bounding square that it lacks. Strokes run in every direction, of length 0 to 60, with ends
off the mask too (the mask ignores what falls beyond it).

usage: check_editor_stroke.py <editor_stroke_driver>
"""
import math
import random
import subprocess
import sys

from shapely.geometry import LineString, Point

SLACK = math.sqrt(2.0)


def strokes(rng):
    yield 120, 120, (60, 60), (60, 60), 11
    yield 120, 120, (40, 60), (50, 60), 11
    yield 120, 120, (30, 30), (90, 90), 20
    yield 120, 120, (90, 20), (20, 100), 7
    yield 120, 120, (60, 10), (61, 110), 15
    yield 80, 80, (-10, 40), (90, 45), 25
    for _ in range(40):
        w, h = rng.randint(30, 120), rng.randint(30, 120)
        a = (rng.randint(-10, w + 10), rng.randint(-10, h + 10))
        if rng.random() < 0.15:
            b = a
        else:
            b = (a[0] + rng.randint(-40, 40), a[1] + rng.randint(-40, 40))
        yield w, h, a, b, rng.choice([3, 5, 8, 11, 16, 24, 40])


def radii(offsets):
    outer = max(math.hypot(x, y) for x, y in offsets)
    reach = max(max(abs(x), abs(y)) for x, y in offsets) + 1
    taken = set(offsets)
    inner = min((math.hypot(x, y) for x in range(-reach, reach + 1) for y in range(-reach, reach + 1)
                 if (x, y) not in taken), default=outer)
    return inner, outer


def pairs(words):
    return [tuple(int(v) for v in word.split(",")) for word in words]


def main():
    rng = random.Random(110)
    jobs = list(strokes(rng))
    text = "".join(f"{w} {h} {a[0]} {a[1]} {b[0]} {b[1]} {size}\n" for w, h, a, b, size in jobs)
    out = subprocess.run([sys.argv[1]], input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    if len(out) != 2 * len(jobs):
        print(f"{len(out)} lines for {len(jobs)} strokes")
        return 1
    failures = []
    judged = 0
    for n, (w, h, a, b, size) in enumerate(jobs):
        brush_words = out[2 * n].split()
        cell_words = out[2 * n + 1].split()
        assert brush_words[0] == "brush" and cell_words[0] == "cells"
        brush = pairs(brush_words[1:])
        cells = set(pairs(cell_words[1:]))
        if not brush:
            if cells:
                failures.append(f"{a}-{b} brush {size}: an empty brush painted {len(cells)} cells")
            continue
        inner, outer = radii(brush)
        shape = Point(a) if a == b else LineString([a, b])
        for y in range(h):
            for x in range(w):
                d = shape.distance(Point(x, y))
                painted = (x, y) in cells
                judged += 1
                if painted and d > outer + SLACK + 1e-6:
                    failures.append(f"{a}-{b} brush {size}: ({x}, {y}) painted at {d:.3f} > {outer:.3f} + sqrt 2")
                elif not painted and d < inner - SLACK - 0.5 - 1e-6:
                    failures.append(f"{a}-{b} brush {size}: ({x}, {y}) unpainted at {d:.3f} < {inner:.3f} - sqrt 2 - 0.5")
        if a != b and inner - SLACK - 0.5 > 0:
            # The segment's own pixels inside the mask are all painted.
            for t in range(0, 101):
                x = round(a[0] + (b[0] - a[0]) * t / 100)
                y = round(a[1] + (b[1] - a[1]) * t / 100)
                if 0 <= x < w and 0 <= y < h and (x, y) not in cells:
                    failures.append(f"{a}-{b} brush {size}: the segment's pixel ({x}, {y}) unpainted")
                    break
    for failure in failures[:20]:
        print(failure)
    print(f"{len(jobs)} strokes, {judged} pixels judged, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
