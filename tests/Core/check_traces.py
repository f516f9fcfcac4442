#!/usr/bin/python3
"""The traced outlines against scipy's 8-connected labelling (ndimage.label) on random masks: one
outline per region, in the order of the regions' first pixels by columns, then rows; each
outline starts at that pixel and holds only edge pixels of its own region.

usage: check_traces.py <trace_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from raw_picture import write_picture  # noqa: E402

VISIBLE_FROM = 128
EIGHT = np.ones((3, 3), dtype=int)


def masks(rng):
    """Alphas of every kind: noise of several densities, soft blobs, rings, lines and nothing."""
    for density in (0.1, 0.3, 0.5, 0.7, 0.9):
        for _ in range(8):
            h, w = rng.integers(1, 48, size=2)
            alphas = np.where(rng.random((h, w)) < density, rng.integers(128, 256, size=(h, w)),
                              rng.integers(0, 128, size=(h, w)))
            yield f"noise {density}", alphas
    for _ in range(6):
        field = ndimage.gaussian_filter(rng.random((60, 80)), 2.5)
        yield "blobs", np.clip((field - field.mean()) * 3000 + 128, 0, 255).astype(int)
    ys, xs = np.mgrid[0:41, 0:41]
    r = np.hypot(xs - 20, ys - 20)
    yield "rings", np.where(((r > 6) & (r < 9)) | ((r > 13) & (r < 15)), 255, 0)
    lines = np.zeros((20, 30), dtype=int)
    lines[3, 2:28] = 255
    lines[5:18, 10] = 200
    lines[np.arange(8, 18), np.arange(14, 24)] = 255
    yield "lines", lines
    yield "nothing", np.zeros((4, 7), dtype=int)
    yield "everything", np.full((9, 5), 255)


def check(name, alphas, outlines, failures):
    visible = alphas >= VISIBLE_FROM
    labels, count = ndimage.label(visible, structure=EIGHT)
    if len(outlines) != count:
        failures.append(f"{name}: {len(outlines)} outlines for {count} regions")
        return
    # The regions in the order of their first pixel by columns, then rows.
    order = []
    for x in range(visible.shape[1]):
        for y in range(visible.shape[0]):
            if labels[y, x] and labels[y, x] not in order:
                order.append(labels[y, x])
    firsts = {}
    for x in range(visible.shape[1]):
        for y in range(visible.shape[0]):
            firsts.setdefault(labels[y, x], (x, y))
    padded = np.pad(labels, 1)
    for n, (label, points) in enumerate(zip(order, outlines)):
        if points[0] != firsts[label]:
            failures.append(f"{name}: outline {n} starts at {points[0]}, its region at {firsts[label]}")
            return
        for x, y in points:
            if labels[y, x] != label:
                failures.append(f"{name}: outline {n} point ({x}, {y}) lies outside its region")
                return
            if (padded[y:y + 3, x:x + 3] == label).all():
                failures.append(f"{name}: outline {n} point ({x}, {y}) lies inside its region")
                return


def main():
    driver = sys.argv[1]
    rng = np.random.default_rng(55)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        jobs = []
        for n, (name, alphas) in enumerate(masks(rng)):
            src, out = os.path.join(folder, f"in{n}.bin"), os.path.join(folder, f"out{n}.txt")
            write_picture(src, (alphas.astype(np.uint32) << 24) | 0x406080)
            jobs.append((name, alphas, src, out))
        listing = os.path.join(folder, "jobs.txt")
        with open(listing, "w") as f:
            f.write("".join(f"{src} {out}\n" for _, _, src, out in jobs))
        subprocess.run([driver, listing], check=True)
        for name, alphas, _, out in jobs:
            with open(out) as f:
                outlines = [[tuple(int(v) for v in p.split(",")) for p in line.split()] for line in f]
            check(name, alphas, outlines, failures)
    for failure in failures:
        print(failure)
    print(f"{len(jobs)} masks traced, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
