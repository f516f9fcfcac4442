#!/usr/bin/python3
"""numpy's crop of the pictures of ObjsFromImages_bench to the box of alpha > 0, best of 20:
the committed chair on its 1024 x 768 canvas, and a canvas whose one visible pixel is the last.
Each takes the bounding box (any() along both axes, flatnonzero) and copies the box out, as the
import does. One line per picture: "<chair|corner> <ms>"."""
import os
import sys
import time

import numpy as np
from PIL import Image

W, H = 1024, 768


def best_ms(run, times=20):
    best = None
    for _ in range(times):
        start = time.perf_counter()
        run()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000


def crop(pixels):
    visible = pixels[:, :, 3] > 0
    rows = np.flatnonzero(visible.any(axis=1))
    columns = np.flatnonzero(visible.any(axis=0))
    if rows.size == 0:
        return None
    return pixels[rows[0]:rows[-1] + 1, columns[0]:columns[-1] + 1].copy()


def main():
    chair = np.asarray(Image.open(sys.argv[1]).convert("RGBA"))
    corner = np.zeros((H, W, 4), dtype=np.uint8)
    corner[H - 1, W - 1] = (255, 0, 0, 255)
    for name, pixels in (("chair", chair), ("corner", corner)):
        print(f"{name} {best_ms(lambda: crop(pixels)):.3f}")


if __name__ == "__main__":
    main()
