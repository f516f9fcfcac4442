#!/usr/bin/python3
"""The mask tools against scipy: the image cutter's pieces and boxes against ndimage.label
(4-connectivity, one colour at a time), and the weighted draw against pixel brightness with a
chi-square test.

usage: check_masks.py <mask_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import ndimage, stats

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from raw_picture import write_picture  # noqa: E402

FOUR = np.array([[0, 1, 0], [1, 1, 1], [0, 1, 0]])
failures = []


def masks(rng):
    """Named mask pictures: shapes that tell 4- from 8-connectivity, holes, noise and big areas."""
    palette = np.array([0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0x80FF0000], dtype=np.uint32)
    yield "one colour", np.full((5, 5), 0xFF00FF00, dtype=np.uint32)
    yield "one row", palette[rng.integers(0, 3, size=(1, 17))]
    yield "one column", palette[rng.integers(0, 3, size=(13, 1))]
    yield "checkerboard", palette[(np.indices((7, 9)).sum(axis=0) % 2)]
    yield "diagonal stripes", palette[((np.indices((12, 12))[0] + np.indices((12, 12))[1]) % 3 == 0).astype(int)]
    ring = np.zeros((11, 11), dtype=int)
    ring[2:9, 2:9] = 1
    ring[4:7, 4:7] = 0
    yield "ring with a hole", palette[ring]
    # Same colour, alpha differing: different regions.
    yield "alpha apart", palette[2 + rng.integers(0, 2, size=(16, 16))]
    yield "noise of three", palette[rng.integers(0, 3, size=(30, 40))]
    field = ndimage.gaussian_filter(rng.random((48, 64)), 3)
    yield "blobs", palette[np.digitize(field, np.quantile(field, [0.25, 0.5, 0.75]))]
    # Near the percolation threshold: large winding regions (a deep fill) and many small ones.
    yield "percolating", palette[(rng.random((150, 200)) < 0.58).astype(int)]


def scipy_pieces(mask):
    """{pixel set: (colour, left, top, width, height)} and the column-major order of first pixels."""
    h, w = mask.shape
    pieces, order = {}, []
    for colour in np.unique(mask):
        labels, n = ndimage.label(mask == colour, structure=FOUR)
        for k, box in enumerate(ndimage.find_objects(labels), start=1):
            ys, xs = np.nonzero(labels == k)
            pixels = frozenset((ys * w + xs).tolist())
            pieces[pixels] = (int(colour), box[1].start, box[0].start, box[1].stop - box[1].start,
                              box[0].stop - box[0].start)
            order.append((min((xs * h + ys).tolist()), pixels))
    return pieces, [p for _, p in sorted(order)]


def driver_pieces(path, w, h):
    with open(path) as f:
        lines = f.read().split("\n")
    n = int(lines[0].split()[1])
    table = [tuple(int(v) for v in line.split()) for line in lines[1:1 + n]]
    labels = np.array([[int(v) for v in line.split()] for line in lines[1 + n:1 + n + h]]).reshape(h, w)
    pieces, order = {}, []
    for p, entry in enumerate(table):
        pixels = frozenset(np.flatnonzero(labels == p).tolist())
        pieces[pixels] = entry
        order.append(pixels)
    return pieces, order, labels


def check_cutter(driver, work, rng):
    for name, mask in masks(rng):
        h, w = mask.shape
        picture, out = os.path.join(work, "mask.bin"), os.path.join(work, "pieces.txt")
        write_picture(picture, mask)
        run = subprocess.run([driver, "cut", picture, out])
        if run.returncode != 0:
            failures.append("%s: the driver failed with %d" % (name, run.returncode))
            continue
        expected, expected_order = scipy_pieces(mask)
        got, got_order, labels = driver_pieces(out, w, h)
        if (labels < 0).any():
            failures.append("%s: %d pixels in no piece" % (name, int((labels < 0).sum())))
        if got != expected:
            failures.append("%s: %d pieces, scipy finds %d; %d differ" %
                            (name, len(got), len(expected), len(set(got.items()) ^ set(expected.items()))))
        elif got_order != expected_order:
            failures.append("%s: pieces not in the order of their first pixel, column by column" % name)
        else:
            print("cutter, %s: %d pieces agree" % (name, len(got)))


def check_draw(driver, work, rng):
    cases = [
        ("8 x 8 with dark pixels", rng.integers(0, 256, size=(8, 8, 3)) * (rng.random((8, 8, 1)) < 0.8), 200000),
        ("64 x 48", rng.integers(0, 256, size=(48, 64, 3)), 400000),
    ]
    for seed, (name, rgb, draws) in enumerate(cases, start=11):
        pixels = (0xFF000000 | (rgb[..., 0] << 16) | (rgb[..., 1] << 8) | rgb[..., 2]).astype(np.uint32)
        picture, out = os.path.join(work, "picture.bin"), os.path.join(work, "counts.txt")
        write_picture(picture, pixels)
        if subprocess.run([driver, "draw", picture, str(draws), str(seed), out]).returncode != 0:
            failures.append("draw, %s: the driver failed" % name)
            continue
        counts = np.loadtxt(out, dtype=np.int64)
        weight = rgb.sum(axis=2).reshape(-1).astype(np.float64)
        if counts[weight == 0].any():
            failures.append("draw, %s: black pixels were drawn" % name)
        lit = weight > 0
        expected = draws * weight[lit] / weight[lit].sum()
        chi2, p = stats.chisquare(counts[lit], expected)
        if p < 1e-3:
            failures.append("draw, %s: counts do not follow brightness (chi2 %.1f, p %.2g)" % (name, chi2, p))
        else:
            print("draw, %s: chi2 %.1f over %d pixels, p %.3f" % (name, chi2, int(lit.sum()), p))


def main():
    driver = sys.argv[1]
    rng = np.random.default_rng(20261213)
    with tempfile.TemporaryDirectory() as work:
        check_cutter(driver, work, rng)
        check_draw(driver, work, rng)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
