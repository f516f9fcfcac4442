#!/usr/bin/python3
"""The board brush's touch test against Shapely. Random line pictures (an opaque band 8 pixels
wide along a random segment, the pixels farther than 4 from it transparent) and random strokes
near them: the smallest distance the brush reports must be Shapely's distance from the stroke's
segment to the nearest transparent pixel or pixel outside the picture (pixels as their integer
points), when that lies within the brush's radius, and none otherwise; and the stroke touches off
the line exactly when that distance is at most one pixel, away from the one-pixel limit itself,
where float and double may part.

    check_brush_touch.py <brush_touch_driver>
"""
import math
import random
import subprocess
import sys

from shapely.geometry import LineString, MultiPoint, Point

W, H = 40, 30
CASES = 1000
# Strokes reach at most this far past the picture; the pixels outside are points of a frame wider
# than that by the largest radius.
REACH, FRAME = 3, 12


def band_holes(rng):
    """The transparent pixels of a band 8 wide along a random segment, and the segment."""
    (ax, ay), (bx, by) = [(rng.uniform(-5, W + 5), rng.uniform(-5, H + 5)) for _ in range(2)]
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def off(x, y):
        t = min(1.0, max(0.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(ax + t * dx - x, ay + t * dy - y) > 4.0
    return [(x, y) for y in range(H) for x in range(W) if off(x, y)], LineString([(ax, ay), (bx, by)])


def main():
    rng = random.Random(101)
    cases = []
    for _ in range(CASES):
        holes, centre = band_holes(rng)
        # Strokes near the band's middle, its edge or anywhere.
        p = centre.interpolate(rng.random(), normalized=True)
        q = centre.interpolate(rng.random(), normalized=True)
        spread = rng.choice([0.5, 2.0, 4.0, 10.0])
        def near(c, limit):
            return min(max(int(c + rng.uniform(-spread, spread)), -REACH), limit + REACH - 1)
        x0, y0, x1, y1 = near(p.x, W), near(p.y, H), near(q.x, W), near(q.y, H)
        if rng.random() < 0.2:
            x1, y1 = x0, y0
        size = rng.choice([1.0, 2.0, 3.0, 6.0, 8.0, 13.0])
        cases.append((size, x0, y0, x1, y1, holes))
    text = "".join("%d %d %g %d %d %d %d %d %s\n" % (W, H, size, x0, y0, x1, y1, len(holes),
                                                   " ".join("%d %d" % h for h in holes))
                   for size, x0, y0, x1, y1, holes in cases)
    out = subprocess.run([sys.argv[1]], input=text.encode(), stdout=subprocess.PIPE, check=True).stdout.decode()
    lines = out.splitlines()
    if len(lines) != len(cases):
        sys.exit("%d answers for %d cases" % (len(lines), len(cases)))
    outside = [(x, y) for y in range(-FRAME, H + FRAME) for x in range(-FRAME, W + FRAME)
               if not (0 <= x < W and 0 <= y < H)]
    failures, compared, touches = [], 0, 0
    for (size, x0, y0, x1, y1, holes), line in zip(cases, lines):
        measured, touched = line.split()
        stroke = Point(x0, y0) if (x0, y0) == (x1, y1) else LineString([(x0, y0), (x1, y1)])
        r = size / 2
        # Only the points near the stroke can lie within its radius.
        left, right = min(x0, x1) - r - 2, max(x0, x1) + r + 2
        top, bottom = min(y0, y1) - r - 2, max(y0, y1) + r + 2
        near_points = [p for p in holes + outside if left <= p[0] <= right and top <= p[1] <= bottom]
        d = stroke.distance(MultiPoint(near_points)) if near_points else math.inf
        case = "size %g stroke (%d, %d)-(%d, %d)" % (size, x0, y0, x1, y1)
        if d <= r - 1e-4:
            compared += 1
            if measured == "inf" or abs(float(measured) - d) > 1e-3:
                failures.append("%s: brush %s, Shapely %.5f" % (case, measured, d))
        elif d > r + 1e-4 and measured != "inf":
            failures.append("%s: brush %s beyond the radius %.2f (Shapely %.5f)" % (case, measured, r, d))
        if abs(d - 1) > 1e-3 and abs(d - r) > 1e-4:
            want = d <= 1 and d <= r
            touches += want
            if (touched == "1") != want:
                failures.append("%s: touched %s, Shapely %.5f, radius %.2f" % (case, touched, d, r))
    if failures:
        sys.exit("\n".join(failures[:20]) + "\n%d of %d cases differ" % (len(failures), len(cases)))
    print("%d cases: %d distances within the radius as Shapely's, %d touches" % (len(cases), compared, touches))


main()
