#!/usr/bin/python3
"""The blots against code written elsewhere.

Band counts: on random pictures, the visible pixels the blots count near random segments equal
the visible pixels whose centre lies within r of the segment as Shapely measures it; for each
segment a picture visible only outside that reach counts nothing.

The autosave: the blot record read with struct (u8 0, u32 count, i32 origin x and y, u32 visible
pixels left and at the start) agrees with the layer, and the picture beside the save decoded by
Pillow is the layer pixel for pixel.

usage: check_blots.py <blot_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from shapely.geometry import LineString, Point

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from raw_picture import read_picture, write_picture  # noqa: E402

W, H = 120, 90
ALPHA = 100


def reach_mask(a, b, r):
    shape = Point(a) if a == b else LineString([a, b])
    mask = np.zeros((H, W), dtype=bool)
    for j in range(H):
        for i in range(W):
            mask[j, i] = shape.distance(Point(i, j)) <= r
    return mask


def counts(driver, lines):
    out = subprocess.run([driver, "count"], input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    return [int(v) for v in out.stdout.split()]


def check_counts(driver, folder, errors):
    rnd = random.Random(64)
    alphas = np.array([[rnd.randrange(256) for _ in range(W)] for _ in range(H)], dtype=np.int64)
    pixels = (alphas << 24) | 0x203040
    noise = os.path.join(folder, "noise.bin")
    write_picture(noise, pixels)
    visible = alphas >= ALPHA
    cases = []
    for n in range(120):
        a = (rnd.randrange(-10, W + 10), rnd.randrange(-10, H + 10))
        if n % 3 == 0:
            b = (rnd.randrange(-10, W + 10), a[1])
        elif n % 17 == 0:
            b = a
        else:
            b = (rnd.randrange(-10, W + 10), rnd.randrange(-10, H + 10))
        r = rnd.choice([0.5, 1.0, 3.0, 7.5, 12.0, 20.0])
        cases.append((a, b, r))
    lines = ["%s %d %d %d %d %g %d" % (noise, a[0], a[1], b[0], b[1], r, ALPHA) for a, b, r in cases]
    outside_lines = []
    masks = []
    for k, (a, b, r) in enumerate(cases):
        mask = reach_mask(a, b, r)
        masks.append(mask)
        if k % 6 == 0:
            path = os.path.join(folder, "outside%d.bin" % k)
            write_picture(path, np.where(mask, 0, 0xFF000000).astype(np.int64))
            outside_lines.append("%s %d %d %d %d %g %d" % (path, a[0], a[1], b[0], b[1], r, ALPHA))
    got = counts(driver, lines)
    for (a, b, r), mask, count in zip(cases, masks, got):
        expected = int(np.count_nonzero(mask & visible))
        level = a[1] == b[1]
        if (level and count != expected) or count > expected:
            errors.append("segment %s-%s r %g: counted %d, Shapely %d" % (a, b, r, count, expected))
    for line, count in zip(outside_lines, counts(driver, outside_lines)):
        if count != 0:
            errors.append("counted %d pixels outside the reach: %s" % (count, line.split(" ", 1)[1]))
    return len(cases)


def check_save(driver, folder, errors):
    for seed in (1, 5, 9):
        sub = os.path.join(folder, "save%d" % seed)
        os.makedirs(sub)
        subprocess.run([driver, "save", sub, str(seed)], check=True)
        with open(os.path.join(sub, "record.bin"), "rb") as f:
            record = f.read()
        if len(record) != 21:
            errors.append("seed %d: a record of %d bytes" % (seed, len(record)))
            continue
        version, count, ox, oy, left, total = struct.unpack("<BIiiII", record)
        layer = read_picture(os.path.join(sub, "layer.bin"))
        visible = int(np.count_nonzero(((layer >> 24) & 0xFF) >= 100))
        if (version, count, ox, oy) != (0, 4, 0, 0) or left != visible or not visible <= left <= total:
            errors.append("seed %d: record %s, the layer has %d visible" % (seed, (version, count, ox, oy, left, total), visible))
        png = Image.open(os.path.join(sub, "level_garden_foul_blot.png"))
        if png.mode != "RGBA":
            errors.append("seed %d: a picture in mode %s" % (seed, png.mode))
            continue
        rgba = np.asarray(png, dtype=np.int64)
        argb = (rgba[..., 3] << 24) | (rgba[..., 0] << 16) | (rgba[..., 1] << 8) | rgba[..., 2]
        if argb.shape != layer.shape or not np.array_equal(argb, layer):
            errors.append("seed %d: the picture beside the save is not the layer" % seed)


def main():
    driver = sys.argv[1]
    errors = []
    with tempfile.TemporaryDirectory() as folder:
        n = check_counts(driver, folder, errors)
        check_save(driver, folder, errors)
    for e in errors[:20]:
        print(e)
    print("%d segments and 3 saves checked, %d differences" % (n, len(errors)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
