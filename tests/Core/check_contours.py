#!/usr/bin/python3
"""The outline pictures against scipy on random masks: the hard outline against the Euclidean
distance transform (ndimage.distance_transform_edt), the wave against the taxicab one
(ndimage.distance_transform_cdt).

usage: check_contours.py <contour_driver>
Exits 0 when everything agrees, 1 with the differences listed otherwise.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import ndimage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from raw_picture import read_picture, write_picture  # noqa: E402

VISIBLE_FROM = 128
failures = []


class Batch:
    """Outlines asked of the driver in one run: every job first, then every answer."""

    def __init__(self, driver, folder):
        self.driver, self.folder, self.jobs = driver, folder, []

    def add(self, form, alphas, width, a0, a1, check):
        n = len(self.jobs)
        src, out = os.path.join(self.folder, f"in{n}.bin"), os.path.join(self.folder, f"out{n}.bin")
        write_picture(src, (alphas.astype(np.uint32) << 24) | 0x406080)
        self.jobs.append((f"{form} {src} {width} {a0} {a1} {out}", out, check))

    def run(self):
        listing = os.path.join(self.folder, "jobs.txt")
        with open(listing, "w") as f:
            f.write("".join(job + "\n" for job, _, _ in self.jobs))
        subprocess.run([self.driver, listing], check=True)
        for _, out, check in self.jobs:
            check(read_picture(out))
        return len(self.jobs)


def masks(rng):
    """Alphas of every kind: noise, blobs with soft edges, thin lines, a lone pixel, nothing."""
    yield "noise", rng.integers(0, 256, size=(23, 31))
    field = ndimage.gaussian_filter(rng.random((40, 52)), 3)
    yield "blobs", np.clip((field - field.mean()) * 4000 + 128, 0, 255).astype(int)
    sparse = np.zeros((30, 30), dtype=int)
    sparse[rng.integers(0, 30, 12), rng.integers(0, 30, 12)] = 255
    yield "sparse dots", sparse
    lines = np.zeros((17, 40), dtype=int)
    lines[8, 3:37] = 200
    lines[2:15, 20] = 255
    yield "lines", lines
    lone = np.zeros((9, 9), dtype=int)
    lone[4, 4] = 255
    yield "lone pixel", lone
    yield "edges", np.pad(np.full((6, 6), 255), ((0, 3), (3, 0)))
    yield "nothing", np.zeros((5, 8), dtype=int)


def check_hard(name, image, got, width, a0, a1):
    visible = np.pad(image >= VISIBLE_FROM, width)
    if got.shape != visible.shape:
        failures.append(f"hard {name} w {width}: size {got.shape} instead of {visible.shape}")
        return
    distance = ndimage.distance_transform_edt(~visible) if visible.any() else np.full(visible.shape, np.inf)
    covered = ~visible & (distance <= width)
    drawn = got != 0
    if (drawn != covered).any():
        y, x = np.argwhere(drawn != covered)[0]
        failures.append(f"hard {name} w {width}: pixel ({x}, {y}) drawn {drawn[y, x]}, distance {distance[y, x]:.3f}")
        return
    if not covered.any():
        return
    lo, hi = min(a0, a1), max(a0, a1)
    want = np.clip(a0 + distance[covered] / width * (a1 - a0), lo, hi)
    alpha = got[covered] >> 24
    colour = got[covered] & 0xFFFFFF
    worst = np.abs(alpha - want).max()
    if worst > 1 or (colour != 0xFFC828).any():
        failures.append(f"hard {name} w {width} alphas {a0}..{a1}: off by {worst:.2f}")


def check_wave(name, image, got, width, a0, a1):
    inside = np.pad(image >= 1, width)
    if got.shape != inside.shape:
        failures.append(f"wave {name} w {width}: size {got.shape} instead of {inside.shape}")
        return
    step = 255 // width
    if inside.any():
        k = ndimage.distance_transform_cdt(~inside, metric="taxicab").astype(np.int64)
    else:
        k = np.full(inside.shape, 10 ** 6)
    # Ring k is reached from ring k - 1 while that ring's value, 255 - (k - 1) step, is at least 1.
    reached = ~inside & (255 - (k - 1) * step >= 1)
    outside = ~inside
    drawn = got != 0
    if (drawn[outside] != reached[outside]).any():
        y, x = np.argwhere(outside & (drawn != reached))[0]
        failures.append(f"wave {name} w {width}: pixel ({x}, {y}) drawn {drawn[y, x]}, ring {k[y, x]}")
        return
    want = np.clip(255 - (k[reached] - 1) * step, min(a0, a1), max(a0, a1))
    if ((got[reached] >> 24) != want).any() or (got[inside] >> 24 != 0).any():
        failures.append(f"wave {name} w {width} alphas {a0}..{a1}: alphas differ from the rings")


def main():
    rng = np.random.default_rng(20261214)
    with tempfile.TemporaryDirectory() as folder:
        batch = Batch(sys.argv[1], folder)
        for name, alphas in masks(rng):
            binary = np.where(alphas >= VISIBLE_FROM, 255, 0)
            for width in (1, 2, 3, 5, 8):
                for a0, a1 in ((255, 0), (255, 255), (60, 230), (230, 60)):
                    args = (width, a0, a1)
                    batch.add("hard", alphas, *args,
                              lambda got, n=name, a=alphas, args=args: check_hard(n, a, got, *args))
                    batch.add("wave", binary, *args,
                              lambda got, n=name, b=binary, args=args: check_wave(n, b, got, *args))
        cases = batch.run()
    for failure in failures:
        print(failure)
    print(f"{cases} outlines compared, {len(failures)} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
