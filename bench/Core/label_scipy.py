#!/usr/bin/python3
"""scipy's 8-connected labelling (ndimage.label) of the 1024 x 768 masks of ImageContours_bench
(same generator), best of 5. One line per mask: "<discs|noise> <ms>"."""
import numpy as np
from scipy import ndimage

from contours_scipy import best_ms

W, H = 1024, 768


def generator(seed):
    state = seed

    def rand():
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    return rand


def discs():
    """The union of 60 discs placed by the C runtime's generator (seed 7)."""
    rand = generator(7)
    ys, xs = np.mgrid[0:H, 0:W]
    mask = np.zeros((H, W), dtype=bool)
    for _ in range(60):
        cx, cy = rand() % W, rand() % H
        r = 8 + rand() % 60
        mask |= (xs - cx) ** 2 + (ys - cy) ** 2 <= r * r
    return mask


def noise():
    """Each pixel visible when the generator (seed 11) gives below 40 % of its range."""
    rand = generator(11)
    return np.array([rand() % 100 < 40 for _ in range(W * H)], dtype=bool).reshape(H, W)


def main():
    eight = np.ones((3, 3), dtype=int)
    for name, mask in (("discs", discs()), ("noise", noise())):
        print(f"{name} {best_ms(lambda: ndimage.label(mask, structure=eight)):.3f}")


if __name__ == "__main__":
    main()
