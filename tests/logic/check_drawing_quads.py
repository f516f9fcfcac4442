#!/usr/bin/python3
"""The drawing quads, positions and bit vectors against bytes packed here with struct, and their
geometry against numpy: relative_pos on random convex quads against the projective map solved as
an 8 x 8 linear system, rotated_pivot against a rotation matrix.

usage: check_drawing_quads.py <drawing_quad_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import math
import struct
import subprocess
import sys

import numpy as np

failures = []
DEFAULT_CORNERS = (-64.0, -64.0, 64.0, -64.0, 64.0, 64.0, -64.0, 64.0)


def ask(driver, requests):
    run = subprocess.run([driver], input="".join(r + "\n" for r in requests), capture_output=True, text=True,
                         check=True)
    answers = run.stdout.splitlines()
    assert len(answers) == len(requests), run.stdout
    return answers


def quad_bytes(version=7, values=(0.0,) * 8, angle=0.0, scale=1.0, flag=0, block=bytes(12),
               corners=DEFAULT_CORNERS, size=(128.0, 128.0), pivot=(0.5, 0.5), mirror=(0, 0), sized=0):
    b = struct.pack("<B5fffB12s8f", version, *values[:5], angle, scale, flag, block, *corners)
    if version >= 4:
        b += struct.pack("<4f", *size, *pivot)
    if version >= 5:
        b += struct.pack("<BB", *mirror)
    if version >= 6:
        b += struct.pack("<3f", *values[5:])
    if version >= 7:
        b += struct.pack("<B", sized)
    return b


def quad_fields(values=(0.0,) * 8, angle=0.0, scale=1.0, flag=0, block=bytes(12), corners=DEFAULT_CORNERS,
                size=(128.0, 128.0), pivot=(0.5, 0.5), mirror=(0, 0), sized=0):
    """The driver's text of a quad read into a new record."""
    words = ["%.9g" % v for v in values] + ["%.9g" % angle, "%.9g" % scale, str(flag)]
    words.append("".join("%d," % b for b in block))
    words += ["%.9g" % c for c in corners] + ["%.9g" % v for v in size + pivot] + [str(m) for m in mirror]
    return " " + " ".join(words + [str(sized)])


def check_bytes(driver):
    default, position, bits = ask(driver, ["written"])[0].split()
    # The default quad: the 105 bytes as listed, byte by byte.
    expected = quad_bytes()
    if len(expected) != 105 or bytes.fromhex(default) != expected:
        failures.append("default quad:\n  expected %s\n  actual   %s" % (expected.hex(), default))
    corners = list(DEFAULT_CORNERS)
    corners[2:4] = [70.0, -60.0]
    light_values = (0.0,) * 6 + (2.5, 0.0)
    name = b"lamp_glow.png"
    expected = (struct.pack("<BiiffiB", 2, 3, 2, 10.5, -4.0, 7, 1) + quad_bytes(corners=corners) +
                quad_bytes(sized=1) + struct.pack("<I", len(name)) + name + quad_bytes(values=light_values))
    if bytes.fromhex(position) != expected:
        failures.append("position:\n  expected %s\n  actual   %s" % (expected.hex(), position))
    if bits != "000300000001" "0001":
        failures.append("bits 1,0,1: %s" % bits)


def check_older_versions(driver):
    """Each older version leaves out what it lacks, and the reader fills in the table's defaults."""
    values = (1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0)
    stored = dict(values=values, angle=0.25, scale=2.0, flag=9, block=bytes(range(1, 13)),
                  corners=tuple(float(i) for i in range(8)), size=(30.0, 40.0), pivot=(0.0, 1.0), mirror=(1, 1),
                  sized=0)
    requests, expected = [], []
    for v in range(8):
        requests.append("quad " + quad_bytes(version=v, **stored).hex())
        e = dict(stored)
        if v < 4:
            e["size"], e["pivot"] = (128.0, 128.0), (0.5, 0.5)
        if v < 5:
            e["mirror"] = (0, 0)
        if v < 6:
            e["values"] = values[:5] + (0.0, 0.0, 0.0)
        if v < 7:
            e["sized"] = 1
        expected.append(quad_fields(**e))
    # Positions: 0 has neither the light file name nor the light quad, 1 no light quad.
    head = struct.pack("<iiffiB", 1, 0, 5.0, 6.0, 2, 1)
    image = quad_bytes(version=3, angle=0.5)
    shadow = quad_bytes(sized=1)
    name = b"glow.png"
    light = quad_bytes(mirror=(0, 1))
    bodies = {0: image + shadow, 1: image + shadow + struct.pack("<I", len(name)) + name,
              2: image + shadow + struct.pack("<I", len(name)) + name + light}
    for v, body in bodies.items():
        requests.append("position " + (struct.pack("<B", v) + head + body).hex())
        text = " [%s] |" % ("glow.png" if v else "")
        expected.append("1 0 5 6 2 1" + text + quad_fields(angle=0.5, sized=1) + " |" + quad_fields(sized=1) + " |" +
                        quad_fields(mirror=(0, 1) if v == 2 else (0, 0)))
    # A version from the future is refused.
    requests.append("quad " + quad_bytes(version=8).hex())
    expected.append("failed")
    requests.append("position " + (struct.pack("<B", 3) + head + image + shadow).hex())
    expected.append("failed")
    # Bit vectors: the marker count, an empty vector, and counts beyond the bytes left.
    requests += ["bits " + struct.pack("<BII3B", 0, 0xFFFFFFFE, 3, 1, 0, 1).hex(), "bits " + struct.pack("<BI", 0, 0).hex(),
                 "bits " + struct.pack("<BI3B", 0, 1000, 1, 1, 1).hex(),
                 "bits " + struct.pack("<BII", 0, 0xFFFFFFFE, 0xFFFFFFFF).hex()]
    expected += ["101", "", "failed", "failed"]
    for request, want, got in zip(requests, expected, ask(driver, requests)):
        if want != got:
            failures.append("%s:\n  expected %s\n  actual   %s" % (request[:60], want, got))


