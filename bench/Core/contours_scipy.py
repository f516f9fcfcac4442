#!/usr/bin/python3
"""scipy's distance transforms of the masks of ContourImage_bench (same generator), best of 5:
the Euclidean one (distance_transform_edt, the hard outline's peer) and the taxicab one
(distance_transform_cdt, the wave's). One line per mask and width: "<edt|cdt> <size> <width> <ms>".
"""
import time

import numpy as np
from scipy import ndimage


def object_mask(size):
    """The union of 24 discs placed by the C runtime's generator (seed 7), as the benchmark makes it."""
    state = 7

    def rand():
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    ys, xs = np.mgrid[0:size, 0:size]
    mask = np.zeros((size, size), dtype=bool)
    for _ in range(24):
        cx, cy = rand() % size, rand() % size
        r = size // 16 + rand() % (size // 6)
        mask |= (xs - cx) ** 2 + (ys - cy) ** 2 <= r * r
    return mask


def best_ms(run):
    best = None
    for _ in range(5):
        start = time.perf_counter()
        run()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000


def main():
    for size in (256, 512):
        mask = object_mask(size)
        for width in (3, 5, 10):
            outside = ~np.pad(mask, width)
            print(f"edt {size} {width} {best_ms(lambda: ndimage.distance_transform_edt(outside)):.3f}")
            print(f"cdt {size} {width} {best_ms(lambda: ndimage.distance_transform_cdt(outside, metric='taxicab')):.3f}")


if __name__ == "__main__":
    main()
