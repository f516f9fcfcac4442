#!/usr/bin/python3
"""Holds the walk's fields of view against Shapely: for random rooms, the summed area of a field's
triangles as the walls cut them equals the area of the vision picture (the field's bounding
rectangle in front of the guard) less the shadows that the walls blocking sight cast from the
guard, within 0.5 %; and no field needs more than 128 triangles.

usage: check_walk_vision.py <walk_vision_driver>
"""
import math
import random
import subprocess
import sys

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union

FAR = 5000.0


def picture(apex, angle, w, h):
    f = (math.cos(angle), math.sin(angle))
    s = (-f[1], f[0])

    def at(u, v):
        return (apex[0] + f[0] * (1 - v) * h + s[0] * (u - 0.5) * w, apex[1] + f[1] * (1 - v) * h + s[1] * (u - 0.5) * w)

    return Polygon([at(0, 1), at(0, 0), at(1, 0), at(1, 1)])


def shadow(apex, p0, p1):
    def away(p):
        dx, dy = p[0] - apex[0], p[1] - apex[1]
        d = math.hypot(dx, dy)
        return (p[0] + dx / d * FAR, p[1] + dy / d * FAR)

    return Polygon([p0, p1, away(p1), away(p0)]).buffer(0)


def main():
    driver = sys.argv[1]
    r = random.Random(2026)
    fields = []
    while len(fields) < 300:
        apex = (r.uniform(200, 800), r.uniform(200, 600))
        angle = r.uniform(0, 2 * math.pi)
        w, h = r.choice([(280, 260), (200, 260), (100, 300)])
        walls = []
        for _ in range(r.randint(1, 6)):
            # Walls in front of the guard, clear of it and apart from each other's ends, so that no
            # end lies on another wall or a shadow's edge within the tolerances.
            d = r.uniform(40, 240)
            a = angle + r.uniform(-1.0, 1.0)
            c = (apex[0] + math.cos(a) * d, apex[1] + math.sin(a) * d)
            t = r.uniform(0, math.pi)
            half = r.uniform(10, 90)
            p0 = (c[0] - math.cos(t) * half, c[1] - math.sin(t) * half)
            p1 = (c[0] + math.cos(t) * half, c[1] + math.sin(t) * half)
            walls.append((p0, p1, r.random() < 0.8))
        lines = walls
        ok = all(Point(apex).distance(LineString([p0, p1])) > 20 for p0, p1, _ in lines)
        for i, (a0, a1, _) in enumerate(lines):
            for j, (b0, b1, _) in enumerate(lines):
                if i < j and LineString([a0, a1]).distance(LineString([b0, b1])) < 3:
                    ok = False
        if ok:
            fields.append((apex, angle, w, h, walls))
    text = []
    for apex, angle, w, h, walls in fields:
        text.append("field %r %r %r %r %r %d" % (apex[0], apex[1], angle, w, h, len(walls)))
        for p0, p1, blocks in walls:
            text.append("%r %r %r %r %d" % (p0[0], p0[1], p1[0], p1[1], 1 if blocks else 0))
    out = subprocess.run([driver], input="\n".join(text) + "\n", capture_output=True, text=True, check=True)
    lines = out.stdout.split("\n")
    at = 0
    failures = []
    for index, (apex, angle, w, h, walls) in enumerate(fields):
        cut, built = (int(v) for v in lines[at].split())
        at += 1
        area = 0.0
        for _ in range(cut):
            x0, y0, x1, y1, x2, y2 = (float(v) for v in lines[at].split())
            area += abs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)) / 2
            at += 1
        shadows = [shadow(apex, p0, p1) for p0, p1, blocks in walls if blocks]
        want = picture(apex, angle, w, h)
        if shadows:
            want = want.difference(unary_union(shadows))
        if built > 128 or abs(area - want.area) > 0.005 * want.area:
            failures.append("field %d (%d walls): ours %.1f in %d triangles (%d drawn), Shapely %.1f"
                            % (index, len(walls), area, cut, built, want.area))
    for failure in failures[:20]:
        print(failure)
    print("%d fields, %d disagree" % (len(fields), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