def homography(corners):
    """The projective map of the unit square onto the corners, from the 8 x 8 system."""
    square = [(0, 0), (1, 0), (1, 1), (0, 1)]
    a, b = [], []
    for (u, v), (x, y) in zip(square, corners):
        a.append([u, v, 1, 0, 0, 0, -u * x, -v * x])
        b.append(x)
        a.append([0, 0, 0, u, v, 1, -u * y, -v * y])
        b.append(y)
    h = np.linalg.solve(np.array(a, dtype=float), np.array(b, dtype=float))
    return np.append(h, 1.0).reshape(3, 3)


def random_convex_quad(rng):
    """Four corners clockwise on screen (y down), each in its own quadrant around an anchor."""
    while True:
        cx, cy = rng.uniform(-300, 300, 2)
        radii = rng.uniform(20, 400, 4)
        angles = np.array([225, 315, 45, 135]) + rng.uniform(-40, 40, 4)
        pts = [(cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t))) for r, t in zip(radii, angles)]
        ok = all(np.cross(np.subtract(pts[(i + 1) % 4], pts[i]), np.subtract(pts[(i + 2) % 4], pts[(i + 1) % 4])) > 100
                 for i in range(4))
        if ok:
            return pts


def check_geometry(driver):
    rng = np.random.default_rng(45)
    requests, expected = [], []
    for _ in range(300):
        quad = random_convex_quad(rng)
        f32 = [struct.unpack("<f", struct.pack("<f", c))[0] for p in quad for c in p]
        pts = list(zip(f32[0::2], f32[1::2]))
        h = homography(pts)
        for u, v in list(rng.uniform(0, 1, (5, 2))) + [(0, 0), (1, 1), (0.5, 0.5)]:
            p = h @ np.array([u, v, 1.0])
            expected.append(("relative_pos", p[:2] / p[2]))
            requests.append("relative_pos %s %.9g %.9g" % (" ".join("%.9g" % c for c in f32), u, v))
    for _ in range(300):
        w, hgt = rng.uniform(1, 600, 2)
        angle = rng.uniform(-7, 7)
        px, py = rng.uniform(-0.5, 1.5, 2)
        # The picture's corners and anchor about its centre, turned the way the screen turns
        # (y down); the anchor's place in the box of the turned corners.
        rot = np.array([[math.cos(angle), math.sin(angle)], [-math.sin(angle), math.cos(angle)]])
        corners = rot @ np.array([[-w / 2, w / 2, w / 2, -w / 2], [-hgt / 2, -hgt / 2, hgt / 2, hgt / 2]])
        anchor = rot @ np.array([(px - 0.5) * w, (py - 0.5) * hgt])
        lo, hi = corners.min(axis=1), corners.max(axis=1)
        expected.append(("rotated_pivot", (anchor - lo) / (hi - lo)))
        requests.append("rotated_pivot %.9g %.9g %.9g %.9g %.9g" % (w, hgt, angle, px, py))
    worst = {"relative_pos": 0.0, "rotated_pivot": 0.0}
    for request, (kind, want), got in zip(requests, expected, ask(driver, requests)):
        error = float(np.max(np.abs(np.array([float(g) for g in got.split()]) - want)))
        worst[kind] = max(worst[kind], error)
        limit = 0.05 if kind == "relative_pos" else 1e-4
        if not error <= limit:
            failures.append("%s: expected %s, got %s" % (request, want, got))
    print("largest differences: relative_pos %.3g px, rotated_pivot %.3g" % (worst["relative_pos"],
                                                                             worst["rotated_pivot"]))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    check_bytes(sys.argv[1])
    check_older_versions(sys.argv[1])
    check_geometry(sys.argv[1])
    for f in failures[:20]:
        print(f)
    if failures:
        print("%d differences" % len(failures))
        return 1
    print("drawing quads agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
